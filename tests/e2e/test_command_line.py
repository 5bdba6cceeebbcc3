"""The game started with a labyrinth on its command line, its trace, a reload
on save without a key, and --help / --version."""
import os
import subprocess
import time

import screen
from harness import check, play_content, png_file, wait_for, walk_to_the_goal

# Colours only the palette beside the picture gives a meaning.
OWN_PALETTE = "w10 10 10\ns30 60 90\ng0 250 0\nf250 250 250\n"
OWN_COLOURS = {"#": (10, 10, 10), ".": (250, 250, 250), "S": (30, 60, 90), "G": (0, 250, 0)}
# A corridor with a pocket beside it, where the author paints a wall.
OPEN = ["#####", "##G##", "##.##", "#..##", "##.##", "##S##", "#####"]
WALLED = ["#####", "##G##", "##.##", "##.##", "##.##", "##S##", "#####"]


def png(rows):
    """An 8-bit RGB PNG of the picture `rows`."""
    height, width = len(rows), len(rows[0])
    raw = b"".join(b"\0" + bytes(v for char in row for v in OWN_COLOURS[char]) for row in rows)
    return png_file(width, height, 2, raw)


def test_a_labyrinth_from_elsewhere_plays_traces_and_reloads_on_save(ctx):
    content = play_content(ctx)
    elsewhere = ctx.content({"some/other/folder/Palette.txt": OWN_PALETTE,
                             "some/other/folder/x.png": png(OPEN)})
    picture = os.path.join(elsewhere, "some", "other", "folder", "x.png")
    game = ctx.start(content, args=[ctx.runner.path(picture)], first_menu=False)
    trace = game.trace
    trace.wait("start", file="x.png", cells="5x7")
    trace.wait("screen", name="play")
    trace.wait("tick")
    trace.wait("fps")

    # Saved as editors do: a temporary file renamed over the picture.
    saved = time.monotonic()
    with open(picture + ".tmp", "wb") as f:
        f.write(png(WALLED))
    os.replace(picture + ".tmp", picture)
    trace.wait("reload", file="x.png", timeout=5)
    took = time.monotonic() - saved
    print("  reloaded %.2f s after the save" % took)
    check(took < 1.5, "the saved picture shown within 1.5 s (%.2f s)" % took, trace.path)
    ticks = trace.lines("tick")
    check(ticks and ticks[-1]["x"] == ticks[0]["x"] and ticks[-1]["z"] == ticks[0]["z"],
          "the player kept in their cell", trace.path)

    # Written in place in two halves: the first half is no picture yet.
    data = png(OPEN)
    with open(picture, "r+b") as f:
        f.truncate(0)
        f.write(data[:len(data) // 2])
        f.flush()
        time.sleep(0.3)   # time for the game to look at the first half
        f.write(data[len(data) // 2:])
    saved = time.monotonic()
    trace.wait("reload", count=2, timeout=5)
    took = time.monotonic() - saved
    check(took < 1.5, "the picture written in halves shown within 1.5 s (%.2f s)" % took, trace.path)
    time.sleep(1.2)   # past the time a failure would be told
    shot = game.client_pixels("1-after-half-written")
    check(not screen.red_text_at(shot, -2.2, 0.1 - 0.2 * 5, minimum=5),
          "no failed-load message for the half-written picture", "1-after-half-written.png")

    walk_to_the_goal(game, "2-solved")
    solved = trace.wait("solved")[0]
    check(solved["ms"] == solved["best_ms"], "the first solve is the best: %r" % solved, trace.path)
    game.key("Return")   # plays it again
    game.told("start", file="x.png")
    game.key("Escape")
    game.told("screen", name="menu")
    game.key("Down", "Return")
    game.told("screen", name="options")
    game.key("Escape", "Up", "Return")
    game.told("screen", name="list")
    game.quit()
    records = open(os.path.join(content, "Records.txt")).read()
    check("x.png" in records, "the record kept: %r" % records, trace.path)
    settings = open(os.path.join(content, "Quorvel.ini"), "rb").read()
    check(b"Labyrinth = 0\r\n" in settings, "the list's labyrinth index untouched: %r" % settings, trace.path)


def test_help_and_version(ctx):
    # Printed where a script reads them, quorvel.exe under Wine included: no dialog to wait on.
    for option, words in (("--version", "Quorvel 1.0.0"), ("--help", "Usage: quorvel [FILE]")):
        result = subprocess.run(ctx.runner.command() + [option], env=ctx.runner.env, capture_output=True, text=True,
                                timeout=5)
        check(result.returncode == 0 and words in result.stdout, "%s printed %r" % (option, result.stdout), option)
