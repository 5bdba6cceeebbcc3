"""Markers dropped with B stand on the map and come back in the best run
watched with R; C shows the heading in a corner, and keeps it in Options.ini."""
import os
import re
import subprocess

import screen
from harness import check, play_content, read_text, walk_to_the_goal


def is_marker(p):
    return abs(p[0] - 204) < 12 and abs(p[1] - 121) < 12 and abs(p[2] - 167) < 12


def marker_pixels_on_the_map(pixels):
    width, height, _ = pixels
    return screen.count(pixels, (width // 2, 0, width, height // 2), is_marker)


def test_a_marker_shows_on_the_map_and_in_the_best_run_watched(ctx):
    content = play_content(ctx, second=False)
    game = ctx.start(content)
    game.key("Return", "Return")
    game.told("start")
    game.key("b", "m")
    game.drawn("tick", markers="1")
    check(marker_pixels_on_the_map(game.client_pixels("1-marked")) > 0, "the marker on the map", "1-marked.png")
    walk_to_the_goal(game, "2-solved")
    played = game.trace.lines("tick")[-1]
    check(played["markers"] == "1", "one marker at the goal: %r" % played, "2-solved.png")

    game.key("r")
    game.drawn("tick", markers="1")
    check(marker_pixels_on_the_map(game.client_pixels("3-watching")) > 0, "the marker in the run watched",
          "3-watching.png")
    game.trace.wait("screen", count=2, name="solved")
    game.quit()


def test_c_shows_the_heading_and_it_is_kept(ctx):
    content = play_content(ctx)
    game = ctx.start(content)
    game.key("Return", "Return")
    game.told("start")
    game.key("c")
    game.drawn()
    shot = game.client_shot("1-compass", for_reading=True)
    corner = os.path.join(ctx.artifacts, "1-compass-corner.png")
    subprocess.run(["convert", shot, "-gravity", "NorthWest", "-crop", "35%x20%+0+0", "+repage",
                    "-threshold", "50%", corner],
                   check=True, timeout=30)
    said = read_text(corner)
    # The box's edge may read as a letter before it, and the 0 as an o.
    check(re.search(r"N\s*[0Oo]", said), "the heading read at the start, facing north: %r" % said, "1-compass.png")
    game.quit()
    options = open(os.path.join(content, "Options.ini"), "rb").read()
    check(b"CompassShown = 1\r\n" in options, "the compass kept: %r" % options, "1-compass.png")
