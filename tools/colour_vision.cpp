/*
 * Works out how far apart two 0xRRGGBB colours look under each simulated vision, and finds a
 * replacement when two are too close. A colour goes from sRGB to linear, through the vision's 3x3
 * matrix and back to unclipped sRGB, then to CIE L*a*b* under D65, where Ciede2000 compares two
 * values. FindClosePairs runs this for every vision on every pair of different kinds.
 * SuggestColour searches a coarse grid of 4096 colours for the one nearest the original that
 * clears the limit against every other kind under every vision.
 */
#include "colour_vision.h"

#include <cmath>

namespace {

const double PI = 3.14159265358979323846;

// Machado, Oliveira and Fernandes (2009), severity 1.0, on linear RGB.
const double VISION_MATRICES[VISION_COUNT][3][3] = {
    {{1.0, 0.0, 0.0}, {0.0, 1.0, 0.0}, {0.0, 0.0, 1.0}},
    {{0.152286, 1.052583, -0.204868}, {0.114503, 0.786281, 0.099216}, {-0.003882, -0.048116, 1.051998}},
    {{0.367322, 0.860646, -0.227968}, {0.280085, 0.672501, 0.047413}, {-0.011820, 0.042940, 0.968881}},
    {{1.255528, -0.076749, -0.178779}, {-0.078411, 0.930809, 0.147602}, {0.004733, 0.691367, 0.303900}},
};

// The sRGB transfer curve both ways, mirrored for the negative values a
// simulation can give, so the round trip loses nothing.
double LinearOf(double channel)
{
    // Working on the magnitude and restoring the sign keeps the curve odd, so a simulated channel
    // below zero maps back to the same negative value.
    const double v = std::fabs(channel) / 255.0;
    const double linear = v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    return channel < 0 ? -linear : linear;
}

double EncodedOf(double linear)
{
    const double v = std::fabs(linear);
    // The linear threshold 0.0031308 is where the two pieces of the sRGB curve meet, matching
    // 0.04045 on the encoded side.
    const double encoded = 255.0 * (v <= 0.0031308 ? v * 12.92 : 1.055 * std::pow(v, 1.0 / 2.4) - 0.055);
    return linear < 0 ? -encoded : encoded;
}

double LabCurve(double t)
{
    const double edge = 6.0 / 29.0;
    // Above (6/29)^3, about 0.008856, this takes the cube root. Below it, a straight line meets
    // the root at that point, so near-black values avoid the root's steep slope.
    return t > edge * edge * edge ? std::cbrt(t) : t / (3.0 * edge * edge) + 4.0 / 29.0;
}

Srgb SrgbOf(uint32_t rgb)
{
    return Srgb{double((rgb >> 16) & 0xFF), double((rgb >> 8) & 0xFF), double(rgb & 0xFF)};
}

double Degrees(double radians)
{
    return radians * 180.0 / PI;
}

double Radians(double degrees)
{
    return degrees * PI / 180.0;
}

// Hue angle in degrees, 0 to 360; 0 for a grey.
double HueOf(double a, double b)
{
    // atan2(0, 0) gives no meaningful angle, so a grey gets 0 explicitly.
    if (a == 0.0 && b == 0.0) return 0.0;
    const double h = Degrees(std::atan2(b, a));
    return h < 0 ? h + 360.0 : h;
}

// Near 0 for small chroma and near 1 for large; at chroma 25 the ratio is sqrt(1/2), about 0.707.
double Pow7Ratio(double chroma)
{
    const double c7 = std::pow(chroma, 7.0);
    return std::sqrt(c7 / (c7 + std::pow(25.0, 7.0)));
}

}  // namespace

const char* VisionName(Vision vision)
{
    switch (vision) {
    case VISION_FULL: return "full colour vision";
    case VISION_PROTANOPIA: return "protanopia";
    case VISION_DEUTERANOPIA: return "deuteranopia";
    case VISION_TRITANOPIA: return "tritanopia";
    // Values outside the enum, such as VISION_COUNT, give "?".
    default: return "?";
    }
}

