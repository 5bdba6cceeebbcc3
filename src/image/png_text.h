// The text a PNG carries in an iTXt chunk of a given keyword: what a picture
// may say about itself, read from the file's bytes without decoding the image.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "image/image_refusal.h"

// The most text taken from one chunk, in bytes, inflated or not. A chunk's
// data may hold its header words besides; any more than that is refused
// before a byte of it is copied or inflated.
const size_t MAX_PNG_TEXT_BYTES = 65536;
const size_t PNG_TEXT_HEADER_ROOM = 1024;

// Why a chunk with the keyword was there but gives no text.
enum class PngTextProblem : uint8_t {
    NONE,               // the text was read
    ABSENT,             // no iTXt chunk with the keyword (or no PNG): nothing is said
    CHUNK_CUT,          // the file ends inside the chunk or its CRC
    CHECKSUM,           // the CRC does not match the chunk's bytes
    TOO_LONG,           // more than MAX_PNG_TEXT_BYTES of text, compressed or not
    HEADER,             // the compression flag, language tag or translated keyword is malformed
    COMPRESSION_METHOD, // compressed by a method other than zlib's deflate
    DAMAGED_STREAM,     // the compressed text does not inflate: see `inflate`
    NOT_UTF8,           // the text is no UTF-8, or holds a NUL
    TWICE,              // a second chunk with the keyword: neither is believed
    OUT_OF_MEMORY,
};

struct PngText {
    PngTextProblem problem = PngTextProblem::ABSENT;
    ImageRefusal inflate = ImageRefusal::NONE;   // with DAMAGED_STREAM
    std::string text;                            // with NONE
};

// Walks the chunks as the decoder does, up to IEND, and reads the one iTXt
// chunk whose keyword is `keyword`. Nothing is allocated but the text itself.
PngText FindPngText(const unsigned char* data, size_t size, const char* keyword);

// The CRC-32 PNG chunks carry, of `size` bytes, going on from `crc` (that of the
// bytes before them; 0 for none).
uint32_t Crc32(const unsigned char* data, size_t size, uint32_t crc = 0);

// "the CRC does not match the chunk"; "" for NONE and ABSENT.
const char* PngTextProblemText(PngTextProblem problem);
