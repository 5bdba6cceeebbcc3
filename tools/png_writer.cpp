/*
 * Builds PNG and 24-bit BMP files in memory from packed pixel rows, and writes a finished file to
 * disk. For PNG, EncodePng puts filter byte 0 before each row and hands the rows to CompressZlib.
 * It then wraps the header, the compressed data and the end marker in chunks through PutChunk,
 * each closed with Crc32. CompressZlib writes the zlib header, then either DeflateStored's raw
 * blocks or DeflateFixed's single fixed-Huffman block, then the Adler-32 of the input.
 * DeflateFixed drives a BitWriter, which packs bits least significant first and must be flushed
 * once at the end. EncodeBmp needs no compression: it pads rows to 4 bytes, swaps each pixel to
 * BGR and writes rows bottom first.
 */
#include "png_writer.h"

#include <cstdio>
#include <cstring>

#include "platform/platform.h"

// ---------------------------------------------------------------------------
// Checksums

uint32_t Adler32(const unsigned char* data, size_t size, uint32_t adler)
{
    // Two sums are kept modulo 65521 and packed with b in the high half and a in the low, so the
    // default start of 1 means a = 1, b = 0.
    const uint32_t MOD = 65521;
    uint32_t a = adler & 0xFFFF;
    uint32_t b = adler >> 16;
    while (size > 0) {
        // 5552 bytes is the longest run whose sums cannot overflow 32 bits.
        size_t run = size < 5552 ? size : 5552;
        // Sums are reduced only once per run, which is why the run length is bounded.
        for (size_t i = 0; i < run; ++i) {
            a += data[i];
            b += a;
        }
        a %= MOD;
        b %= MOD;
        data += run;
        size -= run;
    }
    // Example: the single byte 0x61 from start 1 gives a = 98 and b = 98, so 0x00620062; an empty
    // input returns the start value unchanged.
    return (b << 16) | a;
}

// ---------------------------------------------------------------------------
// Deflate

namespace {

// Bits go out least significant first, as deflate packs them.
struct BitWriter {
    // Bytes are appended to the caller's vector, which must outlive the writer.
    std::vector<unsigned char>& out;
    // Pending bits not yet a whole byte; bit 0 is the next bit of the stream.
    uint32_t buffer;
    // Number of pending bits in buffer; below 8 between calls.
    unsigned count;

    explicit BitWriter(std::vector<unsigned char>& bytes) : out(bytes), buffer(0), count(0) {}

    // bits must be no wider than length, since nothing masks them. Example: Put(1, 1) then Put(1,
    // 2) leaves buffer 0b011 with count 3, the BFINAL and BTYPE fields of a fixed block.
    void Put(uint32_t bits, unsigned length)
    {
        buffer |= bits << count;
        count += length;
        while (count >= 8) {
            out.push_back((unsigned char)(buffer & 0xFF));
            buffer >>= 8;
            count -= 8;
        }
    }

    // Huffman codes are defined most significant bit first.
    void PutCode(uint32_t code, unsigned length)
    {
        // Reverses the low length bits so the code's first bit goes out first: code 0b110 of
        // length 3 becomes 0b011.
        uint32_t reversed = 0;
        for (unsigned i = 0; i < length; ++i) reversed |= ((code >> i) & 1u) << (length - 1 - i);
        Put(reversed, length);
    }

