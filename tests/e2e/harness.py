"""Drives the real game on a virtual X display: quorvel.exe under Wine, or
the native Linux build; reads its trace, and makes the pictures it plays.

Every wait is bounded and waits on a condition, mostly a line of the trace;
every process started here is stopped by its id, and a failing test leaves its
screenshots, logs, trace and content folder behind.
"""
import ctypes
import ctypes.util
import os
import shutil
import signal
import struct
import subprocess
import tempfile
import time
import zlib

import screen

WINE = "/usr/lib/wine/wine64"
WINESERVER = "/usr/lib/wine/wineserver"
WINDOW_TITLE = "Quorvel by Tavrin"


class E2EError(AssertionError):
    pass


def check(condition, what, shot):
    if not condition:
        raise E2EError("%s (see %s)" % (what, shot))


def wait_for(condition, timeout, what, interval=0.05):
    """Polls `condition` until it returns something truthy; fails after `timeout` seconds."""
    deadline = time.monotonic() + timeout
    while True:
        result = condition()
        if result:
            return result
        if time.monotonic() > deadline:
            raise E2EError("timed out after %.1f s waiting for %s" % (timeout, what))
        time.sleep(interval)


class TraceReader:
    """The game's --trace file: a line an event, its name then key=value words."""

    def __init__(self, path):
        self.path = path

    def lines(self, event=None, since=0):
        """The lines from the `since`-th on, each with its event and its index."""
        try:
            with open(self.path, encoding="utf-8", errors="replace") as f:
                found = [line.split() for line in f.read().split("\n")[:-1] if line]   # not a line half written
        except FileNotFoundError:
            return []
        return [dict([("event", words[0]), ("index", k)] + _fields(words[1:]))
                for k, words in enumerate(found) if k >= since and event in (None, words[0])]

    def wait(self, event, count=1, timeout=20, since=0, interval=0.1, **values):
        def seen():
            hits = [line for line in self.lines(event, since) if all(line.get(k) == v for k, v in values.items())]
            return hits if len(hits) >= count else None
        return wait_for(seen, timeout, "%d trace line(s) %s %s" % (count, event, values), interval=interval)


def _fields(words):
    """key=value words; a word without "=" goes on with the value before it
    (a reason: "reason=no sound device in this build")."""
    fields = []
    for word in words:
        if "=" in word or not fields:
            fields.append(word.split("=", 1) + [""] * ("=" not in word))
        else:
            fields[-1][1] += " " + word
    return fields


def _free_display_number():
    for number in range(90, 200):
        if not os.path.exists("/tmp/.X11-unix/X%d" % number) and not os.path.exists("/tmp/.X%d-lock" % number):
            return number
    raise E2EError("no free X display number")


class VirtualDisplay:
    """An Xvfb server of its own, so tests never touch a real desktop."""

    def __init__(self, width=1024, height=768):
        self.number = _free_display_number()
        self.name = ":%d" % self.number
        self.log = tempfile.TemporaryFile()
        # Auto-repeat starts after 2 s rather than 0.66: the menus step on every repeat, so a
        # tap stretched by a busy machine would otherwise walk the cursor on to "Exit game".
        # Keys held on purpose (the walks) still repeat.
        self.process = subprocess.Popen(
            ["Xvfb", self.name, "-screen", "0", "%dx%dx24" % (width, height), "-nolisten", "tcp",
             "-ardelay", "2000"],
            stdout=self.log, stderr=self.log)
        wait_for(lambda: os.path.exists("/tmp/.X11-unix/X%d" % self.number) or self.process.poll() is not None,
                 10, "Xvfb to start")
        if self.process.poll() is not None:
            raise E2EError("Xvfb did not start")

    def stop(self):
        if self.process.poll() is None:
            self.process.terminate()
            try:
                self.process.wait(5)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait(5)


