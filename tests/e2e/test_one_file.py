"""A labyrinth that travels as one PNG (made with quorvel-tool embed), and a
friend's run raced from its replay."""
import os
import subprocess

import screen
from harness import check, png_file, read_bytes, read_text, wait_for, walk_to_the_goal

# The folder's palette makes black cells walls; the picture's own swaps black
# and white, so only by its own is the black row a corridor, running east.
FOLDER_PALETTE = "w0 0 0\ns200 120 120\ng0 255 0\nf255 255 255\n"
OWN_PALETTE = "f0 0 0\ns200 120 120\ng0 255 0\nw255 255 255\n"
COLOURS = {"B": (0, 0, 0), "W": (255, 255, 255), "S": (200, 120, 120), "G": (0, 255, 0)}
PICTURE = ["WWWWWWWWW", "WSBBBBBGW", "WWWWWWWWW"]


def plain_png():
    raw = b"".join(b"\0" + bytes(v for cell in row for v in COLOURS[cell]) for row in PICTURE)
    return png_file(len(PICTURE[0]), len(PICTURE), 2, raw)


def tool(ctx, *args):
    """quorvel-tool of the build under test, its output with LF line ends."""
    name = "quorvel-tool.exe" if ctx.build == "windows" else "quorvel-tool"
    exe = os.path.join(os.path.dirname(os.path.dirname(ctx.exe)), "tools", name)
    result = subprocess.run(ctx.runner.command(exe) + list(args), env=ctx.runner.env, capture_output=True, timeout=60)
    return result.returncode, result.stdout.decode("utf-8").replace("\r\n", "\n")


def first_tick(game):
    return game.trace.wait("tick", since=game.trace.wait("start")[0]["index"])[0]


def test_a_picture_carries_its_meaning_and_a_run_is_raced(ctx):
    scratch = ctx.content({"plain.png": plain_png(), "own.txt": OWN_PALETTE})
    castle = os.path.join(scratch, "castle.png")
    code, said = tool(ctx, "embed", ctx.runner.path(os.path.join(scratch, "plain.png")), ctx.runner.path(castle),
                      "--palette", ctx.runner.path(os.path.join(scratch, "own.txt")), "--title", "Castle Keep",
                      "--author", "Ann", "--facing", "E")
    check(code == 0, "embed: exit %d, %r" % (code, said), castle)
    code, said = tool(ctx, "extract", ctx.runner.path(castle))
    check(code == 0 and said == "Title: Castle Keep\nAuthor: Ann\nFacing: E\n" + OWN_PALETTE,
          "extract printed what went in: %r" % said, castle)

    # Beside a palette that says otherwise, listed by its title, facing east, walked east to the goal.
    content = ctx.content({"Palette.txt": FOLDER_PALETTE, "Labyrinths/castle.png": read_bytes(castle),
                           "Options.ini": "[Player]\r\nName = Ann\r\n"})
    game = ctx.start(content)
    game.key("Return")
    game.drawn("screen", name="list")
    listed = read_text(game.client_shot("1-list", for_reading=True))
    # The OCR now and then misreads the overlay's font ("Casile"): the title's second word and the author.
    check("Keep, by Ann" in listed, "the list shows the title and the author: %r" % listed, "1-list.png")
    game.key("Return")
    start = game.told("start", file="castle.png")
    check(start["palette"] == "picture" and start["ghost"] == "off", "started by its own palette: %r" % start,
          game.trace.path)
    yaw = float(first_tick(game)["yaw"])
    check(abs(yaw + 90.0) < 0.5, "the first tick faces east (yaw %.3f)" % yaw, game.trace.path)
    walk_to_the_goal(game, "2-solved")
    solved = read_text(game.client_shot("2-solved-text", for_reading=True))
    check("Labyrinth: Cas" in solved and "Keep" in solved, "the solved screen names the title: %r" % solved,
          "2-solved-text.png")
    game.quit()

    # A friend sent the picture and the replay of that run: the game races it.
    replays = os.listdir(os.path.join(content, "Replays"))
    check(len(replays) == 1, "one replay kept: %r" % replays, game.trace.path)
    friend = ctx.content({"castle.png": read_bytes(castle),
                          "ann.qrp": read_bytes(os.path.join(content, "Replays", replays[0]))})
    race = ctx.start(friend, args=[ctx.runner.path(os.path.join(friend, "ann.qrp"))], first_menu=False)
    start = race.trace.wait("start", file="castle.png")[0]
    check(start["ghost"] == "on" and start["palette"] == "picture", "raced with the ghost on: %r" % start,
          race.trace.path)
    race.drawn("tick")
    shot = race.client_shot("3-racing", for_reading=True)
    left, top = screen.to_pixel(-2.2, 1.9, *race.client_size())
    corner = os.path.join(ctx.artifacts, "3-racing-corner.png")
    subprocess.run(["convert", shot, "-crop", "900x90+%d+%d" % (3 * left - 30, 3 * top - 60), "+repage", corner],
                   check=True, timeout=30)
    named = read_text(corner)
    check("Racing: Ann" in named, "the overlay names the racer: %r" % named, "3-racing-corner.png")
    race.quit()

    # The same picture without its chunk plays by the palette beside it.
    folder = ctx.content({"Palette.txt": FOLDER_PALETTE, "castle.png": plain_png()})
    plain = ctx.start(folder, args=[ctx.runner.path(os.path.join(folder, "castle.png"))], first_menu=False)
    start = plain.trace.wait("start", file="castle.png")[0]
    check(start["palette"] == "beside", "the folder's palette: %r" % start, plain.trace.path)
    yaw = float(first_tick(plain)["yaw"])
    check(abs(yaw) < 0.5, "facing north as always (yaw %.3f)" % yaw, plain.trace.path)
    plain.key_down("Up")
    try:
        # North of the start is white: floor by the folder's palette, wall by the picture's.
        wait_for(lambda: any(float(t["z"]) < 0.8 for t in plain.trace.lines("tick")[-3:]), 10,
                 "a step north onto white floor")
    finally:
        plain.key_up("Up")
    plain.quit()
