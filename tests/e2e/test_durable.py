"""Nothing the game keeps is lost: a long name keeps its record, a full disk
and a read-only folder are told in red and leave every file as it was, a
replay recorded by one build verifies on the other, and a hostile replay
costs no memory."""
import hashlib
import os
import struct
import subprocess
import tempfile
import time

import pytest

import harness
import screen
from harness import E2EError, read_text, wait_for

PALETTE = "w0 0 0\ns200 120 120\ng0 255 0\nf255 255 255\n"
COLOURS = {"#": (0, 0, 0), ".": (255, 255, 255), "S": (200, 120, 120), "G": (0, 255, 0)}
CORRIDOR = ["#####", "##G##", "##.##", "##.##", "##.##", "##.##", "##S##", "#####"]
# A room whose whole top row is the goal: any heading with a step up reaches it.
ROOM = ["#########", "#GGGGGGG#"] + ["#.......#"] * 5 + ["#S......#", "#########"]
# 240 bytes of UTF-8 in 84 characters, so the Windows path stays within 260.
LONG_NAME = "\u8ff7\u8def" * 39 + "ab.bmp"
NOTICE_Y = -1.5   # the overlay's row of the save notice, at the left
NOTICE_X = -2.2


def bmp24(rows):
    height, width = len(rows), len(rows[0])
    stride = (width * 3 + 3) & ~3
    data = bytearray()
    for row in reversed(rows):
        line = b"".join(bytes(reversed(COLOURS[c])) for c in row)
        data += line + b"\0" * (stride - len(line))
    return (b"BM" + struct.pack("<IHHI", 54 + len(data), 0, 0, 54) +
            struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(data), 2835, 2835, 0, 0) + bytes(data))


def content_hash(data):
    """The records' key of a picture: 64-bit FNV-1a of its bytes."""
    value = 14695981039346656037
    for byte in data:
        value = ((value ^ byte) * 1099511628211) & 0xFFFFFFFFFFFFFFFF
    return value or 1


def check(condition, what, shot):
    if not condition:
        raise E2EError("%s (see %s)" % (what, shot))


class Trace:
    def __init__(self, folder):
        self.path = os.path.join(folder, "trace-%d.txt" % time.monotonic_ns())

    def lines(self, event):
        try:
            with open(self.path, encoding="utf-8", errors="replace") as f:
                words = [line.split() for line in f.read().splitlines() if line]
        except FileNotFoundError:
            return []
        return [dict(w.split("=", 1) for w in line[1:] if "=" in w) for line in words if line[0] == event]

    def wait(self, event, count=1, timeout=30):
        return wait_for(lambda: len(self.lines(event)) >= count and self.lines(event), timeout,
                        "%d trace line(s) %s" % (count, event), interval=0.1)


def start(ctx, folder):
    trace = Trace(ctx.artifacts)
    game = ctx.start(folder, args=["--trace", ctx.runner.path(trace.path)])
    return game, trace


def walk(game, trace, pause_at_z=None, turn=None):
    """From the main menu into the first labyrinth and up to its goal; a
    pause half-way makes the run slower, a turn first makes it diagonal."""
    solved = len(trace.lines("solved"))
    game.key("Return", "Return")
    trace.wait("tick")
    if turn:
        game.key(turn, hold=0.1)
    if pause_at_z is not None:
        game.key_down("Up")
        try:
            wait_for(lambda: float(trace.lines("tick")[-1]["z"]) < pause_at_z, 20, "the player half-way")
        finally:
            game.key_up("Up")
        time.sleep(1.5)
    game.key_down("Up")
    try:
        return trace.wait("solved", solved + 1)[-1]
    finally:
        game.key_up("Up")


def record_lines(folder, name):
    with open(os.path.join(folder, "Records.txt"), "rb") as f:
        return [line for line in f.read().split(b"\r\n") if line.endswith(b" " + name.encode())]


