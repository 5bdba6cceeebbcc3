// The one way the game reads an image file: PNG or BMP by its signature,
// then a check that the pixels are something GL and the grid can use.
#pragma once
#include <cstddef>
#include <cstdint>

#include "image/image_data.h"
#include "image/image_refusal.h"

// Reads the file once and hands it to the reader its first bytes name. NONE on
// success; otherwise why it was refused (NOT_AN_IMAGE when neither reader knows
// the signature), and `out` is left as it was. `readerName` (when given) is set
// to "PNG" or "BMP" once a reader is chosen.
ImageRefusal ReadImage(ImageData& out, const char* path, const char** readerName = nullptr);

// Reads the file as ReadImage does and hands its rows to `sink` as each is decoded:
// a PNG's top row first, an uncompressed BMP's in the order the file stores them, a
// run-length BMP's once its whole image is decoded. `pictureHash` (when given) gets
// the PictureHash of the bytes read, whatever the readers made of them.
ImageRefusal ReadImageRows(const char* path, ImageRowSink& sink, uint64_t* pictureHash = nullptr);

// The same two for a file already read whole (by ReadImageFile, up to
// MAX_IMAGE_FILE_BYTES), for a caller that looks at its bytes for more than
// the pixels.
const size_t MAX_IMAGE_FILE_BYTES = 0xFFFFFFFFu;   // the PNG decoder takes 32-bit sizes
ImageRefusal DecodeImage(ImageData& out, const unsigned char* data, size_t size, const char** readerName = nullptr);
ImageRefusal DecodeImageRows(const unsigned char* data, size_t size, ImageRowSink& sink);

// A picture's content hash: 64-bit FNV-1a of its file's bytes, never 0 (0 stands
// for none). The records and replays name a labyrinth by it, so an edited picture
// is a new labyrinth and a renamed one keeps its own. Fed in pieces, from
// PICTURE_HASH_START, and finished once.
const uint64_t PICTURE_HASH_START = 14695981039346656037ull;
uint64_t HashMoreBytes(uint64_t hash, const unsigned char* data, size_t size);
inline uint64_t FinishPictureHash(uint64_t hash)
{
    return hash == 0 ? 1 : hash;
}
