"""A game pad alone, no key and no mouse: from the first menu to the list, into
the corridor, walked to its goal with the left stick, the options page changed
with the D-pad, back out with East, and "Exit Game". The native game reads a
FIFO standing in for an evdev node (QUORVEL_INPUT_DIR); quorvel.exe a
stand-in xinput1_4.dll of the tests' own, which reads a script of states."""
import glob
import os
import shutil
import statistics
import struct
import subprocess

from harness import E2EError, check, play_content, read_bytes, wait_for

# Half way from the left stick's dead zone to a full push: half the walking speed.
HALF_PUSH = 20308

# XInput's button bits; evdev's codes (a D-pad is a hat there).
XINPUT_BUTTONS = {"South": 0x1000, "East": 0x2000, "DPadUp": 0x1, "DPadDown": 0x2, "DPadLeft": 0x4,
                  "DPadRight": 0x8}
EV_SYN, EV_KEY, EV_ABS = 0, 1, 3
ABS_Y, ABS_HAT0X, ABS_HAT0Y = 0x01, 0x10, 0x11
EVDEV_BUTTONS = {"South": 0x130, "East": 0x131}
EVDEV_HATS = {"DPadUp": (ABS_HAT0Y, -1), "DPadDown": (ABS_HAT0Y, 1), "DPadLeft": (ABS_HAT0X, -1),
              "DPadRight": (ABS_HAT0X, 1)}


class EvdevPad:
    """A FIFO named event0 in a folder of its own, written with input_event
    records (two longs of time, type, code, value), each change a SYN_REPORT."""

    def __init__(self, ctx, content):
        folder = os.path.join(ctx.scratch, "input")
        os.makedirs(folder)
        os.mkfifo(os.path.join(folder, "event0"))
        # Read and write: never blocks, and the game finds data written before it opened the FIFO.
        self.fd = os.open(os.path.join(folder, "event0"), os.O_RDWR | os.O_NONBLOCK)
        self.env = {"QUORVEL_INPUT_DIR": folder}
        self.exe = None

    def _send(self, *changes):
        os.write(self.fd, b"".join(struct.pack("qqHHi", 0, 0, kind, code, value) + struct.pack("qqHHi", 0, 0, EV_SYN, 0, 0)
                                   for kind, code, value in changes))

    def tap(self, name):
        """Down and up in one write: the game sees the press even if both come between two frames."""
        kind, code, value = (EV_ABS,) + EVDEV_HATS[name] if name in EVDEV_HATS else (EV_KEY, EVDEV_BUTTONS[name], 1)
        self._send((kind, code, value), (kind, code, 0))

    def left_stick(self, up):
        self._send((EV_ABS, ABS_Y, -up))   # evdev's Y grows downwards

    def close(self):
        os.close(self.fd)


class ScriptPad:
    """The stand-in xinput1_4.dll beside a copy of the game, and its script:
    a line a state, the game taking one a frame."""

    def __init__(self, ctx, content):
        dll = os.path.join(os.path.dirname(ctx.exe), "..", "tests", "xinput_script", "xinput1_4.dll")
        if not os.path.exists(dll):
            raise E2EError("no stand-in xinput1_4.dll at %s (scripts/build-windows.sh builds it)" % dll)
        shutil.copy(dll, content)
        self.exe = shutil.copy(ctx.exe, content)
        self.script = os.path.join(content, "pad.txt")
        self._lines((0, 0))
        self.env = {"QUORVEL_PAD_SCRIPT": ctx.runner.path(self.script),
                    "WINEDLLOVERRIDES": "mscoree,mshtml=;xinput1_4=n,b"}

    def _lines(self, *states):
        with open(self.script, "a") as f:
            f.write("".join("%d 0 %d 0 0 0 0\n" % state for state in states))

    def tap(self, name):
        self._lines((XINPUT_BUTTONS[name], 0), (0, 0))

    def left_stick(self, up):
        self._lines((0, up))

    def close(self):
        pass


def press(game, pad, name):
    """One tap, waited for until the game has told it in the trace."""
    before = len([line for line in game.trace.lines("pad") if line.get("press") == name])
    pad.tap(name)
    game.trace.wait("pad", count=before + 1, press=name, timeout=20)


def test_a_pad_alone_from_the_first_menu_to_exit_game(ctx):
    content = play_content(ctx)
    pad = (ScriptPad if ctx.build == "windows" else EvdevPad)(ctx, content)
    try:
        game = ctx.start(content, extra_env=pad.env, exe=pad.exe)
        wait_for(lambda: any("found" in line for line in game.trace.lines("pad")), 20, "the pad found")

        press(game, pad, "South")
        game.trace.wait("screen", name="list")
        press(game, pad, "South")
        game.trace.wait("start", file="a-corridor.bmp")
        pad.left_stick(HALF_PUSH)
        game.trace.wait("solved", timeout=60)
        pad.left_stick(0)
        steps = [float(a["z"]) - float(b["z"]) for a, b in zip(game.trace.lines("tick"), game.trace.lines("tick")[1:])]
        walked = statistics.median([step for step in steps if step != 0.0])
        print("  %d ticks, %.4f cells a tick at half a push" % (len(steps) + 1, walked))
        check(abs(walked - 0.025) < 0.001, "half the speed at half a push: %.4f cells a tick" % walked, "trace")

        press(game, pad, "East")   # the next labyrinth, and the main menu over it
        solved_at = game.trace.lines("solved")[0]["index"]
        game.trace.wait("screen", name="menu", since=solved_at)
        press(game, pad, "DPadDown")
        press(game, pad, "South")
        game.trace.wait("screen", name="options")
        for _ in range(12):   # down to "Look speed", below "Keys"
            press(game, pad, "DPadDown")
        press(game, pad, "DPadRight")
        press(game, pad, "East")
        options = os.path.join(content, "Options.ini")
        wait_for(lambda: os.path.exists(options), 10, "Options.ini written as the options are left")
        press(game, pad, "DPadDown")   # from "Options" to "Exit Game"
        press(game, pad, "South")
        code = game.wait_exit()
    finally:
        pad.close()
    check(code == 0, "the game ended with code %s" % code, "trace")
    written = read_bytes(options)
    check(b"[Pad]\r\nLookSpeed = 210\r\n" in written, "Options.ini holds the pad's look speed: %r" % written, "trace")

    # The next labyrinth, started as the first was solved, is kept to be resumed beside the best run.
    replays = [path for path in glob.glob(os.path.join(content, "Replays", "*.qrp"))
               if os.path.basename(path) != "unfinished.qrp"]
    check(len(replays) == 1 and read_bytes(replays[0])[:4] == b"QRP2", "a pad run's replay: %r" % replays, "trace")
    command = ctx.runner.command() + ["--replay", ctx.runner.path(replays[0]), "--verify"]
    result = subprocess.run(command, cwd=content, env=ctx.runner.env, capture_output=True, text=True, timeout=120)
    print("  --verify: %d %r" % (result.returncode, result.stdout.strip()))
    check(result.returncode == 0 and "as recorded" in result.stdout,
          "the pad run verified: exit %d, %r" % (result.returncode, result.stdout), "trace")
