"""Nothing kept is lost: a 240-byte name keeps its record, a full disk and a
read-only folder are told once in red and change no file, a replay recorded
by one build verifies on the other, and a hostile replay costs no memory."""
import contextlib
import hashlib
import os
import struct
import subprocess
import sys
import tempfile
import time

import pytest

import harness
import screen
from harness import E2EError, read_text, wait_for

PALETTE = "w0 0 0\ns200 120 120\ng0 255 0\nf255 255 255\n"
COLOURS = {"#": (0, 0, 0), ".": (255, 255, 255), "S": (200, 120, 120), "G": (0, 255, 0)}
CORRIDOR = ["#####", "##G##", "##.##", "##.##", "##.##", "##.##", "##S##", "#####"]
ROOM = ["#########", "#GGGGGGG#"] + ["#.......#"] * 5 + ["#S......#", "#########"]   # any step up reaches the goal
LONG_NAME = "\u8ff7\u8def" * 39 + "ab.bmp"   # 240 bytes of UTF-8, 84 characters: within Windows' 260


def bmp24(rows):
    stride = (len(rows[0]) * 3 + 3) & ~3
    data = b"".join(b"".join(bytes(reversed(COLOURS[c])) for c in row).ljust(stride, b"\0") for row in reversed(rows))
    return (b"BM" + struct.pack("<IHHI", 54 + len(data), 0, 0, 54) +
            struct.pack("<IiiHHIIiiII", 40, len(rows[0]), len(rows), 1, 24, 0, len(data), 2835, 2835, 0, 0) + data)


def check(condition, what):
    if not condition:
        raise E2EError(what)


def play(ctx, folder, pause=False, turn=None, in_the_menu=None):
    """A game started in `folder` walks its first labyrinth to the goal (pausing
    half-way, or turning first); the game, its trace and its solved line."""
    game = ctx.start(folder)
    trace = game.trace   # the one every game keeps: a second --trace would take its place
    if in_the_menu:
        in_the_menu(game, trace)
    game.key("Return", "Return")
    trace.wait("tick")
    if turn:
        game.key(turn, hold=0.1)
    game.key_down("Up")
    try:
        if pause:
            wait_for(lambda: float(trace.lines("tick")[-1]["z"]) < 4.0, 20, "the player half-way")
            game.key_up("Up")
            time.sleep(1.5)
            game.key_down("Up")
        solved = trace.wait("solved", timeout=30)[0]
    finally:
        game.key_up("Up")
    return game, trace, solved


def fnv1a(data):
    value = 14695981039346656037
    for byte in data:
        value = ((value ^ byte) * 1099511628211) & 0xFFFFFFFFFFFFFFFF
    return value or 1


def test_a_240_byte_name_keeps_its_record_across_restarts(ctx):
    # Over a MiB, so its hash is taken beside its decode: the record's key is still
    # the whole file's FNV-1a.
    picture = bmp24([row.ljust(700, "#") for row in CORRIDOR] + ["#" * 700] * 492)
    folder = ctx.content({"Palette.txt": PALETTE, "Labyrinths/" + LONG_NAME: picture})
    game, _, slow = play(ctx, folder, pause=True)
    game.quit()
    game, _, fast = play(ctx, folder)
    check(int(fast["ms"]) < int(slow["ms"]) and fast["best_ms"] == fast["ms"], "a second best: %r, %r" % (slow, fast))
    game.quit()
    game, _, again = play(ctx, folder, pause=True)
    check(again["best_ms"] == fast["ms"], "the best kept over two restarts: %r after %r" % (again, fast))
    game.quit()
    with open(os.path.join(folder, "Records.txt"), "rb") as f:
        lines = [line for line in f.read().split(b"\r\n") if line.endswith(LONG_NAME.encode())]
    check(len(lines) == 1 and lines[0].split()[1] == fast["ms"].encode(), "one line for the name: %r" % lines)
    check(len(picture) > 1 << 20 and lines[0].split()[0] == b"%016x" % fnv1a(picture),
          "the record keyed by the file's FNV-1a: %r" % lines)


@contextlib.contextmanager
def mounted(*arguments, read_only=False):
    if os.geteuid() != 0:
        pytest.skip("mounting needs root (as CI has)")
    path = tempfile.mkdtemp(prefix="quorvel-mount-")
    subprocess.run(["mount"] + list(arguments) + [path], check=True, timeout=30)
    try:
        if read_only:
            subprocess.run(["mount", "-o", "remount,bind,ro", path], check=True, timeout=30)
        yield path
    finally:
        subprocess.run(["umount", "-l", path], check=False, timeout=30)
        os.rmdir(path)


def digests(folder):
    found = {}
    for root, _, names in os.walk(folder):
        for name in names:
            with open(os.path.join(root, name), "rb") as f:
                found[os.path.relpath(os.path.join(root, name), folder)] = hashlib.sha256(f.read()).hexdigest()
    return found