class WindowManager:
    """openbox on the display, for what only a window manager gives: full
    screen on request, frames and the focus moved by it."""

    def __init__(self, display):
        self.env = dict(os.environ, DISPLAY=display.name)
        self.log = tempfile.TemporaryFile()
        self.process = subprocess.Popen(["openbox", "--sm-disable"], env=self.env, stdout=self.log,
                                        stderr=self.log, start_new_session=True)

        def announced():
            if self.process.poll() is not None:
                raise E2EError("openbox ended at start (exit code %s)" % self.process.returncode)
            out = subprocess.run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], env=self.env,
                                 stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True, timeout=10).stdout
            return "window id" in out
        wait_for(announced, 20, "openbox to manage the display", interval=0.1)

    def stop(self):
        if self.process.poll() is None:
            self.process.terminate()
            try:
                self.process.wait(10)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait(5)
        # A manager that went leaves its announcement on the root window.
        subprocess.run(["xprop", "-root", "-remove", "_NET_SUPPORTING_WM_CHECK"], env=self.env,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=10, check=False)
        subprocess.run(["xprop", "-root", "-remove", "_NET_SUPPORTED"], env=self.env,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=10, check=False)


class WinePrefix:
    """One Wine prefix for the whole run: initialising one takes about ten seconds."""

    def __init__(self, display, path=None):
        self.path = path or tempfile.mkdtemp(prefix="quorvel-wine-")
        self.env = dict(os.environ)
        self.env.update({
            "WINEPREFIX": self.path,
            "WINEDLLOVERRIDES": "mscoree,mshtml=",
            "WINEDEBUG": "-all",
            "DISPLAY": display.name,
            "WINEARCH": "win64",
        })
        if not os.path.exists(os.path.join(self.path, "system.reg")):
            subprocess.run([WINE, "wineboot", "--init"], env=self.env, stdout=subprocess.DEVNULL,
                           stderr=subprocess.DEVNULL, timeout=180, check=False)
        else:
            # A session still running from an earlier use (the Windows unit tests,
            # without a display) would serve our games too, and it cannot open
            # windows: end it, so the first game starts one on our display.
            self.stop()

    def stop(self):
        subprocess.run([WINESERVER, "-k"], env=self.env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                       timeout=30, check=False)
        try:
            subprocess.run([WINESERVER, "-w"], env=self.env, timeout=30, check=False)
        except subprocess.TimeoutExpired:
            pass


def xdotool(env, *args, timeout=10):
    result = subprocess.run(["xdotool"] + [str(a) for a in args], env=env, stdout=subprocess.PIPE,
                            stderr=subprocess.PIPE, text=True, timeout=timeout)
    return result


class NativeRunner:
    """Starts the native Linux game straight on the display."""

    name = "linux"

    def __init__(self, display, exe):
        self.exe = exe
        self.env = dict(os.environ, DISPLAY=display.name)

    def command(self, exe=None):
        return [exe or self.exe]

    def path(self, path):
        """A path as the program takes it on its command line."""
        return path


class WineRunner:
    """Starts quorvel.exe under Wine in a prefix."""

    name = "windows"

    def __init__(self, prefix, exe):
        self.exe = exe
        self.env = prefix.env

    def command(self, exe=None):
        return [WINE, exe or self.exe]

    def path(self, path):
        """Wine's Z: drive is the Linux root."""
        return "Z:" + os.path.abspath(path).replace("/", "\\")


