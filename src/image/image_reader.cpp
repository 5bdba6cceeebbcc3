/*
 * Reads a picture file and decodes it as PNG or else BMP, either into a whole ImageData or row by
 * row into a sink. ReadImageTo reads the file, can hash its raw bytes, and hands them to
 * DecodeImageTo. DecodeImageTo tries the PNG reader first and falls back to BMP only when the PNG
 * signature is absent. A decoded record must pass HasUsablePixels before it reaches the caller;
 * rows sent to a sink are not checked here.
 */
#include "image/image_reader.h"

#include <cstdint>

#include "image/bmp_reader.h"
#include "image/png_decoder.h"

static bool HasUsablePixels(const ImageData& image)
{
    // There must be 1 to 4 components, and the format must be the one ImageFormatForComponents
    // gives for that count.
    return image.pixels && image.width > 0 && image.height > 0 && image.components >= 1 &&
           image.components <= 4 && ImageFormatForComponents(image.components) == image.format;
}

// With a sink, the rows go there and `out` is not filled. Each reader checks its own
// signature first and refuses foreign bytes untouched, so each is simply offered the file.
static ImageRefusal DecodeImageTo(ImageData& out, ImageRowSink* sink, const unsigned char* data, size_t size,
                                  const char** readerName)
{
    // Sizes above MAX_IMAGE_FILE_BYTES are refused before the uint32_t casts below, which would
    // otherwise cut them short.
    if (size > MAX_IMAGE_FILE_BYTES) return ImageRefusal::TOO_LARGE;
    ImageData read = {};
    const char* reader = "PNG";
    // The record is decoded into the local `read`, so `out` is untouched on any refusal.
    ImageRefusal refusal = sink ? DecodePngRows(data, uint32_t(size), *sink) : DecodePng(read, data, uint32_t(size));
    if (refusal == ImageRefusal::PNG_NO_SIGNATURE) {
        reader = "BMP";
        refusal = sink ? DecodeBmpRows(data, size, *sink) : DecodeBmp(read, data, size);
        // Here neither reader knows the signature.
        if (refusal == ImageRefusal::BMP_NO_SIGNATURE) {
            reader = nullptr;
            refusal = ImageRefusal::NOT_AN_IMAGE;
        }
    }
    // readerName is set whenever a reader accepted the signature, even when its decoding then
    // failed.
    if (reader && readerName) *readerName = reader;
    // What went to a sink its reader's header checks vouched for; a record is checked here.
    if (refusal == ImageRefusal::NONE && !sink && !HasUsablePixels(read)) {
        // The pixels are freed, so a record refused here leaves nothing allocated.
        FreeImage(read);
        refusal = ImageRefusal::UNUSABLE_PIXELS;
    }
    if (refusal == ImageRefusal::NONE && !sink) out = read;
    return refusal;
}

static ImageRefusal ReadImageTo(ImageData& out, ImageRowSink* sink, const char* path, const char** readerName,
                                uint64_t* pictureHash)
{
    unsigned char* data = nullptr;
    size_t size = 0;
    if (!ReadImageFile(path, MAX_IMAGE_FILE_BYTES, data, size)) return ImageRefusal::CANNOT_OPEN;
    // The hash covers the raw bytes and is made before decoding, so it is given even when decoding
    // fails.
    if (pictureHash) *pictureHash = FinishPictureHash(HashMoreBytes(PICTURE_HASH_START, data, size));
    const ImageRefusal refusal = DecodeImageTo(out, sink, data, size, readerName);
    // The file's buffer is freed after decoding, whatever the result.
    delete[] data;
    return refusal;
}

ImageRefusal DecodeImage(ImageData& out, const unsigned char* data, size_t size, const char** readerName)
{
    return DecodeImageTo(out, nullptr, data, size, readerName);
}

ImageRefusal DecodeImageRows(const unsigned char* data, size_t size, ImageRowSink& sink)
{
    ImageData unused = {};
    return DecodeImageTo(unused, &sink, data, size, nullptr);
}

ImageRefusal ReadImage(ImageData& out, const char* path, const char** readerName)
{
    return ReadImageTo(out, nullptr, path, readerName, nullptr);
}

ImageRefusal ReadImageRows(const char* path, ImageRowSink& sink, uint64_t* pictureHash)
{
    ImageData unused = {};
    return ReadImageTo(unused, &sink, path, nullptr, pictureHash);
}

uint64_t HashMoreBytes(uint64_t hash, const unsigned char* data, size_t size)
{
    // This is 64-bit FNV-1a: each byte is XORed in and then multiplied by the FNV prime, with
    // unsigned wraparound doing the modulo 2^64.
    for (size_t k = 0; k < size; ++k) hash = (hash ^ data[k]) * 1099511628211ull;
    return hash;
}
