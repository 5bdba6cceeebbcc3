// The sub-commands of quorvel-tool; each returns the process exit code.
#pragma once
#include <string>

int RunInfo(int argc, char** argv);       // quorvel-tool info IMAGE
int RunDecode(int argc, char** argv);     // quorvel-tool decode IMAGE OUT.pam
int RunCheck(int argc, char** argv);      // quorvel-tool check LABYRINTH [--palette FILE]
int RunGenerate(int argc, char** argv);   // quorvel-tool generate W H OUT [--seed N] [--palette FILE]
int RunEmbed(int argc, char** argv);      // quorvel-tool embed PICTURE OUT.png [--palette FILE] [--title T] ...
int RunExtract(int argc, char** argv);    // quorvel-tool extract PICTURE.png

// The palette the game takes for a picture given by name: the one beside it,
// else the current folder's, else the one beside this program.
std::string GamesPalette(const char* picture);
// "Quorvel chunk: ..." for info: what a PNG says about itself, or why it is
// not believed; nothing for a picture without the chunk.
void PrintPictureMeta(const char* path);
// argv[0] is the sub-command's name; the rest are its arguments.
