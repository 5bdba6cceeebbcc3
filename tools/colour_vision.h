// How a labyrinth's colours look to players who miss one kind of cone, and
// which of them such a player cannot tell apart: for `check --colour-vision`.
//
// Protanopia, deuteranopia and tritanopia are simulated with the matrices of
// Machado, Oliveira and Fernandes (2009) at full severity, applied to linear
// sRGB. Two colours are too close when their CIEDE2000 difference, as one of
// those players or a player with full colour vision sees them, is under
// TOO_CLOSE_CIEDE2000.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

enum Vision { VISION_FULL, VISION_PROTANOPIA, VISION_DEUTERANOPIA, VISION_TRITANOPIA, VISION_COUNT };
const char* VisionName(Vision vision);   // "deuteranopia"

// About the difference between two category colours of a chart read at a
// glance; the game's own map colours are 24 apart at the least.
const double TOO_CLOSE_CIEDE2000 = 20.0;

struct Srgb {
    double r, g, b;   // 0 to 255; a simulated colour may lie outside
};
struct CieLab {
    double l, a, b;
};

// The colour as a player of `vision` sees it, in sRGB (not clipped).
Srgb SimulateVision(Srgb colour, Vision vision);
// CIE L*a*b* under D65 of an sRGB colour.
CieLab LabOfSrgb(Srgb colour);
double Ciede2000(const CieLab& first, const CieLab& second);
// The two colours' difference as a player of `vision` sees them.
double SeenDifference(uint32_t first, uint32_t second, Vision vision);   // 0xRRGGBB each

// A colour the labyrinth uses: its kind as `check` draws it ('w', 's', 'g',
// '.' the plain floor, 't' a tinted floor) and its cells.
struct UsedColour {
    uint32_t rgb;
    char kind;
    size_t cells;
};
struct ClosePair {
    size_t first, second;                 // into the used colours
    double difference[VISION_COUNT];      // as each vision sees them
};
// Every pair of colours of different kinds too close for some vision.
std::vector<ClosePair> FindClosePairs(const std::vector<UsedColour>& colours);
// The colour nearest `colours[replaced]` (as full colour vision sees it) of
// the 4096 with channels in steps of 17 that stands TOO_CLOSE_CIEDE2000 apart,
// for every vision, from every used colour of another kind; false when none does.
bool SuggestColour(const std::vector<UsedColour>& colours, size_t replaced, uint32_t& suggestion);
