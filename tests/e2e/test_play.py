"""From the main menu to "Labyrinth solved!" and on to the next labyrinth."""
import os

import screen
from harness import E2EError, check, play_content, read_bytes, walk_to_the_goal


def test_walk_a_corridor_to_its_goal_and_on_to_the_next(ctx):
    content = play_content(ctx)
    game = ctx.start(content)
    game.drawn("screen", name="menu")
    menu = game.client_pixels("1-main-menu")
    check(screen.red_text_at(menu, -0.6, 0.1), "\"New Game\" in red on row 0", "1-main-menu.png")
    check(screen.red_text_at(menu, -0.6, -0.1), "\"Options\" in red on row 1", "1-main-menu.png")
    check(screen.red_text_at(menu, -0.6, -0.3), "\"Exit Game\" in red on row 2", "1-main-menu.png")
    check(screen.pointer_on(menu, 0) and not screen.pointer_on(menu, 1), "white pointer on row 0", "1-main-menu.png")

    game.key("Return")
    game.drawn("screen", name="list")
    listing = game.client_pixels("2-labyrinth-list")
    check(screen.red_text_at(listing, -0.6, 0.1) and screen.red_text_at(listing, -0.6, -0.1),
          "two labyrinth rows", "2-labyrinth-list.png")
    check(not screen.red_text_at(listing, -0.6, -0.3), "no third row", "2-labyrinth-list.png")
    check(screen.pointer_on(listing, 0), "pointer on the first labyrinth", "2-labyrinth-list.png")

    game.key("Return")
    game.drawn("screen", name="play")
    play = game.client_pixels("3-playing")
    fog = screen.share(play, lambda p: abs(p[0] - 128) < 12 and abs(p[1] - 128) < 12 and abs(p[2] - 128) < 12)
    mint = screen.share(play, screen.is_mint)
    black = screen.share(play, screen.is_black)
    check(fog > 0.05, "grey fog in the distance (%.2f of the picture)" % fog, "3-playing.png")
    check(mint > 0.05, "the corridor's mint tint (%.2f of the picture)" % mint, "3-playing.png")
    check(black < 0.5, "a lit scene, not a black screen", "3-playing.png")
    check(not screen.red_text_at(play, -0.6, 0.1), "no menu over the scene", "3-playing.png")

    solved = walk_to_the_goal(game, "4-solved")
    check(screen.red_text_at(solved, -0.8, 0.1), "the labyrinth's name", "4-solved.png")
    check(screen.red_text_at(solved, -0.9, -0.1), "the time to solve", "4-solved.png")

    game.key("Return")
    game.drawn("start", file="b-second.bmp")
    second = game.client_pixels("5-next-labyrinth")
    check(not screen.red_text_at(second, -0.6, 0.3), "the solved screen has gone", "5-next-labyrinth.png")
    check(screen.share(second, screen.is_black) < 0.5, "the next labyrinth is drawn", "5-next-labyrinth.png")

    game.quit()
    text = read_bytes(os.path.join(content, "Quorvel.ini"))
    if b"\r\nLabyrinth = 1\r\n" not in text:
        raise E2EError("Quorvel.ini should say Labyrinth = 1: %r" % text)


def test_exit_game_from_the_menu_and_escape_without_a_labyrinth(ctx):
    content = play_content(ctx)
    game = ctx.start(content)
    # Escape with nothing loaded must leave the menu as it is.
    game.key("Escape")
    game.drawn()
    menu = game.client_pixels("1-after-escape")
    check(screen.red_text_at(menu, -0.6, 0.1) and not game.trace.lines("screen", game.keyed), "still in the main menu",
          "1-after-escape.png")
    game.key("Down", "Down")
    game.drawn()
    menu = game.client_pixels("2-exit-pointed")
    check(screen.pointer_on(menu, 2), "pointer on \"Exit Game\"", "2-exit-pointed.png")
    game.key("Return")
    game.wait_exit()
    if not os.path.exists(os.path.join(content, "Quorvel.ini")):
        raise E2EError("Exit Game did not write Quorvel.ini")
