// Everything a platform supplies, in one place: what the game logic asks of
// the operating system, the window with its GL context and font, and the few
// events the window hands back. One implementation per platform: win32/ for
// the Windows game; on Linux the clock and files of posix/ with the window of
// x11/ for the native game, or of null/ (plain values) for the native tools
// and tests.
#pragma once
#include <cstddef>
#include <cstdio>
#include <cstdint>
#include <string>
#include <vector>

long long PlatformCounter();            // ticks since an arbitrary start
long long PlatformCounterFrequency();   // ticks per second, fixed while running
void PlatformSleepMs(unsigned ms);

// Lists the files matching a "folder\*.ext" pattern in the platform's search
// order; `visit` returns false to stop the search early.
typedef bool (*PlatformFileVisitor)(const char* fileName, void* context);
void PlatformFindFiles(const char* pattern, PlatformFileVisitor visit, void* context);

struct PlatformRect {
    int left, top, right, bottom;
};

// The game window's outer rectangle in screen coordinates; false when there
// is no window, or none to look through (minimised).
bool PlatformGetWindowRect(PlatformRect& rect);
bool PlatformGetCursorPos(int& x, int& y);
void PlatformSetCursorPos(int x, int y);
// Shows or hides the cursor over the game's window, whatever was asked before.
void PlatformShowCursor(bool shown);

// The game spells its paths as on Windows ("Labyrinths\\a.bmp", from the
// settings and Images.txt); this turns one into the platform's own spelling
// in place, just before the file is opened or kept for opening.
void PlatformLocalPath(char* path);

// The file calls below set errno when they fail, as the C library's do (the
// Windows ones turn the system's error into the nearest errno value), so a
// writer can say why: ENOSPC, EROFS, EACCES.

// Replaces `path` with the fully written `tempPath` in one step, so an
// interrupted write never leaves a truncated file behind.
bool PlatformReplaceFile(const char* tempPath, const char* path);
// Flushes `file` through the C library and the system's cache to the disk:
// a rename done after it never names a file whose bytes were still in memory.
bool PlatformSyncFile(std::FILE* file);
// Makes the last rename into the folder of `path` survive a power cut (the
// folder's own entry flushed); Windows does this in the rename itself.
bool PlatformSyncFolderOf(const char* path);
bool PlatformRemoveFile(const char* path);
// Whether the current folder takes new files: false on a read-only mount, a
// locked medium or a folder this user may not write.
bool PlatformCanWriteHere();

// The program's arguments in UTF-8, as every path inside the game is spelt.
// Windows hands main its arguments in the code page, which cannot spell
// every file name: there they are read again from the wide command line.
void PlatformArguments(int argc, char** argv, std::vector<std::string>& words);

// Opens a file as std::fopen does, the path in UTF-8 (wide calls on Windows).
std::FILE* PlatformOpenFile(const char* path, const char* mode);

// Where the game finds its files, all in the platform's own spelling.
bool PlatformIsFolder(const char* path);
// The folder of the running program, without a separator at its end.
bool PlatformProgramFolder(char* folder, size_t size);
bool PlatformChangeFolder(const char* path);
// Makes the folder if it is not there yet; true when it is there afterwards.
bool PlatformMakeFolder(const char* path);
// `path` from the current folder made independent of it; false when it does not fit.
bool PlatformAbsolutePath(const char* path, char* out, size_t size);
// Where an installed game's bundled content lies: the program's own folder
// on Windows; on Linux share/games/quorvel beside the program's folder
// (/usr/share/games/quorvel for /usr/games/quorvel). The packages put a
// file "installed" there; the game is installed only when it is there.
bool PlatformInstallFolder(char* folder, size_t size);
// The player's own folders as the system names them, for the installed
// game: `config` for the settings, `data` for records, replays and
// labyrinths (the same folder on Windows). Named only, not made.
bool PlatformPlayerFolders(char* config, char* data, size_t size);
// A file's size and last-write time as the file system keeps them, without
// opening it; false when there is no such file.
bool PlatformFileStamp(const char* path, long long& size, long long& modified);

// The one window and its GL context (the portable side of it is render/gl_window.h).
// Creation reports its own failure to the player and returns false.
bool CreateGlWindow(const char* title, int32_t width, int32_t height, int32_t bits, bool fullscreen);
void DestroyGlWindow();
// Full screen over the window's monitor, or back to a window of its old place
// and size (`windowedWidth` x `windowedHeight` of client area when it started
// full screen). The context and everything in it stay; the window object's
// fullscreenActive tells what the window system granted.
void ToggleFullscreen(int32_t windowedWidth, int32_t windowedHeight);
void SwapGlBuffers();
// Sets how many vertical retraces a buffer swap waits for; false when the
// driver offers no swap control (the driver's own interval then stays).
bool SetSwapInterval(int interval);
// The window system's own extension list (wglGetExtensionsStringARB/EXT), or null.
const char* WindowSystemExtensions();