class Game:
    """One run of the game in its own content folder."""

    def __init__(self, runner, content, artifacts, extra_env=None, args=None, exe=None, trace=None):
        self.runner = runner
        self.env = dict(runner.env, **(extra_env or {}))
        self.content = content
        self.artifacts = artifacts
        self.window = None
        self.trace = TraceReader(trace) if trace else None
        self.keyed = 0   # the trace's lines before the last key pressed
        self.log = open(os.path.join(artifacts, "game-%s.log" % runner.name), "ab")
        args = list(args or []) + (["--trace", runner.path(trace)] if trace else [])
        self.process = subprocess.Popen(runner.command(exe) + args, cwd=content, env=self.env,
                                        stdout=self.log,
                                        stderr=subprocess.STDOUT, start_new_session=True)

    def find_window(self, timeout=30):
        def search():
            if self.process.poll() is not None:
                raise E2EError("the game ended before its window appeared (exit code %s)" % self.process.returncode)
            found = xdotool(self.env, "search", "--name", "^%s$" % WINDOW_TITLE)
            ids = found.stdout.split()
            return ids[0] if ids else None
        self.window = wait_for(search, timeout, "the game window")
        xdotool(self.env, "windowfocus", "--sync", self.window)
        if self.runner.name == "windows":
            # The X window exists a moment before Wine has made it the active one.
            time.sleep(0.3)
        return self.window

    def client_size(self):
        """Without a window manager the client area is an X window of its own
        size, under Wine and natively alike."""
        out = xdotool(self.env, "getwindowgeometry", self.window).stdout
        for line in out.splitlines():
            line = line.strip()
            if line.startswith("Geometry:"):
                width, height = line.split(":", 1)[1].strip().split("x")
                return int(width), int(height)
        raise E2EError("no geometry for window %s: %r%s" % (self.window, out, self._ended()))

    def window_origin(self):
        out = xdotool(self.env, "getwindowgeometry", self.window).stdout
        for line in out.splitlines():
            line = line.strip()
            if line.startswith("Position:"):
                x, y = line.split(":", 1)[1].split("(")[0].strip().split(",")
                return int(x), int(y)
        raise E2EError("no position for window %s%s" % (self.window, self._ended()))

    def _ended(self):
        """Why a window may be gone: said in the error, so a failed run tells a game
        that quit or crashed from one whose window was lost."""
        code = self.process.poll()
        return "" if code is None else " (the game has ended, exit code %s)" % code

    def focus(self):
        """The keyboard to the game, before every key pressed: the trace's lines
        until then came before that key."""
        xdotool(self.env, "windowfocus", "--sync", self.window)
        if self.trace:
            self.keyed = len(self.trace.lines())

    def told(self, event, timeout=20, **values):
        """The first trace line of `event` with `values` since the last key pressed."""
        return self.trace.wait(event, since=self.keyed, timeout=timeout, **values)[0]

    def drawn(self, event=None, timeout=20, **values):
        """Waits until the frame that told `event` since the last key pressed, or
        else the frame running now, is on screen: a later frame has told a tick
        (a key's events are told after the ticks of their frame) or a second
        frame rate, which comes once a second."""
        since = self.told(event, timeout, **values)["index"] + 1 if event else len(self.trace.lines())
        wait_for(lambda: (event and self.trace.lines("tick", since)) or len(self.trace.lines("fps", since)) > 1,
                 timeout, "a frame drawn after %s" % (event or "this moment"))

    def key(self, *names, hold=0.08):
        """Taps each key as a person does: held for a few frames, since the
        game reads keys as levels once per frame, not as events."""
        self.focus()
        for name in names:
            # Down and up in one xdotool run: a second process could start late enough on a
            # busy machine for the key to repeat.
            xdotool(self.env, "keydown", "--window", self.window, name, "sleep", "%.3f" % hold,
                    "keyup", "--window", self.window, name)
            time.sleep(0.05)

    def key_down(self, name):
        self.focus()
        xdotool(self.env, "keydown", "--window", self.window, name)

    def key_up(self, name):
        xdotool(self.env, "keyup", "--window", self.window, name)

    def keys_down(self, *names):
        self.focus()
        for name in names:
            xdotool(self.env, "keydown", "--window", self.window, name)

    def keys_up(self, *names):
        for name in names:
            xdotool(self.env, "keyup", "--window", self.window, name)

    def mouse_move(self, x, y):
        xdotool(self.env, "mousemove", x, y)

    def mouse_move_by(self, dx, dy):
        """From where the cursor is: in play the game keeps it at the centre."""
        xdotool(self.env, "mousemove_relative", "--", dx, dy)

    def screenshot(self, name):
        path = os.path.join(self.artifacts, name + ".png")
        subprocess.run(["import", "-window", "root", path], env=self.env, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL, timeout=30, check=False)
        return path

    def client_shot(self, name, for_reading=False):
        """A screenshot of the client area alone, as its own PNG; for reading,
        the red text becomes black on white and three times as large."""
        whole = self.screenshot(name + "-screen")
        path = os.path.join(self.artifacts, name + ".png")
        x, y = self.window_origin()
        width, height = self.client_size()
        command = ["convert", whole, "-crop", "%dx%d+%d+%d" % (width, height, x, y), "+repage"]
        if for_reading:
            command += ["-channel", "R", "-separate", "+channel", "-negate", "-scale", "300%"]
        subprocess.run(command + [path], check=True, timeout=30)
        return path

    def client_pixels(self, name):
        """A screenshot of the client area as (width, height, rows of (r, g, b))."""
        path = self.screenshot(name)
        x, y = self.window_origin()
        width, height = self.client_size()
        ppm = subprocess.run(["convert", path, "-crop", "%dx%d+%d+%d" % (width, height, x, y), "+repage",
                              "-depth", "8", "ppm:-"], stdout=subprocess.PIPE, timeout=30, check=True).stdout
        return read_ppm(ppm)

    def close(self, attempts=3):
        """Closes the window as a player would: Alt+F4 under Wine (a press that
        lands while Wine is still settling focus is tried again); natively the
        close box's request, since no window manager is here to send it."""
        for _ in range(attempts):
            if self.runner.name == "windows":
                self.key("alt+F4")
            else:
                request_close(self.env["DISPLAY"], int(self.window))
            try:
                code = self.process.wait(5)
            except subprocess.TimeoutExpired:
                continue
            if self.runner.name == "windows":
                xdotool(self.env, "keyup", "alt+F4")   # as after F12 in quit()
            return code
        raise E2EError("the game did not close after %d requests" % attempts)

    def quit(self, attempts=3):
        """F12, as a player quits; a press lost while Wine settles its focus
        under load is pressed again."""
        for _ in range(attempts):
            self.key("F12")
            try:
                code = self.process.wait(10)
            except subprocess.TimeoutExpired:
                continue
            # The game may end on the press: the release sent to its window then finds
            # none, and the display keeps F12 down for the next game (under Wine, a quit).
            xdotool(self.env, "keyup", "F12")
            return code
        raise E2EError("the game did not quit after %d presses of F12" % attempts)

    def wait_exit(self, timeout=30):
        try:
            return self.process.wait(timeout)
        except subprocess.TimeoutExpired:
            raise E2EError("the game did not end within %d s" % timeout)

    def stop(self):
        if self.process.poll() is None:
            try:
                os.killpg(self.process.pid, signal.SIGKILL)
            except ProcessLookupError:
                pass
            try:
                self.process.wait(10)
            except subprocess.TimeoutExpired:
                pass
        self.log.close()


