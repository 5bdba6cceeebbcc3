"""Best times and par on the solved screen, best times in the list, kept
across a restart; a record file that is damaged or read-only; the map."""
import os
import re
import stat

import screen
from harness import SHOWN_TIME, E2EError, check, play_content, read_text, shown_seconds, wait_for, walk_to_the_goal

def solved_lines(game, name):
    """(time to solve, best, new best?, par) as the solved screen reads."""
    text = read_text(game.client_shot(name, for_reading=True))
    solve = re.search(r"solve:?\s*" + SHOWN_TIME, text)
    best = re.search(r"Best:?\s*" + SHOWN_TIME, text)
    par = re.search(r"Par:?\s*" + SHOWN_TIME, text)
    check(solve and best and par, "time, best and par on the solved screen: %r" % text, name + ".png")
    return shown_seconds(solve), shown_seconds(best), "New best" in text, shown_seconds(par)


def map_pixels(pixels):
    """Pixels of the map's own greys in the window's top-right quarter."""
    width, height = pixels[0], pixels[1]
    box = (width // 2, 0, width, height // 2)
    return screen.count(pixels, box, lambda p: p in ((90, 90, 90), (220, 220, 220)))


def test_best_times_par_and_the_map(ctx):
    content = play_content(ctx)
    records = os.path.join(content, "Records.txt")
    game = ctx.start(content)
    game.key("Return", "Return")   # the list, then the corridor
    walk_to_the_goal(game, "1-walking")
    first, best, new, par = solved_lines(game, "2-first-solve")
    check(new and best == first, "the first solve is the best: %d s, best %d s" % (first, best), "2-first-solve.png")
    check(par == 1, "par of five cells at full speed: 1 s, read %d s" % par, "2-first-solve.png")

    game.key("Return")             # on to the second labyrinth
    game.key("Escape", "Return", "Up", "Return")   # menu, list, back up to the corridor, play it
    game.drawn("start", file="a-corridor.bmp")
    off = map_pixels(game.client_pixels("3-no-map"))
    # The run's time goes on meanwhile: the first shot showing the map will do.
    game.key("m")
    wait_for(lambda: map_pixels(game.client_pixels("4-map")) > off + 2000, 20, "the map in its corner")
    game.key("m")
    wait_for(lambda: map_pixels(game.client_pixels("5-map-hidden")) <= off + 200, 20, "the map to go")
    walk_to_the_goal(game, "6-walking-again")
    second, best, new, par = solved_lines(game, "7-second-solve")
    # Whole seconds hide which solve was faster; what is shown must agree with itself.
    check(best <= min(first, second), "best %d s is no worse than %d s and %d s" % (best, first, second),
          "7-second-solve.png")
    check(not new or best == second, "\"New best!\" only beside this solve's time", "7-second-solve.png")
    game.quit()
    with open(records, "rb") as f:
        text = f.read()
    check(b" a-corridor.bmp\r\n" in text, "Records.txt names the corridor: %r" % text, "7-second-solve.png")

    # A restart shows the record in the list, right of the name.
    game = ctx.start(content)
    game.key("Return")
    game.drawn("screen", name="list")
    listing = game.client_pixels("8-list-after-restart")
    check(screen.red_text_at(listing, 1.7, 0.1), "a best time beside the corridor", "8-list-after-restart.png")
    check(not screen.red_text_at(listing, 1.7, -0.1), "none beside the unsolved labyrinth", "8-list-after-restart.png")
    game.quit()

    # Garbage in a read-only record file: the game plays on all the same.
    with open(records, "wb") as f:
        f.write(b"\x00\xff not records at all\r\n" * 20)
    os.chmod(records, stat.S_IRUSR | stat.S_IRGRP | stat.S_IROTH)
    try:
        game = ctx.start(content)
        game.key("Return", "Return")
        walk_to_the_goal(game, "9-walking-with-a-bad-file")
        game.key("Return")
        game.told("start", file="b-second.bmp")   # the next labyrinth after the solve
        game.key("F12")
        if game.wait_exit() != 0:
            raise E2EError("the game did not end cleanly")
    finally:
        os.chmod(records, stat.S_IRUSR | stat.S_IWUSR)
