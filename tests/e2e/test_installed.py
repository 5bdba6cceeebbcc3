"""The installed game as a player meets it: the Debian package installed with
apt-get and played by a new user, the Windows installer run silently under
Wine and played from its Start menu entry. Each solves a labyrinth of the
player's own and leaves its files only in the player's folders; removing the
package or uninstalling keeps them.

The Debian test installs a package on this machine: it runs only as root
(as CI does, on a machine of its own), and removes the package and the user
again whatever happens."""
import glob
import os
import pwd
import re
import shutil
import struct
import subprocess

import pytest

import harness
from harness import E2EError, wait_for

# A straight corridor in the bundled palette's colours: the player starts at
# the bottom looking up the picture.
CORRIDOR = ["#####", "##G##", "##.##", "##.##", "##.##", "##S##", "#####"]
COLOURS = {"#": (0, 0, 0), ".": (255, 255, 255), "S": (255, 0, 0), "G": (0, 255, 0)}
OWN_LABYRINTH = "zz-own-corridor.bmp"


def corridor_bmp():
    """A 24-bit bottom-up BMP of the corridor."""
    width, height = len(CORRIDOR[0]), len(CORRIDOR)
    stride = (width * 3 + 3) & ~3
    data = b"".join(b"".join(bytes(COLOURS[c][::-1]) for c in row).ljust(stride, b"\0") for row in reversed(CORRIDOR))
    return (b"BM" + struct.pack("<IHHI", 54 + len(data), 0, 0, 54) +
            struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(data), 2835, 2835, 0, 0) + data)


def wait_trace(path, pattern, timeout=30):
    """The first line of the trace that matches `pattern` (a regular
    expression from the line's start), once written."""
    def seen():
        if not os.path.exists(path):
            return None
        with open(path, encoding="utf-8") as f:
            return next((m for m in map(re.compile(pattern).match, f.read().splitlines()) if m), None)
    return wait_for(seen, timeout, "the trace line %r" % pattern, interval=0.1)


def packages(ctx):
    subprocess.run(["bash", os.path.join(ctx.source_dir, "scripts", "package.sh")], check=True,
                   stdout=subprocess.DEVNULL, timeout=600)
    out = os.path.join(ctx.source_dir, "out")
    return {"deb": glob.glob(os.path.join(out, "quorvel_*_amd64.deb")),
            "setup": glob.glob(os.path.join(out, "quorvel-setup-*.exe"))}


def solve_own_labyrinth(game, trace, own_folder, owner=None):
    """From the main menu: the player's new labyrinth found with F5, chosen as
    the last of the list, walked to its goal."""
    wait_trace(trace, r"screen name=menu$")
    path = os.path.join(own_folder, OWN_LABYRINTH)
    with open(path, "wb") as f:
        f.write(corridor_bmp())
    if owner:
        os.chown(path, owner.pw_uid, owner.pw_gid)
    game.key("F5")        # the menu looks in the labyrinth folders again
    game.key("Return")    # "New Game": the list
    wait_trace(trace, r"screen name=list$")
    game.key("End", "Return")
    wait_trace(trace, r"start file=%s " % re.escape(OWN_LABYRINTH))
    game.key_down("Up")
    try:
        wait_trace(trace, r"solved ", timeout=20)
    finally:
        game.key_up("Up")
    game.quit()


class PlayerRunner:
    """Starts the installed native game as another user, with only that
    user's environment."""

    name = "linux"

    def __init__(self, display, user):
        self.exe = "/usr/games/quorvel"
        self.user = user
        self.env = {"DISPLAY": display, "HOME": user.pw_dir, "USER": user.pw_name, "LOGNAME": user.pw_name,
                    "PATH": "/usr/local/bin:/usr/bin:/bin:/usr/games"}

    def command(self, exe=None):
        return ["setpriv", "--reuid=%d" % self.user.pw_uid, "--regid=%d" % self.user.pw_gid, "--init-groups",
                "--", exe or self.exe]


