// zlib stream decompression into a caller-sized buffer.
#pragma once
#include <cstddef>
#include <cstdint>

#include "image/image_refusal.h"

// Decompresses the whole zlib stream `in` (header included) into `out`.
// NONE once the final deflate block has ended; otherwise the check that refused
// the header or found the data damaged or cut short. Copies past the end of `out`
// are cut short.
ImageRefusal InflateZlibStream(const unsigned char* in, uint32_t inLength, unsigned char* out, uint32_t outCapacity);

// The same, and on success `written` tells how many bytes the stream produced, so a
// caller can tell a stream that falls short of its buffer (at most outCapacity).
ImageRefusal InflateZlibStreamCounted(const unsigned char* in, uint32_t inLength, unsigned char* out,
                                      uint32_t outCapacity, uint32_t& written);

// Takes a stream's output a piece at a time, for a caller that needs each byte once.
class InflateWindowSink {
public:
    // `size` bytes at `data`: what the stream produced after the bytes taken before.
    // Returns how many of them were used, from the front; the rest come again at the
    // front of the next call, with more after them.
    virtual size_t Take(const unsigned char* data, size_t size) = 0;

protected:
    ~InflateWindowSink() = default;
};

// The least window a stream can be inflated through: the farthest a match reaches back
// and the longest match with the room its copy writes past it.
const size_t INFLATE_WINDOW_MIN = 32768 + 292;

// The same decompression with the output passing through `window` rather than held
// whole. Whenever the window fills, what is new goes to `sink`, and the last 32 KiB
// (and whatever the sink left) move to the front; the last bytes go to it at the end.
// `limit` plays outCapacity's part: the stream may make no more, and `written` is what
// it made. A window of INFLATE_WINDOW_MIN bytes will do while the sink leaves at most
// 32 KiB (those bytes are kept anyway), and one of `limit` bytes always will; a window
// the sink leaves too full is refused as DEFLATE_OUTPUT_FULL.
ImageRefusal InflateZlibStreamThrough(const unsigned char* in, uint32_t inLength, unsigned char* window,
                                      size_t windowSize, uint32_t limit, InflateWindowSink& sink, uint32_t& written);

// The fast loop has a second build for processors with BMI2, used wherever the processor
// has it. Tests turn it off to check that the plain build decodes alike.
void InflateAllowProcessorExtras(bool allow);
