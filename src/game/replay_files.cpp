#include "game/replay.h"

#include <cerrno>
#include <cstdio>
#include <vector>

#include "labyrinth/text_lines.h"
#include "platform/platform.h"

// A replay's files: written whole through a temporary file, read back with a
// bound on what a replay can be, and a labyrinth's best run kept by its hash.

static bool WriteBytes(std::FILE* file, const void* context)
{
    const auto& bytes = *static_cast<const std::vector<unsigned char>*>(context);
    return std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
}

WriteRefusal WriteReplay(const char* path, const Replay& replay)
{
    std::vector<unsigned char> bytes;
    EncodeReplay(replay, bytes);
    return ReplaceTextFile(path, WriteBytes, &bytes);
}

WriteRefusal KeepBestRun(const char* folder, const Replay& replay)
{
    errno = 0;
    if (!PlatformMakeFolder(folder)) return WriteRefusalOfError(errno);
    char path[1024];
    ReplayPath(replay.labyrinthHash, path, sizeof path, folder);
    return WriteReplay(path, replay);
}

ReplayRefusal ReadReplay(const char* path, Replay& replay)
{
    std::FILE* file = PlatformOpenFile(path, "rb");
    if (!file) return ReplayRefusal::CANNOT_OPEN;
    std::vector<unsigned char> bytes;
    unsigned char buffer[65536];
    size_t got;
    // A replay of the longest run is far smaller than this; more is no replay.
    const size_t LARGEST = 64u << 20;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0 && bytes.size() <= LARGEST)
        bytes.insert(bytes.end(), buffer, buffer + got);
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (failed) return ReplayRefusal::CANNOT_OPEN;
    if (bytes.size() > LARGEST) return ReplayRefusal::DAMAGED;
    return DecodeReplay(bytes.data(), bytes.size(), replay);
}

void ReplayPath(uint64_t labyrinthHash, char* path, size_t size, const char* folder)
{
    std::snprintf(path, size, "%s\\%016llx.qrp", folder, (unsigned long long)labyrinthHash);
    PlatformLocalPath(path);
}

bool ReadBestRun(const char* folder, uint64_t hash, Replay& replay)
{
    if (hash == 0) return false;
    char path[1024];
    ReplayPath(hash, path, sizeof path, folder);
    return ReadReplay(path, replay) == ReplayRefusal::NONE && replay.labyrinthHash == hash;
}