class _ClientMessage(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                ("format", ctypes.c_int), ("data", ctypes.c_long * 5)]


class _Event(ctypes.Union):
    _fields_ = [("xclient", _ClientMessage), ("pad", ctypes.c_long * 24)]


def request_close(display_name, window):
    """Sends the window WM_DELETE_WINDOW, what a window manager sends when
    its close box is clicked."""
    xlib = ctypes.CDLL(ctypes.util.find_library("X11"))
    xlib.XOpenDisplay.restype = ctypes.c_void_p
    xlib.XOpenDisplay.argtypes = [ctypes.c_char_p]
    xlib.XInternAtom.restype = ctypes.c_ulong
    xlib.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    xlib.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long,
                                ctypes.POINTER(_Event)]
    xlib.XCloseDisplay.argtypes = [ctypes.c_void_p]
    connection = xlib.XOpenDisplay(display_name.encode())
    if not connection:
        raise E2EError("cannot open display %s" % display_name)
    try:
        event = _Event()
        event.xclient.type = 33   # ClientMessage
        event.xclient.window = window
        event.xclient.message_type = xlib.XInternAtom(connection, b"WM_PROTOCOLS", 0)
        event.xclient.format = 32
        event.xclient.data[0] = xlib.XInternAtom(connection, b"WM_DELETE_WINDOW", 0)
        event.xclient.data[1] = 0   # CurrentTime
        xlib.XSendEvent(connection, window, 0, 0, ctypes.byref(event))
    finally:
        xlib.XCloseDisplay(connection)   # flushes the event


