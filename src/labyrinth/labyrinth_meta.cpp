/*
 * Reads what a labyrinth picture says about itself. It looks up a text chunk by keyword in the
 * picture's bytes and splits it into lines. Lines named Title, Author, Facing or Par fill the
 * LabyrinthMeta, and every other line is read as palette rows. ParseMetaText works on copies and
 * adopts them only when every line is accepted, so one bad line leaves meta and palette as they
 * were, and ReadLabyrinthMeta keeps the reason in meta.ignored. The last two functions turn such a
 * reason into words for the player or into a single short word.
 */
#include "labyrinth/labyrinth_meta.h"

#include <cstring>

#include "image/image_data.h"
#include "image/image_reader.h"
#include "labyrinth/labyrinth.h"
#include "labyrinth/text_lines.h"

namespace {

// The value after "Name:" when `line` is that named line: blanks around it
// dropped. Names are matched as written, so a palette line of kind 'T'
// ("T10 20 30") stays a palette line.
bool NamedValue(const char* line, size_t length, const char* name, const char*& value, size_t& valueLength)
{
    const size_t nameLength = std::strlen(name);
    // The line must hold the name and its colon: "Title" alone is no named line, while "Title:" is
    // one with an empty value.
    if (length <= nameLength || std::memcmp(line, name, nameLength) != 0 || line[nameLength] != ':') return false;
    const char* p = line + nameLength + 1;
    const char* end = line + length;
    while (p < end && (*p == ' ' || *p == '\t')) ++p;
    while (end > p && (end[-1] == ' ' || end[-1] == '\t')) --end;
    // For "Title:  Maze  " the value is "Maze", length 4; it points into the line, not a copy.
    value = p;
    valueLength = size_t(end - p);
    return true;
}

bool ParseFacing(const char* value, size_t length, Facing& facing)
{
    // Only one letter is accepted, so "North" is refused while "n" is taken.
    if (length != 1) return false;
    switch (value[0]) {
    case 'N': case 'n': facing = FACING_NORTH; return true;
    case 'E': case 'e': facing = FACING_EAST; return true;
    case 'S': case 's': facing = FACING_SOUTH; return true;
    case 'W': case 'w': facing = FACING_WEST; return true;
    default: return false;
    }
}

bool ParseParSeconds(const char* value, size_t length, uint32_t& seconds)
{
    // At most six digits keeps the number below 1,000,000, so it cannot overflow before the range
    // check; "007" gives 7, "0" is refused.
    if (length == 0 || length > 6) return false;
    uint32_t number = 0;
    for (size_t k = 0; k < length; ++k) {
        if (value[k] < '0' || value[k] > '9') return false;
        number = number * 10 + uint32_t(value[k] - '0');
    }
    if (number == 0 || number > MAX_PAR_SECONDS) return false;
    seconds = number;
    return true;
}

// A line that names nothing is read as the palette file reads its lines: in
// pieces of at most 127 characters, each of which may define an entry.
void ReadPaletteLine(const char* line, size_t length, Palette& palette, unsigned& rows)
{
    do {
        // A 300-character line is read as pieces of 127, 127 and 46. An empty line still passes
        // through once, as an empty string.
        const size_t piece = length < size_t(TEXT_LINE_SIZE - 1) ? length : size_t(TEXT_LINE_SIZE - 1);
        char text[TEXT_LINE_SIZE];
        std::memcpy(text, line, piece);
        text[piece] = '\0';
        // Rows past MAX_PALETTE_ROWS are dropped without refusing the text; `rows` counts only
        // lines that defined an entry.
        if (rows < MAX_PALETTE_ROWS && ParsePaletteLine(text, palette.entries[rows])) ++rows;
        line += piece;
        length -= piece;
    } while (length > 0);
}

// Set when a named line is first accepted, so the same name again gives NAMED_TWICE instead of
// overwriting.
struct NamedLines {
    bool title, author, facing, par;
};

// One line of the text, without its line end.
MetaProblem ReadMetaLine(const char* line, size_t length, LabyrinthMeta& meta, NamedLines& seen, Palette& palette)
{
    const char* value = nullptr;
    size_t valueLength = 0;
    if (NamedValue(line, length, "Title", value, valueLength)) {
        if (seen.title) return MetaProblem::NAMED_TWICE;
        // The size includes the terminating NUL, so the value must be strictly shorter.
        if (valueLength >= META_TEXT_SIZE) return MetaProblem::TITLE_TOO_LONG;
        seen.title = true;
        std::memcpy(meta.title, value, valueLength);
        meta.title[valueLength] = '\0';
    } else if (NamedValue(line, length, "Author", value, valueLength)) {
        if (seen.author) return MetaProblem::NAMED_TWICE;
        if (valueLength >= META_TEXT_SIZE) return MetaProblem::AUTHOR_TOO_LONG;
        seen.author = true;
        std::memcpy(meta.author, value, valueLength);
        meta.author[valueLength] = '\0';
    } else if (NamedValue(line, length, "Facing", value, valueLength)) {
        if (seen.facing) return MetaProblem::NAMED_TWICE;
        if (!ParseFacing(value, valueLength, meta.facing)) return MetaProblem::BAD_FACING;
        seen.facing = true;
    } else if (NamedValue(line, length, "Par", value, valueLength)) {
        if (seen.par) return MetaProblem::NAMED_TWICE;
        if (!ParseParSeconds(value, valueLength, meta.parSeconds)) return MetaProblem::BAD_PAR;
        seen.par = true;
    } else {
        ReadPaletteLine(line, length, palette, meta.paletteRows);
    }
    return MetaProblem::NONE;
}

}  // namespace

