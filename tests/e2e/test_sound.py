"""The game's sound through the real device path. An .asoundrc in the test's
HOME points ALSA's default device at its file plugin, which keeps every
sample played as raw 16-bit stereo at 48 kHz; the native game and Wine's ALSA
driver under quorvel.exe both read it. A walk down the corridor sounds its
steps and the chime, the game falls silent within 100 ms of losing the focus,
Volume = 0 stays silent, and a replay's sound rendered by either build is the
same file."""
import array
import glob
import os
import subprocess
import time

from harness import CORRIDOR, PALETTE, E2EError, OtherWindow, bmp24, check, wait_for, xdotool

RATE = 48000
FRAME_BYTES = 4
WINDOW = RATE // 100   # frames looked at together: 10 ms
ASOUNDRC = """pcm.!default {
    type plug
    slave { pcm "quorvel_capture" format S16_LE rate 48000 channels 2 }
}
pcm.quorvel_capture { type file slave.pcm "null" file "%s" format "raw" }
"""


def sound_content(ctx, files):
    """A content folder with the corridor and the bundled sounds, and `files`."""
    sounds = os.path.join(ctx.source_dir, "data", "Sounds")
    for name in os.listdir(sounds):
        with open(os.path.join(sounds, name), "rb") as f:
            files["Sounds/" + name] = f.read()
    files.update({"Palette.txt": PALETTE, "Labyrinths/a-corridor.bmp": bmp24(CORRIDOR)})
    return ctx.content(files)


def sound_home(ctx):
    """A HOME whose ALSA plays into a file; the file's path."""
    home = os.path.join(ctx.scratch, "home")
    os.makedirs(home)
    capture = os.path.join(home, "capture.raw")
    with open(os.path.join(home, ".asoundrc"), "w") as f:
        f.write(ASOUNDRC % capture)
    return home, capture


def captured(capture, start=0, end=None):
    """The samples kept from byte `start` to `end`, none when nothing was played."""
    samples = array.array("h")
    if os.path.exists(capture):
        with open(capture, "rb") as f:
            f.seek(start)
            data = f.read() if end is None else f.read(max(0, end - start))
        samples.frombytes(data[:len(data) - len(data) % FRAME_BYTES])
    return samples


def sounds_heard(samples):
    """What was heard, silence squeezed out (Wine's ALSA driver pads a device
    that takes everything at once with silence between the game's writes):
    the side each 10 ms of sound came from, as runs of [side, seconds], "L"
    and "R" for the footsteps, "C" for what sounds from the middle (the
    menus' clicks, the chime)."""
    sounding = [(abs(samples[k]), abs(samples[k + 1])) for k in range(0, len(samples) - 1, 2)
                if samples[k] or samples[k + 1]]
    runs = []
    for start in range(0, len(sounding) - WINDOW + 1, WINDOW):
        left = sum(pair[0] for pair in sounding[start:start + WINDOW])
        right = sum(pair[1] for pair in sounding[start:start + WINDOW])
        side = "L" if left > 1.1 * right else "R" if right > 1.1 * left else "C"
        if runs and runs[-1][0] == side:
            runs[-1][1] += WINDOW / RATE
        else:
            runs.append([side, WINDOW / RATE])
    return runs


def check_steps_and_chime(samples, what, shot):
    """A step lasts 0.14 s, the feet alternate from side to side, and the walk
    ends in a chime of 1.5 s (1.9 s for a new best)."""
    runs = sounds_heard(samples)
    sides = "".join(side for side, seconds in runs if side != "C" and 0.08 <= seconds <= 0.2)
    print("  %s: %d steps %s, then %s" % (what, len(sides), sides, runs[-1:]))
    check(len(sides) >= 2 and "LL" not in sides and "RR" not in sides,
          "%s: footsteps from alternate sides: %r" % (what, runs), shot)
    check(runs[-1][0] == "C" and runs[-1][1] >= 1.2, "%s: the chime at the end: %r" % (what, runs[-3:]), shot)


def walk_up(game):
    """Holds Up until the solved screen, as a player walks the corridor."""
    game.key_down("Up")
    try:
        game.told("screen", timeout=30, name="solved")
    finally:
        game.key_up("Up")


