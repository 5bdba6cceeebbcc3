"""What a new player meets in the first hour: the map in full screen, a
minimise that turns nothing, and every page readable with large text in the
standard window."""
import os
import struct
import subprocess
import time

import harness
import screen
from harness import E2EError, wait_for

SCREEN_SIZE = (1600, 1200)   # the shared display's
PALETTE = "w0 0 0\ns200 120 120\ng0 255 0\nf255 255 255\nm170 255 190\n"
COLOURS = {"#": (0, 0, 0), ".": (255, 255, 255), "S": (200, 120, 120), "G": (0, 255, 0), "m": (170, 255, 190)}
# A straight corridor: the player starts at the bottom looking up the picture.
CORRIDOR = ["#####", "##G##", "##m##", "##m##", "##m##", "##m##", "##S##", "#####"]
ARROW = (255, 220, 0)   # the map's yellow pointer


def bmp24(rows):
    """A 24-bit bottom-up BMP of the picture `rows`."""
    stride = (len(rows[0]) * 3 + 3) & ~3
    data = b"".join(b"".join(bytes(reversed(COLOURS[c])) for c in row).ljust(stride, b"\0") for row in reversed(rows))
    header = b"BM" + struct.pack("<IHHI", 54 + len(data), 0, 0, 54)
    return header + struct.pack("<IiiHHIIiiII", 40, len(rows[0]), len(rows), 1, 24, 0, len(data), 2835, 2835, 0, 0) + data


def corridor(ctx, options=None):
    files = {"Palette.txt": PALETTE, "Labyrinths/a-corridor.bmp": bmp24(CORRIDOR)}
    if options:
        files["Options.ini"] = options
    return ctx.content(files)


def check(condition, what, shot):
    if not condition:
        raise E2EError("%s (see %s)" % (what, shot))


class Trace:
    def __init__(self, ctx):
        self.path = os.path.join(ctx.artifacts, "trace.txt")

    def lines(self, event):
        if not os.path.exists(self.path):
            return []
        with open(self.path, encoding="utf-8", errors="replace") as f:
            found = [line.split() for line in f.read().splitlines() if line.startswith(event + " ")]
        return [dict(word.split("=", 1) for word in words[1:]) for words in found]

    def wait(self, event, timeout=20, **values):
        def seen():
            return [line for line in self.lines(event) if all(line.get(k) == v for k, v in values.items())]
        return wait_for(seen, timeout, "trace %s %s" % (event, values), interval=0.1)


def start_traced(ctx, content):
    trace = Trace(ctx)
    game = ctx.start(content, args=["--trace", ctx.runner.path(trace.path)])
    return game, trace


def differing_share(a, b):
    width, height, rows_a = a
    rows_b = b[2]
    differ = sum(1 for y in range(height) for x in range(width)
                 if max(abs(p - q) for p, q in zip(rows_a[y][x], rows_b[y][x])) > 24)
    return differ / float(width * height)


def test_the_map_follows_the_window_into_full_screen(ctx, window_manager):
    game, trace = start_traced(ctx, corridor(ctx))
    game.key("Return", "Return")
    trace.wait("screen", name="play")
    game.key("m")
    game.key("alt+Return")
    wait_for(lambda: game.client_size() == SCREEN_SIZE, 15, "full screen after Alt+Enter", interval=0.2)
    time.sleep(0.5)
    shot = game.client_pixels("1-map-full-screen")
    # Eight cells across (the corridor's height), each a quarter of 1200 / 8 = 75 pixels,
    # 8 pixels in from the top right: x 992 to 1592, y 8 to 608.
    arrow = [(x, y) for y, row in enumerate(shot[2]) for x, p in enumerate(row)
             if all(abs(c - a) < 30 for c, a in zip(p, ARROW))]
    check(arrow, "a yellow arrow on the map", "1-map-full-screen.png")
    xs, ys = [x for x, _ in arrow], [y for _, y in arrow]
    print("  arrow from (%d, %d) to (%d, %d)" % (min(xs), min(ys), max(xs), max(ys)))
    check(min(xs) >= 992 and max(xs) <= 1592 and min(ys) >= 8 and max(ys) <= 608,
          "the arrow inside the map's box in the top-right corner", "1-map-full-screen.png")
    # The start cell, column 2 of a view that begins one column left of the
    # corridor and row 6 of 8: its middle at (992 + 3.5 * 75, 8 + 6.5 * 75).
    middle = (sum(xs) / len(xs), sum(ys) / len(ys))
    check(abs(middle[0] - 1254.5) < 37.5 and abs(middle[1] - 495.5) < 37.5,
          "the arrow on the start cell, not at %r" % (middle,), "1-map-full-screen.png")
    check(screen.share((600, 600, [row[992:1592] for row in shot[2][8:608]]), lambda p: max(p) < 10) > 0.5,
          "the map's unknown cells black over the box", "1-map-full-screen.png")
    game.quit()