Srgb SimulateVision(Srgb colour, Vision vision)
{
    const double linear[3] = {LinearOf(colour.r), LinearOf(colour.g), LinearOf(colour.b)};
    double seen[3];
    for (int row = 0; row < 3; ++row) {
        const double* m = VISION_MATRICES[vision][row];
        // Each output channel is one matrix row times the linear input; under the identity row for
        // full vision, the colour passes through unchanged.
        seen[row] = m[0] * linear[0] + m[1] * linear[1] + m[2] * linear[2];
    }
    return Srgb{EncodedOf(seen[0]), EncodedOf(seen[1]), EncodedOf(seen[2])};
}

CieLab LabOfSrgb(Srgb colour)
{
    const double r = LinearOf(colour.r), g = LinearOf(colour.g), b = LinearOf(colour.b);
    // Converts linear sRGB to XYZ, with X and Z divided by the D65 white's X and Z so that white
    // lands at 1 on each axis; white's Y is already 1.
    const double x = (0.4124564 * r + 0.3575761 * g + 0.1804375 * b) / 0.95047;
    const double y = 0.2126729 * r + 0.7151522 * g + 0.0721750 * b;
    const double z = (0.0193339 * r + 0.1191920 * g + 0.9503041 * b) / 1.08883;
    const double fx = LabCurve(x), fy = LabCurve(y), fz = LabCurve(z);
    return CieLab{116.0 * fy - 16.0, 500.0 * (fx - fy), 200.0 * (fy - fz)};
}

// As Sharma, Wu and Dalal (2005) set the formula out, hue corners included.
double Ciede2000(const CieLab& first, const CieLab& second)
{
    const double meanChroma = (std::hypot(first.a, first.b) + std::hypot(second.a, second.b)) / 2.0;
    // g stretches a* for low-chroma pairs: at mean chroma 0 it is 0.5, so a* is scaled by 1.5, and
    // it falls towards 0 as chroma grows.
    const double g = 0.5 * (1.0 - Pow7Ratio(meanChroma));
    const double a1 = (1.0 + g) * first.a, a2 = (1.0 + g) * second.a;
    const double c1 = std::hypot(a1, first.b), c2 = std::hypot(a2, second.b);
    const double h1 = HueOf(a1, first.b), h2 = HueOf(a2, second.b);
    // If either colour has zero chroma its hue means nothing, so the hue step is 0 and the mean
    // hue below stays the plain sum.
    const bool grey = c1 * c2 == 0.0;

    double hueStep = grey ? 0.0 : h2 - h1;
    // Wraps the step into -180 to 180: hues 350 and 10 give 10 - 350 = -340, which becomes 20.
    if (hueStep > 180.0) hueStep -= 360.0;
    if (hueStep < -180.0) hueStep += 360.0;
    const double deltaL = second.l - first.l;
    const double deltaC = c2 - c1;
    const double deltaH = 2.0 * std::sqrt(c1 * c2) * std::sin(Radians(hueStep / 2.0));

    const double meanL = (first.l + second.l) / 2.0;
    const double meanC = (c1 + c2) / 2.0;
    double meanH = h1 + h2;
    // Averages the short way round: hues 350 and 10 sum to 360 and differ by 340, so the mean is
    // (360 - 360) / 2 = 0, not 180.
    if (!grey) meanH = std::fabs(h1 - h2) <= 180.0 ? meanH / 2.0 : (meanH < 360.0 ? meanH + 360.0 : meanH - 360.0) / 2.0;
    const double t = 1.0 - 0.17 * std::cos(Radians(meanH - 30.0)) + 0.24 * std::cos(Radians(2.0 * meanH)) +
                     0.32 * std::cos(Radians(3.0 * meanH + 6.0)) - 0.20 * std::cos(Radians(4.0 * meanH - 63.0));
    // Peaks at 30 when the mean hue is 275 and fades within a few tens of degrees either side. rt
    // then couples the chroma and hue terms in the final root.
    const double rotation = 30.0 * std::exp(-std::pow((meanH - 275.0) / 25.0, 2.0));
    const double rt = -2.0 * Pow7Ratio(meanC) * std::sin(Radians(2.0 * rotation));
    const double lightness = (meanL - 50.0) * (meanL - 50.0);
    const double sl = 1.0 + 0.015 * lightness / std::sqrt(20.0 + lightness);
    const double sc = 1.0 + 0.045 * meanC;
    const double sh = 1.0 + 0.015 * meanC * t;
    const double l = deltaL / sl, c = deltaC / sc, h = deltaH / sh;
    return std::sqrt(l * l + c * c + h * h + rt * c * h);
}