    // Pads the last partial byte with zero bits, already zero because Put shifts consumed bits
    // out; without it up to 7 trailing bits would never reach out.
    void Flush()
    {
        if (count > 0) out.push_back((unsigned char)(buffer & 0xFF));
        buffer = 0;
        count = 0;
    }
};

// Base values and extra-bit counts of the 29 length codes (symbols 257 to 285) and 30 distance
// codes; each base plus its extra bits reaches up to the next base.
const unsigned LENGTH_BASE[29] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                  31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
const unsigned LENGTH_EXTRA[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
const unsigned DISTANCE_BASE[30] = {1,   2,   3,   4,   5,   7,    9,    13,   17,   25,   33,   49,   65,    97,    129,
                                    193, 257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
const unsigned DISTANCE_EXTRA[30] = {0, 0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};

// Deflate distances reach at most 32768 bytes, so previous is a ring of this size indexed by
// position modulo the window.
const size_t WINDOW_SIZE = 32768;
const size_t MIN_MATCH = 3;
const size_t MAX_MATCH = 258;
const unsigned HASH_BITS = 15;
const unsigned MAX_CHAIN = 32;   // candidates tried per position: plenty for our flat images

// The fixed literal/length code of one symbol (0 to 287).
void PutFixedSymbol(BitWriter& bits, unsigned symbol)
{
    // Four ranges: 0 to 143 take 8 bits from 0x30, 144 to 255 take 9 bits from 0x190, 256 to 279
    // take 7 bits from 0, 280 to 287 take 8 bits from 0xC0. Example: symbol 65 is 0x71 in 8 bits;
    // end-of-block 256 is seven zero bits.
    if (symbol < 144) bits.PutCode(0x30 + symbol, 8);
    else if (symbol < 256) bits.PutCode(0x190 + (symbol - 144), 9);
    else if (symbol < 280) bits.PutCode(symbol - 256, 7);
    else bits.PutCode(0xC0 + (symbol - 280), 8);
}

// Expects length 3 to 258 and distance 1 to 32768. Each table is scanned from the top to the
// largest base not above the value; the remainder goes out as extra bits. Example: length 12 finds
// base 11 at code 8, so symbol 265 and one extra bit of 1; distance 6 finds base 5 at code 4, so
// code 4 and one extra bit of 1.
void PutMatch(BitWriter& bits, size_t length, size_t distance)
{
    unsigned code = 28;
    while (LENGTH_BASE[code] > length) --code;
    PutFixedSymbol(bits, 257 + code);
    bits.Put(uint32_t(length - LENGTH_BASE[code]), LENGTH_EXTRA[code]);
    unsigned dcode = 29;
    while (DISTANCE_BASE[dcode] > distance) --dcode;
    // Distance codes are a fixed 5-bit code sent most significant bit first, unlike the extra
    // bits.
    bits.PutCode(dcode, 5);
    bits.Put(uint32_t(distance - DISTANCE_BASE[dcode]), DISTANCE_EXTRA[dcode]);
}

// Reads three bytes, so at least three must remain at p. The top HASH_BITS bits of the 32-bit
// product pick a bucket from 0 to 32767.
unsigned HashAt(const unsigned char* p)
{
    uint32_t v = uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16);
    return (v * 2654435761u) >> (32 - HASH_BITS);
}

// One final block with the fixed codes; greedy matching over hash chains.
void DeflateFixed(const unsigned char* data, size_t size, std::vector<unsigned char>& out)
{
    // head holds the newest position per hash and previous links each position to the earlier one
    // with the same hash, so chains run newest to oldest. Example: empty input writes the 3 header
    // bits and the 7-bit end symbol, flushed as bytes 0x03 0x00.
    BitWriter bits(out);
    bits.Put(1, 1);   // final block
    bits.Put(1, 2);   // fixed Huffman codes
    // Marks an empty bucket or chain end; positions stay below size, so none equals it.
    const size_t NONE = size_t(-1);
    std::vector<size_t> head(size_t(1) << HASH_BITS, NONE);
    std::vector<size_t> previous(WINDOW_SIZE, NONE);
    // The last two positions are never entered, because HashAt needs three bytes.
    auto insert = [&](size_t at) {
        if (size - at < MIN_MATCH) return;
        unsigned h = HashAt(data + at);
        previous[at % WINDOW_SIZE] = head[h];
        head[h] = at;
    };

    size_t pos = 0;
    while (pos < size) {
        size_t bestLength = 0;
        size_t bestDistance = 0;
        if (size - pos >= MIN_MATCH) {
            // A match may run neither past the input end nor beyond 258 bytes.
            size_t limit = size - pos < MAX_MATCH ? size - pos : MAX_MATCH;
            size_t candidate = head[HashAt(data + pos)];
            for (unsigned tries = 0; candidate != NONE && tries < MAX_CHAIN; ++tries) {
                if (pos - candidate > WINDOW_SIZE - 1) break;   // too far back (and older still behind it)
                size_t length = 0;
                while (length < limit && data[candidate + length] == data[pos + length]) ++length;
                if (length > bestLength) {
                    bestLength = length;
                    bestDistance = pos - candidate;
                    if (length == limit) break;
                }
                size_t next = previous[candidate % WINDOW_SIZE];
                if (next == NONE || next >= candidate) break;   // the slot was reused by a newer position
                candidate = next;
            }
        }
        // Greedy: the longest match found here is taken without trying the next position.
        if (bestLength >= MIN_MATCH) {
            PutMatch(bits, bestLength, bestDistance);
            // Every covered position goes into the chains so later matches can start inside this
            // one.
            for (size_t i = 0; i < bestLength; ++i) insert(pos + i);
            pos += bestLength;
        } else {
            PutFixedSymbol(bits, data[pos]);
            insert(pos);
            ++pos;
        }
    }
    PutFixedSymbol(bits, 256);   // end of block
    bits.Flush();
}

// Blocks hold at most 65535 bytes, the most a 16-bit LEN holds, each header followed by LEN and
// its complement NLEN, little-endian. Example: 70000 bytes give a non-final block of 65535 and a
// final one of 4465. The do-while writes one final empty block, 01 00 00 FF FF, for empty input.
void DeflateStored(const unsigned char* data, size_t size, std::vector<unsigned char>& out)
{
    size_t pos = 0;
    do {
        size_t length = size - pos < 65535 ? size - pos : 65535;
        bool final = pos + length == size;
        out.push_back(final ? 1 : 0);   // BFINAL, BTYPE 00, then padding to the byte
        out.push_back((unsigned char)(length & 0xFF));
        out.push_back((unsigned char)(length >> 8));
        out.push_back((unsigned char)(~length & 0xFF));
        out.push_back((unsigned char)((~length >> 8) & 0xFF));
        out.insert(out.end(), data + pos, data + pos + length);
        pos += length;
    } while (pos < size);
}

// PNG lengths, CRCs and the zlib trailer are big-endian; the BMP fields use the little-endian
// helpers below.
void PutU32Be(std::vector<unsigned char>& out, uint32_t value)
{
    out.push_back((unsigned char)(value >> 24));
    out.push_back((unsigned char)(value >> 16));
    out.push_back((unsigned char)(value >> 8));
    out.push_back((unsigned char)value);
}

void PutU32Le(std::vector<unsigned char>& out, uint32_t value)
{
    out.push_back((unsigned char)value);
    out.push_back((unsigned char)(value >> 8));
    out.push_back((unsigned char)(value >> 16));
    out.push_back((unsigned char)(value >> 24));
}

void PutU16Le(std::vector<unsigned char>& out, unsigned value)
{
    out.push_back((unsigned char)value);
    out.push_back((unsigned char)(value >> 8));
}

// Bytes in one packed row, or 0 when the image cannot be written.
size_t PackedRowSize(const RawImage& image)
{
    if (!image.pixels || image.width <= 0 || image.height <= 0) return 0;
    if (image.components < 1 || image.components > 4) return 0;
    return size_t(image.width) * image.components;
}

}  // namespace

// type must point at four characters. The CRC covers type and body but not the length, which is
// why start is taken after the length is written.
void PutChunk(std::vector<unsigned char>& out, const char* type, const std::vector<unsigned char>& body)
{
    PutU32Be(out, uint32_t(body.size()));
    size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), body.begin(), body.end());
    PutU32Be(out, Crc32(out.data() + start, out.size() - start));
}

