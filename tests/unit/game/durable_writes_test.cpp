// The records, a replay and Options.ini written through the one writer by a
// child process killed at 500 random moments: after each kill every file is
// whole, the old one or the new one.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <random>
#include <sstream>

#include "game/options.h"
#include "game/records.h"
#include "game/replay.h"
#include "game/save_notice.h"
#include "game/settings.h"
#include "support/temp_folder.h"

namespace {

RecordTable table;   // 40 rows of 270 bytes: not on the stack

// Generation g of the three files, into `folder`.
void WriteGeneration(const TempFolder& folder, uint32_t g)
{
    table.count = 0;
    for (uint32_t k = 0; k < 40; ++k) OfferTime(table, k + 1, g * 100 + k, std::string(200, char('a' + g % 26)).c_str());
    WriteRecords(folder.File("Records.txt").c_str(), table);
    Replay replay;
    replay.labyrinthHash = g + 1;
    for (uint32_t k = 0; k < 200 + g % 97; ++k) replay.ticks.push_back({(k / 3 + g) % 64, int32_t(k % 7), 0, 0.15});
    WriteReplay(folder.File("best.qrp").c_str(), replay);
    Options options;
    options.fieldOfView = MIN_FIELD_OF_VIEW + g % 81;
    WriteOptions(options, folder.File("Options.ini").c_str());
}

std::string Contents(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(DurableWrites, AChildKilledAt500MomentsLeavesEveryFileWhole)
{
    TempFolder folder, next;
    const char* const names[] = {"Records.txt", "best.qrp", "Options.ini"};
    WriteGeneration(folder, 0);
    std::string held[3];
    for (int k = 0; k < 3; ++k) held[k] = Contents(folder.File(names[k]));

    std::mt19937 random(38);
    unsigned midWrite = 0, changed = 0;
    for (uint32_t round = 1; round <= 500; ++round) {
        // The same writes timed here and now, so a busy machine moves the kills with them.
        const auto started = std::chrono::steady_clock::now();
        WriteGeneration(next, round);
        const long long generationUs =
            std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - started).count();
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            WriteGeneration(folder, round);
            _exit(0);
        }
        usleep(useconds_t(std::uniform_int_distribution<long long>(0, generationUs * 3 / 2)(random)));
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
        for (int k = 0; k < 3; ++k) {
            const std::string now = Contents(folder.File(names[k]));
            ASSERT_TRUE(now == held[k] || now == Contents(next.File(names[k]))) << names[k] << ", kill " << round;
            changed += now != held[k];
            held[k] = now;
            midWrite += std::ifstream(folder.File(names[k]) + ".tmp").good();
        }
    }
    // Kills that never met a write would prove nothing.
    EXPECT_GE(midWrite, 50u);
    EXPECT_GE(changed, 250u);
}

// What tests/check_flush_order.py watches, and a full disk (/dev/full takes
// the temporary file's bytes and refuses them): told once, the old file kept.
TEST(DurableWrites, EachKindGoesThroughTheOneWriterAndAFullDiskIsToldOnce)
{
    TempFolder folder;
    WriteGeneration(folder, 1);
    const std::string path = folder.File("Records.txt");
    ASSERT_EQ(WriteSettings(Settings{}, folder.File("Quorvel.ini").c_str()), WriteRefusal::NONE);
    const std::string old = Contents(path);
    SaveNotice notice;
    for (int attempt = 0; attempt < 2; ++attempt) {
        ASSERT_EQ(symlink("/dev/full", (path + ".tmp").c_str()), 0);
        NoteSaveResult(notice, SAVED_RECORD, WriteRecords(path.c_str(), table));
        EXPECT_STREQ(notice.text, "Could not save the record: the disk is full");
        EXPECT_EQ(Contents(path), old);
        EXPECT_FALSE(std::ifstream(path + ".tmp").good()) << "the temporary file goes";
    }
    EXPECT_EQ(notice.toldCount, 1u) << "said once, not at every new best";
    NoteSaveResult(notice, SAVED_RECORD, WriteRecords(path.c_str(), table));
    ASSERT_EQ(symlink("/dev/full", (path + ".tmp").c_str()), 0);
    NoteSaveResult(notice, SAVED_RECORD, WriteRecords(path.c_str(), table));
    EXPECT_EQ(notice.toldCount, 2u) << "full again after a write that went through: said again";
}

}  // namespace
#endif