def test_a_240_byte_name_keeps_its_record_across_restarts(ctx):
    assert len(LONG_NAME.encode()) == 240
    folder = ctx.content({"Palette.txt": PALETTE, "Labyrinths/" + LONG_NAME: bmp24(CORRIDOR)})
    game, trace = start(ctx, folder)
    slow = walk(game, trace, pause_at_z=4.0)
    game.quit()
    # A restart: the record is known, and a straight walk beats it.
    game, trace = start(ctx, folder)
    fast = walk(game, trace)
    check(int(fast["ms"]) < int(slow["ms"]) and fast["best_ms"] == fast["ms"], "a second new best: %r after %r"
          % (fast, slow), "trace")
    game.quit()
    # Another restart: a slower run shows the second best, read from the file.
    game, trace = start(ctx, folder)
    again = walk(game, trace, pause_at_z=4.0)
    check(again["best_ms"] == fast["ms"], "the best kept over two restarts: %r, set %r" % (again, fast), "trace")
    game.quit()
    lines = record_lines(folder, LONG_NAME)
    check(len(lines) == 1 and lines[0].split()[1] == fast["ms"].encode(), "one line for the name: %r" % lines,
          "Records.txt")


class Mount:
    """A folder mounted for one test (the tests run as root, as in CI)."""

    def __init__(self, *options):
        if os.geteuid() != 0:
            pytest.skip("mounting needs root")
        self.path = tempfile.mkdtemp(prefix="quorvel-mount-")
        subprocess.run(["mount"] + list(options) + [self.path], check=True, timeout=30)

    def remount(self, *options):
        subprocess.run(["mount", "-o", ",".join(options), self.path], check=True, timeout=30)

    def unmount(self):
        subprocess.run(["umount", "-l", self.path], check=False, timeout=30)
        os.rmdir(self.path)


def files_of(folder):
    """Every file under `folder` with its bytes' digest."""
    found = {}
    for root, _, names in os.walk(folder):
        for name in names:
            path = os.path.join(root, name)
            with open(path, "rb") as f:
                found[os.path.relpath(path, folder)] = hashlib.sha256(f.read()).hexdigest()
    return found


def notice_shown(game, shot, words):
    """The red notice at the bottom left, and what it says as the OCR reads it."""
    pixels = game.client_pixels(shot)
    check(screen.red_text_at(pixels, NOTICE_X, NOTICE_Y), "the notice in red", shot + ".png")
    text = " ".join(read_text(game.client_shot(shot + "-text", for_reading=True)).split())
    # The OCR now and then reads a small k as a capital.
    check(all(word in text.lower() for word in words), "the notice says %r: %r" % (words, text), shot + "-text.png")


def test_a_full_disk_is_told_and_the_records_stay_as_they_were(ctx):
    picture = bmp24(CORRIDOR)
    old_records = ("# Quorvel best times\r\n%016x 99999 a-corridor.bmp\r\n" % content_hash(picture)).encode()
    disk = Mount("-t", "tmpfs", "-o", "size=64k", "tmpfs")
    try:
        folder = disk.path
        for name, data in (("Palette.txt", PALETTE.encode()), ("Labyrinths/a-corridor.bmp", picture),
                           ("Records.txt", old_records), ("Quorvel.ini", b"Labyrinth = 0\r\n")):
            os.makedirs(os.path.dirname(os.path.join(folder, name)), exist_ok=True)
            with open(os.path.join(folder, name), "wb") as f:
                f.write(data)
        with open(os.path.join(folder, "filler"), "wb", buffering=0) as f:
            try:
                while True:
                    f.write(b"\0" * 1024)
            except OSError:
                pass   # the disk is full
        game, trace = start(ctx, folder)
        solved = walk(game, trace)
        check(solved["best_ms"] == solved["ms"] and int(solved["ms"]) < 99999, "a new best: %r" % solved, "trace")
        check(trace.wait("notice")[0]["about"] == "record", "the record told", "trace")
        notice_shown(game, "1-full-disk", ["save the record", "full"])
        game.quit()
        check(len(trace.lines("notice")) <= 2, "told once each: %r" % trace.lines("notice"), "trace")
        with open(os.path.join(folder, "Records.txt"), "rb") as f:
            check(f.read() == old_records, "Records.txt as it was", "Records.txt")
        leftovers = [name for name in files_of(folder) if name.endswith(".tmp")]
        check(not leftovers, "no temporary file left: %r" % leftovers, "trace")
    finally:
        harness.keep_artifacts(disk.path, os.path.join(ctx.artifacts, "full-disk"))
        for game in ctx.games:
            game.stop()
        disk.unmount()


