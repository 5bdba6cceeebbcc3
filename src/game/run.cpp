#include "game/run.h"

#include <cstdio>
#include <cstring>

#include "platform/platform.h"

void SayNotLoaded(FlowState& flow, const KeyState& keys, const char* name, const char* reason)
{
    std::snprintf(flow.message.text, sizeof flow.message.text, "Cannot load %s: %s", name, reason);
    std::memcpy(flow.message.keysUnder, keys.held, sizeof flow.message.keysUnder);
}

const char* PlayedName(const Game& game)
{
    const char* title = game.labyrinth.meta.title;
    return title[0] != '\0' ? title : SourceName(game.flow.source);
}

// The source's labyrinth into `next`, with where the player would start.
static LabyrinthRefusal ReadPlayable(const LabyrinthSource& source, Labyrinth& next, int32_t& row, int32_t& column)
{
    const LabyrinthRefusal refusal = ReadLabyrinth(source.picture, source.palette, next);
    if (Refused(refusal)) return refusal;
    if (!FindStartPosition(next, row, column)) {
        ReleaseLabyrinth(next);
        return {LabyrinthProblem::NO_OPEN_CELL};
    }
    return {};
}

// The heading a run starts with: as the picture tells, north (up the
// picture) without a word. Headings grow turning left.
static float StartYaw(const Labyrinth& labyrinth)
{
    switch (labyrinth.meta.facing) {
    case FACING_EAST: return -90.0f;
    case FACING_SOUTH: return 180.0f;
    case FACING_WEST: return 90.0f;
    default: return 0.0f;
    }
}

// What every grid brings as it becomes the one played: its par from the
// start (or as its picture tells it), the hash of its picture as read (an
// edited picture is a new labyrinth for the records) and an empty map.
static void AdoptGrid(Game& game, Labyrinth& next, int32_t startRow, int32_t startColumn)
{
    FlowState& flow = game.flow;
    flow.run.parMs = NO_TIME;
    if (next.meta.parSeconds != NO_PAR_GIVEN) {
        flow.run.parSearch = ParSearch{};   // no search: its answer would replace the picture's
        flow.run.parMs = next.meta.parSeconds * 1000u;
    } else {
        flow.run.parSearch.Start(next, startRow, startColumn, game.settings.speedLimitMs);
    }
    flow.run.goalReach = GoalReach::UNKNOWN;
    flow.run.notice = nullptr;
    AdoptLabyrinth(game.labyrinth, next);
    flow.source.hash = game.labyrinth.pictureHash;
    if (flow.source.listed) NoteLabyrinthHash(game.records, flow.source.listIndex, flow.source.hash);
    ResetWalkedMap(game.map, game.labyrinth);
    flow.message.text[0] = '\0';
}

static void NoteCellUnderPlayer(Game& game)
{
    NoteWalkedCell(game.map, game.labyrinth, CellOfCoordinate(game.player.playerZ),
                   CellOfCoordinate(game.player.playerX));
}

LabyrinthRefusal StartRun(Game& game, const LabyrinthSource& source)
{
    // Stamped before the read: a file saved while it is read differs from its stamp.
    const FileStamp picture = StampOfFile(source.picture);
    const FileStamp palette = StampOfFile(source.palette);
    Labyrinth next;
    int32_t row = 0;
    int32_t column = 0;
    const LabyrinthRefusal refusal = ReadPlayable(source, next, row, column);
    if (Refused(refusal)) return refusal;

    FlowState& flow = game.flow;
    flow.source = source;
    flow.run = RunState{};
    RunState& run = flow.run;
    AdoptGrid(game, next, row, column);
    StartWatch(run.files, picture, palette);
    flow.labyrinthStarts += 1;
    game.player = Player{float(column), float(row), StartYaw(game.labyrinth), 0.0f};
    NoteCellUnderPlayer(game);
    RecentreMouse(game.mouse);
    run.recording.speedLimitMs = game.settings.speedLimitMs;
    std::memcpy(run.recording.runner, game.options.name, sizeof run.recording.runner);
    run.recording.labyrinthHash = flow.source.hash;
    run.recordingKept = flow.source.hash != 0;
    // The best run of this labyrinth, to run beside this one.
    run.ghost.pose = game.player;
    if (!ReadBestRun(game.records.replayFolder, flow.source.hash, run.ghost.best)) run.ghost.best.ticks.clear();
    flow.screen = SCREEN_PLAY;
    flow.labyrinthInProgress = true;
    return {};
}

