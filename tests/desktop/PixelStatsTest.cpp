/*
 * Builds tiny images from lists of colours and checks what PixelStats makes of them: counts, order
 * by frequency, shares within a tolerance and the text report.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "desktop/PixelStats.h"

using namespace outpost;

namespace {

// Packs the pixels as three bytes each, red first, with no padding: two pixels give six bytes.
std::vector<uint8_t> Image(const std::vector<Rgb>& pixels) {
    std::vector<uint8_t> rgb;
    for (Rgb p : pixels)
        rgb.insert(rgb.end(), {p.r, p.g, p.b});
    return rgb;
}

TEST(PixelStatsTest, CountsColoursMostFrequentFirst) {
    Rgb ground{68, 83, 89}, sky{92, 140, 184}, rocket{217, 71, 43};
    std::vector<Rgb> px(10, ground);
    px[0] = px[1] = px[2] = sky;
    px[3] = rocket;
    px[4] = {70, 80, 90};  // a shade of the ground: near it, not it
    // The ten pixels are now five ground, three sky, one rocket and one near shade.
    PixelStats stats(Image(px), 5, 2);

    EXPECT_EQ(stats.PixelCount(), 10u);
    EXPECT_EQ(stats.DistinctColours(), 4u);
    ASSERT_EQ(stats.ByFrequency().size(), 4u);
    EXPECT_EQ(stats.ByFrequency()[0].colour, ground);
    EXPECT_EQ(stats.ByFrequency()[0].count, 5u);
    EXPECT_EQ(stats.ByFrequency()[1].colour, sky);
    EXPECT_DOUBLE_EQ(stats.ShareNear(ground, 0), 0.5);
    // The near shade is off by 2, 3 and 1, so a tolerance of 3 takes it in: 6 of 10.
    EXPECT_DOUBLE_EQ(stats.ShareNear(ground, 3), 0.6);
    EXPECT_DOUBLE_EQ(stats.ShareNear({0, 0, 0}, 6), 0.0);

    // The smoke test reads these lines.
    std::string report = stats.Report(2, &ground, 3);
    EXPECT_NE(report.find("pixels 10\n"), std::string::npos);
    EXPECT_NE(report.find("distinct 4\n"), std::string::npos);
    EXPECT_NE(report.find("colour 68 83 89 share 0.5000\n"), std::string::npos);
    EXPECT_NE(report.find("colour 92 140 184 share 0.3000\n"), std::string::npos);
    // The report was limited to two colours.
    EXPECT_EQ(report.find("colour 217 71 43"), std::string::npos);
    EXPECT_NE(report.find("ground 68 83 89 share 0.6000\n"), std::string::npos);
}

TEST(PixelStatsTest, ShortOrEmptyBuffersCountOnlyWhatIsThere) {
    PixelStats empty({}, 0, 0);
    EXPECT_EQ(empty.PixelCount(), 0u);
    // No pixels must give a share of zero, not the NaN of 0 / 0.
    EXPECT_EQ(empty.ShareNear({1, 2, 3}, 255), 0.0);
    // A buffer shorter than its stated size is read as far as it goes.
    PixelStats partial(Image({{1, 1, 1}, {2, 2, 2}}), 10, 10);
    EXPECT_EQ(partial.PixelCount(), 2u);
    // A null ground leaves its line out.
    EXPECT_EQ(partial.Report(5, nullptr, 0).find("ground"), std::string::npos);
}

}  // namespace