def test_a_read_only_folder_plays_and_says_once_that_records_cannot_be_kept(ctx):
    source = ctx.content({"Palette.txt": PALETTE, "Labyrinths/a-corridor.bmp": bmp24(CORRIDOR),
                          "Quorvel.ini": "Labyrinth = 0\r\n"})
    before = files_of(source)
    view = Mount("--bind", source)
    try:
        view.remount("remount", "bind", "ro")
        game, trace = start(ctx, view.path)
        check(trace.wait("notice")[0]["about"] == "folder", "the folder told", "trace")
        notice_shown(game, "1-read-only", ["cannot be kept"])
        solved = walk(game, trace)
        check(solved["best_ms"] == solved["ms"], "solved: %r" % solved, "trace")
        game.quit()
        check(len(trace.lines("notice")) == 1, "said once: %r" % trace.lines("notice"), "trace")
    finally:
        for game in ctx.games:
            game.stop()
        view.unmount()
    check(files_of(source) == before, "nothing in the folder changed", "trace")


def verify(runner_command, env, folder, replay):
    result = subprocess.run(runner_command + ["--replay", replay, "--verify"], cwd=folder, env=env,
                            capture_output=True, text=True, timeout=120)
    return result.returncode, result.stdout.strip()


def test_a_replay_recorded_by_one_build_verifies_on_the_other(ctx, request):
    folder = ctx.content({"Palette.txt": PALETTE, "Labyrinths/a-room.bmp": bmp24(ROOM)})
    game, trace = start(ctx, folder)
    walk(game, trace, turn="Right")
    yaws = {line["yaw"] for line in trace.lines("tick")}
    game.quit()
    check(len(yaws) > 1, "the run turned: %r" % yaws, "trace")
    replay = [name for name in os.listdir(os.path.join(folder, "Replays"))][0]
    relative = "Replays" + os.sep + replay
    if ctx.build == "linux":
        prefix = request.getfixturevalue("wine_prefix")
        other = [harness.WINE, os.path.abspath(request.config.getoption("exe"))]
        code, said = verify(other, prefix.env, folder, "Replays\\" + replay)
    else:
        other = [os.path.abspath(request.config.getoption("native"))]
        code, said = verify(other, dict(os.environ), folder, relative)
    print("  the other build: %d %r" % (code, said))
    check(code == 0 and "as recorded" in said, "verified by the other build: %d %r" % (code, said), "trace")


def peak_kib(command, env, folder):
    """The peak resident size of one run, in KiB."""
    process = subprocess.Popen(command, cwd=folder, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    deadline = time.monotonic() + 120
    while True:
        pid, status, usage = os.wait4(process.pid, os.WNOHANG)
        if pid:
            process.returncode = status
            return usage.ru_maxrss
        if time.monotonic() > deadline:
            process.kill()
            raise E2EError("the check of the replay did not end")
        time.sleep(0.05)


def test_a_43_byte_replay_claiming_ten_million_ticks_costs_no_memory(ctx):
    def little(value, size):
        return value.to_bytes(size, "little")
    body = (b"QRP1" + little(1, 8) + little(10, 4) + little(10000000, 4) +
            b"\x01\x81" + struct.pack("<d", 0.15) + b"\x00\x00" +      # one tick saying its sensitivity
            bytes([0xFE, 0xAC, 0xE2, 0x04, 0x02, 0, 0]))                # 9999998 more: one short
    value = 2166136261
    for byte in body:
        value = ((value ^ byte) * 16777619) & 0xFFFFFFFF
    hostile = body + little(value, 4)
    assert len(hostile) == 43
    folder = ctx.content({"Palette.txt": PALETTE, "Labyrinths/a.bmp": bmp24(CORRIDOR), "hostile.qrp": hostile})
    command = ctx.runner.command() + ["--replay", "hostile.qrp", "--verify"]
    baseline = peak_kib(ctx.runner.command() + ["--replay", "absent.qrp", "--verify"], ctx.runner.env, folder)
    peak = peak_kib(command, ctx.runner.env, folder)
    print("  peak %d KiB, %d KiB for a replay that is not there" % (peak, baseline))
    # What the program maps before it reads a byte (Wine, or the native game's GL
    # libraries, tens of MB either way) is no cost of the replay.
    check(peak - baseline < 32 * 1024, "under 32 MB more: %d KiB" % (peak - baseline), "trace")
