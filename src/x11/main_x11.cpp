// Entry point and event pump of the native Linux game.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>

#include "app/command_line.h"
#include "app/folders.h"
#include "app/frame.h"
#include "app/sound_spine.h"

#include "x11/x11_local.h"

// SIGTERM or SIGHUP (the session ends, or someone asks the game to stop) ends
// the game as F12 does. The handler only writes a byte to this pipe: the
// loop sees it between frames, or wakes on it while it waits for events.
static int stopPipe[2] = {-1, -1};

static void NoteStopSignal(int)
{
    const char byte = 1;
    const ssize_t ignored = write(stopPipe[1], &byte, 1);
    (void)ignored;
}

static void CatchStopSignals()
{
    if (pipe(stopPipe) != 0) return;
    fcntl(stopPipe[1], F_SETFL, O_NONBLOCK);   // a full pipe has said it already
    struct sigaction action = {};
    action.sa_handler = NoteStopSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGHUP, &action, nullptr);
}

static bool StopSignalled()
{
    pollfd signalled = {stopPipe[0], POLLIN, 0};
    return stopPipe[0] >= 0 && poll(&signalled, 1, 0) > 0;
}

// Until the X server sends something or a stop signal comes.
static void WaitForEvent(Display* display)
{
    pollfd sources[2] = {{ConnectionNumber(display), POLLIN, 0}, {stopPipe[0], POLLIN, 0}};
    while (!XPending(display) && !StopSignalled()) poll(sources, stopPipe[0] >= 0 ? 2 : 1, -1);
}

// The X server went away (the session ended under the game): Xlib ends the
// process once this returns, so what the game keeps is written first.
static int KeepFilesWhenTheDisplayIsLost(Display*)
{
    NoteSessionEnding();
    return 0;
}

// Drains every pending event before each frame; an inactive window costs
// nothing, the pump then blocks until the next event arrives (once the
// sound the player keeps in the background has rung out).
static int RunEventLoop()
{
    Display* display = GameDisplay();
    XEvent event;
    for (;;) {
        if (StopSignalled()) return 0;
        while (XPending(display)) {
            XNextEvent(display, &event);
            const WindowEventResult result = HandleWindowEvent(event);
            if (result == EVENT_QUIT) return 0;
        }
        if (IsWindowActive()) {
            if (RunFrame()) return 0;   // "Exit Game" or F12: a normal end
        } else if (!PlayBackgroundSound()) {
            WaitForEvent(display);
        }
    }
}

int main(int argc, char** argv)
{
    const CommandLine commandLine = ParseCommandLine(argc, argv);
    if (commandLine.problem[0] != '\0') {
        std::fprintf(stderr, "quorvel: %s\n\n%s", commandLine.problem, USAGE_TEXT);
        return 2;
    }
    if (commandLine.help) {
        static char help[4096];
        HelpText(help, sizeof help);
        std::fputs(help, stdout);
        return 0;
    }
    if (commandLine.version) {
        std::fputs(VERSION_TEXT, stdout);
        return 0;
    }
    if (commandLine.verify) return VerifyReplayFile(commandLine, stdout);
    int exitCode = 0;
    CatchStopSignals();
    if (StartGame(commandLine)) {
        XSetIOErrorHandler(KeepFilesWhenTheDisplayIsLost);
        exitCode = RunEventLoop();
        StopGame();
    } else {
        exitCode = 1;
    }
    return exitCode;
}