LabyrinthRefusal ReloadRun(Game& game)
{
    FlowState& flow = game.flow;
    const FileStamp picture = StampOfFile(flow.source.picture);
    const FileStamp palette = StampOfFile(flow.source.palette);
    Labyrinth next;
    int32_t startRow = 0;
    int32_t startColumn = 0;
    const LabyrinthRefusal refusal = ReadPlayable(flow.source, next, startRow, startColumn);
    if (Refused(refusal)) return refusal;
    Player& player = game.player;
    const int row = CellOfCoordinate(player.playerZ);
    const int column = CellOfCoordinate(player.playerX);
    const bool standsOnOpenCell = row >= 0 && column >= 0 && row < next.grid.height && column < next.grid.width &&
                                  KindAt(next, row, column) != CELL_WALL;
    AdoptGrid(game, next, startRow, startColumn);
    if (!standsOnOpenCell) {
        player = Player{float(startColumn), float(startRow), StartYaw(game.labyrinth), 0.0f};
    } else if (CollidesWithWall(game.labyrinth, player.playerZ, player.playerX)) {
        player.playerX = float(column);
        player.playerZ = float(row);
    }
    NoteCellUnderPlayer(game);
    // The files as this reload read them; the watch keeps its rhythm.
    RunState& run = flow.run;
    run.files.picture = picture;
    run.files.palette = palette;
    run.files.failing = false;
    flow.labyrinthReloads += 1;
    run.recordingKept = false;   // the run no longer follows from the start it recorded
    // A best run of other walls would walk through the new ones.
    if (flow.source.hash != run.ghost.best.labyrinthHash) {
        run.ghost.best.ticks.clear();
        run.ghost.racing = false;
    }
    run.hint.cells.clear();
    return {};
}

// A reload the player is to hear of says why it failed.
static bool ReloadAndTell(Game& game, bool tell)
{
    const LabyrinthRefusal refusal = ReloadRun(game);
    if (Refused(refusal) && tell)
        SayNotLoaded(game.flow, game.keys, SourceName(game.flow.source), LabyrinthRefusalText(refusal));
    return !Refused(refusal);
}

void WatchRunFiles(Game& game, uint32_t nowMs)
{
    FileWatch& files = game.flow.run.files;
    if (!IsPlaying(game) || !WatchDue(files, nowMs)) return;
    const LabyrinthSource& source = game.flow.source;
    const WatchVerdict verdict = CheckWatch(files, StampOfFile(source.picture), StampOfFile(source.palette), nowMs);
    if (verdict == WATCH_RELOAD_AND_TELL) {
        ReloadAndTell(game, true);
    } else if (verdict == WATCH_RELOAD_QUIETLY) {
        NoteReloadResult(files, ReloadAndTell(game, false), nowMs);
    }
}

uint32_t TickLengthMs(const Game& game)
{
    const WatchState& watching = game.flow.watching;
    return watching.active ? watching.run.speedLimitMs : game.settings.speedLimitMs;
}