// The font: FONT_GLYPHS consecutive display lists from a base, list base + k
// drawing character FIRST_GLYPH + k (Latin-1).
const unsigned FONT_GLYPHS = 224;
const unsigned FIRST_GLYPH = 32;
// What the platform's font says of one glyph: no ink at all (a space), and
// how far the raster position moves after it.
struct GlyphMetrics {
    bool blank;
    float advanceX;
};
// Draws the glyphs of a bold face at `height` (negative: the characters' own
// height in pixels) into the lists from `listBase`, and measures them; the
// glyphs measured (0 when no font could be had: the lists stay empty).
unsigned DrawFontGlyphs(const char* faceName, int32_t height, unsigned listBase, GlyphMetrics* metrics);

// The sound device: one per process, 48 kHz 16-bit stereo, fed a frame's
// worth of mixed sound at a time. None of these calls ever waits on it.
// At most this much sound is queued ahead of what is heard, so a bump is
// heard with the step that caused it.
const uint32_t SOUND_DEVICE_MAX_MS = 40;

// False, with the reason in `reason`, when there is no device to play on:
// the game then plays silently.
bool OpenSoundDevice(char* reason, size_t reasonSize);
// Frames the device takes now without waiting; 0 while closed or paused.
uint32_t SoundDeviceRoom();
// Queues up to the room's frames (left then right sample); a device that
// fails on the way falls silent and takes no more.
void QueueSoundFrames(const int16_t* frames, uint32_t count);
// Paused: what is queued is dropped at once and nothing more is taken, so
// the game falls silent as the window loses the focus. Resumed: the device
// starts empty.
void PauseSoundDevice(bool paused);
// Why a device that opened stopped taking sound; "" while it works. The
// game says it once and plays on silently.
const char* SoundDeviceFailure();
void CloseSoundDevice();

// The game pad: the first one found, read in the standard layout, its
// buttons named by position (South is the lowest of the four on the right).
enum PadButton {
    PAD_SOUTH,
    PAD_EAST,
    PAD_WEST,
    PAD_NORTH,
    PAD_LEFT_SHOULDER,
    PAD_RIGHT_SHOULDER,
    PAD_BACK,            // Back, or View
    PAD_START,           // Start, or Menu
    PAD_LEFT_STICK,      // the sticks pressed in
    PAD_RIGHT_STICK,
    PAD_DPAD_UP,
    PAD_DPAD_DOWN,
    PAD_DPAD_LEFT,
    PAD_DPAD_RIGHT,
    PAD_BUTTONS,
};
struct PadState {
    bool connected = false;
    uint32_t buttons = 0;   // held now, 1 << PadButton each
    uint32_t tapped = 0;    // went down since the last poll, held now or not
    // As XInput has them: -32768 to 32767, right and up positive; no dead zone taken off.
    int16_t leftX = 0, leftY = 0, rightX = 0, rightY = 0;
    uint8_t leftTrigger = 0, rightTrigger = 0;   // 0 to 255
};
// Called once a frame. `nowMs` paces the search: a pad plugged in is found,
// and one pulled out let go, within 2 s. False, with `pad` all released,
// while no pad is connected.
bool PollPad(uint32_t nowMs, PadState& pad);
// What the search has to tell, one note a call, each once: "found=WHERE",
// "lost=WHERE", "unreadable=WHERE reason=WORD", "library=none"; words
// without blanks, for the trace. False when nothing is left to tell.
bool TakePadNote(char* text, size_t size);
void ClosePad();

// Events a window hands to the game, called from its window procedure. The
// game keeps them; the window code never writes game state itself.
void NoteKey(unsigned code, bool down);             // every key-down, auto-repeat included, and key-up
void NoteClientSize(int32_t width, int32_t height);   // each size message, minimised (0 x 0) included
void NoteWindowActive(bool active);                 // each activation message
void NoteFullscreenToggle();                         // Alt+Enter went down (not its auto-repeat)
void NoteMouseClick(int32_t x, int32_t y);          // the left button went down, in client pixels from the top left
void NoteMouseWheel(int32_t notches);               // whole notches, positive turned away from the player
// The session ends and the process with it, the loop cut short: what the
// game keeps at its end is written now.
void NoteSessionEnding();
