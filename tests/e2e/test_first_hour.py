"""What a new player meets in the first hour: the map in full screen, a
minimise that turns nothing, and every page readable with large text in the
standard window. Played in the bundled first labyrinth, a straight corridor."""
import os
import subprocess
import time

import harness
import screen
from harness import E2EError, wait_for


def check(condition, what, shot):
    if not condition:
        raise E2EError("%s (see %s)" % (what, shot))


def start_traced(ctx, options=""):
    data = os.path.join(ctx.source_dir, "data")
    first = harness.read_bytes(os.path.join(data, "Labyrinths", "01-First-Steps.bmp"))
    content = ctx.content({"Palette.txt": harness.read_bytes(os.path.join(data, "Palette.txt")),
                           "Labyrinths/01.bmp": first, "Options.ini": options})
    game = ctx.start(content)

    def lines(event):
        return [{k: v for k, v in line.items() if k not in ("event", "index")} for line in game.trace.lines(event)]
    return game, lines


def wait_screen(lines, name):
    wait_for(lambda: {"name": name} in lines("screen"), 20, "the %s screen in the trace" % name, interval=0.1)


def test_the_map_follows_the_window_into_full_screen(ctx, window_manager):
    game, lines = start_traced(ctx)
    game.key("Return", "Return")
    wait_screen(lines, "play")
    game.key("m", "alt+Return")
    wait_for(lambda: game.client_size() == (1600, 1200), 15, "full screen after Alt+Enter", interval=0.2)
    time.sleep(0.5)
    shot = game.client_pixels("1-map-full-screen")
    # Eleven cells across (the corridor's length), 54 pixels each, 8 pixels in from the
    # top right: x 998 to 1592, y 8 to 602, black where nothing is known.
    arrow = [(x, y) for y, row in enumerate(shot[2]) for x, p in enumerate(row)
             if p[0] > 220 and 190 < p[1] < 250 and p[2] < 60]
    check(arrow and all(998 <= x <= 1592 and 8 <= y <= 602 for x, y in arrow),
          "the yellow arrow inside the map's box, top right: %r" % arrow[:4], "1-map-full-screen.png")
    check(screen.count(shot, (1570, 10, 1590, 30), lambda p: max(p) < 10) == 400, "the map's own corner",
          "1-map-full-screen.png")
    game.quit()


def test_a_minimise_with_the_mouse_moved_meanwhile_turns_nothing(ctx, window_manager):
    game, lines = start_traced(ctx)
    game.key("Return", "Return")
    wait_screen(lines, "play")
    time.sleep(0.5)
    before, look = game.client_pixels("1-before"), lines("tick")[-1]
    harness.xdotool(game.env, "windowminimize", "--sync", game.window)
    # xdotool's own wait gives up after a while: on a busy machine the window manager can take
    # longer, and a mouse moved over a window still shown is a look like any other.
    wait_for(lambda: "IsUnMapped" in subprocess.run(["xwininfo", "-id", game.window], env=game.env, timeout=10,
                                                    stdout=subprocess.PIPE, text=True).stdout,
             15, "the window minimised", interval=0.1)
    for x, y in ((10, 10), (1500, 1100), (30, 1190), (800, 5)):
        game.mouse_move(x, y)
        time.sleep(0.1)
    harness.xdotool(game.env, "windowactivate", "--sync", game.window)
    game.focus()
    ticks = len(lines("tick"))
    wait_for(lambda: len(lines("tick")) > ticks + 20, 15, "play going on after the restore")
    time.sleep(0.3)
    after, back = game.client_pixels("2-after"), lines("tick")[-1]
    check((back["yaw"], back["pitch"]) == (look["yaw"], look["pitch"]), "the look kept: %r" % back, "trace-0.txt")
    differ = sum(1 for a, b in zip(before[2], after[2]) for p, q in zip(a, b)
                 if max(abs(c - d) for c, d in zip(p, q)) > 24)
    check(differ < 0.01 * before[0] * before[1], "the same picture (%d pixels differ)" % differ, "2-after.png")
    game.quit()


def ocr_lines(image):
    """The lines of text tesseract finds in `image`, each with its box."""
    tsv = subprocess.run(["tesseract", image, "-", "--psm", "11", "tsv"], stdout=subprocess.PIPE,
                         stderr=subprocess.DEVNULL, text=True, timeout=60, check=True).stdout
    lines = {}
    for fields in (row.split("\t") for row in tsv.splitlines()[1:]):
        if len(fields) < 12 or not fields[11].strip() or float(fields[10]) < 30:
            continue
        left, top, width, height = (int(v) for v in fields[6:10])
        text, box = lines.get(tuple(fields[1:5]), ("", (left, top, left, top)))
        lines[tuple(fields[1:5])] = ((text + " " + fields[11]).strip(), (min(box[0], left), min(box[1], top),
                                                                          left + width, max(box[3], top + height)))
    return list(lines.values())


def check_rows_apart(game, name, words):
    """A page read at three times its size says `words`, and any two lines of
    24-pixel text on it are side by side on one row or a text height apart."""
    lines = ocr_lines(game.client_shot(name, for_reading=True))
    said = " ".join(text for text, _ in lines)
    print("  %s: %s" % (name, said))
    for word in words:
        check(word in said, "%r on the page, read: %r" % (word, said), name + ".png")
    for i, (a, (al, at, ar, ab)) in enumerate(lines):
        for b, (bl, bt, br, bb) in lines[i + 1:]:
            apart = abs(at + ab - bt - bb) / 2.0 / 3.0
            check(apart >= 24 or (apart < 12 and (ar <= bl or br <= al)),
                  "%r and %r %d pixels apart, less than the text's height" % (a, b, apart), name + ".png")


def test_every_page_reads_with_large_text_in_the_standard_window(ctx):
    game, lines = start_traced(ctx, "[View]\r\nTextSize = Large\r\n")
    check(game.client_size() == (640, 480), "the standard window", "0-first-menu.png")
    # "F1: keys" in the corner: the OCR drops "F1:" at the window's edge now and then.
    check_rows_apart(game, "1-main-menu", ["New Game", "Options", "Exit Game", "keys"])
    game.key("F1")
    wait_screen(lines, "keycard")
    check_rows_apart(game, "1-key-card", ["Forward", "Step right", "Reload", "Menu, full screen, quit"])
    game.key("Escape")
    game.key("Down", "Return")
    wait_screen(lines, "options")
    check_rows_apart(game, "2-options", ["Mouse sensitivity", "Field of view", "Text size", "Large", "Keys"])
    game.key(*["Down"] * 11 + ["Return", "Down", "Return", "a"])   # the key page, above the pad's rows; A on Back leaves Step left without
    time.sleep(0.3)
    check_rows_apart(game, "3-keys", ["Turn right", "Step left", "Defaults", "Step left has no key"])
    game.key("Escape", "Escape", "Up", "Return")
    wait_screen(lines, "list")
    check_rows_apart(game, "4-list", ["1.bmp"])   # the OCR reads 0 as O now and then
    game.key("Return")
    wait_screen(lines, "play")
    game.key_down("Up")
    try:
        wait_screen(lines, "solved")
    finally:
        game.key_up("Up")
    time.sleep(0.3)
    check_rows_apart(game, "5-solved", ["Labyrinth solved", "Time to solve", "Best", "Par"])
    game.quit()
