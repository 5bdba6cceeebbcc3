// libFuzzer target: Options.ini read (its [Pad] section too), its values in range, and what is
// written from them read back to the same options.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "fuzz_file.h"
#include "game/options.h"

static bool ButtonBoundTwice(const Options& o)
{
    for (unsigned a = 0; a < ACTION_COUNT; ++a)
        for (unsigned b = a + 1; b < ACTION_COUNT; ++b)
            if (o.bindings.padButtons[a] != NO_KEY && o.bindings.padButtons[a] == o.bindings.padButtons[b]) return true;
    return false;
}

static bool InRange(const Options& o)
{
    for (unsigned action = 0; action < ACTION_COUNT; ++action)
        for (unsigned code : o.bindings.keys[action])
            if (code != NO_KEY && !KeyName(code)) return false;
    return o.mouseSensitivity >= MIN_MOUSE_SENSITIVITY && o.mouseSensitivity <= MAX_MOUSE_SENSITIVITY &&
           o.fieldOfView >= MIN_FIELD_OF_VIEW && o.fieldOfView <= MAX_FIELD_OF_VIEW &&
           (o.frameLimit == 0 || (o.frameLimit >= MIN_FRAME_LIMIT && o.frameLimit <= MAX_FRAME_LIMIT)) &&
           o.textSize <= TEXT_FOLLOW_WINDOW && o.padLookSpeed >= MIN_PAD_LOOK_SPEED &&
           o.padLookSpeed <= MAX_PAD_LOOK_SPEED && o.padDeadZone >= MIN_PAD_DEAD_ZONE &&
           o.padDeadZone <= MAX_PAD_DEAD_ZONE && !ButtonBoundTwice(o);
}

static std::string Contents(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 16)) return 0;
    const std::string path = FuzzFile("Options.ini", data, size);
    Options read;
    ReadOptions(read, path.c_str());
    if (!InRange(read)) std::abort();
    // The sensitivity is written to six digits: the file written once is the
    // one every later write gives.
    if (WriteOptions(read, path.c_str()) != WriteRefusal::NONE) std::abort();
    Options again;
    ReadOptions(again, path.c_str());
    const std::string written = Contents(path);
    if (WriteOptions(again, path.c_str()) != WriteRefusal::NONE || Contents(path) != written) std::abort();
    Options third;
    ReadOptions(third, path.c_str());
    if (!SameOptions(again, third)) std::abort();
    std::remove(path.c_str());
    return 0;
}
