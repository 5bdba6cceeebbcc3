// libFuzzer target: what a picture says about itself. The input is a PNG
// file; each chunk's CRC is set right first, so mutations reach the text and
// its lines rather than stop at the checksum. The input is also read as a
// chunk's text on its own. Whatever is believed stays within its limits.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "image/png_text.h"
#include "labyrinth/labyrinth.h"
#include "labyrinth/labyrinth_meta.h"

namespace {

uint32_t Crc(const uint8_t* data, size_t size)
{
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t k = 0; k < size; ++k) {
        crc ^= data[k];
        for (int bit = 0; bit < 8; ++bit) crc = (crc & 1) ? 0xEDB88320u ^ (crc >> 1) : crc >> 1;
    }
    return ~crc;
}

void SetCrcs(std::vector<uint8_t>& png)
{
    for (size_t at = 8; png.size() >= at + 12;) {
        const size_t length = size_t(png[at]) << 24 | size_t(png[at + 1]) << 16 | size_t(png[at + 2]) << 8 | png[at + 3];
        if (length > png.size() - at - 12) return;
        const uint32_t crc = Crc(&png[at + 4], 4 + length);
        for (int k = 0; k < 4; ++k) png[at + 8 + length + k] = uint8_t(crc >> (24 - 8 * k));
        at += 12 + length;
    }
}

void ExpectWithinLimits(const LabyrinthMeta& meta, unsigned paletteRows)
{
    if (meta.present == (meta.ignored.problem != MetaProblem::NONE)) std::abort();
    if (meta.paletteRows > MAX_PALETTE_ROWS || (!meta.present && meta.paletteRows != paletteRows)) std::abort();
    if (std::strlen(meta.title) >= META_TEXT_SIZE || std::strlen(meta.author) >= META_TEXT_SIZE) std::abort();
    if (meta.parSeconds > MAX_PAR_SECONDS || meta.facing > FACING_WEST) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20)) return 0;
    std::vector<uint8_t> png(data, data + size);
    SetCrcs(png);
    const PngText found = FindPngText(png.data(), png.size(), META_KEYWORD);
    if (found.text.size() > MAX_PNG_TEXT_BYTES || (found.problem != PngTextProblem::NONE && !found.text.empty()))
        std::abort();
    LabyrinthMeta meta;
    Palette palette;
    ReadLabyrinthMeta(png.data(), png.size(), meta, palette);
    if (found.problem == PngTextProblem::ABSENT && (meta.present || meta.ignored.problem != MetaProblem::NONE)) std::abort();
    if (found.problem != PngTextProblem::ABSENT) ExpectWithinLimits(meta, 0);

    LabyrinthMeta fromText;
    const MetaRefusal refusal = ParseMetaText(reinterpret_cast<const char*>(data), size, fromText, palette);
    if (refusal.problem == MetaProblem::NONE) ExpectWithinLimits(fromText, fromText.paletteRows);
    return 0;
}
