/*
 * Tests the replay encoder and decoder: a header with a magic tag, labyrinth hash, speed limit and
 * tick count, then runs of identical ticks, and finally a 32-bit checksum over everything before
 * it. The version tag depends on what the ticks use: plain key-and-mouse runs are written as
 * "QRP1", a runner's name or pad sticks move the file to "QRP2", and any marker moves it to
 * "QRP3". The decoder accepts only the spelling the encoder would produce, so decoding and
 * re-encoding gives back the same bytes. Damaged input is refused with a reason and leaves the
 * target replay as it was. Sample and PadSample supply known replays, while Handmade and Resign
 * build edited files that still carry a valid checksum.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "game/replay.h"

namespace {

Replay Sample()
{
    Replay replay;
    replay.labyrinthHash = 0x0123456789abcdefull;
    replay.speedLimitMs = 10;
    const TickInput still = {0, 0, 0, 0.15};
    replay.ticks.assign(300, still);
    replay.ticks.push_back({1, 3, -2, 0.15});
    // The extreme int32 values test that mouse deltas at both ends of the range survive encoding.
    replay.ticks.push_back({1 | 4, std::numeric_limits<int32_t>::max(), std::numeric_limits<int32_t>::min(), 0.15});
    replay.ticks.push_back({32, -1, 1, 0.3});   // the sensitivity changed in the menu mid-run
    replay.ticks.insert(replay.ticks.end(), 40, TickInput{2, 0, 0, 0.3});
    return replay;
}

bool Same(const TickInput& a, const TickInput& b)
{
    // The sensitivities are compared by their bit patterns, so a tick survives the round trip only
    // if its double comes back bit for bit.
    return a.actions == b.actions && a.mouseDx == b.mouseDx && a.mouseDy == b.mouseDy &&
           std::memcmp(&a.degreesPerPixel, &b.degreesPerPixel, sizeof(double)) == 0 && a.walk == b.walk &&
           a.strafe == b.strafe && a.lookRight == b.lookRight && a.lookDown == b.lookDown &&
           a.lookDegreesPerTick == b.lookDegreesPerTick && a.marker == b.marker;
}

// A pad's walk and look among keys and mouse, the look's speed changed on the way.
Replay PadSample()
{
    Replay replay = Sample();
    TickInput walk = {0, 0, 0, 0.15};
    walk.walk = 16384;
    walk.strafe = -FULL_PUSH;
    replay.ticks.insert(replay.ticks.end(), 50, walk);
    TickInput look = walk;
    look.lookRight = FULL_PUSH;
    look.lookDown = -12;
    look.lookDegreesPerTick = 1.8;
    // Inserting the look ticks at index 10 splits the first run of still ticks in two, so the pad
    // ticks sit between plain key ticks.
    replay.ticks.insert(replay.ticks.begin() + 10, 20, look);
    look.lookDegreesPerTick = 2.1;
    // This final tick differs from the run before it only in look speed, so it has to be encoded
    // as a run of its own.
    replay.ticks.push_back(look);
    return replay;
}

// Re-signs bytes after an edit, so a test reaches the checks behind the checksum.
void Resign(std::vector<unsigned char>& bytes)
{
    uint32_t value = 2166136261u;
    // A 32-bit FNV-1a over every byte except the last four, stored little-endian in those four.
    for (size_t k = 0; k + 4 < bytes.size(); ++k) value = (value ^ bytes[k]) * 16777619u;
    for (unsigned k = 0; k < 4; ++k) bytes[bytes.size() - 4 + k] = (unsigned char)(value >> (8 * k));
}

// A replay as a hostile file may spell it: a first run of one tick saying the
// sensitivity 0.15, then `then`, under a header claiming `count` ticks.
std::vector<unsigned char> Handmade(uint32_t count, const std::vector<unsigned char>& then)
{
    // Magic tag, an 8-byte little-endian labyrinth hash of 1 and a 4-byte speed limit of 10,
    // followed by the 4-byte tick count.
    std::vector<unsigned char> bytes = {'Q', 'R', 'P', '1', 1, 0, 0, 0, 0, 0, 0, 0, 10, 0, 0, 0};
    for (unsigned k = 0; k < 4; ++k) bytes.push_back((unsigned char)(count >> (8 * k)));
    bytes.insert(bytes.end(), {1, 0x81, 0x33, 0x33, 0x33, 0x33, 0x33, 0x33, 0xC3, 0x3F, 0, 0});
    bytes.insert(bytes.end(), then.begin(), then.end());
    // Leaves four bytes of room for the checksum that Resign writes.
    bytes.resize(bytes.size() + 4);
    Resign(bytes);
    return bytes;
}

// Only the encoder's own spelling is read, so a replay read is written back
// byte for byte; and 43 bytes claiming ten million ticks are refused.
TEST(Replay, OnlyTheEncodersOwnFormIsRead)
{
    const struct {
        const char* what;
        std::vector<unsigned char> bytes;
        ReplayRefusal refusal;
    } cases[] = {
        {"as the encoder writes it", Handmade(2, {1, 0x02, 0, 0}), ReplayRefusal::NONE},
        {"ten million ticks, one short", Handmade(10000000, {0xFE, 0xAC, 0xE2, 0x04, 0x02, 0, 0}), ReplayRefusal::DAMAGED},
        {"a count spelt longer", Handmade(2, {0x81, 0x00, 0x02, 0, 0}), ReplayRefusal::DAMAGED},
        {"a mouse move spelt longer", Handmade(2, {1, 0x01, 0x82, 0x00, 0}), ReplayRefusal::DAMAGED},
        {"the sensitivity said again", Handmade(2, {1, 0x81, 0x33, 0x33, 0x33, 0x33, 0x33, 0x33, 0xC3, 0x3F, 2, 0}),
         ReplayRefusal::DAMAGED},
        {"a run the same as the one before", Handmade(2, {1, 0x01, 0, 0}), ReplayRefusal::DAMAGED},
    };
    for (const auto& c : cases) {
        Replay replay;
        std::vector<unsigned char> again;
        EXPECT_EQ(DecodeReplay(c.bytes.data(), c.bytes.size(), replay), c.refusal) << c.what;
        // Only the accepted case is re-encoded, which checks that a decoded replay is written back
        // as the same bytes.
        if (c.refusal != ReplayRefusal::NONE) continue;
        EncodeReplay(replay, again);
        EXPECT_EQ(again, c.bytes) << c.what;
    }
    // The 20-byte header, the 12-byte first run, the 7 bytes that follow and the 4-byte checksum
    // add up to 43.
    EXPECT_EQ(cases[1].bytes.size(), 43u);
}

TEST(Replay, EveryTickComesBackAsItWent)
{
    const Replay replay = Sample();
    std::vector<unsigned char> bytes;
    EncodeReplay(replay, bytes);
    Replay back;
    ASSERT_EQ(DecodeReplay(bytes.data(), bytes.size(), back), ReplayRefusal::NONE);
    EXPECT_EQ(back.labyrinthHash, replay.labyrinthHash);
    EXPECT_EQ(back.speedLimitMs, 10u);
    ASSERT_EQ(back.ticks.size(), replay.ticks.size());
    for (size_t k = 0; k < replay.ticks.size(); ++k) ASSERT_TRUE(Same(back.ticks[k], replay.ticks[k])) << k;
    // With 343 ticks in only a few distinct runs, the whole file stays under 80 bytes.
    EXPECT_LT(bytes.size(), 80u) << "equal ticks are one run";

    Replay empty;
    empty.labyrinthHash = 1;
    // An empty tick list still encodes to a file that decodes, with zero ticks.
    EncodeReplay(empty, bytes);
    ASSERT_EQ(DecodeReplay(bytes.data(), bytes.size(), back), ReplayRefusal::NONE);
    EXPECT_TRUE(back.ticks.empty());
}

TEST(Replay, APadRunIsTheNewVersionAndAKeyRunStaysTheOld)
{
    for (const Replay& replay : {Sample(), PadSample()}) {
        std::vector<unsigned char> bytes;
        EncodeReplay(replay, bytes);
        // The pad sample is told apart only by having more ticks than the plain sample.
        const bool pad = replay.ticks.size() != Sample().ticks.size();
        EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), pad ? "QRP2" : "QRP1");
        Replay back;
        ASSERT_EQ(DecodeReplay(bytes.data(), bytes.size(), back), ReplayRefusal::NONE);
        ASSERT_EQ(back.ticks.size(), replay.ticks.size());
        for (size_t k = 0; k < replay.ticks.size(); ++k) ASSERT_TRUE(Same(back.ticks[k], replay.ticks[k])) << k;
    }
    // A pad's run carries its runner too: the name's length byte comes first, 0 for none.
    Replay named = PadSample();
    std::snprintf(named.runner, sizeof named.runner, "Bo");
    std::vector<unsigned char> bytes;
    EncodeReplay(named, bytes);
    Replay back;
    ASSERT_EQ(DecodeReplay(bytes.data(), bytes.size(), back), ReplayRefusal::NONE);
    EXPECT_STREQ(back.runner, "Bo");
    ASSERT_EQ(back.ticks.size(), named.ticks.size());
    for (size_t k = 0; k < named.ticks.size(); ++k) ASSERT_TRUE(Same(back.ticks[k], named.ticks[k])) << k;
}

// Markers only where a tick drops one: then "QRP3", read back and written
// again byte for byte; a "QRP3" without a marker, or with a flag unknown, is
// refused (the other forms stay as they are, tested above).
TEST(Replay, MarkersTakeTheThirdVersionOnlyWhereDropped)
{
    Replay replay = PadSample();
    // Two adjacent ticks and the last one carry markers, so markers fall both inside and at the
    // end of the tick list.
    replay.ticks[5].marker = replay.ticks[6].marker = replay.ticks.back().marker = true;
    std::vector<unsigned char> bytes, again;
    EncodeReplay(replay, bytes);
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "QRP3");
    Replay back;
    ASSERT_EQ(DecodeReplay(bytes.data(), bytes.size(), back), ReplayRefusal::NONE);
    for (size_t k = 0; k < replay.ticks.size(); ++k) ASSERT_TRUE(Same(back.ticks[k], replay.ticks[k])) << k;
    EncodeReplay(back, again);
    EXPECT_EQ(again, bytes);
    // The otherwise identical "QRP3" file differs only in the byte after the first run's movement
    // byte: 0x01 is accepted, while 0x00 (no marker) and 0x03 (an unknown flag) are refused.
    for (unsigned char further : {0x01, 0x00, 0x03}) {
        bytes = {'Q', 'R', 'P', '3', 1, 0, 0, 0, 0, 0, 0, 0, 10, 0, 0, 0, 1, 0, 0, 0, 0,
                 1, 0x81, further, 0x33, 0x33, 0x33, 0x33, 0x33, 0x33, 0xC3, 0x3F, 0, 0, 0, 0, 0, 0};
        Resign(bytes);
        EXPECT_EQ(DecodeReplay(bytes.data(), bytes.size(), back),
                  further == 0x01 ? ReplayRefusal::NONE : ReplayRefusal::DAMAGED) << int(further);
    }
}

// A replay as the game wrote them before names, byte for byte: three ticks forward.
const std::vector<unsigned char> OLD_REPLAY = {
    0x51, 0x52, 0x50, 0x31, 0x88, 0x77, 0x66, 0x55, 0x44, 0x33, 0x22, 0x11, 0x0a, 0x00, 0x00, 0x00, 0x03, 0x00,
    0x00, 0x00, 0x03, 0x81, 0x33, 0x33, 0x33, 0x33, 0x33, 0x33, 0xc3, 0x3f, 0x00, 0x00, 0x00, 0x8c, 0x83, 0xd7};

TEST(Replay, ARunnersNameTravelsInTheNewVersionAndOldReplaysStillRead)
{
    Replay old;
    ASSERT_EQ(DecodeReplay(OLD_REPLAY.data(), OLD_REPLAY.size(), old), ReplayRefusal::NONE);
    EXPECT_EQ(old.labyrinthHash, 0x1122334455667788ull);
    EXPECT_EQ(old.ticks.size(), 3u);
    EXPECT_STREQ(old.runner, "");
    std::vector<unsigned char> bytes;
    EncodeReplay(old, bytes);
    // Re-encoding the old file gives back its exact bytes, which shows that a run without a name
    // or pad input is still written as "QRP1".
    EXPECT_EQ(bytes, OLD_REPLAY) << "an unnamed run is written as it always was";

    Replay named = Sample();
    // A name that includes non-ASCII bytes must still come back intact.
    std::snprintf(named.runner, sizeof named.runner, "Ann Author \xC3\xA9");
    EncodeReplay(named, bytes);
    EXPECT_EQ(std::memcmp(bytes.data(), "QRP2", 4), 0);
    Replay back;
    ASSERT_EQ(DecodeReplay(bytes.data(), bytes.size(), back), ReplayRefusal::NONE);
    EXPECT_STREQ(back.runner, named.runner);
    EXPECT_EQ(back.ticks.size(), named.ticks.size());

    // The name's length byte stands right after the tick count.
    struct Case {
        const char* what;
        unsigned char length;
        unsigned char first;
    };
    const Case damaged[] = {{"an empty name", 0, 'A'}, {"a name too long", 64, 'A'}, {"a control character", 13, '\t'}};
    for (const Case& c : damaged) {
        std::vector<unsigned char> edited = bytes;
        // Bytes 16 to 19 hold the tick count, so byte 20 is the name's length and byte 21 its
        // first character. Each case is re-signed afterwards, so the checksum is not what refuses
        // it.
        edited[20] = c.length;
        edited[21] = c.first;
        Resign(edited);
        EXPECT_EQ(DecodeReplay(edited.data(), edited.size(), back), ReplayRefusal::DAMAGED) << c.what;
    }
}

TEST(Replay, AMinuteOfRestlessMouseStaysSmall)
{
    Replay replay;
    replay.labyrinthHash = 7;
    replay.speedLimitMs = 10;
    for (int k = 0; k < 6000; ++k)   // a minute at 100 ticks a second, the mouse never still
        replay.ticks.push_back({uint32_t(k / 50 % 3), (k * 37) % 61 - 30, (k * 11) % 23 - 11, 0.15});
    std::vector<unsigned char> bytes;
    EncodeReplay(replay, bytes);
    // Six thousand ticks that each differ from the one before must still fit in 64 KiB.
    EXPECT_LE(bytes.size(), 64u * 1024u);
    Replay back;
    EXPECT_EQ(DecodeReplay(bytes.data(), bytes.size(), back), ReplayRefusal::NONE);
}

TEST(Replay, DamageIsRefusedWithItsReasonAndNothingChanges)
{
    std::vector<unsigned char> good;
    EncodeReplay(Sample(), good);
    struct Case {
        const char* what;
        std::vector<unsigned char> bytes;
        bool resign;
        ReplayRefusal refusal;
    };
    std::vector<Case> cases = {
        {"nothing", {}, false, ReplayRefusal::NOT_A_REPLAY},
        {"another file", {0x89, 'P', 'N', 'G', 0, 0, 0, 0}, false, ReplayRefusal::NOT_A_REPLAY},
        {"a header alone", std::vector<unsigned char>(good.begin(), good.begin() + 20), false, ReplayRefusal::DAMAGED},
    };
    // Every third prefix from 4 bytes up, each one shorter than the whole file.
    for (size_t cut = 4; cut < good.size(); cut += 3)   // cut anywhere
        cases.push_back({"cut short", std::vector<unsigned char>(good.begin(), good.begin() + cut), false,
                         ReplayRefusal::DAMAGED});
    std::vector<unsigned char> flipped = good;
    // No re-sign here, so this case is caught by the checksum.
    flipped[30] ^= 0x10;
    cases.push_back({"a flipped bit", flipped, false, ReplayRefusal::DAMAGED});
    std::vector<unsigned char> longer = good;
    longer[16] += 1;   // one tick more counted than the runs hold
    cases.push_back({"a count beyond the runs", longer, true, ReplayRefusal::DAMAGED});
    std::vector<unsigned char> shorter = good;
    shorter[16] -= 1;
    cases.push_back({"runs beyond the count", shorter, true, ReplayRefusal::DAMAGED});
    std::vector<unsigned char> huge = good;
    // Byte 19 is the high byte of the little-endian count, so the claimed count becomes at least
    // 0x7F000000.
    huge[19] = 0x7F;
    cases.push_back({"a count beyond any run", huge, true, ReplayRefusal::DAMAGED});
    std::vector<unsigned char> zero = good;
    zero[20] = 0;   // the first run's count
    cases.push_back({"an empty run", zero, true, ReplayRefusal::DAMAGED});
    std::vector<unsigned char> flags = good;
    flags[22] |= 0x40;   // the first run's movement byte (its count took two bytes)
    cases.push_back({"movement beyond the actions", flags, true, ReplayRefusal::DAMAGED});
    std::vector<unsigned char> nan = good;
    const double notANumber = std::nan("");
    // Bytes 23 to 30 are the first run's sensitivity, which sits right after its movement byte.
    std::memcpy(&nan[23], &notANumber, 8);
    cases.push_back({"a sensitivity that is no number", nan, true, ReplayRefusal::DAMAGED});
    std::vector<unsigned char> trailing = good;
    // One zero byte goes in just before the checksum, after the last run.
    trailing.insert(trailing.end() - 4, 0);
    cases.push_back({"bytes after the last run", trailing, true, ReplayRefusal::DAMAGED});

    std::vector<unsigned char> pad;
    EncodeReplay(PadSample(), pad);
    // The last run ends in its look's new speed, then its sticks: walk, strafe
    // and look right three bytes each, look down (-12) one.
    const size_t lookDown = pad.size() - 4 - 1;
    std::vector<unsigned char> beyond = pad;
    beyond[lookDown] = 0x80;   // 32768: one beyond a full push
    // The added bytes widen that stick value to three bytes, so the file still parses up to the
    // check on the stick's range.
    beyond.insert(beyond.begin() + long(lookDown) + 1, {0x80, 0x04});
    cases.push_back({"a stick pushed beyond its travel", beyond, true, ReplayRefusal::DAMAGED});
    std::vector<unsigned char> rate = pad;
    // Steps back over the three-byte walk, strafe and look-right values (9 bytes) and then the
    // 8-byte look speed.
    std::memcpy(&rate[lookDown - 9 - 8], &notANumber, 8);
    cases.push_back({"a look speed that is no number", rate, true, ReplayRefusal::DAMAGED});

    for (Case& c : cases) {
        if (c.resign) Resign(c.bytes);
        Replay kept = Sample();
        // Decoding goes into a replay that is already filled, so the next check shows that a
        // refusal leaves its ticks as they were.
        EXPECT_EQ(DecodeReplay(c.bytes.data(), c.bytes.size(), kept), c.refusal) << c.what;
        EXPECT_EQ(kept.ticks.size(), Sample().ticks.size()) << "untouched: " << c.what;
    }
    Replay nowhere;
    // A path that cannot be opened gets its own refusal, separate from a damaged file.
    EXPECT_EQ(ReadReplay("no/such/replay.qrp", nowhere), ReplayRefusal::CANNOT_OPEN);
}

}  // namespace
