/*
 * Turns argv into a CommandLine. A bare word is the labyrinth file. Options set flags, or take the
 * next word as their file through TakeValue. After "--", every word is bare. Reading stops at the
 * first problem, which is written into line.problem; fields read before it stay as they were set.
 * After the loop, --replay and --verify are checked to come as a pair.
 */
#include "app/command_line.h"

#include <cstdio>
#include <cstring>

const char USAGE_TEXT[] =
    "Usage: quorvel [FILE] [--trace TRACE] [--audio-out SOUND] [--help] [--version]\n"
    "       quorvel --replay REPLAY --verify [--audio-out SOUND]\n"
    "\n"
    "  FILE           a labyrinth picture (BMP or PNG) to play at once, with the\n"
    "                 Palette.txt beside it when there is one, else the game's;\n"
    "                 or someone's run (a .qrp replay) to race: its labyrinth,\n"
    "                 found beside it or in the labyrinth folder, with that run\n"
    "                 as the ghost\n"
    "  --trace TRACE  write what the game does to TRACE, one line per event\n"
    "  --audio-out SOUND\n"
    "                 write the game's sound to the WAV file SOUND (48 kHz, 16-bit\n"
    "                 stereo) instead of playing it\n"
    "  --replay REPLAY --verify\n"
    "                 play a best run's replay (Replays\\*.qrp) without a window and\n"
    "                 say whether it reaches the goal at its recorded tick; with\n"
    "                 --audio-out, its sound as fast as it goes\n"
    "  --help         show this text\n"
    "  --version      show the game's version\n"
    "\n"
    "Without FILE the game opens its main menu.\n";

const char VERSION_TEXT[] = "Quorvel 1.0.0\n";

// The word after the option at `k`, taken; null, with `need` as the problem,
// when there is none.
static const char* TakeValue(int argc, const char* const* argv, int& k, CommandLine& line, const char* need)
{
    // A value that is missing, null or empty is the problem, and k is left where it was.
    if (k + 1 >= argc || argv[k + 1] == nullptr || argv[k + 1][0] == '\0') {
        std::snprintf(line.problem, sizeof line.problem, "%s", need);
        return nullptr;
    }
    // k is moved onto the value, so the loop's own ++k goes on to the word after it.
    return argv[++k];
}

CommandLine ParseCommandLine(int argc, const char* const* argv)
{
    CommandLine line;
    bool optionsEnded = false;
    // The problem test stops the loop: "--trace" as the last word sets the problem, and nothing
    // after it is read.
    for (int k = 1; k < argc && line.problem[0] == '\0'; ++k) {
        const char* word = argv[k];
        if (word == nullptr) continue;
        // A lone "-" is not an option and is taken as the labyrinth file. After "--", a word
        // starting with '-' is a file too.
        const bool option = !optionsEnded && word[0] == '-' && word[1] != '\0';
        if (!option) {
            if (line.labyrinthFile) {
                // A second bare word is a problem.
                std::snprintf(line.problem, sizeof line.problem, "one labyrinth at a time: %s", word);
                break;
            }
            line.labyrinthFile = word;
        } else if (std::strcmp(word, "--") == 0) {
            optionsEnded = true;
        } else if (std::strcmp(word, "--help") == 0 || std::strcmp(word, "-h") == 0) {
            line.help = true;
        } else if (std::strcmp(word, "--version") == 0) {
            line.version = true;
        } else if (std::strcmp(word, "--trace") == 0) {
            line.traceFile = TakeValue(argc, argv, k, line, "--trace needs a file to write");
        } else if (std::strcmp(word, "--audio-out") == 0) {
            line.audioOutFile = TakeValue(argc, argv, k, line, "--audio-out needs a file to write");
        } else if (std::strcmp(word, "--replay") == 0) {
            line.replayFile = TakeValue(argc, argv, k, line, "--replay needs a replay file");
        } else if (std::strcmp(word, "--verify") == 0) {
            line.verify = true;
        } else if (std::strncmp(word, "--trace=", 8) == 0 && word[8] != '\0') {
            line.traceFile = word + 8;
        } else {
            // The %.100s keeps the word short enough that the message fits the 160-byte problem.
            std::snprintf(line.problem, sizeof line.problem, "unknown option: %.100s", word);
        }
    }
    // The two bools must match: --verify alone gives true != false, and --replay alone gives false
    // != true.
    if (line.problem[0] == '\0' && (line.verify != (line.replayFile != nullptr)))
        std::snprintf(line.problem, sizeof line.problem, "--replay and --verify go together");
    return line;
}
