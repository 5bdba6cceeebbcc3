#include "game/replay.h"

#include <cmath>
#include <cstring>
#include <new>

#include "labyrinth/text_lines.h"

namespace {

const unsigned char MAGIC[4] = {'Q', 'R', 'P', '1'};
const unsigned char SECOND_MAGIC[4] = {'Q', 'R', 'P', '2'};   // a runner's name, a pad's sticks
const unsigned char THIRD_MAGIC[4] = {'Q', 'R', 'P', '3'};    // and markers
const unsigned char MARKER = 0x01;   // in a "QRP3" run's byte of further flags
const size_t HEADER_SIZE = 4 + 8 + 4 + 4;
const unsigned char NEW_SENSITIVITY = 0x80;
const unsigned char PAD_STICKS = 0x40;
const unsigned char NEW_LOOK_RATE = 0x01;
const uint32_t MOVEMENT_BITS = (1u << (ACTION_STEP_RIGHT + 1)) - 1;
// Beyond any look a player can set: 720 degrees a second over a tick of a second.
const double MAX_LOOK_DEGREES_PER_TICK = 3600.0;

uint32_t Checksum(const unsigned char* data, size_t size)
{
    uint32_t value = 2166136261u;
    for (size_t k = 0; k < size; ++k) value = (value ^ data[k]) * 16777619u;
    return value;
}

void PutLittle(std::vector<unsigned char>& bytes, uint64_t value, unsigned count)
{
    for (unsigned k = 0; k < count; ++k) bytes.push_back((unsigned char)(value >> (8 * k)));
}

uint64_t GetLittle(const unsigned char* p, unsigned count)
{
    uint64_t value = 0;
    for (unsigned k = 0; k < count; ++k) value |= uint64_t(p[k]) << (8 * k);
    return value;
}

void PutVarint(std::vector<unsigned char>& bytes, uint32_t value)
{
    while (value >= 0x80) {
        bytes.push_back((unsigned char)(value | 0x80));
        value >>= 7;
    }
    bytes.push_back((unsigned char)value);
}

uint32_t Zigzag(int32_t value)
{
    return (uint32_t(value) << 1) ^ uint32_t(value >> 31);
}

int32_t Unzigzag(uint32_t value)
{
    return int32_t(value >> 1) ^ -int32_t(value & 1);
}

struct Reader {
    const unsigned char* p;
    const unsigned char* end;
    bool ok = true;

