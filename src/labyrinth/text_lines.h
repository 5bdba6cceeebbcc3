// Line reading shared by every text file the game reads, and the one way it
// writes one.
#pragma once
#include <cstdio>

const int TEXT_LINE_SIZE = 128;   // at most 127 characters per read, as the files were always read

// Reads the next piece of a line, at most 127 characters with its line break;
// a longer line comes in several pieces, each handled as a line. The file is
// opened in binary mode and "\r\n" is handed on as "\n", so a file reads the
// same with either line end on every platform. False at the end of the file.
bool ReadTextLine(FILE* file, char (&line)[TEXT_LINE_SIZE]);

// Why a file was not replaced; the old one is whole in every case.
enum class WriteRefusal : unsigned char {
    NONE,
    DISK_FULL,       // no space left, or the user's quota is spent
    READ_ONLY,       // a read-only mount, a locked medium
    NOT_ALLOWED,     // this user may not write the folder or the file
    FOLDER_MISSING,  // the folder is gone (a medium taken out)
    OTHER,           // any other reason the system gave
};
// "the disk is full", ...: to follow "Could not save the record: ".
const char* WriteRefusalText(WriteRefusal refusal);
// The refusal an errno value stands for.
WriteRefusal WriteRefusalOfError(int error);

// Writes a file through `writeBody` into "PATH.tmp", flushes it to the disk
// and moves it over PATH in one step, so a failed or interrupted write (a
// full disk, a crash, a power cut) never leaves a truncated file: the old
// one stays, and the temporary file goes.
typedef bool (*TextFileWriter)(FILE* file, const void* context);
WriteRefusal ReplaceTextFile(const char* path, TextFileWriter writeBody, const void* context);
