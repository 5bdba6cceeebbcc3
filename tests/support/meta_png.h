// PNG pictures that carry a text chunk of their own, for the tests of what a
// labyrinth picture says about itself.
#pragma once
#include <cstring>
#include <string>
#include <vector>

#include "png_writer.h"

// A whole iTXt chunk: keyword, compression flag and method, empty language
// and translated keyword, then the text (zlib-compressed when asked).
inline std::vector<unsigned char> TextChunk(const char* keyword, const std::string& text, bool compressed = false)
{
    std::vector<unsigned char> body(keyword, keyword + std::strlen(keyword));
    body.insert(body.end(), {0, (unsigned char)(compressed ? 1 : 0), 0, 0, 0});
    const std::vector<unsigned char> packed =
        CompressZlib((const unsigned char*)text.data(), text.size(), DEFLATE_FIXED_HUFFMAN);
    if (compressed) body.insert(body.end(), packed.begin(), packed.end());
    else body.insert(body.end(), text.begin(), text.end());
    std::vector<unsigned char> chunk;
    PutChunk(chunk, "iTXt", body);
    return chunk;
}

// `png` with `chunk` (length, type, body and CRC, whole) put right after IHDR.
inline std::vector<unsigned char> WithChunkAfterHeader(std::vector<unsigned char> png, const std::vector<unsigned char>& chunk)
{
    png.insert(png.begin() + 8 + 25, chunk.begin(), chunk.end());
    return png;
}