    // In its shortest form only, as the encoder writes it.
    uint32_t Varint()
    {
        uint32_t value = 0;
        for (unsigned shift = 0; shift < 35; shift += 7) {
            if (p == end) break;
            const unsigned char byte = *p++;
            if (shift == 28 && byte > 0x0F) break;   // more than 32 bits
            if (shift > 0 && byte == 0) break;       // a trailing zero group
            value |= uint32_t(byte & 0x7F) << shift;
            if (!(byte & 0x80)) return value;
        }
        ok = false;
        return 0;
    }
    uint64_t Little(unsigned count)
    {
        if (size_t(end - p) < count) {
            ok = false;
            return 0;
        }
        const uint64_t value = GetLittle(p, count);
        p += count;
        return value;
    }
    unsigned char Byte()
    {
        if (p == end) {
            ok = false;
            return 0;
        }
        return *p++;
    }
    double Double()
    {
        const uint64_t bits = Little(8);
        double value;
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }
    int16_t Stick()
    {
        const int32_t value = Unzigzag(Varint());
        if (value < -FULL_PUSH || value > FULL_PUSH) ok = false;
        return ok ? int16_t(value) : 0;
    }
};

// A name of up to 63 bytes, no control character among them.
bool ReadRunner(Reader& in, char (&runner)[RUNNER_NAME_SIZE])
{
    const size_t length = size_t(in.Little(1));
    if (!in.ok || length >= RUNNER_NAME_SIZE || size_t(in.end - in.p) < length) return false;
    for (size_t k = 0; k < length; ++k)
        if (in.p[k] < 0x20 || in.p[k] == 0x7F) return false;
    std::memcpy(runner, in.p, length);
    runner[length] = '\0';
    in.p += length;
    return true;
}

bool SameInput(const TickInput& a, const TickInput& b)
{
    return a.actions == b.actions && a.marker == b.marker && a.mouseDx == b.mouseDx && a.mouseDy == b.mouseDy &&
           a.degreesPerPixel == b.degreesPerPixel && a.walk == b.walk && a.strafe == b.strafe &&
           a.lookRight == b.lookRight && a.lookDown == b.lookDown && a.lookDegreesPerTick == b.lookDegreesPerTick;
}

bool UsesSticks(const TickInput& input)
{
    return input.walk != 0 || input.strafe != 0 || input.lookRight != 0 || input.lookDown != 0;
}

bool Looks(const TickInput& input)
{
    return input.lookRight != 0 || input.lookDown != 0;
}

void PutDouble(std::vector<unsigned char>& bytes, double value)
{
    uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    PutLittle(bytes, bits, 8);
}

// The degrees a tick of look carries only where the stick looks: a tick
// without it reads back with none.
void PutSticks(std::vector<unsigned char>& bytes, const TickInput& input, double& lookRate)
{
    const bool newRate = Looks(input) && input.lookDegreesPerTick != lookRate;
    bytes.push_back(newRate ? NEW_LOOK_RATE : 0);
    if (newRate) {
        PutDouble(bytes, input.lookDegreesPerTick);
        lookRate = input.lookDegreesPerTick;
    }
    for (int16_t value : {input.walk, input.strafe, input.lookRight, input.lookDown}) PutVarint(bytes, Zigzag(value));
}

// A run's sticks, in the encoder's form only (sticks that move, a look rate
// said where a stick looks and it changed); false for anything else.
bool ReadSticks(Reader& in, TickInput& input, double& lookRate)
{
    const unsigned char flags = in.Byte();
    if (!in.ok || (flags & ~NEW_LOOK_RATE) != 0) return false;
    if (flags & NEW_LOOK_RATE) {
        const double said = in.Double();
        if (!(said >= 0.0 && said <= MAX_LOOK_DEGREES_PER_TICK) || said == lookRate) return false;   // NaN too
        lookRate = said;
    }
    input.walk = in.Stick();
    input.strafe = in.Stick();
    input.lookRight = in.Stick();
    input.lookDown = in.Stick();
    if (!in.ok || !UsesSticks(input) || ((flags & NEW_LOOK_RATE) && !Looks(input))) return false;
    input.lookDegreesPerTick = Looks(input) ? lookRate : 0.0;
    return true;
}

}  // namespace

const char* ReplayRefusalText(ReplayRefusal refusal)
{
    switch (refusal) {
    case ReplayRefusal::NONE: return "a replay";
    case ReplayRefusal::CANNOT_OPEN: return "cannot be read";
    case ReplayRefusal::NOT_A_REPLAY: return "not a replay";
    case ReplayRefusal::DAMAGED: return "damaged";
    case ReplayRefusal::OTHER_PICTURE: return "made in another labyrinth";
    case ReplayRefusal::TOO_LONG: return "too long to hold in memory";
    }
    return "damaged";
}

void EncodeReplay(const Replay& replay, std::vector<unsigned char>& bytes)
{
    bool withPad = false;
    bool withMarkers = false;
    for (const TickInput& input : replay.ticks) {
        withPad = withPad || UsesSticks(input);
        withMarkers = withMarkers || input.marker;
    }
    const void* nameEnd = std::memchr(replay.runner, '\0', RUNNER_NAME_SIZE);
    const size_t nameLength = nameEnd ? size_t(static_cast<const char*>(nameEnd) - replay.runner) : 0;
    const bool second = withPad || nameLength > 0 || withMarkers;
    const unsigned char* magic = withMarkers ? THIRD_MAGIC : second ? SECOND_MAGIC : MAGIC;
    bytes.assign(magic, magic + 4);
    PutLittle(bytes, replay.labyrinthHash, 8);
    PutLittle(bytes, replay.speedLimitMs, 4);
    PutLittle(bytes, replay.ticks.size(), 4);
    if (second) {
        bytes.push_back((unsigned char)nameLength);
        bytes.insert(bytes.end(), replay.runner, replay.runner + nameLength);
    }
    double sensitivity = 0.0;   // none yet: the first run always says its own
    double lookRate = 0.0;
    for (size_t k = 0; k < replay.ticks.size();) {
        const TickInput& input = replay.ticks[k];
        size_t same = 1;
        while (k + same < replay.ticks.size() && SameInput(replay.ticks[k + same], input)) ++same;
        PutVarint(bytes, uint32_t(same));
        const bool newSensitivity = input.degreesPerPixel != sensitivity;
        const bool sticks = UsesSticks(input);
        bytes.push_back((unsigned char)((input.actions & MOVEMENT_BITS) | (newSensitivity ? NEW_SENSITIVITY : 0) |
                                        (sticks ? PAD_STICKS : 0)));
        if (withMarkers) bytes.push_back(input.marker ? MARKER : 0);
        if (newSensitivity) {
            PutDouble(bytes, input.degreesPerPixel);
            sensitivity = input.degreesPerPixel;
        }
        PutVarint(bytes, Zigzag(input.mouseDx));
        PutVarint(bytes, Zigzag(input.mouseDy));
        if (sticks) PutSticks(bytes, input, lookRate);
        k += same;
    }
    PutLittle(bytes, Checksum(bytes.data(), bytes.size()), 4);
}

