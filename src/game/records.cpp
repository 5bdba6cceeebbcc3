#include "game/records.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "game/replay.h"
#include "image/image_reader.h"
#include "labyrinth/text_lines.h"
#include "platform/platform.h"

// The longest line we write, without its LF: the hash, the time, the
// longest name and a CR, with their blanks.
static const size_t LONGEST_RECORD_LINE = 16 + 1 + 10 + 1 + (RECORD_NAME_SIZE - 1) + 1;

static int HexDigit(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// "HASH MILLISECONDS NAME": sixteen hex digits, a time of 0 to 4294967294 ms
// (0: a run at Speedlimit 0, whose ticks take no time), and the rest of the
// line as the name (which may hold blanks, or be empty).
static bool ParseRecord(const char* line, Record& record)
{
    uint64_t hash = 0;
    int digits = 0;
    for (; digits < 16; ++digits) {
        const int value = HexDigit(line[digits]);
        if (value < 0) return false;
        hash = hash << 4 | uint64_t(value);
    }
    const char* p = line + digits;
    if (*p++ != ' ' || *p < '0' || *p > '9') return false;
    uint64_t ms = 0;
    while (*p >= '0' && *p <= '9') {
        ms = ms * 10 + uint64_t(*p++ - '0');
        if (ms >= NO_TIME) return false;
    }
    if (hash == 0) return false;
    if (*p == ' ') ++p;
    else if (*p != '\0') return false;
    const size_t length = std::strlen(p);
    if (length >= RECORD_NAME_SIZE) return false;
    record.hash = hash;
    record.bestMs = uint32_t(ms);
    std::memcpy(record.name, p, length + 1);
    return true;
}

// A line without its end, or false at the end of the file. A line longer
// than any we write, or holding a NUL byte, is read to its end and comes back
// empty, so it alone is skipped: the next line is the next record.
static bool ReadRecordLine(std::FILE* file, char (&line)[LONGEST_RECORD_LINE + 1])
{
    size_t length = 0;
    bool damaged = false;
    int c = std::getc(file);
    if (c == EOF) return false;
    for (; c != EOF && c != '\n'; c = std::getc(file)) {
        if (c == '\0' || length == LONGEST_RECORD_LINE)
            damaged = true;
        else if (!damaged)
            line[length++] = char(c);
    }
    if (length > 0 && line[length - 1] == '\r') --length;
    line[damaged ? 0 : length] = '\0';
    return true;
}

void ReadRecords(const char* path, RecordTable& table)
{
    table.count = 0;
    std::FILE* file = path ? PlatformOpenFile(path, "rb") : nullptr;
    if (!file) return;
    char line[LONGEST_RECORD_LINE + 1];
    Record record;
    while (ReadRecordLine(file, line)) {
        if (ParseRecord(line, record)) OfferTime(table, record.hash, record.bestMs, record.name);
    }
    std::fclose(file);
}

static bool WriteRecordLines(std::FILE* file, const void* context)
{
    const RecordTable& table = *static_cast<const RecordTable*>(context);
    if (std::fputs("# Quorvel best times: image hash, best time in milliseconds, file name\r\n", file) < 0) {
        return false;
    }
    for (uint32_t k = 0; k < table.count && k < table.rows.size(); ++k) {
        const Record& record = table.rows[k];
        if (std::fprintf(file, "%016llx %u %s\r\n", (unsigned long long)record.hash, unsigned(record.bestMs),
                         record.name) < 0) {
            return false;
        }
    }
    return true;
}

WriteRefusal WriteRecords(const char* path, const RecordTable& table)
{
    return ReplaceTextFile(path, WriteRecordLines, &table);
}

static Record* FindRecord(RecordTable& table, uint64_t hash)
{
    for (uint32_t k = 0; k < table.count && k < table.rows.size(); ++k) {
        if (table.rows[k].hash == hash) return &table.rows[k];
    }
    return nullptr;
}

uint32_t BestTime(const RecordTable& table, uint64_t hash)
{
    const Record* record = FindRecord(const_cast<RecordTable&>(table), hash);
    return record ? record->bestMs : NO_TIME;
}

bool OfferTime(RecordTable& table, uint64_t hash, uint32_t ms, const char* name)
{
    if (hash == 0) return false;
    Record* record = FindRecord(table, hash);
    if (!record) {
        if (table.count >= table.rows.size()) {
            try {
                table.rows.resize(table.count + 1);
            } catch (const std::bad_alloc&) {
                return false;   // no memory left: this one time is not kept
            }
        }
        record = &table.rows[table.count++];
        record->hash = hash;
        record->bestMs = NO_TIME;
    }
    // The file's name as it is now, so a renamed labyrinth's line says so.
    const char* shown = name ? name : "";
    std::strncpy(record->name, shown, RECORD_NAME_SIZE - 1);
    record->name[RECORD_NAME_SIZE - 1] = '\0';
    for (char* p = record->name; *p; ++p) {
        if (*p == '\r' || *p == '\n') *p = ' ';
    }
    if (ms >= record->bestMs) return false;
    record->bestMs = ms;
    return true;
}

bool HashFile(const char* path, uint64_t& hash)
{
    std::FILE* file = path ? PlatformOpenFile(path, "rb") : nullptr;
    if (!file) return false;
    uint64_t value = PICTURE_HASH_START;
    unsigned char buffer[65536];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) value = HashMoreBytes(value, buffer, got);
    const bool complete = !std::ferror(file);
    std::fclose(file);
    if (!complete) return false;
    hash = FinishPictureHash(value);
    return true;
}

void ForgetLabyrinthHashes(Records& records)
{
    for (uint32_t k = 0; k < MAX_LABYRINTHS; ++k) {
        records.labyrinthHashes[k] = 0;
        records.hashed[k] = false;
    }
}

void HashLabyrinths(Records& records, const LabyrinthList& list, uint32_t first, uint32_t count)
{
    for (uint32_t k = first; k < list.count && k < MAX_LABYRINTHS && k - first < count; ++k) {
        if (!records.hashed[k]) HashLabyrinth(records, list, k);
    }
}

void HashLabyrinth(Records& records, const LabyrinthList& list, uint32_t k)
{
    if (k >= list.count || k >= MAX_LABYRINTHS) return;
    if (!HashFile(list.paths[k], records.labyrinthHashes[k])) records.labyrinthHashes[k] = 0;
    records.hashed[k] = true;
}

void NoteLabyrinthHash(Records& records, uint32_t k, uint64_t hash)
{
    if (k >= MAX_LABYRINTHS) return;
    records.labyrinthHashes[k] = hash;
    records.hashed[k] = true;
}

bool KeepRecordsIn(Records& records, const char* folder)
{
    char file[PLAYER_PATH_SIZE];
    char replayFolder[PLAYER_PATH_SIZE] = {};
    // Room is left for a replay's name after its folder.
    const size_t REPLAY_NAME_ROOM = 32;
    if (std::snprintf(file, sizeof file, "%sRecords.txt", folder) >= int(sizeof file) ||
        std::snprintf(replayFolder, sizeof replayFolder - REPLAY_NAME_ROOM, "%s%s", folder, REPLAY_FOLDER) >=
            int(sizeof replayFolder - REPLAY_NAME_ROOM))
        return false;
    std::memcpy(records.file, file, sizeof file);
    std::memcpy(records.replayFolder, replayFolder, sizeof replayFolder);
    return true;
}
