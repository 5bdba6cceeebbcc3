/*
 * Tests the best-times table: reading a records file line by line, keeping the better time when
 * offered, writing it back through a temporary file, and hashing labyrinth files by content. Each
 * record line is a 16-digit hex hash, a time in milliseconds and an optional file name, and a line
 * that fails any check is dropped on its own while the lines around it still load. All tests share
 * one global table, so each one either resets its count or reads a file into it before checking.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "game/records.h"
#include "support/temp_folder.h"

namespace {

// Reads the whole file in binary mode, so CR LF endings reach the test exactly as written.
std::string Read(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void Write(const std::string& path, const std::string& text)
{
    // The stream is a temporary, so it is closed and flushed at the end of this statement, before
    // the code under test opens the file.
    std::ofstream(path, std::ios::binary) << text;
}

// Every test below uses this one table, so each sets count or reads into it first rather than
// trusting what an earlier test left behind.
RecordTable table;   // 140 KiB: not on the stack

TEST(Records, DamagedAndForeignLinesAreSkippedNeverTheRest)
{
    TempFolder folder;
    const std::string longest(RECORD_NAME_SIZE - 1, 'n');
    // The array keeps its embedded NUL, and sizeof minus one drops only the terminator when it is
    // spliced into the file text.
    const char nulLine[] = "00000000000000ab 10 a\0b.bmp\n";   // a NUL costs its own line only
    Write(folder.File("Records.txt"),
          "# a comment\n"
          "00000000000000a1 7420 01-First Steps.bmp\r\n"   // a name with a blank, CR LF
          "00000000000000a2 abc 02.bmp\n"                  // no time
          "00000000000000a3 0 03.bmp\n"                    // a run at Speedlimit 0 takes no time
          "0000000000000a4 500 04.bmp\n"                   // fifteen digits
          "00000000000000a5 4294967295 05.bmp\n"           // the "no time" value itself
          "00000000000000a6 99999999999999999999 06.bmp\n" // too long a number
          "zz000000000000a7 500 07.bmp\n"
          "\n"
          "00000000000000A8 61000\n"                       // upper-case hex, no name
          + std::string(300, 'x') + "\n"                   // longer than any line we write
          "00000000000000aa 4294967294 " + longest + "\r\n"   // the longest line we write
          + std::string(nulLine, sizeof nulLine - 1) +
          "00000000000000ac 20 next.bmp\n"
          "00000000000000a9 1234 09.png");                 // the last line, without its end
    // Six lines survive: a1, a3, A8, aa, ac and a9, kept in file order, so rows[0] is a1 and
    // rows[3] is aa.
    ReadRecords(folder.File("Records.txt").c_str(), table);
    ASSERT_EQ(table.count, 6u);
    EXPECT_EQ(BestTime(table, 0xa1), 7420u);
    EXPECT_STREQ(table.rows[0].name, "01-First Steps.bmp");
    EXPECT_EQ(BestTime(table, 0xa3), 0u);
    EXPECT_EQ(BestTime(table, 0xa8), 61000u);
    EXPECT_EQ(BestTime(table, 0xaa), 4294967294u);
    EXPECT_EQ(table.rows[3].name, longest);
    EXPECT_EQ(BestTime(table, 0xac), 20u);
    EXPECT_EQ(BestTime(table, 0xa9), 1234u);
    // These hashes each appear on a line that was refused, so looking them up gives the no-time
    // value.
    for (uint64_t refused : {0xa2u, 0xa4u, 0xa5u, 0xa6u, 0xa7u, 0xabu}) EXPECT_EQ(BestTime(table, refused), NO_TIME);
}

TEST(Records, AHashMetTwiceKeepsItsBetterTime)
{
    TempFolder folder;
    // The same hash appears three times; 8000 beats both 9000 and 9500, so one row remains and it
    // holds 8000.
    Write(folder.File("Records.txt"), "00000000000000b1 9000 old.bmp\n00000000000000b1 8000 new.bmp\n"
                                      "00000000000000b1 9500 later.bmp\n");
    ReadRecords(folder.File("Records.txt").c_str(), table);
    ASSERT_EQ(table.count, 1u);
    EXPECT_EQ(BestTime(table, 0xb1), 8000u);
}

TEST(Records, AMissingFileIsAnEmptyTable)
{
    TempFolder folder;
    // The count is set to a nonzero value first, so the checks below show that a missing file, or
    // no path at all, empties the table.
    table.count = 5;
    ReadRecords(folder.File("none.txt").c_str(), table);
    EXPECT_EQ(table.count, 0u);
    ReadRecords(nullptr, table);
    EXPECT_EQ(table.count, 0u);
}

TEST(Records, OnlyABetterTimeIsKeptAndTheNameFollowsTheFile)
{
    table.count = 0;
    EXPECT_TRUE(OfferTime(table, 0xc1, 9000, "maze.bmp"));
    // An equal time returns false, and so does a worse one, yet the worse offer still replaces the
    // stored name with the newer one.
    EXPECT_FALSE(OfferTime(table, 0xc1, 9000, "maze.bmp")) << "a tie is no new best";
    EXPECT_FALSE(OfferTime(table, 0xc1, 9500, "renamed.bmp"));
    EXPECT_STREQ(table.rows[0].name, "renamed.bmp");
    EXPECT_TRUE(OfferTime(table, 0xc1, 100, "renamed.bmp"));
    EXPECT_EQ(BestTime(table, 0xc1), 100u);
    // Hash 0 is refused, which is why the hashing test below requires a real file's hash to be
    // nonzero.
    EXPECT_FALSE(OfferTime(table, 0, 1, "unreadable.bmp")) << "a file that could not be hashed has no record";
    EXPECT_TRUE(OfferTime(table, 0xc2, 5, "two\nlines.bmp"));
    // The newline inside the offered name is stored as a blank.
    EXPECT_STREQ(table.rows[1].name, "two lines.bmp") << "a name never breaks the file's lines";
}

TEST(Records, WrittenRecordsReadBackAndAFailedWriteKeepsTheOldFile)
{
    TempFolder folder;
    const std::string path = folder.File("Records.txt");
    table.count = 0;
    OfferTime(table, 0x0123456789abcdefull, 7420, "01 First.bmp");
    OfferTime(table, 0xfedcba9876543210ull, 61000, "");
    ASSERT_EQ(WriteRecords(path.c_str(), table), WriteRefusal::NONE);
    const std::string text = Read(path);
    // The record is written as lowercase hex, time and name ending in CR LF, and the CR LF in
    // front of it shows it is not the first line of the file.
    EXPECT_NE(text.find("\r\n0123456789abcdef 7420 01 First.bmp\r\n"), std::string::npos) << text;
    EXPECT_FALSE(std::ifstream(path + ".tmp").good()) << "no temporary file left behind";

    // Allocated on the heap because the table is too large for the stack.
    RecordTable& again = *new RecordTable;
    ReadRecords(path.c_str(), again);
    EXPECT_EQ(again.count, 2u);
    EXPECT_EQ(BestTime(again, 0x0123456789abcdefull), 7420u);
    EXPECT_EQ(BestTime(again, 0xfedcba9876543210ull), 61000u);
    delete &again;

    // A folder where the temporary file would go: the write fails, the old records stay.
    std::filesystem::create_directory(path + ".tmp");
    OfferTime(table, 0x0123456789abcdefull, 10, "01 First.bmp");
    // A folder already sits at the path of the temporary file, so the write is refused and the
    // file written earlier stays byte for byte as it was.
    EXPECT_NE(WriteRecords(path.c_str(), table), WriteRefusal::NONE);
    EXPECT_EQ(Read(path), text);
    EXPECT_EQ(WriteRecords(folder.File("no/such/folder/Records.txt").c_str(), table), WriteRefusal::FOLDER_MISSING);
}

// A collection bigger than any fixed table: every record kept, written and read back.
TEST(Records, EveryRecordIsKeptHoweverManyThereAre)
{
    TempFolder folder;
    table.count = 0;
    const uint64_t MANY = 5000;
    // Hashes 1 to 5000 get times 1001 to 6000, so hash 5000 holds 6000.
    for (uint64_t k = 1; k <= MANY; ++k) ASSERT_TRUE(OfferTime(table, k, 1000 + uint32_t(k), "x"));
    EXPECT_EQ(table.count, MANY);
    EXPECT_TRUE(OfferTime(table, 7, 10, "x")) << "kept records still improve";
    ASSERT_EQ(WriteRecords(folder.File("Records.txt").c_str(), table), WriteRefusal::NONE);
    ReadRecords(folder.File("Records.txt").c_str(), table);
    EXPECT_EQ(table.count, MANY);
    EXPECT_EQ(BestTime(table, MANY), 1000 + MANY);
    EXPECT_EQ(BestTime(table, 7), 10u);
}

TEST(Records, TheHashFollowsTheBytesNotTheName)
{
    TempFolder folder;
    Write(folder.File("a.bmp"), "BM same bytes");
    Write(folder.File("b.bmp"), "BM same bytes");
    Write(folder.File("c.bmp"), "BM same bytez");
    // The value 42 is a sentinel: the failed hash of a missing file must leave it untouched.
    uint64_t a = 0, b = 0, c = 0, none = 42;
    ASSERT_TRUE(HashFile(folder.File("a.bmp").c_str(), a));
    ASSERT_TRUE(HashFile(folder.File("b.bmp").c_str(), b));
    ASSERT_TRUE(HashFile(folder.File("c.bmp").c_str(), c));
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
    EXPECT_NE(a, 0u);
    EXPECT_FALSE(HashFile(folder.File("gone.bmp").c_str(), none));
    EXPECT_EQ(none, 42u);
}

}  // namespace