def apt_get(*args, check=True):
    env = dict(os.environ, DEBIAN_FRONTEND="noninteractive")
    # apt's lock may be held a while by another run: apt-get waits for it.
    return subprocess.run(["apt-get", "-q", "-y", "-o", "DPkg::Lock::Timeout=300"] + list(args), env=env,
                          stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True, timeout=900, check=check)


def files_under(folder):
    return sorted(os.path.relpath(os.path.join(top, name), folder)
                  for top, dirs, names in os.walk(folder) for name in names + dirs)


def test_the_debian_package_is_played_by_a_new_user_and_removed_leaving_their_files(ctx):
    if ctx.build != "linux":
        pytest.skip("the Debian package holds the native game")
    if os.geteuid() != 0:
        pytest.skip("installing a package takes root")
    deb = packages(ctx)["deb"]
    if len(deb) != 1:
        raise E2EError("scripts/package.sh made no single .deb: %r" % deb)
    name = "quorvel-e2e-%d" % os.getpid()
    installed = apt_get("install", "--no-install-recommends", os.path.abspath(deb[0]), check=False)
    try:
        if installed.returncode != 0:
            raise E2EError("apt-get install failed:\n%s" % installed.stdout[-2000:])
        subprocess.run(["useradd", "--create-home", "--shell", "/bin/sh", name], check=True, timeout=60)
        user = pwd.getpwnam(name)
        content_before = files_under("/usr/share/games/quorvel")
        trace = os.path.join(user.pw_dir, "trace.txt")
        game = harness.Game(PlayerRunner(ctx.runner.env["DISPLAY"], user), user.pw_dir, ctx.artifacts,
                            args=["--trace", trace])
        ctx.games.append(game)
        game.find_window()
        config, data = wait_trace(trace, r"folders config=(.*) data=(.*)$").groups()
        if (config, data) != (os.path.join(user.pw_dir, ".config", "quorvel"),
                              os.path.join(user.pw_dir, ".local", "share", "quorvel")):
            raise E2EError("not the XDG defaults of %s: config=%s data=%s" % (name, config, data))
        own = os.path.join(data, "Labyrinths")
        wait_for(lambda: os.path.isdir(own), 10, "the player's own Labyrinths made at start")
        solve_own_labyrinth(game, trace, own, owner=user)

        written = [os.path.join(config, "Quorvel.ini"), os.path.join(data, "Records.txt")]
        written += glob.glob(os.path.join(data, "Replays", "*.qrp"))
        if len(written) != 3 or any(os.stat(path).st_uid != user.pw_uid for path in written):
            raise E2EError("settings, records and a replay of %s's own: %r" % (name, written))
        if OWN_LABYRINTH not in open(os.path.join(data, "Records.txt")).read():
            raise E2EError("Records.txt does not name the labyrinth solved")
        verify = subprocess.run(["dpkg", "--verify", "quorvel"], stdout=subprocess.PIPE, text=True, timeout=60)
        if verify.returncode != 0 or verify.stdout or files_under("/usr/share/games/quorvel") != content_before:
            raise E2EError("the installed files changed: %r" % verify.stdout)

        apt_get("remove", "quorvel")
        if os.path.exists("/usr/games/quorvel") or not all(os.path.exists(path) for path in written):
            raise E2EError("apt-get remove should take the game and leave the player's files")
    finally:
        # The user's processes end before the user does.
        for game in ctx.games:
            if game.process.poll() is None:
                game.screenshot("before-clean-up")
            game.stop()
        apt_get("remove", "quorvel", check=False)
        subprocess.run(["userdel", "--remove", name], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                       timeout=60, check=False)


def wine_path(env, path):
    """The Linux path of a Windows one in the prefix."""
    return subprocess.run([harness.WINE, "winepath", "-u", path], env=env, stdout=subprocess.PIPE, text=True,
                          timeout=60, check=True).stdout.strip()


