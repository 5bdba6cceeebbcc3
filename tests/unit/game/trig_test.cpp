#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>

#include "game/trig.h"

namespace {

bool WithinOneUlp(double got, double exact)
{
    return got == exact || got == std::nextafter(exact, 2.0) || got == std::nextafter(exact, -2.0);
}

// Headings in degrees (floats) times the game's 0.0174532925, and plain
// radians; the exact values worked out to 400 bits.
TEST(Trig, SineAndCosineWithinOneUlpOfTheExactValues)
{
    const struct {
        double radians, sine, cosine;
    } cases[] = {
        {0.0, 0.0, 1.0},
        {0.0523598775, 0.05233595618319594, 0.9986295347577051},             // 3 degrees
        {0.523598775, 0.4999999994818579, 0.8660254040835881},               // 30
        {0.7853981624999999, 0.7071067805519557, 0.7071067818211394},        // 45
        {1.5707963249999999, 1.0, 1.7948967369654108e-09},                   // 90
        {2.3561944875, 0.707106783090323, -0.707106779282772},               // 135
        {3.1415926499999998, 3.5897934739308216e-09, -1.0},                  // 180
        {4.712388975, -1.0, -5.384690210896232e-09},                         // 270
        {6.2308254225, -0.052335963352943334, 0.9986295343819546},           // 357
        {-0.7853981624999999, -0.7071067805519557, 0.7071067818211394},      // -45
        {1745.3318407231054, -0.9843549256289499, 0.1761969931355939},       // 100000.1484375
        {0.7853981633974483, 0.7071067811865475, 0.7071067811865476},        // pi / 4
        {1.5707963267948966, 1.0, 6.123233995736766e-17},                    // pi / 2
        {12345.678, -0.7040813137533816, 0.7101193587160628},
    };
    for (const auto& c : cases) {
        EXPECT_PRED2(WithinOneUlp, Sine(c.radians), c.sine) << c.radians;
        EXPECT_PRED2(WithinOneUlp, Cosine(c.radians), c.cosine) << c.radians;
    }
    EXPECT_TRUE(std::isnan(Sine(INFINITY)) && std::isnan(Cosine(NAN)));
}

// Ten turns a tenth of a degree at a time, summed as bits: the native build
// and the Windows build under Wine must both land on this sum.
TEST(Trig, TheSameBitsInEveryBuild)
{
    uint64_t sum = 14695981039346656037ull;
    for (int tenths = -36000; tenths <= 36000; ++tenths) {
        const double radians = float(tenths * 0.1f) * 0.0174532925;
        for (const double value : {Sine(radians), Cosine(radians)}) {
            uint64_t bits;
            std::memcpy(&bits, &value, sizeof bits);
            sum = (sum ^ bits) * 1099511628211ull;
        }
    }
    EXPECT_EQ(sum, 3887258936704896533ull);
}

}  // namespace
