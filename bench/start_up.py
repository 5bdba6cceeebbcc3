#!/usr/bin/env python3
"""Start-up of the native game against a bare GLX program, in turns on one
Xvfb display: from exec to the game's first picture swapped (its trace's
first_frame line; the trace is a FIFO read here),
and from exec to the bare program's first swapped and finished frame. The game
starts in a copy of the bundled folder, as a player's would. With --wine,
quorvel.exe against the bare WGL program, both under Wine in one prefix whose
wineserver stays up across the turns; Wine's trace file is polled.
The medians of the parts of the game's start its trace tells follow the row.

    bench/start_up.py [build/src/quorvel [build/bench/bare_glx]]
    bench/start_up.py --wine [build-win/src/quorvel.exe [build-win/bench/bare_wgl.exe]]
"""
import os
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e"))
import harness  # noqa: E402

ROUNDS = 15
SOURCE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")


def parts_of(lines):
    """The start_up line's parts (ms) and, as "exec", what came before the game
    began to start: from exec to the first frame less the first_frame line's ms."""
    parts = {}
    for line in lines:
        words = line.split()
        if words and words[0] == "start_up":
            parts = {key: float(value) for key, value in (word.split("=", 1) for word in words[1:])}
        if words and words[0] == "first_frame":
            parts["game"] = float(words[1].split("=", 1)[1])
    return parts


def game_start(exe, content, env):
    """Seconds from exec to the game's first picture swapped, and the parts of it."""
    fifo = os.path.join(content, "trace.fifo")
    started = time.perf_counter()
    game = subprocess.Popen([exe, "--trace", fifo], cwd=content, env=env,
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        lines = []
        with open(fifo, encoding="utf-8", errors="replace") as trace:
            for line in trace:
                lines.append(line)
                if line.startswith("first_frame"):
                    return time.perf_counter() - started, parts_of(lines)
        raise harness.E2EError("the game ended before its first menu")
    finally:
        game.send_signal(signal.SIGKILL)
        game.wait()


def wine_game_start(exe, content, prefix):
    """As game_start, for quorvel.exe under Wine: the trace is a file, read
    every millisecond until its first_frame line is whole."""
    trace = os.path.join(content, "trace.txt")
    if os.path.exists(trace):
        os.remove(trace)
    runner = harness.WineRunner(prefix, exe)
    started = time.perf_counter()
    game = subprocess.Popen(runner.command() + ["--trace", runner.path(trace)], cwd=content, env=prefix.env,
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        deadline = started + 60
        while time.perf_counter() < deadline:
            try:
                with open(trace, encoding="utf-8", errors="replace") as f:
                    lines = f.read().split("\n")[:-1]   # not a line half written
            except FileNotFoundError:
                lines = []
            if any(line.startswith("first_frame") for line in lines):
                return time.perf_counter() - started, parts_of(lines)
            if game.poll() is not None:
                raise harness.E2EError("the game ended before its first menu")
            time.sleep(0.001)
        raise harness.E2EError("no first frame within 60 s")
    finally:
        game.send_signal(signal.SIGKILL)
        game.wait()


def bare_start(command, env):
    """Seconds from exec to the bare program's first frame."""
    started = time.perf_counter()
    bare = subprocess.Popen(command, env=env, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    line = bare.stdout.readline()
    elapsed = time.perf_counter() - started
    bare.wait()
    if line.strip() != b"drawn":   # Wine's console may end it in CR LF
        raise harness.E2EError("the bare program drew nothing")
    return elapsed


PARTS = ("exec", "files", "list", "window", "font", "textures", "frame")


def print_parts(starts):
    """The medians of the game's own parts of its start (ms)."""
    parts = [p for _, p in starts if "window" in p]   # a game whose trace tells no parts: none
    if not parts:
        return
    for p, (seconds, _) in zip(parts, starts):
        p["exec"] = 1000.0 * seconds - p["game"]
    print("\nwhere the game's start goes, median ms: " + ", ".join(
        "%s %.1f" % (name, statistics.median(p.get(name, 0.0) for p in parts)) for name in PARTS))


def main():
    args = sys.argv[1:]
    wine = args[:1] == ["--wine"]
    args = args[1:] if wine else args
    defaults = (["build-win/src/quorvel.exe", "build-win/bench/bare_wgl.exe"] if wine
                else ["build/src/quorvel", "build/bench/bare_glx"])
    exe, bare = (os.path.abspath(path) for path in (args + defaults[len(args):])[:2])
    root = tempfile.mkdtemp(prefix="quorvel-start-up-")
    display = harness.VirtualDisplay()
    prefix = server = None
    try:
        content = os.path.join(root, "game")
        shutil.copytree(os.path.join(SOURCE, "data"), content)
        if wine:
            prefix = harness.WinePrefix(display, os.path.join(root, "wine"))
            prefix.stop()   # the server wineboot left, which would end on its own
            # Up for the whole run, as on a desktop where Wine is already going:
            # no turn pays for starting it.
            server = subprocess.Popen([harness.WINESERVER, "-f", "-p"], env=prefix.env,
                                      stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            env = prefix.env
            start = lambda: wine_game_start(exe, content, prefix)   # noqa: E731
            bare_command = [harness.WINE, bare]
        else:
            os.mkfifo(os.path.join(content, "trace.fifo"))
            env = dict(os.environ, DISPLAY=display.name)
            start = lambda: game_start(exe, content, env)   # noqa: E731
            bare_command = [bare]
        start()   # the files in the page cache, as at any later start
        bare_start(bare_command, env)
        starts, bares = [], []
        for _ in range(ROUNDS):
            starts.append(start())
            bares.append(bare_start(bare_command, env))
    finally:
        if prefix:
            prefix.stop()
        if server:
            server.wait()
        display.stop()
        shutil.rmtree(root, ignore_errors=True)

    def ms(values):
        return 1000.0 * statistics.median(values)

    games = [seconds for seconds, _ in starts]
    ratios = sorted(g / b for g, b in zip(games, bares))
    quartiles = statistics.quantiles(ratios, n=4)
    print("| what | baseline ms | ms | ratio | iqr |\n|---|---:|---:|---:|---:|")
    print("| start-up / bare window, %s, median of %d turns | %.1f | %.1f | %.3f | %.3f |"
          % ("Windows under Wine" if wine else "native", ROUNDS, ms(bares), ms(games), statistics.median(ratios),
             quartiles[2] - quartiles[0]))
    print_parts(starts)


if __name__ == "__main__":
    main()
