// quorvel-tool: shows labyrinth authors what the game makes of their files.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "tool_commands.h"

// Printed to stdout for --help or -h as the first word, and to stderr when the command is missing
// or unknown.
static const char USAGE[] =
    "usage: quorvel-tool COMMAND ARGS\n"
    "\n"
    "  info IMAGE                 which reader accepts IMAGE (PNG or BMP), its size,\n"
    "                             components and GL format, and how it is stored\n"
    "  decode IMAGE OUT.pam       decode IMAGE as the game does and write it as a PAM\n"
    "                             file (top row first)\n"
    "  check LABYRINTH [--palette FILE] [--colour-vision]\n"
    "                             load a labyrinth as the game does, draw its grid and\n"
    "                             tell whether it can be played (palette: the picture's\n"
    "                             own, else the \"Palette.txt\" beside it, else the\n"
    "                             current folder's, else the game's own); with\n"
    "                             --colour-vision, the colours colour-blind players\n"
    "                             cannot tell apart\n"
    "  generate WIDTH HEIGHT OUT [--seed N] [--palette FILE] [--loops PERCENT] [--rooms N]\n"
    "                             write a random labyrinth, a perfect maze unless\n"
    "                             loops or rooms are asked for, as PNG or BMP by OUT's\n"
    "                             extension (sizes 5 to 4096; see generate --help)\n"
    "  embed PICTURE OUT.png [--palette FILE] [--title T] [--author A] [--facing N|E|S|W]\n"
    "        [--par SECONDS]      write the labyrinth as one PNG that carries its own\n"
    "                             palette, title, author, facing and par\n"
    "  extract PICTURE.png        print the lines a PNG carries about itself\n"
    "\n"
    "Exit codes: info and decode: 0 done, 1 image refused, 2 usage or output error;\n"
    "check: 0 playable, 1 cannot be loaded, 2 loads but is not playable, 3 colours\n"
    "too close for colour-blind players (--colour-vision);\n"
    "generate and embed: 0 written, 1 an input unusable or OUT not written, 2 usage error;\n"
    "extract: 0 printed, 1 no chunk or one the game ignores, 2 usage error.\n";

// Dispatches on the first word; each sub-command gets argv shifted by one, so it sees its own name
// first. Example: "quorvel-tool info a.png" calls RunInfo(2, {"info", "a.png"}).
static int RunTool(int argc, char** argv)
{
    // Only the first word is checked here; a later --help is left to the sub-command.
    if (argc < 2 || std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0) {
        std::fputs(USAGE, argc < 2 ? stderr : stdout);
        // No command at all is a usage error, exit 2; asking for help exits 0.
        return argc < 2 ? 2 : 0;
    }
    const char* command = argv[1];
    if (std::strcmp(command, "info") == 0) return RunInfo(argc - 1, argv + 1);
    if (std::strcmp(command, "decode") == 0) return RunDecode(argc - 1, argv + 1);
    if (std::strcmp(command, "check") == 0) return RunCheck(argc - 1, argv + 1);
    if (std::strcmp(command, "generate") == 0) return RunGenerate(argc - 1, argv + 1);
    if (std::strcmp(command, "embed") == 0) return RunEmbed(argc - 1, argv + 1);
    if (std::strcmp(command, "extract") == 0) return RunExtract(argc - 1, argv + 1);
    // An unknown command prints its name and the full usage, then exits 2 like a missing one.
    std::fprintf(stderr, "quorvel-tool: unknown command '%s'\n\n%s", command, USAGE);
    return 2;
}

// The arguments as UTF-8, the spelling of the game's own file calls, so a
// name beyond ASCII opens on Windows as it does in the game.
int main(int argc, char** argv)
{
    std::vector<std::string> words;
    PlatformArguments(argc, argv, words);
    std::vector<char*> utf8;
    // Each pointer points into a string of words, so words must stay alive and unresized until
    // RunTool returns; &word[0] gives a writable, null-terminated buffer as argv entries are.
    for (std::string& word : words) utf8.push_back(&word[0]);
    // A trailing null, as argv carries at argv[argc].
    utf8.push_back(nullptr);
    // The count comes from words rather than argc, so it matches the pointers just built.
    return RunTool(int(words.size()), utf8.data());
}