std::vector<unsigned char> CompressZlib(const unsigned char* data, size_t size, DeflateMode mode)
{
    std::vector<unsigned char> out;
    out.push_back(0x78);   // deflate with a 32 KiB window
    out.push_back(0x01);   // no dictionary, fastest-level hint; 0x7801 is a multiple of 31
    if (mode == DEFLATE_STORED) DeflateStored(data, size, out);
    else DeflateFixed(data, size, out);
    // The trailer is the Adler-32 of the uncompressed input, whichever mode produced the blocks.
    PutU32Be(out, Adler32(data, size));
    return out;
}

std::vector<unsigned char> EncodePng(const RawImage& image, DeflateMode mode)
{
    size_t rowSize = PackedRowSize(image);
    if (rowSize == 0) return {};
    size_t height = size_t(image.height);
    // Ensures (rowSize + 1) * height, the raw buffer size, fits size_t before reserving it.
    if (rowSize + 1 > size_t(-1) / height) return {};

    // Every row filtered with type 0 (none): the labyrinths are flat colour
    // and the matcher finds the repeats on its own.
    std::vector<unsigned char> raw;
    raw.reserve((rowSize + 1) * height);
    for (size_t row = 0; row < height; ++row) {
        // Filter byte 0 leads each row. Example: 3 RGB pixels give 9 bytes, 10 with the filter
        // byte.
        raw.push_back(0);
        const unsigned char* source = image.pixels + row * rowSize;
        raw.insert(raw.end(), source, source + rowSize);
    }
    std::vector<unsigned char> idat = CompressZlib(raw.data(), raw.size(), mode);
    if (idat.size() > 0x7FFFFFFFu) return {};   // one chunk holds at most 2^31 - 1 bytes

    // Indexed by component count: 1 grey is type 0, 2 grey with alpha type 4, 3 RGB type 2, 4 RGBA
    // type 6; index 0 cannot occur as PackedRowSize refuses 0 components.
    static const unsigned char COLOUR_TYPES[5] = {0, 0, 4, 2, 6};
    // IHDR body: width, height and five one-byte fields, 13 bytes in all.
    std::vector<unsigned char> header;
    PutU32Be(header, uint32_t(image.width));
    PutU32Be(header, uint32_t(image.height));
    header.push_back(8);                                 // bits per component
    header.push_back(COLOUR_TYPES[image.components]);
    header.push_back(0);                                 // deflate
    header.push_back(0);                                 // adaptive filtering
    header.push_back(0);                                 // not interlaced

    static const unsigned char SIGNATURE[8] = {137, 80, 78, 71, 13, 10, 26, 10};
    // Signature first, then IHDR, IDAT and IEND in the order PNG requires.
    std::vector<unsigned char> out(SIGNATURE, SIGNATURE + 8);
    PutChunk(out, "IHDR", header);
    PutChunk(out, "IDAT", idat);
    PutChunk(out, "IEND", {});
    return out;
}

