// The records, a replay and Options.ini written through the one writer by a
// child process that is killed at 500 random moments: after each kill every
// file reads back whole, as it was before or as one of the writes made it.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

#include "game/options.h"
#include "game/records.h"
#include "game/replay.h"
#include "game/save_notice.h"
#include "game/settings.h"
#include "support/temp_folder.h"

namespace {

const uint32_t RECORD_ROWS = 40;
const uint32_t GENERATIONS_PER_CHILD = 50;
const double SENSITIVITY_STEP = 0.000009;   // six digits, as the file keeps them

// Generation g of each file; its content says which generation it is.
void RecordsOf(uint32_t g, RecordTable& table)
{
    table.count = 0;
    for (uint32_t k = 0; k < RECORD_ROWS; ++k) {
        const std::string name = "labyrinth " + std::to_string(k) + " of generation " + std::to_string(g) + ".png";
        OfferTime(table, k + 1, g * 100 + k, name.c_str());
    }
}

Replay ReplayOf(uint32_t g)
{
    Replay replay;
    replay.labyrinthHash = g + 1;
    replay.speedLimitMs = 10;
    for (uint32_t k = 0; k < 200 + g % 97; ++k)
        replay.ticks.push_back({(k / 3 + g) % 64, int32_t(k % 7) - 3, int32_t(g % 5) - 2, 0.15});
    return replay;
}

Options OptionsOf(uint32_t g)
{
    Options options;
    options.mouseSensitivity = MIN_MOUSE_SENSITIVITY + g * SENSITIVITY_STEP;
    options.fieldOfView = MIN_FIELD_OF_VIEW + g % 81;
    return options;
}

struct Paths {
    std::string records, replay, options;
};

void WriteGeneration(const Paths& paths, uint32_t g, RecordTable& table)
{
    RecordsOf(g, table);
    WriteRecords(paths.records.c_str(), table);
    WriteReplay(paths.replay.c_str(), ReplayOf(g));
    WriteOptions(OptionsOf(g), paths.options.c_str());
}

std::string Contents(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

bool Exists(const std::string& path)
{
    return std::ifstream(path).good();
}

// The generation each file holds, or -1 when it is not one of them, whole.
int RecordsGeneration(const Paths& paths, RecordTable& read, RecordTable& expected)
{
    ReadRecords(paths.records.c_str(), read);
    if (read.count != RECORD_ROWS) return -1;
    const uint32_t g = read.rows[0].bestMs / 100;
    RecordsOf(g, expected);
    for (uint32_t k = 0; k < RECORD_ROWS; ++k)
        if (read.rows[k].hash != expected.rows[k].hash || read.rows[k].bestMs != expected.rows[k].bestMs ||
            std::string(read.rows[k].name) != expected.rows[k].name)
            return -1;
    return int(g);
}

int ReplayGeneration(const Paths& paths)
{
    Replay read;
    if (ReadReplay(paths.replay.c_str(), read) != ReplayRefusal::NONE || read.labyrinthHash == 0) return -1;
    const uint32_t g = uint32_t(read.labyrinthHash - 1);
    std::vector<unsigned char> got, expected;
    EncodeReplay(read, got);
    EncodeReplay(ReplayOf(g), expected);
    return got == expected ? int(g) : -1;
}

int OptionsGeneration(const Paths& paths, const std::string& scratch)
{
    Options read;
    ReadOptions(read, paths.options.c_str());
    const uint32_t g = uint32_t(std::lround((read.mouseSensitivity - MIN_MOUSE_SENSITIVITY) / SENSITIVITY_STEP));
    WriteOptions(OptionsOf(g), scratch.c_str());
    return Contents(paths.options) == Contents(scratch) ? int(g) : -1;
}

TEST(DurableWrites, AChildKilledAt500MomentsLeavesEveryFileWhole)
{
    TempFolder folder, elsewhere;
    const Paths paths = {folder.File("Records.txt"), folder.File("best.qrp"), folder.File("Options.ini")};
    static RecordTable table, read, expected;
    WriteGeneration(paths, 0, table);

    // How long one generation of the three writes takes here, flushes included.
    const auto started = std::chrono::steady_clock::now();
    for (uint32_t g = 0; g < 3; ++g) WriteGeneration(paths, 0, table);
    const long long generationUs =
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - started).count() / 3;

    std::mt19937 random(38);
    int held[3] = {0, 0, 0};
    unsigned midWrite = 0, changed = 0;
    for (uint32_t round = 0; round < 500; ++round) {
        const uint32_t first = 1 + round * GENERATIONS_PER_CHILD;
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            for (uint32_t g = first; g < first + GENERATIONS_PER_CHILD; ++g) WriteGeneration(paths, g, table);
            _exit(0);
        }
        usleep(useconds_t(std::uniform_int_distribution<long long>(0, 2 * generationUs + 200)(random)));
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);