// One tick of the run, kept in its recording as it runs.
static void RunRecordedTick(Game& game, const TickInput& input)
{
    RunState& run = game.flow.run;
    if (run.recordingKept) {
        if (run.recording.ticks.size() < MAX_REPLAY_TICKS)
            run.recording.ticks.push_back(input);
        else
            run.recordingKept = false;
    }
    run.solveTimeMs += TickLengthMs(game);
    run.ticks += 1;
    run.lastInput = input;
    // On the cell stood on as the tick begins: the one the player sees underfoot.
    if (input.marker)
        ToggleMarker(run.markers, CellOfCoordinate(game.player.playerZ), CellOfCoordinate(game.player.playerX));
    RunTick(game.player, game.labyrinth, input);
    NoteCellUnderPlayer(game);
}

RunOutcome RunTicks(Game& game, uint32_t ticks, uint32_t& ran)
{
    WatchState& watching = game.flow.watching;
    // The goal reached by the last tick is met by the next call: the frame
    // that got there shows it, and a trace tells that tick as it ran.
    for (ran = 0;; ++ran) {
        if ((ran == 0 || ran < ticks) && ReachedGoal(game.player, game.labyrinth)) return RunOutcome::GOAL;
        if (ran == ticks) return RunOutcome::GOING_ON;
        if (watching.active && watching.tick >= watching.run.ticks.size()) return RunOutcome::OUT_OF_TICKS;
        TickInput input = {};
        if (watching.active) {
            input = watching.run.ticks[watching.tick++];
        } else {
            input = TakeTickInput(game.keys, game.options, game.mouse);
            AddPadToTick(input, game.pad, game.options, TickLengthMs(game));
            input.marker = game.flow.run.markerAsked;
            game.flow.run.markerAsked = false;
        }
        RunRecordedTick(game, input);
    }
}

bool PlayKeptTicks(Game& game, const std::vector<TickInput>& ticks)
{
    for (const TickInput& input : ticks) {
        if (ReachedGoal(game.player, game.labyrinth)) return false;
        RunRecordedTick(game, input);
    }
    return game.flow.run.recordingKept;
}

void SettlePar(RunState& run)
{
    if (!run.parSearch.Take(run.parMs, run.goalReach)) return;
    if (run.goalReach == GoalReach::NO_GOAL)
        run.notice = "no goal cell";
    else if (run.goalReach == GoalReach::CUT_OFF)
        run.notice = "the goal cannot be reached from the start";
    run.noticeUntilMs = run.solveTimeMs + NOTICE_MS;
}

void SettleParWhenFound(RunState& run)
{
    if (run.parSearch.Finished()) SettlePar(run);
}

const char* ShownNotice(const Game& game)
{
    const RunState& run = game.flow.run;
    if (!run.notice || game.flow.watching.active || run.solveTimeMs >= run.noticeUntilMs) return nullptr;
    return run.notice;
}

void KeepRunRecord(Game& game)
{
    const LabyrinthSource& source = game.flow.source;
    RunState& run = game.flow.run;
    // A run that was shown the way is no record.
    run.newBest = !run.assisted && OfferTime(game.records.table, source.hash, run.solveTimeMs, SourceName(source));
    run.bestMs = BestTime(game.records.table, source.hash);
    if (!run.newBest) return;
    NoteSaveResult(game.saveNotice, SAVED_RECORD, WriteRecords(game.records.file, game.records.table));
    // The best run's replay beside the records; a failed write costs only the replay.
    if (run.recordingKept && run.recording.labyrinthHash == source.hash)
        NoteSaveResult(game.saveNotice, SAVED_RECORD, KeepBestRun(game.records.replayFolder, run.recording));
}

uint32_t RunReplay(Game& game, const Replay& replay, ReplayTickListener listener, void* context)
{
    for (size_t tick = 0;; ++tick) {
        if (ReachedGoal(game.player, game.labyrinth)) return uint32_t(tick);
        if (tick == replay.ticks.size()) return NO_TICK;
        const Player before = game.player;
        RunTick(game.player, game.labyrinth, replay.ticks[tick]);
        if (listener) listener(game, before, replay.ticks[tick], context);
    }
}