def check_notice(game, trace, about, words):
    """Told in the trace, and in red at the bottom left in so many words."""
    check(trace.wait("notice")[0]["about"] == about, "the notice about %s: %r" % (about, trace.lines("notice")))
    check(screen.red_text_at(game.client_pixels("notice"), -2.2, -2.3), "the notice in red (notice.png)")
    text = " ".join(read_text(game.client_shot("notice-text", for_reading=True)).split()).lower()
    check(all(word in text for word in words), "the notice says %r: %r" % (words, text))


def test_a_full_disk_is_told_and_the_records_stay_as_they_were(ctx):
    files = {"Palette.txt": PALETTE.encode(), "Labyrinths/a.bmp": bmp24(CORRIDOR), "Quorvel.ini": b"Labyrinth = 0",
             "Records.txt": b"00000000000000a1 9000 another.bmp\r\n"}
    with mounted("-t", "tmpfs", "-o", "size=64k", "tmpfs") as folder:
        for name, data in files.items():
            os.makedirs(os.path.dirname(os.path.join(folder, name)), exist_ok=True)
            with open(os.path.join(folder, name), "wb") as f:
                f.write(data)
        with open(os.path.join(folder, "filler"), "wb", buffering=0) as f, contextlib.suppress(OSError):
            while True:
                f.write(b"\0" * 1024)
        game, trace, solved = play(ctx, folder)
        check(solved["best_ms"] == solved["ms"], "a new best: %r" % solved)
        check_notice(game, trace, "record", ["save the record", "full"])
        game.quit()   # Quorvel.ini cannot be written either: told before the window closes
        check([line["about"] for line in trace.lines("notice")] == ["record", "settings"], "each told once")
        now = digests(folder)
        harness.keep_artifacts(folder, os.path.join(ctx.artifacts, "full-disk"))
    check(all(now[name] == hashlib.sha256(data).hexdigest() for name, data in files.items()), "every file as it was")
    check(not [name for name in now if name.endswith(".tmp")], "no temporary file left: %r" % now)


def test_a_read_only_folder_plays_and_says_once_that_records_cannot_be_kept(ctx):
    source = ctx.content({"Palette.txt": PALETTE, "Labyrinths/a.bmp": bmp24(CORRIDOR), "Quorvel.ini": "Labyrinth = 0"})
    before = digests(source)
    with mounted("--bind", source, read_only=True) as folder:
        game, trace, _ = play(ctx, folder, in_the_menu=lambda game, trace: check_notice(
            game, trace, "folder", ["cannot be kept"]))
        game.quit()
    check(len(trace.lines("notice")) == 1, "said once: %r" % trace.lines("notice"))
    check(digests(source) == before, "nothing in the folder changed")


# The kernel counts into a process's peak what it held before its exec, so
# the program is started from a small process of its own, which reports.
MEASURE = "import os, sys\npid = os.fork()\nif pid == 0: os.execv(sys.argv[1], sys.argv[1:])\n" \
          "print(os.wait4(pid, 0)[2].ru_maxrss)"


def peak_kib(command, env, folder):
    """The peak resident size of one run of `command`, in KiB."""
    result = subprocess.run([sys.executable, "-c", MEASURE] + command, cwd=folder, env=env, capture_output=True,
                            text=True, timeout=120)
    return int(result.stdout.split()[-1])


def test_a_replay_crosses_between_the_builds_and_a_hostile_one_costs_no_memory(ctx, request):
    folder = ctx.content({"Palette.txt": PALETTE, "Labyrinths/a-room.bmp": bmp24(ROOM)})
    game, trace, _ = play(ctx, folder, turn="Right")
    game.quit()
    check(len({line["yaw"] for line in trace.lines("tick")}) > 1, "the run turned, so sine and cosine matter")
    replay = "Replays/" + os.listdir(os.path.join(folder, "Replays"))[0]
    if ctx.build == "linux":   # verified by the other build
        other, env = [harness.WINE, request.config.getoption("exe")], request.getfixturevalue("wine_prefix").env
    else:
        other, env = [request.config.getoption("native")], dict(os.environ)
    result = subprocess.run([os.path.abspath(other[0])] + [os.path.abspath(p) for p in other[1:]] +
                            ["--replay", replay, "--verify"], cwd=folder, env=env, capture_output=True, text=True,
                            timeout=120)
    check(result.returncode == 0 and "as recorded" in result.stdout, "the other build: %r" % result.stdout)

    # Ten million ticks claimed in 43 bytes, one fewer given: refused before any memory is taken.
    body = (b"QRP1" + struct.pack("<QII", 1, 10, 10000000) + b"\x01\x81" + struct.pack("<d", 0.15) + b"\0\0" +
            bytes([0xFE, 0xAC, 0xE2, 0x04, 0x02, 0, 0]))
    value = 2166136261
    for byte in body:
        value = ((value ^ byte) * 16777619) & 0xFFFFFFFF
    with open(os.path.join(folder, "hostile.qrp"), "wb") as f:
        f.write(body + struct.pack("<I", value))
    peak = peak_kib(ctx.runner.command() + ["--replay", "hostile.qrp", "--verify"], ctx.runner.env, folder)
    print("  the hostile replay: peak %d KiB" % peak)
    check(peak < 32 * 1024, "under 32 MB: %d KiB" % peak)
