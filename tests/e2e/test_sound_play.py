"""Play as it should feel: real walking speed and time at a low frame rate,
spaces in the texts, a held key that cannot skip the solved screen, and a
broken labyrinth that changes nothing."""
import os
import re
import time

import screen
from harness import (PALETTE, SHOWN_TIME, E2EError, bmp24, check, play_content, read_bytes, read_text,
                     shown_seconds, wait_for)

# 39 open cells in a straight line: start at the bottom, goal at the top.
LONG_CORRIDOR = ["#####", "##G##"] + ["##m##"] * 37 + ["##S##", "#####"]
START_ROW, GOAL_ROW = 39, 1
CELLS_PER_SECOND = 0.05 * 100   # the step of one tick at 100 ticks a second
# The goal counts once the player is less than 0.4 cells past its centre row.
FULL_SPEED_SECONDS = (START_ROW - (GOAL_ROW + 0.6)) / CELLS_PER_SECOND

LARGE_WINDOW = ("[Game]\r\nLabyrinth = 0\r\nSpeedlimit = 10\r\n\r\n[Video]\r\nFullscreen = 0\r\n\r\n"
                "[Folders]\r\nImages = Images\\\r\nLabyrinths = Labyrinths\\\r\n\r\n[Window]\r\nSize = 1024 768")


def solved_screen_shown(game, name):
    return screen.red_text_at(game.client_pixels(name), -0.6, 0.3)


def test_slow_frames_walk_at_full_speed_and_a_held_enter_shows_the_solved_screen(ctx):
    content = ctx.content({
        "Quorvel.ini": LARGE_WINDOW,
        "Palette.txt": PALETTE,
        "Labyrinths/a-long.bmp": bmp24(LONG_CORRIDOR),
        "Labyrinths/b-second.bmp": bmp24(["#######", "#G...S#", "#######"]),
    })
    # Mesa's simplest rasteriser on one thread and a large window: frames come
    # far slower than ticks (one tick a frame took over 30 s for this walk at 1024 x 768).
    game = ctx.start(content, {"LP_NUM_THREADS": "1", "GALLIUM_DRIVER": "softpipe"})
    game.key("Return", "Return")
    play_started = time.monotonic()
    game.keys_down("Up", "Return")
    walk_started = time.monotonic()
    try:
        last_miss = walk_started
        deadline = walk_started + 4 * FULL_SPEED_SECONDS
        while True:
            shot_started = time.monotonic()
            if solved_screen_shown(game, "1-walking"):
                solved_by = time.monotonic()
                break
            last_miss = shot_started
            if shot_started > deadline:
                raise E2EError("no solved screen %.0f s after starting to walk" % (shot_started - walk_started))
        # Enter is still held (and repeating): the solved screen stays.
        time.sleep(1.0)
        check(solved_screen_shown(game, "2-enter-still-held"), "the solved screen stays while Enter is held",
              "2-enter-still-held.png")
    finally:
        game.keys_up("Up", "Return")

    walked = solved_by - walk_started
    print("  walked the corridor in %.1f s (full speed %.1f s)" % (walked, FULL_SPEED_SECONDS))
    check(walked <= 1.3 * FULL_SPEED_SECONDS + 1.0,
          "the corridor walked in %.1f s, full speed takes %.1f s" % (walked, FULL_SPEED_SECONDS), "1-walking.png")

    game.drawn()
    check(solved_screen_shown(game, "3-after-release") and game.trace.lines("screen")[-1]["name"] == "solved",
          "a release is no press", "3-after-release.png")
    text = read_text(game.client_shot("4-solved-for-reading", for_reading=True))
    check("Labyrinth solved" in text, "\"Labyrinth solved!\" read with its space: %r" % text, "4-solved.png")
    found = re.search(SHOWN_TIME, text)
    check(found, "a time to solve on the solved screen: %r" % text, "4-solved.png")
    shown = shown_seconds(found)
    print("  time shown %d s, real %.1f to %.1f s" % (shown, last_miss - play_started, solved_by - play_started))
    # The solve happened between the last screenshot without it and the first with it;
    # the time shown is truncated to whole seconds.
    earliest, latest = last_miss - play_started, solved_by - play_started
    check(shown <= latest * 1.15 and shown + 1 >= earliest * 0.85,
          "time shown %d s, real time %.1f to %.1f s" % (shown, earliest, latest), "4-solved.png")

    game.key("Return")
    wait_for(lambda: not solved_screen_shown(game, "5-next"), 10, "the next labyrinth after a fresh Enter")
    # Frames come slowly here: a short tap can fall between two of them.
    game.key("F12", hold=1.0)
    game.wait_exit()
    if b"\r\nLabyrinth = 1\r\n" not in read_bytes(os.path.join(content, "Quorvel.ini")):
        raise E2EError("Quorvel.ini should say Labyrinth = 1")


def test_words_are_spaced_and_a_broken_labyrinth_changes_nothing(ctx):
    content = play_content(ctx)
    with open(os.path.join(content, "Labyrinths", "c-broken.png"), "wb") as broken:
        broken.write(b"this file only has the name of a picture")
    game = ctx.start(content)
    game.drawn("screen", name="menu")
    menu = game.client_pixels("1-main-menu")
    gaps = screen.blank_runs(menu, -0.6, 0.1)
    check(gaps and max(gaps) >= 3, "a gap of blank columns between \"New\" and \"Game\" (gaps %r)" % gaps,
          "1-main-menu.png")

    game.key("Return", "Return")   # the list, then the first labyrinth
    game.told("screen", name="play")
    game.key("Escape")
    game.told("screen", name="menu")
    game.key("Return", "Down", "Down", "Return")   # the list, then the broken file
    game.drawn("screen", name="menu")
    failed = game.client_pixels("2-failed-load")
    check(screen.red_text_at(failed, -0.6, 0.1), "back in the main menu", "2-failed-load.png")
    check(screen.count(failed, screen.text_box(-2.2, -0.9, failed[0], failed[1], 300), screen.is_red) > 40,
          "the failed-load message below the menu", "2-failed-load.png")
    text = read_text(game.client_shot("3-message-for-reading", for_reading=True))
    # The spaces are the pixel check's: what is read here is the wording.
    check("Cannotloadc-broken.png:notaBMPorPNGimage" in re.sub(r"\s", "", text), "the message reads: %r" % text,
          "3-message-for-reading.png")

    game.key("Escape")   # the labyrinth that was being played goes on
    game.drawn("screen", name="play")
    resumed = game.client_pixels("4-resumed")
    check(not screen.red_text_at(resumed, -0.6, 0.1), "no menu over the scene", "4-resumed.png")
    mint = screen.share(resumed, screen.is_mint)
    check(mint > 0.05, "the first corridor's tint (%.2f of the picture)" % mint, "4-resumed.png")
    game.quit()
    text = read_bytes(os.path.join(content, "Quorvel.ini"))
    if b"\r\nLabyrinth = 0\r\n" not in text:
        raise E2EError("Quorvel.ini should still name labyrinth 0: %r" % text)
