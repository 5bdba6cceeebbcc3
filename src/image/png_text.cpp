#include "image/png_text.h"

#include <cstring>
#include <new>

#include "image/inflate.h"

namespace {

const unsigned char PNG_SIGNATURE[8] = {137, 80, 78, 71, 13, 10, 26, 10};
const size_t MAX_KEYWORD_BYTES = 79;

uint32_t ReadU32Be(const unsigned char* p)
{
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

// Well-formed UTF-8 with no NUL: shortest forms only, no surrogates, nothing past U+10FFFF.
bool IsUtf8Text(const unsigned char* p, size_t size)
{
    for (size_t k = 0; k < size;) {
        const unsigned lead = p[k];
        if (lead == 0) return false;
        if (lead < 0x80) {
            ++k;
            continue;
        }
        const size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 ? 2 : 0;
        if (length == 0 || lead > 0xF4 || size - k < length) return false;
        uint32_t value = lead & (0x7Fu >> length);
        for (size_t j = 1; j < length; ++j) {
            if ((p[k + j] & 0xC0) != 0x80) return false;
            value = value << 6 | (p[k + j] & 0x3Fu);
        }
        static const uint32_t SMALLEST[] = {0, 0, 0x80, 0x800, 0x10000};
        if (value < SMALLEST[length] || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return false;
        k += length;
    }
    return true;
}

// The bytes after the keyword's NUL: compression flag and method, language
// tag, translated keyword, then the text (iTXt's layout).
PngText ReadTextFields(const unsigned char* p, size_t size)
{
    PngText read;
    if (size < 2 || p[0] > 1) {
        read.problem = PngTextProblem::HEADER;
        return read;
    }
    const bool compressed = p[0] == 1;
    if (compressed && p[1] != 0) {
        read.problem = PngTextProblem::COMPRESSION_METHOD;
        return read;
    }
    size_t at = 2;
    for (int word = 0; word < 2; ++word) {   // the language tag, then the translated keyword
        const void* end = std::memchr(p + at, '\0', size - at);
        if (!end) {
            read.problem = PngTextProblem::HEADER;
            return read;
        }
        at = size_t(static_cast<const unsigned char*>(end) - p) + 1;
    }
    const unsigned char* text = p + at;
    const size_t length = size - at;
    try {
        if (!compressed) {
            if (length > MAX_PNG_TEXT_BYTES) {
                read.problem = PngTextProblem::TOO_LONG;
                return read;
            }
            read.text.assign(reinterpret_cast<const char*>(text), length);
        } else {
            // One byte of room past the limit tells a text that would go on.
            read.text.resize(MAX_PNG_TEXT_BYTES + 1);
            uint32_t written = 0;
            const ImageRefusal refusal = InflateZlibStreamCounted(
                text, uint32_t(length), reinterpret_cast<unsigned char*>(&read.text[0]), uint32_t(read.text.size()), written);
            const bool full = refusal == ImageRefusal::DEFLATE_OUTPUT_FULL ||
                              (refusal == ImageRefusal::NONE && written > MAX_PNG_TEXT_BYTES);
            if (full || refusal != ImageRefusal::NONE) {
                read.problem = full ? PngTextProblem::TOO_LONG : PngTextProblem::DAMAGED_STREAM;
                read.inflate = full ? ImageRefusal::NONE : refusal;
                read.text.clear();
                return read;
            }
            read.text.resize(written);
        }
    } catch (const std::bad_alloc&) {
        read.text.clear();
        read.problem = PngTextProblem::OUT_OF_MEMORY;
        return read;
    }
    read.problem = IsUtf8Text(reinterpret_cast<const unsigned char*>(read.text.data()), read.text.size())
                       ? PngTextProblem::NONE
                       : PngTextProblem::NOT_UTF8;
    if (read.problem != PngTextProblem::NONE) read.text.clear();
    return read;
}

// One iTXt chunk known to carry the keyword, at `chunk` (its length field);
// `available` bytes from there to the end of the file.
PngText ReadTextChunk(const unsigned char* chunk, size_t available, size_t keywordLength)
{
    PngText read;
    const uint32_t length = ReadU32Be(chunk);
    // Judged by its length alone, before its bytes are looked at.
    if (length > MAX_PNG_TEXT_BYTES + PNG_TEXT_HEADER_ROOM) {
        read.problem = PngTextProblem::TOO_LONG;
        return read;
    }
    if (available < 12 || available - 12 < length) {
        read.problem = PngTextProblem::CHUNK_CUT;
        return read;
    }
    if (Crc32(chunk + 4, 4 + size_t(length)) != ReadU32Be(chunk + 8 + length)) {
        read.problem = PngTextProblem::CHECKSUM;
        return read;
    }
    return ReadTextFields(chunk + 8 + keywordLength + 1, length - keywordLength - 1);
}

}  // namespace

// The decoder checks no CRC; a chunk that tells a picture's meaning is small
// and is believed only whole, so its own is checked.
uint32_t Crc32(const unsigned char* data, size_t size, uint32_t crc)
{
    static uint32_t table[256];
    static bool tableReady = false;
    if (!tableReady) {
        for (uint32_t n = 0; n < 256; ++n) {
            uint32_t c = n;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            table[n] = c;
        }
        tableReady = true;
    }
    crc = ~crc;
    for (size_t k = 0; k < size; ++k) crc = table[(crc ^ data[k]) & 0xFF] ^ (crc >> 8);
    return ~crc;
}

PngText FindPngText(const unsigned char* data, size_t size, const char* keyword)
{
    PngText found;
    const size_t keywordLength = std::strlen(keyword);
    if (!data || size < 8 || std::memcmp(data, PNG_SIGNATURE, 8) != 0 || keywordLength == 0 ||
        keywordLength > MAX_KEYWORD_BYTES)
        return found;
    bool met = false;
    for (size_t at = 8; size - at >= 8;) {
        const unsigned char* chunk = data + at;
        const uint32_t length = ReadU32Be(chunk);
        const size_t available = size - at;
        if (std::memcmp(chunk + 4, "IEND", 4) == 0) break;
        // The keyword and its NUL lie at the start of the data, where a chunk too
        // short to hold them cannot put them.
        const bool ours = std::memcmp(chunk + 4, "iTXt", 4) == 0 && length > keywordLength &&
                          available - 8 > keywordLength && std::memcmp(chunk + 8, keyword, keywordLength) == 0 &&
                          chunk[8 + keywordLength] == '\0';
        if (ours) {
            if (met) {
                found = PngText{};
                found.problem = PngTextProblem::TWICE;
                return found;
            }
            met = true;
            found = ReadTextChunk(chunk, available, keywordLength);
            if (found.problem == PngTextProblem::CHUNK_CUT || found.problem == PngTextProblem::TOO_LONG) return found;
        }
        // As the decoder walks: a chunk that runs past the end ends the walk.
        if (available - 8 < length) break;
        at += 8 + size_t(length);
        if (size - at < 4) break;
        at += 4;
    }
    return found;
}

const char* PngTextProblemText(PngTextProblem problem)
{
    switch (problem) {
    case PngTextProblem::NONE:
    case PngTextProblem::ABSENT: return "";
    case PngTextProblem::CHUNK_CUT: return "the file ends inside the chunk";
    case PngTextProblem::CHECKSUM: return "the chunk's CRC does not match its bytes";
    case PngTextProblem::TOO_LONG: return "more than 64 KiB of text";
    case PngTextProblem::HEADER: return "malformed iTXt header";
    case PngTextProblem::COMPRESSION_METHOD: return "unknown compression method";
    case PngTextProblem::DAMAGED_STREAM: return "the compressed text is damaged";
    case PngTextProblem::NOT_UTF8: return "the text is not UTF-8";
    case PngTextProblem::TWICE: return "two chunks with the keyword";
    case PngTextProblem::OUT_OF_MEMORY: return "not enough memory";
    }
    return "damaged";
}
