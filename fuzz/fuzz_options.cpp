// libFuzzer target: Options.ini read (its [Pad] section too), then written
// back and read again to the same options.
#include <cstdio>
#include <cstdlib>

#include "fuzz_file.h"
#include "game/options.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 16)) return 0;
    const std::string path = FuzzFile("Options.ini", data, size);
    Options options;
    ReadOptions(options, path.c_str());
    // Whatever the file said, what is kept is in range and bound at most once.
    if (options.padLookSpeed < MIN_PAD_LOOK_SPEED || options.padLookSpeed > MAX_PAD_LOOK_SPEED ||
        options.padDeadZone < MIN_PAD_DEAD_ZONE || options.padDeadZone > MAX_PAD_DEAD_ZONE)
        std::abort();
    for (unsigned a = 0; a < ACTION_COUNT; ++a)
        for (unsigned b = a + 1; b < ACTION_COUNT; ++b)
            if (options.bindings.padButtons[a] != NO_KEY && options.bindings.padButtons[a] == options.bindings.padButtons[b])
                std::abort();
    Options again;
    if (!WriteOptions(options, path.c_str())) std::abort();
    ReadOptions(again, path.c_str());
    if (!SameOptions(options, again)) std::abort();
    std::remove(path.c_str());
    return 0;
}
