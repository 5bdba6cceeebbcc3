// libFuzzer target: the command line, its words split at NUL bytes.
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/command_line.h"

// Counts a null pointer as inside. Otherwise p must point into the buffer of one of the words, up
// to and including its terminating NUL. A parsed path therefore passes only if it is one of argv's
// strings or a tail of one.
static bool Inside(const char* p, const std::vector<std::string>& words)
{
    if (!p) return true;
    for (const std::string& word : words)
        if (p >= word.c_str() && p <= word.c_str() + word.size()) return true;
    return false;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 4096) return 0;
    // The first word is a fixed program name, so the fuzzer's bytes begin at argv[1].
    std::vector<std::string> words(1, "quorvel");
    const char* text = reinterpret_cast<const char*>(data);
    // The loop runs again after a final NUL, so input "a\0" gives the words "a" and "", and empty
    // input gives one empty word.
    for (size_t start = 0; start <= size;) {
        const void* nul = std::memchr(text + start, '\0', size - start);
        const size_t end = nul ? size_t(static_cast<const char*>(nul) - text) : size;
        words.emplace_back(text + start, end - start);
        start = end + 1;
    }
    std::vector<const char*> argv;
    // Pointers are taken only once words stops growing, because growing it could move the strings'
    // buffers.
    for (const std::string& word : words) argv.push_back(word.c_str());
    const CommandLine line = ParseCommandLine(int(argv.size()), argv.data());
    if (!std::memchr(line.problem, '\0', sizeof line.problem)) std::abort();
    if (!Inside(line.labyrinthFile, words) || !Inside(line.traceFile, words) || !Inside(line.replayFile, words))
        std::abort();
    const bool fine = line.problem[0] == '\0';
    // On success, verify must be set exactly when a replay file was given.
    if (fine && line.verify != (line.replayFile != nullptr)) std::abort();
    return 0;
}