class OtherWindow:
    """A window of another client that takes the keyboard focus from the game
    while it is open (there is no window manager to click another window).
    Under a window manager it only opens, and activate() asks the manager
    for the focus, as a click on it would."""

    def __init__(self, display_name, managed=False):
        self.xlib = xlib = ctypes.CDLL(ctypes.util.find_library("X11"))
        xlib.XOpenDisplay.restype = ctypes.c_void_p
        xlib.XOpenDisplay.argtypes = [ctypes.c_char_p]
        xlib.XDefaultRootWindow.restype = ctypes.c_ulong
        xlib.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        xlib.XCreateSimpleWindow.restype = ctypes.c_ulong
        xlib.XCreateSimpleWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                                             ctypes.c_uint, ctypes.c_uint, ctypes.c_uint, ctypes.c_ulong,
                                             ctypes.c_ulong]
        for name in ("XMapRaised", "XDestroyWindow"):
            getattr(xlib, name).argtypes = [ctypes.c_void_p, ctypes.c_ulong]
        xlib.XSetInputFocus.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_ulong]
        xlib.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
        xlib.XCloseDisplay.argtypes = [ctypes.c_void_p]
        self.connection = xlib.XOpenDisplay(display_name.encode())
        if not self.connection:
            raise E2EError("cannot open display %s" % display_name)
        root = xlib.XDefaultRootWindow(self.connection)
        self.window = xlib.XCreateSimpleWindow(self.connection, root, 1200, 900, 100, 100, 0, 0, 0)
        xlib.XMapRaised(self.connection, self.window)
        xlib.XSync(self.connection, 0)
        self.env = dict(os.environ, DISPLAY=display_name)
        if not managed:
            xlib.XSetInputFocus(self.connection, self.window, 2, 0)   # RevertToParent, CurrentTime
            xlib.XSync(self.connection, 0)

    def activate(self):
        xdotool(self.env, "windowactivate", "--sync", self.window)

    def close(self):
        self.xlib.XDestroyWindow(self.connection, self.window)
        self.xlib.XCloseDisplay(self.connection)


def walk_to_the_goal(game, name, key="Up"):
    """Holds `key` until the run is solved, as a player walks a corridor; the solved screen shows."""
    game.key_down(key)
    try:
        game.told("screen", timeout=30, name="solved")
    finally:
        game.key_up(key)
    game.drawn("screen", name="solved")
    pixels = game.client_pixels(name)
    check(screen.red_text_at(pixels, -0.6, 0.3), "the solved screen, walked to with %s" % key, name + ".png")
    return pixels


def cpu_ticks(pid):
    """User and system time a process has used, in clock ticks (10 ms here)."""
    with open("/proc/%d/stat" % pid) as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return int(fields[11]) + int(fields[12])   # utime and stime, fields 14 and 15


def has_sanitizer_report(log_path):
    """Whether ASan, LSan or UBSan wrote a report into a game's output."""
    with open(log_path, "rb") as f:
        text = f.read()
    return b"Sanitizer" in text or b"runtime error:" in text


# A time on the solved screen as the OCR reads it, and its seconds: the OCR now and
# then reads a 0 of the overlay's font as a capital O.
SHOWN_TIME = r"([\dO]+)\s*mins?\s*([\dO]+)\s*secs?"


