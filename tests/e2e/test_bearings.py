"""B drops a marker, on the map and in the best run watched with R; C shows
the heading in a corner and keeps it in Options.ini."""
import os
import re
import subprocess

import screen
from harness import check, play_content, read_text, walk_to_the_goal


def marker_on_the_map(game, name):
    pixels = game.client_pixels(name)
    width, height, _ = pixels
    purple = lambda p: abs(p[0] - 204) < 12 and abs(p[1] - 121) < 12 and abs(p[2] - 167) < 12
    check(screen.count(pixels, (width // 2, 0, width, height // 2), purple) > 0, "a marker on the map", name + ".png")


def test_a_marker_shows_on_the_map_and_in_the_best_run_watched(ctx):
    game = ctx.start(play_content(ctx, second=False))
    game.key("Return", "Return")
    game.told("start")
    game.key("b", "m")
    game.drawn("tick", markers="1")
    marker_on_the_map(game, "1-marked")
    walk_to_the_goal(game, "2-solved")
    game.key("r")
    game.drawn("tick", markers="1")
    marker_on_the_map(game, "3-watching")
    game.quit()


def test_c_shows_the_heading_and_it_is_kept(ctx):
    content = play_content(ctx)
    game = ctx.start(content)
    game.key("Return", "Return", "c")
    game.drawn()
    shot = game.client_shot("1-compass", for_reading=True)
    subprocess.run(["convert", shot, "-crop", "35%x20%+0+0", "+repage", "-threshold", "50%", shot], check=True,
                   timeout=30)
    said = read_text(shot)   # the box's edge may read as a letter, the 0 as an o
    check(re.search(r"N\s*[0Oo]", said), "the heading facing north: %r" % said, "1-compass.png")
    game.quit()
    check(b"CompassShown = 1\r\n" in open(os.path.join(content, "Options.ini"), "rb").read(), "kept", "1-compass.png")