def shortcut_target(path):
    """The program a Windows shortcut (.lnk) starts: the local path of its link
    information (MS-SHLLINK: a 76-byte header, the item list, then the link
    information with the path's offset at byte 16)."""
    with open(path, "rb") as f:
        data = f.read()
    flags = struct.unpack_from("<I", data, 0x14)[0]
    info = 0x4C + (2 + struct.unpack_from("<H", data, 0x4C)[0] if flags & 1 else 0)
    if not flags & 2:
        raise E2EError("the shortcut %s names no local path" % path)
    start = info + struct.unpack_from("<I", data, info + 16)[0]
    return data[start:data.index(b"\0", start)].decode("latin-1")


def windows_folder(env, variable):
    return subprocess.run([harness.WINE, "cmd", "/c", "echo", "%%%s%%" % variable], env=env, stdout=subprocess.PIPE,
                          text=True, timeout=60).stdout.strip()


def registry_value(env, key, value):
    out = subprocess.run([harness.WINE, "reg", "query", key, "/v", value], env=env, stdout=subprocess.PIPE,
                         text=True, timeout=60).stdout
    found = re.search(r"%s\s+REG_SZ\s+(.*)" % value, out)
    return found.group(1).strip() if found else None


def test_the_windows_installer_is_played_from_the_start_menu_and_uninstalled_leaving_the_players_files(ctx):
    if ctx.build != "windows":
        pytest.skip("the installer holds quorvel.exe")
    setup = packages(ctx)["setup"]
    if len(setup) != 1:
        raise E2EError("scripts/package.sh made no single installer: %r" % setup)
    env = ctx.runner.env
    key = r"HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Quorvel"
    subprocess.run([harness.WINE, setup[0], "/S"], env=env, timeout=300, check=True)
    location = registry_value(env, key, "InstallLocation")
    uninstall = registry_value(env, key, "QuietUninstallString")
    program_folder = wine_path(env, location or "")
    local = windows_folder(env, "LOCALAPPDATA")
    if location != local + r"\Programs\Quorvel" or not os.path.exists(os.path.join(program_folder, "quorvel.exe")):
        raise E2EError("not installed in %s\\Programs\\Quorvel: %r" % (local, location))
    shortcut = windows_folder(env, "APPDATA") + r"\Microsoft\Windows\Start Menu\Programs\Quorvel.lnk"

    target = shortcut_target(wine_path(env, shortcut))
    if target != location + r"\quorvel.exe":
        raise E2EError("the Start menu entry starts %r" % target)
    game = ctx.start(ctx.content(), exe=wine_path(env, target), first_menu=False)
    trace = game.trace.path   # the one every game keeps: a second --trace would take its place
    config, data = wait_trace(trace, r"folders config=(.*) data=(.*)$").groups()
    appdata = wine_path(env, config)
    if config != data or not config.endswith(r"\AppData\Roaming\Quorvel"):
        raise E2EError("not %%APPDATA%%\\Quorvel: config=%s data=%s" % (config, data))
    solve_own_labyrinth(game, trace, os.path.join(appdata, "Labyrinths"))
    written = ["Quorvel.ini", "Records.txt"] + [os.path.join("Replays", n)
                                                 for n in os.listdir(os.path.join(appdata, "Replays"))]
    staged = files_under(os.path.join(ctx.source_dir, "out", "setup", "Quorvel"))
    if len(written) != 3 or files_under(program_folder) != sorted(staged + ["uninstall.exe"]):
        raise E2EError("the player's files go to %%APPDATA%%\\Quorvel only: %r" % files_under(program_folder))

    # The uninstaller runs on from a copy of itself and returns at once.
    uninstaller, switch = re.match(r'"(.*)" (/S)$', uninstall or "").groups()
    subprocess.run([harness.WINE, uninstaller, switch], env=env, timeout=300, check=True)
    wait_for(lambda: not os.path.exists(program_folder), 60, "the program folder removed")
    if registry_value(env, key, "DisplayName") or os.path.exists(wine_path(env, shortcut)):
        raise E2EError("the uninstall entry or the Start menu entry is still there")
    missing = [path for path in written if not os.path.exists(os.path.join(appdata, path))]
    if missing:
        raise E2EError("uninstalling took the player's files: %r" % missing)
    shutil.rmtree(appdata)   # the shared prefix serves later tests as new
