/*
 * Checks ParseCommandLine against a table of argument lists, each with the help and version flags,
 * labyrinth and trace files and problem text it must yield. A second test feeds a
 * five-thousand-character unknown option and expects the problem text cut to fit its buffer.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/command_line.h"

namespace {

// ParseCommandLine is given argc and argv with the program's own name first, so one is put in
// front; the vector is a copy, so the case table is left as it was.
CommandLine Parse(std::vector<const char*> words)
{
    words.insert(words.begin(), "quorvel");
    return ParseCommandLine(int(words.size()), words.data());
}

// Maps a null pointer to "(none)" so that optional file names can be compared and printed as
// strings; a null given to std::string would be undefined.
std::string Text(const char* text)
{
    return text ? text : "(none)";
}

TEST(CommandLine, EachFormAndEachMistake)
{
    const struct {
        std::vector<const char*> words;
        bool help, version;
        const char* labyrinth;
        const char* trace;
        const char* problem;   // "" when the line is sound
    } cases[] = {
        {{}, false, false, nullptr, nullptr, ""},
        {{"x.png"}, false, false, "x.png", nullptr, ""},
        {{"C:\\Mazes\\x.png"}, false, false, "C:\\Mazes\\x.png", nullptr, ""},   // as Explorer passes a dropped file
        {{"--trace", "t.txt", "x.png"}, false, false, "x.png", "t.txt", ""},
        {{"--audio-out", "t.txt", "x.png"}, false, false, "x.png", nullptr, ""},
        {{"x.png", "--trace=t.txt"}, false, false, "x.png", "t.txt", ""},
        {{"--help"}, true, false, nullptr, nullptr, ""},
        {{"-h", "--version"}, true, true, nullptr, nullptr, ""},
        {{"--", "--odd-name.png"}, false, false, "--odd-name.png", nullptr, ""},
        {{"-"}, false, false, "-", nullptr, ""},   // a bare dash is a name
        {{"--trace"}, false, false, nullptr, nullptr, "--trace needs a file to write"},
        {{"--trace", ""}, false, false, nullptr, nullptr, "--trace needs a file to write"},
        {{"--trace="}, false, false, nullptr, nullptr, "unknown option: --trace="},
        {{"--audio-out"}, false, false, nullptr, nullptr, "--audio-out needs a file to write"},
        {{"--fullscreen"}, false, false, nullptr, nullptr, "unknown option: --fullscreen"},
        {{"a.png", "b.png"}, false, false, "a.png", nullptr, "one labyrinth at a time: b.png"},
    };
    for (const auto& c : cases) {
        const CommandLine line = Parse(c.words);
        // Failures are labelled by the first word alone, "(nothing)" for the empty line; cases
        // that share a first word, such as the two "--trace" mistakes, are told apart by the
        // expected problem.
        const std::string shown = c.words.empty() ? "(nothing)" : c.words[0];
        EXPECT_EQ(line.help, c.help) << shown;
        EXPECT_EQ(line.version, c.version) << shown;
        EXPECT_EQ(Text(line.labyrinthFile), Text(c.labyrinth)) << shown;
        EXPECT_EQ(Text(line.traceFile), Text(c.trace)) << shown;
        // The audio file is checked only where "--audio-out" comes first with a word after it;
        // there that word must be kept, t.txt in the sound case.
        if (c.words.size() > 1 && std::string(c.words[0]) == "--audio-out") {
            EXPECT_STREQ(line.audioOutFile, c.words[1]);
        }
        // EXPECT_STREQ against "" means a sound line must leave problem an empty string, not a
        // null.
        EXPECT_STREQ(line.problem, c.problem) << shown;
    }
}

TEST(CommandLine, AnOverlongWordIsCutInTheProblemNotOverrun)
{
    const std::string longWord = "--" + std::string(5000, 'x');
    const CommandLine line = Parse({longWord.c_str()});
    // rfind with position 0 only matches at the start, so this asks that the problem begins with
    // the option's first letters.
    EXPECT_EQ(std::string(line.problem).rfind("unknown option: --xxx", 0), 0u);
    // A size below the array's own size shows the text was cut with room left for its terminator.
    EXPECT_LT(std::string(line.problem).size(), sizeof line.problem);
}

}  // namespace
