/*
 * Writes the trace as one flushed line per call to a single file-level stream, and finds events by
 * comparing the game with Traced, the values last told. OpenTraceFile closes any earlier file and
 * resets Traced. Every writer returns at once while no file is open. TraceEvents and
 * TraceFrameRate both depend on being called each frame: one to notice changes, the other to count
 * frames.
 */
#include "app/trace.h"

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "game/game_flow.h"
#include "platform/platform.h"

static std::FILE* traceFile = nullptr;

// What the trace said last, to tell what changed since.
struct Traced {
    // -1 matches no screen, so the first TraceEvents after opening always names the current
    // screen.
    int screen = -1;
    // The counters are compared for inequality, so each change is told exactly once.
    uint32_t starts = 0;
    uint32_t reloads = 0;
    uint32_t notices = 0;
    long long fpsSince = 0;
    uint32_t fpsFrames = 0;
};
static Traced traced;

void OpenTraceFile(const char* path)
{
    CloseTraceFile();
    traced = Traced{};
    // A null path or a failed open leaves traceFile null, so every later Trace writes nothing.
    if (path) traceFile = PlatformOpenFile(path, "wb");
}

void CloseTraceFile()
{
    if (traceFile) std::fclose(traceFile);
    traceFile = nullptr;
}

bool TraceOpen()
{
    return traceFile != nullptr;
}

void Trace(const char* format, ...)
{
    if (!traceFile) return;
    va_list args;
    va_start(args, format);
    // A negative count means the write failed, and the file is then closed below.
    const int written = std::vfprintf(traceFile, format, args);
    va_end(args);
    // A full disk or a vanished drive ends the trace, not the game.
    if (written < 0 || std::fputc('\n', traceFile) == EOF || std::fflush(traceFile) != 0) CloseTraceFile();
}

void TraceResume(const Game& game)
{
    const Player& player = game.player;
    Trace("resume file=%s ticks=%u ms=%u x=%.4f z=%.4f yaw=%.3f", SourceName(game.flow.source),
          unsigned(game.flow.run.ticks), unsigned(game.flow.run.solveTimeMs), double(player.playerX),
          double(player.playerZ), double(player.yaw));
}

void TraceFirstFrame(long long ms)
{
    Trace("first_frame ms=%lld", ms);
}

void TraceWindowActive(bool active)
{
    Trace("window active=%d", int(active));
}

void TraceSessionEnding()
{
    Trace("session ending");
}

void TraceTick(const Game& game)
{
    const Player& player = game.player;
    // A run without markers keeps the tick line it always had.
    char markers[24] = "";
    const unsigned count = unsigned(game.flow.run.markers.size());
    // " markers=" plus the longest 32-bit count takes 19 characters, which fits in 24 with its
    // terminator.
    if (count > 0) std::snprintf(markers, sizeof markers, " markers=%u", count);
    Trace("tick n=%u ms=%u x=%.4f z=%.4f yaw=%.3f pitch=%.3f%s", unsigned(game.flow.run.ticks),
          unsigned(game.flow.run.solveTimeMs), double(player.playerX), double(player.playerZ), double(player.yaw),
          double(player.pitch), markers);
}

static const char* ScreenName(GameScreen screen)
{
    switch (screen) {
    case SCREEN_MAIN_MENU: return "menu";
    case SCREEN_LIST: return "list";
    case SCREEN_PLAY: return "play";
    case SCREEN_SOLVED: return "solved";
    case SCREEN_KEY_CARD: return "keycard";
    // SCREEN_OPTIONS and SCREEN_KEYS both fall here.
    default: return "options";   // the options page and its key page
    }
}

// "none" where there is no time to tell.
static const char* TimeText(uint32_t ms, char (&text)[16])
{
    if (ms == NO_TIME) return "none";
    // Sixteen characters hold any 32-bit value (at most 10 digits) and its terminator.
    std::snprintf(text, sizeof text, "%u", unsigned(ms));
    return text;
}

// Where the labyrinth played took its colours' meaning from: its picture,
// the Palette.txt beside a picture from elsewhere, or the game's.
static const char* PaletteOrigin(const Game& game)
{
    // A palette carried in the picture's own chunk takes precedence over either file.
    if (game.labyrinth.meta.paletteRows > 0) return "picture";
    // Same palette path as the list's means the game's own palette; any other means a Palette.txt
    // beside the picture.
    return std::strcmp(game.flow.source.palette, game.labyrinthList.palette) == 0 ? "game" : "beside";
}

void TraceEvents(Game& game)
{
    if (!TraceOpen()) return;
    FlowState& flow = game.flow;
    char time[16];
    if (flow.labyrinthStarts != traced.starts) {
        traced.starts = flow.labyrinthStarts;
        // The par is settled before the start line reads parMs.
        SettlePar(flow.run);
        // A picture's chunk that was not believed is named by why.
        const MetaRefusal& ignored = game.labyrinth.meta.ignored;
        Trace("start file=%s cells=%dx%d par_ms=%s palette=%s ghost=%s%s%s", SourceName(flow.source),
              int(game.labyrinth.grid.width), int(game.labyrinth.grid.height), TimeText(flow.run.parMs, time),
              PaletteOrigin(game), GhostShown(game) ? "on" : "off",
              ignored.problem != MetaProblem::NONE ? " ignored=" : "",
              ignored.problem != MetaProblem::NONE ? MetaRefusalWord(ignored) : "");
    }
    if (flow.labyrinthReloads != traced.reloads) {
        traced.reloads = flow.labyrinthReloads;
        Trace("reload file=%s", SourceName(flow.source));
    }
    if (game.saveNotice.toldCount != traced.notices) {
        traced.notices = game.saveNotice.toldCount;
        Trace("notice about=%s", game.saveNotice.about);
    }
    // On reaching the solved screen, the solved line comes before the screen line.
    if (int(flow.screen) != traced.screen) {
        if (flow.screen == SCREEN_SOLVED)
            Trace("solved ms=%u best_ms=%s", unsigned(flow.run.solveTimeMs), TimeText(flow.run.bestMs, time));
        traced.screen = int(flow.screen);
        Trace("screen name=%s", ScreenName(flow.screen));
    }
}

void TraceFrameRate()
{
    if (!TraceOpen()) return;
    const long long frequency = PlatformCounterFrequency();
    const long long now = PlatformCounter();
    // The first call opens the window. Its frame counts, and fpsSince is set to now.
    if (traced.fpsFrames++ == 0 && traced.fpsSince == 0) traced.fpsSince = now;   // counted from the first frame
    if (frequency > 0 && now - traced.fpsSince >= frequency) {
        // The count is scaled to a second and rounded to nearest. For example, 61 frames over 1010
        // counts at 1000 a second give (61000 + 505) / 1010 = 60.
        Trace("fps value=%u", unsigned((traced.fpsFrames * frequency + (now - traced.fpsSince) / 2) /
                                       (now - traced.fpsSince)));
        traced.fpsSince = now;
        traced.fpsFrames = 0;
    }
}
