// The game itself, as a player meets it, through the null window: start-up
// to the first drawn menu with a folder of many large labyrinths against the
// bundled folder; start-up with the sound (its files read, a device opened)
// against start-up at Volume = 0, which does neither; choosing a large
// labyrinth to its first frame against loading it alone; the menu's frame
// with many labyrinths listed against a few, each ratio taken round by round,
// the sides alternating; and how far a large labyrinth's start raises the
// peak memory against its grid's own bytes, in a process of its own.
#include "bench_game.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/frame.h"
#include "audio/sound.h"
#include "bench_data.h"
#include "game/game_flow.h"
#include "game/run.h"
#include "labyrinth/labyrinth.h"
#include "null/null_platform.h"
#include "support/gl_fake.h"

namespace fs = std::filesystem;

namespace {

double Seconds(const std::function<void()>& work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double Quantile(std::vector<double> values, double q)
{
    std::sort(values.begin(), values.end());
    const double at = q * double(values.size() - 1);
    const size_t low = size_t(at);
    const size_t high = std::min(low + 1, values.size() - 1);
    return values[low] + (values[high] - values[low]) * (at - double(low));
}

struct Row {
    double first, second;   // median seconds of each side
    double ratio, spread;   // median of second / first by round, and its inter-quartile range
};

// `prepare` runs untimed before each timing of a side.
Row Alternate(int rounds, const std::function<void(int)>& prepare, const std::function<void(int)>& timed,
              const std::function<void(int)>& after)
{
    std::vector<double> times[2], ratios;
    for (int round = 0; round < rounds; ++round) {
        double t[2];
        for (int k = 0; k < 2; ++k) {
            const int side = round % 2 == 0 ? k : 1 - k;
            prepare(side);
            t[side] = Seconds([&] { timed(side); });
            after(side);
        }
        times[0].push_back(t[0]);
        times[1].push_back(t[1]);
        ratios.push_back(t[1] / t[0]);
    }
    return {Quantile(times[0], 0.5), Quantile(times[1], 0.5), Quantile(ratios, 0.5),
            Quantile(ratios, 0.75) - Quantile(ratios, 0.25)};
}

void CopyFolder(const fs::path& from, const fs::path& to)
{
    fs::copy(from, to, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
}

// The peak from here on: the kernel sets it back to what is resident now.
bool RestartPeak()
{
    std::FILE* refs = std::fopen("/proc/self/clear_refs", "w");
    if (!refs) return false;
    const bool written = std::fputs("5", refs) >= 0;
    return std::fclose(refs) == 0 && written;
}

// The process's peak resident memory so far (VmHWM), in bytes; -1 unread.
long long PeakBytes()
{
    std::FILE* status = std::fopen("/proc/self/status", "r");
    if (!status) return -1;
    char line[256];
    long long kib = -1;
    while (std::fgets(line, sizeof line, status))
        if (std::sscanf(line, "VmHWM: %lld kB", &kib) == 1) break;
    std::fclose(status);
    return kib < 0 ? -1 : kib * 1024;
}

// The peak's rise as the large labyrinth starts, from a fresh process of
// this program: the rows before have left the allocator full of freed blocks
// that would hide it. -1 when it could not be run.
long long PeakRiseInChild(const fs::path& folder, const char* option)
{
    char self[4096];
    const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    if (length <= 0) return -1;
    self[length] = '\0';
    const std::string command = std::string("'") + self + "' " + option + " '" + folder.string() + "'";
    std::FILE* child = popen(command.c_str(), "r");
    if (!child) return -1;
    long long rise = -1;
    if (std::fscanf(child, "%lld", &rise) != 1) rise = -1;
    return pclose(child) == 0 ? rise : -1;
}

}  // namespace

int PeakChild(const char* folder, bool searchesAlone)
{
    std::error_code moved;
    fs::current_path(folder, moved);
    if (moved) return 1;
    Game& game = TheGame();
    ResetGame();
    if (!StartGame()) return 1;
    PaintFrame();
    if (searchesAlone) {
        // What a run keeps beside its grid, the picture's decoding over: the
        // par's search and the walked map.
        if (!LoadLabyrinth(game.labyrinth, game.labyrinthList.paths[0], game.labyrinthList.palette)) return 1;
        int32_t row = 0, column = 0;
        if (!FindStartPosition(game.labyrinth, row, column) || !RestartPeak()) return 1;
        const long long before = PeakBytes();
        ResetWalkedMap(game.map, game.labyrinth);
        ParSearch search;
        search.Start(game.labyrinth, row, column, 10);
        uint32_t parMs = 0;
        GoalReach reach = GoalReach::UNKNOWN;
        search.Take(parMs, reach);
        const long long after = PeakBytes();
        StopGame();
        if (before < 0 || after < 0) return 1;
        std::printf("%lld\n", after - before);
        return 0;
    }
    const long long before = PeakBytes();
    if (!StartListedLabyrinth(game, 0)) return 1;
    PaintFrame();
    SettlePar(game.flow.run);
    for (int k = 0; k < 10; ++k) RunFrame();   // ticks of play: the walked map and the rest
    const long long after = PeakBytes();
    StopGame();
    if (before < 0 || after < 0) return 1;
    std::printf("%lld\n", after - before);
    return 0;
}

void BenchGame(bool quick, int rounds)
{
    const int size = quick ? 256 : 4096;
    const int count = quick ? 8 : 128;
    const fs::path root = fs::temp_directory_path() / "quorvel_bench_game";
    fs::remove_all(root);
    fs::create_directories(root);
    const fs::path bundled = root / "bundled", large = root / "large";
    const fs::path data = QUORVEL_DATA_DIR;
    CopyFolder(data, bundled);
    fs::create_directories(large / "Labyrinths");
    CopyFolder(data / "Images", large / "Images");
    // Every colour of the maze listed, so its goal can be reached from its start.
    const std::string palette = MazePalette() + "f90 90 200\n";
    WriteWholeFile((large / "Palette.txt").string(), Bytes(palette.begin(), palette.end()));
    // One maze with a goal in its far corner, under as many names as the folder holds.
    const Bytes maze = MakeMazePng(size, size, 7, true);
    const fs::path firstMaze = large / "Labyrinths" / "maze000.png";
    WriteWholeFile(firstMaze.string(), maze);
    char name[64];
    for (int k = 1; k < count; ++k) {
        std::snprintf(name, sizeof name, "maze%03d.png", k);
        std::error_code linked;
        fs::create_hard_link(firstMaze, large / "Labyrinths" / name, linked);
        if (linked) WriteWholeFile((large / "Labyrinths" / name).string(), maze);
    }
    const fs::path previous = fs::current_path();
    Game& game = TheGame();
    const fs::path folders[2] = {bundled, large};

    // Start-up to the first menu drawn: settings, options, the list, the
    // records and the textures, then one frame.
    const Row startUp = Alternate(
        rounds,
        [&](int side) {
            fs::current_path(folders[side]);
            fs::remove(folders[side] / "Quorvel.ini");
            ResetGame();
            GlFakeReset();
        },
        [&](int) {
            StartGame();
            PaintFrame();
        },
        [&](int) { StopGame(); });

    // The same start-up in the bundled folder, the sounds heard or not.
    NullSoundSetDevice(true, SOUND_RATE);
    const std::string volumes[2] = {"[Sound]\r\nVolume = 0\r\n", "[Sound]\r\nVolume = 80\r\n"};
    const Row sound = Alternate(
        rounds,
        [&](int side) {
            fs::current_path(bundled);
            fs::remove(bundled / "Quorvel.ini");
            WriteWholeFile((bundled / "Options.ini").string(), Bytes(volumes[side].begin(), volumes[side].end()));
            ResetGame();
            GlFakeReset();
        },
        [&](int) {
            StartGame();
            PaintFrame();
        },
        [&](int) { StopGame(); });
    NullSoundSetDevice(false, 0);
    fs::remove(bundled / "Options.ini");

    // Choosing the large labyrinth from the list to its first frame of play,
    // against reading the same picture into a labyrinth alone.
    fs::current_path(large);
    ResetGame();
    StartGame();
    const std::string first = firstMaze.string();
    const std::string palettePath = (large / "Palette.txt").string();
    const Row choose = Alternate(
        rounds,
        [&](int) {
            ReleaseLabyrinth(game.labyrinth);
            // Chosen from the list, whose rows were hashed as they were shown.
            ForgetLabyrinthHashes(game.records);
            HashLabyrinths(game.records, game.labyrinthList, 0, LIST_ROWS);
        },
        [&](int side) {
            if (side == 0) {
                Labyrinth alone;
                if (!LoadLabyrinth(alone, first.c_str(), palettePath.c_str())) std::printf("the maze did not load\n");
                ReleaseLabyrinth(alone);
                return;
            }
            game.settings.selectedLabyrinth = 0;
            if (!StartListedLabyrinth(game, game.settings.selectedLabyrinth)) std::printf("the maze did not start\n");
            PaintFrame();
        },
        [&](int) {
            // The par's search goes on beside play; it must not weigh on the next timing.
            SettlePar(game.flow.run);
            game.flow.screen = SCREEN_MAIN_MENU;
        });
    StopGame();

    // The main menu's and the list's frames with 4096 labyrinths listed against 10.
    ResetGame();
    StartGame();
    const int frames = quick ? 5 : 200;
    Row menus[2];
    for (int screen = 0; screen < 2; ++screen) {
        menus[screen] = Alternate(
            rounds,
            [&](int side) {
                game.labyrinthList.count = side == 0 ? 10 : MAX_LABYRINTHS;
                for (uint32_t k = 0; k < game.labyrinthList.count; ++k)
                    std::snprintf(game.labyrinthList.paths[k], LABYRINTH_PATH_SIZE, "Labyrinths/maze%03u.png", k % unsigned(count));
                game.flow.screen = screen == 0 ? SCREEN_MAIN_MENU : SCREEN_LIST;
                game.flow.menu.listScroll = 0;
                game.flow.menu.cursor = 0;
                ForgetLabyrinthHashes(game.records);
                HandleFlowKeys(game);   // the list hashes the rows it shows, once
            },
            [&](int) {
                for (int k = 0; k < frames; ++k) {
                    GlFakeReset();
                    HandleFlowKeys(game);
                    FollowIdleTime(game, 0);
                    PaintFrame();
                }
            },
            [&](int) {});
    }
    StopGame();
    ResetGame();
    fs::current_path(previous);
    const long long peakRise = PeakRiseInChild(large, "--peak-child");
    const long long searchRise = PeakRiseInChild(large, "--search-peak-child");
    fs::remove_all(root);

    std::printf("\n### The game: start-up, choosing a labyrinth, the menu frame (lower is better)\n\n");
    std::printf("| what | baseline ms | ms | ratio | iqr |\n|---|---:|---:|---:|---:|\n");
    std::printf("| start-up, %d labyrinths of %dx%d / the bundled folder | %.2f | %.2f | %.3f | %.3f |\n", count, size,
                size, startUp.first * 1e3, startUp.second * 1e3, startUp.ratio, startUp.spread);
    std::printf("| start-up with sound / at Volume = 0, the bundled folder | %.2f | %.2f | %.3f | %.3f |\n",
                sound.first * 1e3, sound.second * 1e3, sound.ratio, sound.spread);
    std::printf("| choosing a %dx%d labyrinth to its first frame / its load alone | %.2f | %.2f | %.3f | %.3f |\n",
                size, size, choose.first * 1e3, choose.second * 1e3, choose.ratio, choose.spread);
    const double gridBytes = double(size) * double(size);
    if (searchRise < 0)
        std::printf("| a run's searches peak / grid bytes, %dx%d | not measured | | | |\n", size, size);
    else
        std::printf("| a run's searches (par, walked map) peak / grid bytes, %dx%d (MiB) | %.2f | %.2f | %.3f | |\n",
                    size, size, gridBytes / 1048576.0, double(searchRise) / 1048576.0, double(searchRise) / gridBytes);
    if (peakRise < 0)
        std::printf("| large labyrinth peak / grid bytes, %dx%d | not measured | | | |\n", size, size);
    else
        std::printf("| large labyrinth peak / grid bytes, %dx%d (MiB) | %.2f | %.2f | %.3f | |\n", size, size,
                    gridBytes / 1048576.0, double(peakRise) / 1048576.0, double(peakRise) / gridBytes);
    const char* const names[2] = {"main menu", "list"};
    for (int screen = 0; screen < 2; ++screen)
        std::printf("| %s frame, %u labyrinths / 10 | %.4f | %.4f | %.3f | %.3f |\n", names[screen],
                    unsigned(MAX_LABYRINTHS), menus[screen].first * 1e3 / frames,
                    menus[screen].second * 1e3 / frames, menus[screen].ratio, menus[screen].spread);
}
