#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>

#include "game/trig.h"

namespace {

// Within one unit in the last place of the exact value (worked out to 400 bits).
bool WithinOneUlp(double got, double exact)
{
    return got == exact || got == std::nextafter(exact, 2.0) || got == std::nextafter(exact, -2.0);
}

TEST(Trig, SineAndCosineWithinOneUlpOfTheExactValues)
{
    struct Case {
        const char* what;
        double radians, sine, cosine;
    };
    // Headings in degrees (as floats) times the game's 0.0174532925, then plain radians.
    const Case cases[] = {
        {"0 degrees", 0.0, 0.0, 1.0},
        {"3 degrees", 0.0523598775, 0.05233595618319594, 0.9986295347577051},
        {"30 degrees", 0.523598775, 0.4999999994818579, 0.8660254040835881},
        {"45 degrees", 0.7853981624999999, 0.7071067805519557, 0.7071067818211394},
        {"60 degrees", 1.04719755, 0.8660254031861397, 0.5000000010362841},
        {"90 degrees", 1.5707963249999999, 1.0, 1.7948967369654108e-09},
        {"135 degrees", 2.3561944875, 0.707106783090323, -0.707106779282772},
        {"180 degrees", 3.1415926499999998, 3.5897934739308216e-09, -1.0},
        {"270 degrees", 4.712388975, -1.0, -5.384690210896232e-09},
        {"357 degrees", 6.2308254225, -0.052335963352943334, 0.9986295343819546},
        {"753 degrees", 13.1423292525, 0.5446390224204578, 0.8386705761244329},
        {"-45 degrees", -0.7853981624999999, -0.7071067805519557, 0.7071067818211394},
        {"-3 degrees", -0.0523598775, -0.05233595618319594, 0.9986295347577051},
        {"100000.1484375 degrees", 1745.3318407231054, -0.9843549256289499, 0.1761969931355939},
        {"-98765.3984375 degrees", -1723.7813878087304, -0.8151447338379769, -0.5792573373693369},
        {"a billionth", 1e-09, 1e-09, 1.0},
        {"pi/4", 0.7853981633974483, 0.7071067811865475, 0.7071067811865476},
        {"pi/2", 1.5707963267948966, 1.0, 6.123233995736766e-17},
        {"pi", 3.141592653589793, 1.2246467991473532e-16, -1.0},
        {"100", 100.0, -0.5063656411097588, 0.8623188722876839},
        {"12345.678", 12345.678, -0.7040813137533816, 0.7101193587160628},
        {"-2.5", -2.5, -0.5984721441039565, -0.8011436155469337},
    };
    for (const Case& c : cases) {
        EXPECT_PRED2(WithinOneUlp, Sine(c.radians), c.sine) << c.what;
        EXPECT_PRED2(WithinOneUlp, Cosine(c.radians), c.cosine) << c.what;
    }
    EXPECT_TRUE(std::isnan(Sine(INFINITY)) && std::isnan(Cosine(NAN)));
}

// Every heading a tenth of a degree apart over ten turns, as bits: this
// test runs in the native build and in the Windows build under Wine, and
// both must land on the same sum.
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
