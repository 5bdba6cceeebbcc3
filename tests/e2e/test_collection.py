"""A real player's collection: hundreds of large pictures in the labyrinth
folder start the game as fast as the bundled ones, and the list reaches its
last entry with End."""
import os
import shutil
import time

import screen
from harness import COLOURS, CORRIDOR, PALETTE, check, png_file, read_text, walk_to_the_goal

SIDE = 4096
COUNT = 500


def big_png():
    """A 4096 x 4096 picture of open floor: 48 MiB of pixels, a few KiB on disk."""
    row = b"\0" + b"\xff" * (SIDE * 3)
    return png_file(SIDE, SIDE, 2, row * SIDE)


def started_in(ctx, content):
    """Seconds from starting the game to its first frame of the main menu, as its trace tells."""
    began = time.monotonic()
    game = ctx.start(content, first_menu=False)
    game.trace.wait("screen", timeout=60, interval=0.01, name="menu")
    return game, time.monotonic() - began


def test_five_hundred_large_pictures_start_as_fast_and_end_reaches_the_last(ctx):
    bundled = ctx.content()
    shutil.rmtree(bundled)
    shutil.copytree(os.path.join(ctx.source_dir, "data"), bundled)
    # The quickest of three starts each: a start takes a tenth of a second
    # natively, where one busy moment of the machine would decide the ratio.
    bundled_seconds = None
    for attempt in range(3):
        game, seconds = started_in(ctx, bundled)
        game.quit()
        bundled_seconds = seconds if bundled_seconds is None else min(bundled_seconds, seconds)

    collection = ctx.content({"Palette.txt": open(os.path.join(bundled, "Palette.txt")).read()})
    shutil.copytree(os.path.join(bundled, "Images"), os.path.join(collection, "Images"))
    folder = os.path.join(collection, "Labyrinths")
    os.makedirs(folder)
    picture = big_png()
    for k in range(COUNT):
        with open(os.path.join(folder, "maze-%03d.png" % k), "wb") as f:
            f.write(picture)
    shutil.copy(os.path.join(folder, "maze-000.png"), os.path.join(folder, "zz-last.png"))
    collection_seconds = None
    for attempt in range(3):
        game, seconds = started_in(ctx, collection)
        collection_seconds = seconds if collection_seconds is None else min(collection_seconds, seconds)
        if attempt < 2:
            game.quit()
    print("  first menu after %.2f s with the bundled folder, %.2f s with %d pictures of %d x %d"
          % (bundled_seconds, collection_seconds, COUNT + 1, SIDE, SIDE))
    check(collection_seconds <= 1.5 * bundled_seconds,
          "the first menu within 1.5 x the bundled folder's time (%.2f s against %.2f s)"
          % (collection_seconds, bundled_seconds), "0-first-menu.png")

    game.key("Return")   # the list, on its first entry
    game.drawn("screen", name="list")
    first = [line for line in read_text(game.client_shot("1-list", for_reading=True)).splitlines() if line.strip()]
    game.key("End")      # and its last one
    game.drawn()
    last = [line for line in read_text(game.client_shot("2-list-end", for_reading=True)).splitlines() if line.strip()]
    pixels = game.client_pixels("2-list-end-pixels")
    print("  the list's first rows %r, after End %r" % (first, last))
    # Windows lists a folder in the file system's own order: the names of the
    # last rows are not known, but none is a first row's.
    check(screen.pointer_on(pixels, 4) and len(last) == 5 and not set(first) & set(last),
          "the list's last window after End, the pointer on its last row: %r then %r" % (first, last),
          "2-list-end.png")
    game.quit()


def large_palette_png(rows, width=600, height=300):
    """An 8-bit palette PNG of walls with the picture `rows` in its bottom left corner:
    180 KB of rows, so the decoder rebuilds them while the stream still slides through
    its window."""
    order = sorted(COLOURS)
    field = [["#"] * width for _ in range(height)]
    for y, row in enumerate(rows):
        field[height - len(rows) + y][:len(row)] = list(row)
    raw = b"".join(b"\0" + bytes(order.index(char) for char in row) for row in field)
    return png_file(width, height, 3, raw, level=9, plte=b"".join(bytes(COLOURS[char]) for char in order))


def test_a_name_beyond_ascii_is_listed_played_and_kept(ctx):
    """The labyrinth is also a large palette picture, to be walked as drawn."""
    name = "\u00c9t\u00e9-\u8ff7\u8def.png"   # Été-迷路.png
    content = ctx.content({"Palette.txt": PALETTE, "Labyrinths/" + name: large_palette_png(CORRIDOR)})
    game = ctx.start(content)
    game.key("Return")
    game.drawn("screen", name="list")
    listing = game.client_pixels("1-list")
    check(screen.red_text_at(listing, -0.6, 0.1), "the labyrinth listed", "1-list.png")
    game.key("Return")
    game.told("start", file=name)
    walk_to_the_goal(game, "2-solved")
    game.quit()
    with open(os.path.join(content, "Records.txt"), encoding="utf-8") as f:
        records = f.read()
    check(name in records, "the record kept under its name: %r" % records, "2-solved.png")
