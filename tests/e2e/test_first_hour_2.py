"""More of what a new player meets in the first hour: R on a list row while
another run waits, the key card and the mouse in the menus, and a labyrinth
whose goal is walled off, played from a folder of the player's own that has
neither a palette nor textures."""
import os
import shutil

import harness
import screen
from harness import check, read_bytes, read_text, wait_for, walk_to_the_goal

FIRST, THIRD = "01-First-Steps.bmp", "03-Three-Ways.bmp"


def bundled(ctx, options=""):
    """The game in the first three bundled labyrinths and the game's palette."""
    data = os.path.join(ctx.source_dir, "data")
    files = {"Palette.txt": read_bytes(os.path.join(data, "Palette.txt")), "Options.ini": options}
    for name in (FIRST, "02-Round-The-Corner.bmp", THIRD):
        files["Labyrinths/" + name] = read_bytes(os.path.join(data, "Labyrinths", name))
    return ctx.start(ctx.content(files))


def hold(game, key, done, what):
    """Holds `key` until a tick of the trace meets `done`."""
    game.key_down(key)
    try:
        wait_for(lambda: any(done(tick) for tick in game.trace.lines("tick", game.keyed)), 15, what)
    finally:
        game.key_up(key)


def test_r_on_a_list_row_watches_that_labyrinth_and_the_paused_run_waits(ctx):
    game = bundled(ctx)
    game.key("Return", "Return")
    game.told("start", file=FIRST)
    walk_to_the_goal(game, "1-first-solved")   # its best run
    game.key("Escape")   # the second labyrinth, the menu over it
    game.told("screen", name="menu")
    game.key("Return")
    game.told("screen", name="list")
    game.key("Down", "Return")
    game.told("start", file=THIRD)
    hold(game, "Up", lambda tick: float(tick["z"]) < 8.6, "a few steps up the third labyrinth")
    hold(game, "Left", lambda tick: float(tick["yaw"]) > 20, "a turn to the left")
    game.key("Escape")
    paused_at = game.told("screen", name="menu")["index"]
    paused = [tick for tick in game.trace.lines("tick") if tick["index"] < paused_at][-1]

    game.key("Return")
    game.told("screen", name="list")
    game.key("Up", "Up", "r")   # the pointer from the third row to the first
    game.told("start", file=FIRST)
    game.told("screen", name="list", timeout=30)   # the best run walked to its end
    game.key("Escape")
    game.told("screen", name="menu")
    game.key("Escape")
    resumed = game.told("tick")
    check(all(resumed[k] == paused[k] for k in ("x", "z", "yaw")) and int(resumed["n"]) == int(paused["n"]) + 1,
          "the third labyrinth resumed where it was left: %r, then %r" % (paused, resumed), "trace-0.txt")
    game.quit()


def click(game, x, y, button=1, times=1):
    """Clicks at overlay point (x, y) of the standard window."""
    game.focus()
    px, py = screen.to_pixel(x, y, 640, 480)
    harness.xdotool(game.env, "mousemove", "--window", game.window, px, py, "click", "--repeat", times, button)


def test_f1_shows_the_keys_as_bound_and_the_menus_answer_the_mouse(ctx):
    game = bundled(ctx, "[Controls]\r\nForward = Home W\r\n")
    click(game, -0.45, 0.14)   # "New Game"
    game.told("screen", name="list")
    click(game, -0.45, 0.14, button=5, times=2)   # the wheel, two notches towards the player
    game.key("Return")
    game.told("start", file=THIRD)
    game.key("F1")
    game.drawn("screen", name="keycard")
    card = read_text(game.client_shot("1-key-card", for_reading=True))
    for words in ("Forward Home", "Turn left", "Map M", "Hint H"):   # the OCR misreads a few others now and then
        check(words in card, "%r on the key card, read: %r" % (words, card), "1-key-card.png")
    game.key("Escape")
    game.told("screen", name="play")
    game.key("Escape")
    game.drawn("screen", name="menu")
    click(game, -0.45, -0.06)   # "Options"
    game.told("screen", name="options")
    game.quit()


def test_a_goal_walled_off_is_told_and_the_labyrinth_still_plays(ctx):
    """The game copied beside its palette and textures, played in a folder
    holding only the labyrinth: those come from the game's folder."""
    exe = os.path.basename(ctx.exe)
    own = ctx.content({"Palette.txt": harness.PALETTE, exe: read_bytes(ctx.exe)})
    shutil.copymode(ctx.exe, os.path.join(own, exe))
    shutil.copytree(os.path.join(ctx.source_dir, "data", "Images"), os.path.join(own, "Images"))
    walled = ["######", "#.##G#", "#.####", "#.####", "#S####", "######"]
    game = ctx.start(ctx.content({"Labyrinths/walled.bmp": harness.bmp24(walled)}), exe=os.path.join(own, exe))
    taken = {key: value for line in game.trace.lines("game_content") for key, value in line.items()}
    check(taken.get("palette", "").endswith("Palette.txt") and "images" in taken,
          "the game's own palette and textures taken: %r" % taken, "trace-0.txt")

    game.key("Return", "Return")
    game.drawn("start", file="walled.bmp", par_ms="none")
    said = read_text(game.client_shot("1-walled", for_reading=True))
    check("cannot be reached" in said, "the goal walled off is told, read: %r" % said, "1-walled.png")
    hold(game, "Up", lambda tick: float(tick["z"]) < 2.0, "a walk up the corridor")
    check(not game.trace.lines("solved"), "nothing solved", "trace-0.txt")
    game.quit()
