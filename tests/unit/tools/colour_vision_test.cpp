// The colour-vision check against published values: CIEDE2000 against the
// test data of Sharma, Wu and Dalal (2005), the simulation against the values
// coloraide's tests give for Machado et al. (2009) at full severity.
#include <gtest/gtest.h>

#include "colour_vision.h"
#include "render/map_view.h"

namespace {

TEST(ColourVision, Ciede2000AsPublished)
{
    struct Case {
        CieLab first, second;
        double difference;
    };
    const Case cases[] = {
        {{50, 2.6772, -79.7751}, {50, 0, -82.7485}, 2.0425},
        {{50, 0, 0}, {50, -1, 2}, 2.3669},
        {{50, 2.49, -0.001}, {50, -2.49, 0.0009}, 7.1792},   // hues on either side of 180 degrees apart
        {{50, 2.49, -0.001}, {50, -2.49, 0.0011}, 7.2195},
        {{50, -0.001, 2.49}, {50, 0.0011, -2.49}, 4.7461},
        {{50, 2.5, 0}, {73, 25, -18}, 27.1492},
        {{60.2574, -34.0099, 36.2677}, {60.4626, -34.1751, 39.4387}, 1.2644},
        {{2.0776, 0.0795, -1.1350}, {0.9033, -0.0636, -0.5514}, 0.9082},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(Ciede2000(c.first, c.second), c.difference, 0.00005) << c.difference;
        EXPECT_NEAR(Ciede2000(c.second, c.first), c.difference, 0.00005) << "either way round";
    }
}

TEST(ColourVision, SimulationAsPublished)
{
    struct Case {
        Srgb colour;
        Srgb seen[3];   // protanopia, deuteranopia, tritanopia
    };
    const Case cases[] = {
        {{255, 0, 0}, {{108.79, 95.027, -12.596}, {163.22, 144.28, -28.312}, {281.76, -79.111, 14.888}}},
        {{0, 128, 0}, {{131.07, 114.46, -26.091}, {119.39, 106.36, 24.233}, {-34.707, 123.82, 107.76}}},
        {{0, 0, 255}, {{-124.94, 88.706, 260.74}, {-131.27, 61.499, 251.48}, {-117.27, 107.2, 149.76}}},
        {{238, 130, 238}, {{120.65, 161.38, 241.7}, {151.4, 175.26, 234.64}, {243.86, 141.14, 173.06}}},
    };
    for (const Case& c : cases) {
        for (int k = 0; k < 3; ++k) {
            const Srgb seen = SimulateVision(c.colour, Vision(VISION_PROTANOPIA + k));
            EXPECT_NEAR(seen.r, c.seen[k].r, 0.01) << c.colour.r << " " << c.colour.g << " " << VisionName(Vision(k + 1));
            EXPECT_NEAR(seen.g, c.seen[k].g, 0.01);
            EXPECT_NEAR(seen.b, c.seen[k].b, 0.01);
        }
    }
}

// The map's arrow, hint and ghost, as three kinds, pass the check a labyrinth's
// colours must; the bundled start red and goal green do not, and the colour
// suggested in place of one of them does.
TEST(ColourVision, TheMapsColoursStandApartAndASuggestionSeparates)
{
    const MapColour map[] = {MAP_ARROW_COLOUR, MAP_HINT_COLOUR, MAP_GHOST_COLOUR};
    std::vector<UsedColour> overlay;
    for (size_t k = 0; k < 3; ++k)
        overlay.push_back({uint32_t(map[k].r) << 16 | uint32_t(map[k].g) << 8 | map[k].b, "wsg"[k], 1});
    EXPECT_TRUE(FindClosePairs(overlay).empty());

    std::vector<UsedColour> used = {{0x000000, 'w', 40}, {0xFF0000, 's', 1}, {0x00FF00, 'g', 1}, {0xFFFFFF, '.', 30}};
    const std::vector<ClosePair> pairs = FindClosePairs(used);
    ASSERT_EQ(pairs.size(), 1u);
    EXPECT_EQ(pairs[0].first, 1u);
    EXPECT_EQ(pairs[0].second, 2u);
    EXPECT_LT(pairs[0].difference[VISION_DEUTERANOPIA], TOO_CLOSE_CIEDE2000);
    EXPECT_GT(pairs[0].difference[VISION_FULL], TOO_CLOSE_CIEDE2000);
    uint32_t suggestion = 0;
    ASSERT_TRUE(SuggestColour(used, 2, suggestion));
    used[2].rgb = suggestion;
    EXPECT_TRUE(FindClosePairs(used).empty()) << std::hex << suggestion;
}

}  // namespace