std::vector<unsigned char> EncodeBmp(const RawImage& image)
{
    size_t rowSize = PackedRowSize(image);
    if (rowSize == 0 || image.components != 3) return {};
    // Rows are padded to a multiple of 4 bytes: width 5 gives 15 bytes, stride 16, one zero pad
    // byte.
    size_t stride = (rowSize + 3) & ~size_t(3);
    size_t height = size_t(image.height);
    // A 14-byte file header plus the 40-byte info header.
    const size_t HEADER_SIZE = 54;
    if (stride > (0xFFFFFFFFu - HEADER_SIZE) / height) return {};   // the size fields are 32 bits
    uint32_t dataSize = uint32_t(stride * height);

    std::vector<unsigned char> out;
    out.reserve(HEADER_SIZE + dataSize);
    out.push_back('B');
    out.push_back('M');
    PutU32Le(out, uint32_t(HEADER_SIZE) + dataSize);   // file size
    PutU32Le(out, 0);                                  // reserved
    PutU32Le(out, uint32_t(HEADER_SIZE));              // pixel data offset
    PutU32Le(out, 40);                                 // info header size
    PutU32Le(out, uint32_t(image.width));
    PutU32Le(out, uint32_t(image.height));             // positive: bottom row first
    PutU16Le(out, 1);                                  // planes
    PutU16Le(out, 24);                                 // bits per pixel
    PutU32Le(out, 0);                                  // no compression
    PutU32Le(out, dataSize);
    PutU32Le(out, 2835);                               // 72 dpi, in pixels per metre
    PutU32Le(out, 2835);
    PutU32Le(out, 0);                                  // colours used
    PutU32Le(out, 0);                                  // important colours
    // Runs row from height - 1 down to 0, so the source's bottom row is written first, as the
    // positive height declares.
    for (size_t row = height; row-- > 0;) {
        const unsigned char* source = image.pixels + row * rowSize;
        for (int32_t column = 0; column < image.width; ++column, source += 3) {
            // BMP stores each pixel blue, green, red.
            out.push_back(source[2]);
            out.push_back(source[1]);
            out.push_back(source[0]);
        }
        for (size_t pad = rowSize; pad < stride; ++pad) out.push_back(0);
    }
    return out;
}

bool WriteFileBytes(const char* path, const std::vector<unsigned char>& bytes)
{
    std::FILE* file = PlatformOpenFile(path, "wb");   // UTF-8, as the game opens it
    if (!file) return false;
    // An empty vector skips fwrite; the close result counts too, since buffered bytes may first
    // fail to reach the file there.
    bool written = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    bool closed = std::fclose(file) == 0;
    return written && closed;
}