def shown_seconds(found):
    return int(found.group(1).replace("O", "0")) * 60 + int(found.group(2).replace("O", "0"))


def read_text(image_path):
    """What tesseract reads in an image."""
    if not shutil.which("tesseract"):
        raise E2EError("tesseract is not installed (scripts/install-deps.sh installs it)")
    result = subprocess.run(["tesseract", image_path, "-", "--psm", "6"], stdout=subprocess.PIPE,
                            stderr=subprocess.DEVNULL, text=True, timeout=60)
    return result.stdout


def read_ppm(data):
    """Parses a binary P6 image into (width, height, pixel rows)."""
    fields = []
    pos = 0
    while len(fields) < 4:
        while data[pos:pos + 1].isspace():
            pos += 1
        if data[pos:pos + 1] == b"#":
            pos = data.index(b"\n", pos) + 1
            continue
        end = pos
        while not data[end:end + 1].isspace():
            end += 1
        fields.append(data[pos:end])
        pos = end
    pos += 1
    width, height = int(fields[1]), int(fields[2])
    rows = []
    for y in range(height):
        start = pos + y * width * 3
        row = data[start:start + width * 3]
        rows.append([tuple(row[i:i + 3]) for i in range(0, len(row), 3)])
    return width, height, rows


def make_content(root, files=None):
    """A fresh content folder holding `files` (relative path -> bytes, text, or None for a folder)."""
    folder = tempfile.mkdtemp(prefix="content-", dir=root)
    for relative, data in (files or {}).items():
        path = os.path.join(folder, relative)
        if data is None:   # an empty folder
            os.makedirs(path, exist_ok=True)
            continue
        os.makedirs(os.path.dirname(path), exist_ok=True)
        mode = "wb" if isinstance(data, bytes) else "w"
        with open(path, mode) as out:
            out.write(data)
    return folder


PALETTE = "w0 0 0\ns200 120 120\ng0 255 0\nf255 255 255\nm170 255 190\n"
COLOURS = {"#": (0, 0, 0), ".": (255, 255, 255), "S": (200, 120, 120), "G": (0, 255, 0), "m": (170, 255, 190)}

# A straight corridor: the player starts at the bottom looking up the picture.
CORRIDOR = ["#####", "##G##", "##m##", "##m##", "##m##", "##m##", "##S##", "#####"]
SECOND = ["#######", "#G...S#", "#######"]


def bmp24(rows):
    """A 24-bit bottom-up BMP of the picture `rows`."""
    height, width = len(rows), len(rows[0])
    stride = (width * 3 + 3) & ~3
    data = bytearray()
    for row in reversed(rows):
        line = bytearray()
        for char in row:
            r, g, b = COLOURS[char]
            line += bytes((b, g, r))
        data += line + b"\0" * (stride - len(line))
    header = b"BM" + struct.pack("<IHHI", 54 + len(data), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(data), 2835, 2835, 0, 0)
    return header + info + bytes(data)


def png_file(width, height, colour_type, raw, level=6, plte=None):
    """A PNG of 8-bit samples around `raw`, its filtered rows, in one IDAT."""
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    header = chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, colour_type, 0, 0, 0))
    return (b"\x89PNG\r\n\x1a\n" + header + (chunk(b"PLTE", plte) if plte else b"") +
            chunk(b"IDAT", zlib.compress(raw, level)) + chunk(b"IEND", b""))


def play_content(ctx, second=True):
    """The corridor, and a second labyrinth after it."""
    files = {"Palette.txt": PALETTE, "Labyrinths/a-corridor.bmp": bmp24(CORRIDOR)}
    if second:
        files["Labyrinths/b-second.bmp"] = bmp24(SECOND)
    return ctx.content(files)


def read_bytes(path):
    with open(path, "rb") as f:
        return f.read()


def keep_artifacts(source, destination):
    if os.path.exists(destination):
        shutil.rmtree(destination)
    shutil.copytree(source, destination)