def test_a_minimise_with_the_mouse_moved_meanwhile_turns_nothing(ctx, window_manager):
    game, trace = start_traced(ctx, corridor(ctx))
    game.key("Return", "Return")
    trace.wait("screen", name="play")
    time.sleep(0.5)
    before = game.client_pixels("1-before")
    look = trace.lines("tick")[-1]
    harness.xdotool(game.env, "windowminimize", "--sync", game.window)
    for x, y in ((10, 10), (1500, 1100), (30, 1190), (800, 5)):
        game.mouse_move(x, y)
        time.sleep(0.1)
    harness.xdotool(game.env, "windowactivate", "--sync", game.window)
    game.focus()
    ticks = len(trace.lines("tick"))
    wait_for(lambda: len(trace.lines("tick")) > ticks + 20, 15, "play going on after the restore")
    time.sleep(0.3)
    after = game.client_pixels("2-after")
    back = trace.lines("tick")[-1]
    print("  yaw %s pitch %s before, yaw %s pitch %s after" % (look["yaw"], look["pitch"], back["yaw"], back["pitch"]))
    check((back["yaw"], back["pitch"]) == (look["yaw"], look["pitch"]), "the same look after the restore", "trace.txt")
    changed = differing_share(before, after)
    check(changed < 0.01, "the same picture after the restore (%.3f differs)" % changed, "2-after.png")
    game.quit()


def text_lines(image):
    """The lines tesseract finds in `image`: (text, left, top, right, bottom)."""
    out = subprocess.run(["tesseract", image, "-", "--psm", "11", "tsv"], stdout=subprocess.PIPE,
                         stderr=subprocess.DEVNULL, text=True, timeout=60, check=True).stdout
    lines = {}
    for row in out.splitlines()[1:]:
        fields = row.split("\t")
        if len(fields) < 12 or not fields[11].strip() or float(fields[10]) < 30:
            continue
        left, top, width, height = (int(v) for v in fields[6:10])
        key = tuple(fields[1:5])   # page, block, paragraph, line
        words, box = lines.get(key, ([], [left, top, left + width, top + height]))
        words.append(fields[11])
        box = [min(box[0], left), min(box[1], top), max(box[2], left + width), max(box[3], top + height)]
        lines[key] = (words, box)
    return [(" ".join(words),) + tuple(box) for words, box in lines.values()]


def check_rows_apart(game, name, text_height, words):
    """Reads a page at three times its size: what it says, and that two lines of
    text are either side by side on one row or a text height apart."""
    shot = game.client_shot(name, for_reading=True)
    lines = text_lines(shot)
    said = " ".join(line[0] for line in lines)
    print("  %s: %s" % (name, said))
    for word in words:
        check(word in said, "%r on the page, read: %r" % (word, said), name + ".png")
    scaled = 3 * text_height
    for i, a in enumerate(lines):
        for b in lines[i + 1:]:
            apart = abs((a[2] + a[4]) - (b[2] + b[4])) / 2.0
            side_by_side = a[3] <= b[1] or b[3] <= a[1]
            check(apart >= scaled or (apart < scaled / 2.0 and side_by_side),
                  "%r and %r %d pixels apart, less than a text height" % (a[0], b[0], apart // 3), name + ".png")


def test_every_page_reads_with_large_text_in_the_standard_window(ctx):
    game, trace = start_traced(ctx, corridor(ctx, "[View]\r\nTextSize = Large\r\n"))
    check(game.client_size() == (640, 480), "the standard window", "0-first-menu.png")
    check_rows_apart(game, "1-main-menu", 24, ["New Game", "Options", "Exit Game"])
    game.key("Down", "Return")
    trace.wait("screen", name="options")
    check_rows_apart(game, "2-options", 24, ["Mouse sensitivity", "Field of view", "Text size", "Large", "Keys"])
    game.key(*["Down"] * 7, "Return")        # the key page
    game.key("Down", "Return", "a")          # A on Back leaves Step left without a key
    time.sleep(0.3)
    check_rows_apart(game, "3-keys", 24, ["Turn right", "Step left", "Defaults", "has no key"])
    game.key("Escape", "Escape", "Up", "Return")
    trace.wait("screen", name="list")
    check_rows_apart(game, "4-list", 24, ["a-corridor"])
    game.key("Return")
    trace.wait("screen", name="play")
    game.key_down("Up")
    try:
        trace.wait("screen", name="solved")
    finally:
        game.key_up("Up")
    time.sleep(0.3)
    check_rows_apart(game, "5-solved", 24, ["Labyrinth solved", "Time to solve", "Best"])
    game.quit()
