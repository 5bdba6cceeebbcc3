#!/usr/bin/env python3
"""The still main menu's share of the processor against play at 60 frames a
second, both from /proc, in one run of the native game under Xvfb: the menu
and play in turns, 5 s each, twice.

    bench/still_screen.py [build/src/quorvel]
"""
import os
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e"))
import harness  # noqa: E402

SECONDS = 5.0
TICKS_PER_SECOND = os.sysconf("SC_CLK_TCK")


def used_over(pid, seconds):
    before = harness.cpu_ticks(pid)
    time.sleep(seconds)
    return harness.cpu_ticks(pid) - before


def main():
    exe = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else "build/src/quorvel")
    root = tempfile.mkdtemp(prefix="quorvel-still-")
    display = harness.VirtualDisplay()
    game = None
    try:
        content = harness.make_content(root, {"Palette.txt": harness.PALETTE,
                                              "Labyrinths/a-corridor.bmp": harness.bmp24(harness.CORRIDOR),
                                              "Options.ini": b"[View]\r\nFrameLimit = 60\r\n"})
        trace = os.path.join(root, "trace.txt")
        game = harness.Game(harness.NativeRunner(display, exe), content, root, trace=trace)
        game.find_window()
        game.drawn()
        menu = play = 0
        for turn in range(2):
            menu += used_over(game.process.pid, SECONDS)
            # Into the corridor from the list, then back to the run that waits.
            if turn == 0:
                game.key("Return", "Return")
            else:
                game.key("Escape")
            game.drawn("screen", name="play")
            play += used_over(game.process.pid, SECONDS)
            game.key("Escape")
            game.drawn("screen", name="menu")
        game.quit()
    finally:
        if game:
            game.stop()
        display.stop()

    def share(ticks):
        return 100.0 * ticks / TICKS_PER_SECOND / (2 * SECONDS)

    print("| what | baseline % of a core | % of a core | ratio |\n|---|---:|---:|---:|")
    print("| still menu / play at 60, native, %d s each | %.2f | %.2f | %.3f |"
          % (2 * SECONDS, share(play), share(menu), menu / play if play else float("nan")))


if __name__ == "__main__":
    main()
