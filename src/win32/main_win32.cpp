// Entry point and message pump of quorvel.exe.
#include "win32/win32_local.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/folders.h"
#include "app/frame.h"
#include "app/sound_spine.h"
#include "platform/platform.h"
#include "render/gl_window.h"

#include <mmsystem.h>

// Drains every pending message before each frame; an inactive window costs
// nothing, the pump then sleeps in WaitMessage (once the sound the player
// keeps in the background has rung out).
static int RunMessageLoop()
{
    MSG message = {};
    for (;;) {
        if (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
            if (message.message == WM_QUIT) return int(message.wParam);
            TranslateMessage(&message);
            DispatchMessageA(&message);
        } else if (IsWindowActive()) {
            if (RunFrame()) return 0;   // "Exit Game" or F12: a normal end
        } else if (!PlayBackgroundSound()) {
            WaitMessage();
        }
    }
}

// The command line as UTF-8, like every path inside the game: a dropped
// file's name outside the code page arrives whole.
static void ReadCommandLine(std::vector<std::string>& words, std::vector<const char*>& argv)
{
    PlatformArguments(0, nullptr, words);
    for (const std::string& word : words) argv.push_back(word.c_str());
}

// A GUI program starts without a console of its own. Words for whoever
// started it go to the output it was given, or to the console it was started
// from; false when it has neither (started from the desktop).
static bool FindTextOutput()
{
    const HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
    if (output && output != INVALID_HANDLE_VALUE && GetFileType(output) != FILE_TYPE_UNKNOWN) return true;
    if (!AttachConsole(ATTACH_PARENT_PROCESS)) return false;
    std::freopen("CONOUT$", "w", stdout);
    std::freopen("CONOUT$", "w", stderr);
    return true;
}

// Help, the version and a wrong argument: printed where a script reads them,
// so none waits on a dialog; a message box only for a game started without
// any console.
static int TellCommandLine(const CommandLine& commandLine)
{
    const bool problem = commandLine.problem[0] != '\0';
    static char text[4096];
    if (problem)
        std::snprintf(text, sizeof text, "%s\n\n%s", commandLine.problem, USAGE_TEXT);
    else if (commandLine.help)
        HelpText(text, sizeof text);
    else
        std::snprintf(text, sizeof text, "%s", VERSION_TEXT);
    if (FindTextOutput()) {
        std::FILE* out = problem ? stderr : stdout;
        std::fputs(problem ? "quorvel: " : "", out);
        std::fputs(text, out);
        std::fflush(out);
    } else {
        // The folders named may lie beyond the code page.
        std::wstring wide;
        WidePath(text, wide);
        MessageBoxW(nullptr, wide.c_str(), L"Quorvel", MB_OK | (problem ? MB_ICONEXCLAMATION : MB_ICONINFORMATION));
    }
    return problem ? 2 : 0;
}

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int)
{
    std::vector<std::string> words;
    std::vector<const char*> argv;
    ReadCommandLine(words, argv);
    const CommandLine commandLine = ParseCommandLine(int(argv.size()), argv.data());
    if (commandLine.problem[0] != '\0' || commandLine.help || commandLine.version) return TellCommandLine(commandLine);
    if (commandLine.verify) {
        // A check for scripts: its words go where the help would.
        FindTextOutput();
        const int result = VerifyReplayFile(commandLine, stdout);
        std::fflush(stdout);
        return result;
    }
    // Sleep(1) would otherwise last a whole scheduler period (about 15.6 ms),
    // capping the game near 64 frames, and ticks, a second.
    timeBeginPeriod(1);
    glWindow.iconId = 1;   // the exe's own icon, from quorvel.rc
    int exitCode = 0;
    if (StartGame(commandLine)) {
        exitCode = RunMessageLoop();
        StopGame();
    }
    timeEndPeriod(1);
    return exitCode;
}