def render(command, env, runner_path, content, replay, out):
    """--replay REPLAY --verify --audio-out OUT by `command`; the WAV's bytes."""
    result = subprocess.run(command + ["--replay", runner_path(replay), "--verify", "--audio-out", runner_path(out)],
                            cwd=content, env=env, capture_output=True, text=True, timeout=120)
    if result.returncode != 0:
        raise E2EError("%s rendered no sound: exit %d, %r" % (command[-1], result.returncode, result.stdout))
    with open(out, "rb") as f:
        return f.read()


def test_a_walk_sounds_its_steps_and_chime_and_falls_silent_out_of_focus(ctx, window_manager, pytestconfig):
    home, capture = sound_home(ctx)
    content = sound_content(ctx, {})
    other = OtherWindow(window_manager.env["DISPLAY"], managed=True)
    try:
        game = ctx.start(content, {"HOME": home})
        game.trace.wait("audio", timeout=60, device="open")
        game.key("Return", "Return")
        game.told("screen", name="play")
        walk_up(game)
        # The chime rung out: the device took a further 2.5 s.
        played = os.path.getsize(capture)
        wait_for(lambda: os.path.getsize(capture) > played + 2.5 * RATE * FRAME_BYTES, 30, "the chime played")
        first_walk = os.path.getsize(capture)

        # The corridor again; as the solved screen comes up, another window takes the focus.
        game.key("Return")
        game.told("start")
        walk_up(game)
        solved_at = time.monotonic()
        other.activate()
        gone = game.told("window", active="0")
        away_at = time.monotonic()
        away = os.path.getsize(capture)
        xdotool(game.env, "windowactivate", "--sync", game.window)
        game.trace.wait("window", since=gone["index"], active="1")
        game.drawn()
        game.quit()
    finally:
        other.close()

    check_steps_and_chime(captured(capture, 0, first_walk), "the first walk", "trace-0.txt")
    check(away_at - solved_at < 1.0, "the focus went within a second of the goal, while the chime played "
          "(%.1f s)" % (away_at - solved_at), "trace-0.txt")
    check(any(captured(capture, first_walk, away)), "the second walk sounded", "trace-0.txt")
    after = captured(capture, away + int(0.1 * RATE) * FRAME_BYTES)
    loud = [k for k, sample in enumerate(after) if sample]
    check(not loud, "silence from 100 ms after the focus went: %d samples sound, the first %.3f s on"
          % (len(loud), loud[0] / 2 / RATE if loud else 0), "trace-0.txt")

    # The best run's sound, rendered without a window by this build and by the other.
    replays = glob.glob(os.path.join(content, "Replays", "*.qrp"))
    check(len(replays) == 1, "one replay: %r" % replays, "trace-0.txt")
    wav = render(ctx.runner.command(), ctx.runner.env, ctx.runner.path, content, replays[0],
                 os.path.join(ctx.scratch, "run.wav"))
    check_steps_and_chime(array.array("h", wav[44:]), "the replay's sound", "trace-0.txt")
    if ctx.build == "windows":
        native = os.path.abspath(pytestconfig.getoption("native"))
        other_wav = render([native], os.environ, lambda path: path, content, replays[0],
                           os.path.join(ctx.scratch, "native.wav"))
        check(other_wav == wav, "the same replay sounds the same from both builds (%d and %d bytes)"
              % (len(wav), len(other_wav)), "trace-0.txt")


def test_volume_zero_is_silent(ctx):
    home, capture = sound_home(ctx)
    content = sound_content(ctx, {"Options.ini": "[Sound]\r\nVolume = 0\r\n"})
    game = ctx.start(content, {"HOME": home})
    game.key("Return", "Return")
    walk_up(game)
    game.drawn("screen", name="solved")
    game.quit()
    said = game.trace.lines("audio")
    check(said and said[0].get("reason") == "the volume is 0", "the trace says why it is silent: %r" % said,
          "trace-0.txt")
    check(not any(captured(capture)), "nothing but silence played", "trace-0.txt")