MetaRefusal ParseMetaText(const char* text, size_t length, LabyrinthMeta& meta, Palette& palette)
{
    // Read into copies, adopted whole.
    LabyrinthMeta read;
    // Entries the text does not reach keep the caller's values.
    Palette entries = palette;
    NamedLines seen = {};
    for (size_t at = 0; at < length;) {
        const void* found = std::memchr(text + at, '\n', length - at);
        const size_t end = found ? size_t(static_cast<const char*>(found) - text) : length;
        size_t lineLength = end - at;
        // Only one CR before the LF is dropped.
        if (lineLength > 0 && text[at + lineLength - 1] == '\r') --lineLength;   // CR LF as LF
        MetaRefusal refusal;
        refusal.problem = ReadMetaLine(text + at, lineLength, read, seen, entries);
        if (refusal.problem != MetaProblem::NONE) return refusal;
        // Without a final newline `end` equals `length` and the loop stops; a trailing newline
        // adds no empty line, since `at` then equals `length`.
        at = end + 1;
    }
    // Only text with every line accepted marks the meta as present.
    read.present = true;
    meta = read;
    palette = entries;
    return {};
}

void ReadLabyrinthMeta(const unsigned char* data, size_t size, LabyrinthMeta& meta, Palette& palette)
{
    // On any refusal below, meta stays reset apart from `ignored`, and the palette is untouched.
    meta = LabyrinthMeta{};
    const PngText found = FindPngText(data, size, META_KEYWORD);
    // A picture without the chunk is no error: nothing is recorded.
    if (found.problem == PngTextProblem::ABSENT) return;
    if (found.problem != PngTextProblem::NONE) {
        meta.ignored = MetaRefusal{MetaProblem::CHUNK, found.problem, found.inflate};
        return;
    }
    const MetaRefusal refusal = ParseMetaText(found.text.data(), found.text.size(), meta, palette);
    if (refusal.problem != MetaProblem::NONE) meta.ignored = refusal;
}

bool ReadPictureMeta(const char* path, LabyrinthMeta& meta, uint64_t& hash)
{
    unsigned char* data = nullptr;
    size_t size = 0;
    if (!ReadImageFile(path, MAX_IMAGE_FILE_BYTES, data, size)) return false;
    // The hash covers the whole file as read, whatever its chunk holds.
    hash = FinishPictureHash(HashMoreBytes(PICTURE_HASH_START, data, size));
    // Palette rows the chunk gives are read and discarded; only meta and hash are wanted here.
    Palette unused;
    ReadLabyrinthMeta(data, size, meta, unused);
    delete[] data;
    return true;
}

const char* MetaRefusalText(const MetaRefusal& refusal)
{
    switch (refusal.problem) {
    case MetaProblem::NONE: return "";
    case MetaProblem::CHUNK:
        // A damaged stream reports the inflater's own reason when it has one.
        return refusal.chunk == PngTextProblem::DAMAGED_STREAM && refusal.inflate != ImageRefusal::NONE
                   ? RefusalText(refusal.inflate)
                   : PngTextProblemText(refusal.chunk);
    case MetaProblem::TITLE_TOO_LONG: return "Title: longer than 120 bytes";
    case MetaProblem::AUTHOR_TOO_LONG: return "Author: longer than 120 bytes";
    case MetaProblem::BAD_FACING: return "Facing: not N, E, S or W";
    case MetaProblem::BAD_PAR: return "Par: not a whole number of seconds from 1 to 86400";
    case MetaProblem::NAMED_TWICE: return "a named line given twice";
    }
    // Reached only for a value outside the listed problems.
    return "damaged";
}

const char* MetaRefusalWord(const MetaRefusal& refusal)
{
    switch (refusal.problem) {
    case MetaProblem::NONE: return "none";
    case MetaProblem::TITLE_TOO_LONG: return "title";
    case MetaProblem::AUTHOR_TOO_LONG: return "author";
    case MetaProblem::BAD_FACING: return "facing";
    case MetaProblem::BAD_PAR: return "par";
    case MetaProblem::NAMED_TWICE: return "twice";
    case MetaProblem::CHUNK: break;
    }
    // Only CHUNK gets here, and its word comes from the chunk problem.
    switch (refusal.chunk) {
    case PngTextProblem::CHUNK_CUT: return "cut";
    case PngTextProblem::CHECKSUM: return "checksum";
    case PngTextProblem::TOO_LONG: return "too-long";
    case PngTextProblem::HEADER: return "header";
    case PngTextProblem::COMPRESSION_METHOD: return "compression";
    case PngTextProblem::DAMAGED_STREAM: return "stream";
    case PngTextProblem::NOT_UTF8: return "utf8";
    case PngTextProblem::TWICE: return "two-chunks";
    case PngTextProblem::OUT_OF_MEMORY: return "memory";
    default: return "damaged";
    }
}