double SeenDifference(uint32_t first, uint32_t second, Vision vision)
{
    return Ciede2000(LabOfSrgb(SimulateVision(SrgbOf(first), vision)),
                     LabOfSrgb(SimulateVision(SrgbOf(second), vision)));
}

std::vector<ClosePair> FindClosePairs(const std::vector<UsedColour>& colours)
{
    std::vector<ClosePair> pairs;
    for (size_t i = 0; i < colours.size(); ++i) {
        for (size_t j = i + 1; j < colours.size(); ++j) {
            if (colours[i].kind == colours[j].kind) continue;
            ClosePair pair = {i, j, {}};
            bool close = false;
            for (int v = 0; v < VISION_COUNT; ++v) {
                pair.difference[v] = SeenDifference(colours[i].rgb, colours[j].rgb, Vision(v));
                // A pair is close if any one vision, full vision included, puts it under the
                // limit; all four differences are kept for the report.
                close = close || pair.difference[v] < TOO_CLOSE_CIEDE2000;
            }
            if (close) pairs.push_back(pair);
        }
    }
    return pairs;
}

bool SuggestColour(const std::vector<UsedColour>& colours, size_t replaced, uint32_t& suggestion)
{
    // The colours to stand apart from, as each vision sees them, worked out once.
    std::vector<CieLab> others[VISION_COUNT];
    for (const UsedColour& used : colours) {
        // Colours of the replaced colour's own kind, itself included, are not obstacles.
        if (used.kind == colours[replaced].kind) continue;
        for (int v = 0; v < VISION_COUNT; ++v) others[v].push_back(LabOfSrgb(SimulateVision(SrgbOf(used.rgb), Vision(v))));
    }
    const CieLab original = LabOfSrgb(SrgbOf(colours[replaced].rgb));
    bool found = false;
    double nearest = 0.0;
    for (uint32_t candidate = 0; candidate < 4096; ++candidate) {
        // Each 4-bit field times 17 spans 0 to 255: candidate 0xF80 gives 255 136 0.
        const uint32_t rgb = ((candidate >> 8) * 17) << 16 | (((candidate >> 4) & 15) * 17) << 8 | (candidate & 15) * 17;
        const double distance = Ciede2000(original, LabOfSrgb(SrgbOf(rgb)));
        // Skips the costly vision checks unless this candidate is strictly nearer than the best so
        // far, so on a tie the lower candidate wins.
        if (found && distance >= nearest) continue;
        bool apart = true;
        // Stops at the first vision and other colour that fall under the limit.
        for (int v = 0; v < VISION_COUNT && apart; ++v) {
            const CieLab seen = LabOfSrgb(SimulateVision(SrgbOf(rgb), Vision(v)));
            for (size_t k = 0; k < others[v].size() && apart; ++k) apart = Ciede2000(seen, others[v][k]) >= TOO_CLOSE_CIEDE2000;
        }
        if (!apart) continue;
        found = true;
        nearest = distance;
        suggestion = rgb;
    }
    return found;
}