// Walks the runs after the header, `count` ticks in all, and appends them to
// `ticks` when given. Run once without `ticks` first: a few bytes can claim
// millions of ticks, and only a file whose every run checks out earns the
// memory they take. Only the encoder's own form is taken (runs as long as
// they go, a sensitivity said only when it changes), so a replay read is
// written back byte for byte.
static bool ReadRuns(Reader in, uint32_t count, bool withPad, bool withMarkers, bool& sticks, bool& markers,
                     std::vector<TickInput>* ticks)
{
    double sensitivity = 0.0;
    double lookRate = 0.0;
    const unsigned char allowed = NEW_SENSITIVITY | MOVEMENT_BITS | (withPad ? PAD_STICKS : 0);
    uint32_t read = 0;
    TickInput previous = {};
    while (in.ok && read < count) {
        const uint32_t same = in.Varint();
        if (in.p == in.end) in.ok = false;
        if (!in.ok || same == 0 || same > count - read) return false;
        const unsigned char flags = *in.p++;
        if ((flags & ~allowed) != 0) return false;
        const unsigned char further = withMarkers ? in.Byte() : 0;
        if ((further & ~MARKER) != 0) return false;
        if (flags & NEW_SENSITIVITY) {
            const double said = in.Double();
            if (!std::isfinite(said) || said <= 0.0 || said > 10.0 || said == sensitivity) return false;
            sensitivity = said;
        }
        if (sensitivity == 0.0) return false;   // the first run must say it
        TickInput input = {flags & MOVEMENT_BITS, Unzigzag(in.Varint()), Unzigzag(in.Varint()), sensitivity};
        input.marker = (further & MARKER) != 0;
        markers = markers || input.marker;
        if ((flags & PAD_STICKS) && !ReadSticks(in, input, lookRate)) return false;
        sticks = sticks || (flags & PAD_STICKS);
        if (!in.ok || (read > 0 && SameInput(input, previous))) return false;
        previous = input;
        if (ticks) ticks->insert(ticks->end(), same, input);
        read += same;
    }
    return in.ok && in.p == in.end;
}

ReplayRefusal DecodeReplay(const unsigned char* data, size_t size, Replay& replay)
{
    if (!data || size < 4) return ReplayRefusal::NOT_A_REPLAY;
    const bool third = std::memcmp(data, THIRD_MAGIC, 4) == 0;
    const bool second = third || std::memcmp(data, SECOND_MAGIC, 4) == 0;
    if (!second && std::memcmp(data, MAGIC, 4) != 0) return ReplayRefusal::NOT_A_REPLAY;
    if (size < HEADER_SIZE + 4) return ReplayRefusal::DAMAGED;
    const size_t body = size - 4;
    if (Checksum(data, body) != uint32_t(GetLittle(data + body, 4))) return ReplayRefusal::DAMAGED;
    Reader in = {data + 4, data + body};
    Replay read;
    read.labyrinthHash = in.Little(8);
    read.speedLimitMs = uint32_t(in.Little(4));
    const uint32_t count = uint32_t(in.Little(4));
    if (count > MAX_REPLAY_TICKS || (second && !ReadRunner(in, read.runner))) return ReplayRefusal::DAMAGED;
    bool sticks = false;
    bool markers = false;
    if (!ReadRuns(in, count, second, third, sticks, markers, nullptr)) return ReplayRefusal::DAMAGED;
    if (third && !markers) return ReplayRefusal::DAMAGED;   // written as "QRP2" or "QRP1"
    if (second && !third && !sticks && read.runner[0] == '\0') return ReplayRefusal::DAMAGED;   // written as "QRP1"
    try {
        read.ticks.reserve(count);
    } catch (const std::bad_alloc&) {
        return ReplayRefusal::TOO_LONG;
    }
    ReadRuns(in, count, second, third, sticks, markers, &read.ticks);   // the walk that went through above, now kept
    replay = std::move(read);
    return ReplayRefusal::NONE;
}