        const int now[3] = {RecordsGeneration(paths, read, expected), ReplayGeneration(paths),
                            OptionsGeneration(paths, elsewhere.File("Options.ini"))};
        const char* names[3] = {"Records.txt", "the replay", "Options.ini"};
        for (int k = 0; k < 3; ++k) {
            const bool old = now[k] == held[k];
            const bool fresh = now[k] >= int(first) && now[k] < int(first + GENERATIONS_PER_CHILD);
            ASSERT_TRUE(old || fresh) << names[k] << " after kill " << round << ": generation " << now[k]
                                      << ", was " << held[k];
            changed += !old;
            held[k] = now[k];
        }
        midWrite += Exists(paths.records + ".tmp") || Exists(paths.replay + ".tmp") || Exists(paths.options + ".tmp");
    }
    std::printf("one generation %lld us; %u kills left a temporary file, %u files changed\n", generationUs, midWrite,
                changed);
    // Kills that never met a write would prove nothing.
    EXPECT_GE(midWrite, 50u);
    EXPECT_GE(changed, 300u);
}

// The calls of these writes are what tests/check_flush_order.py watches.
TEST(DurableWrites, EachKindGoesThroughTheOneWriter)
{
    TempFolder folder;
    const Paths paths = {folder.File("Records.txt"), folder.File("best.qrp"), folder.File("Options.ini")};
    static RecordTable table;
    RecordsOf(7, table);
    EXPECT_EQ(WriteRecords(paths.records.c_str(), table), WriteRefusal::NONE);
    EXPECT_EQ(WriteReplay(paths.replay.c_str(), ReplayOf(7)), WriteRefusal::NONE);
    EXPECT_EQ(WriteOptions(OptionsOf(7), paths.options.c_str()), WriteRefusal::NONE);
    EXPECT_EQ(WriteSettings(Settings{}, folder.File("Quorvel.ini").c_str()), WriteRefusal::NONE);
    static RecordTable read, expected;
    EXPECT_EQ(RecordsGeneration(paths, read, expected), 7);
    EXPECT_EQ(ReplayGeneration(paths), 7);
    EXPECT_EQ(OptionsGeneration(paths, folder.File("again.ini")), 7);
}

// /dev/full takes the temporary file's bytes and refuses them as a full disk does.
TEST(DurableWrites, AFullDiskIsToldOnceAndTheOldFileStays)
{
    TempFolder folder;
    const std::string path = folder.File("Records.txt");
    static RecordTable table;
    RecordsOf(1, table);
    ASSERT_EQ(WriteRecords(path.c_str(), table), WriteRefusal::NONE);
    const std::string old = Contents(path);
    ASSERT_EQ(symlink("/dev/full", (path + ".tmp").c_str()), 0);

    SaveNotice notice;
    RecordsOf(2, table);
    NoteSaveResult(notice, SAVED_RECORD, WriteRecords(path.c_str(), table));
    EXPECT_STREQ(notice.text, "Could not save the record: the disk is full");
    EXPECT_EQ(Contents(path), old);
    EXPECT_FALSE(Exists(path + ".tmp")) << "the temporary file goes";

    ASSERT_EQ(symlink("/dev/full", (path + ".tmp").c_str()), 0);
    notice.text[0] = '\0';
    NoteSaveResult(notice, SAVED_RECORD, WriteRecords(path.c_str(), table));
    EXPECT_EQ(notice.toldCount, 1u) << "said once, not at every new best";
    NoteSaveResult(notice, SAVED_RECORD, WriteRecords(path.c_str(), table));
    ASSERT_NE(Contents(path), old) << "the disk has room again";
    ASSERT_EQ(symlink("/dev/full", (path + ".tmp").c_str()), 0);
    NoteSaveResult(notice, SAVED_RECORD, WriteRecords(path.c_str(), table));
    EXPECT_EQ(notice.toldCount, 2u) << "full again after a write that went through: said again";
}

}  // namespace
#endif
