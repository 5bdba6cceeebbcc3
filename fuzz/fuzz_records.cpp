// libFuzzer target: Records.txt read, written and read again gives the same table.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "fuzz_file.h"
#include "game/records.h"

static bool SameTables(const RecordTable& a, const RecordTable& b)
{
    if (a.count != b.count) return false;
    for (uint32_t k = 0; k < a.count; ++k) {
        const Record& x = a.rows[k];
        const Record& y = b.rows[k];
        if (x.hash != y.hash || x.bestMs != y.bestMs || std::strcmp(x.name, y.name) != 0) return false;
    }
    return true;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 16)) return 0;
    static RecordTable first, second;   // their rows keep their memory from run to run
    const std::string path = FuzzFile("Records.txt", data, size);
    ReadRecords(path.c_str(), first);
    if (WriteRecords(path.c_str(), first) != WriteRefusal::NONE) std::abort();
    ReadRecords(path.c_str(), second);
    if (!SameTables(first, second)) std::abort();
    std::remove(path.c_str());
    return 0;
}
