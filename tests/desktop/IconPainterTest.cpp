/*
 * Checks that IconPainter::Classify picks the expected glyph from a sprite name alone. Each Case
 * pairs a name with its glyph, and the parameterised test runs once per pair. The lambda at the
 * end turns the sprite name into the test's name.
 */
#include <gtest/gtest.h>

#include <string>

#include "desktop/IconPainter.h"

using namespace outpost;
using Glyph = IconPainter::Glyph;

namespace {

struct Case {
    const char* sprite;
    Glyph glyph;
};

// The case's name, where a failure is reported.
void PrintTo(const Case& c, std::ostream* os) {
    *os << c.sprite;
}

class IconPainterTest : public testing::TestWithParam<Case> {};

TEST_P(IconPainterTest, PicksTheGlyphFromTheWordsOfTheName) {
    EXPECT_EQ(IconPainter::Classify(GetParam().sprite), GetParam().glyph)
        << "sprite \"" << GetParam().sprite << "\"";
}

// The names the level content uses, and the combinations where word order would mislead.
INSTANTIATE_TEST_SUITE_P(
    Names, IconPainterTest,
    testing::Values(Case{"icon_oil", Glyph::Oil}, Case{"icon_plastic", Glyph::Plastic},
                    Case{"icon_food", Glyph::Food}, Case{"icon_iron", Glyph::Iron},
                    Case{"OilIcon", Glyph::Oil}, Case{"hp_fill", Glyph::Fill},
                    Case{"hp_frame", Glyph::Frame}, Case{"fuel_fill", Glyph::Fill},
                    Case{"hp_warning", Glyph::Warning}, Case{"warning_storage", Glyph::Warning},
                    Case{"switch_off", Glyph::Off}, Case{"panel_closed", Glyph::Lock},
                    Case{"panel_plate", Glyph::Plate}, Case{"panel_plate_rocket", Glyph::Plate},
                    Case{"hud_panel", Glyph::Plate}, Case{"hud_rocket", Glyph::Rocket},
                    Case{"level_plate", Glyph::Plate}, Case{"no_connection", Glyph::Plate},
                    Case{"joystick", Glyph::Joystick}, Case{"depot_timer", Glyph::Timer},
                    Case{"depot_offer", Glyph::Video}, Case{"smoke_puff", Glyph::Puff},
                    Case{"lab_none", Glyph::Flask}, Case{"label_bg", Glyph::Plate},
                    Case{"store_sign", Glyph::Panel}, Case{"", Glyph::Panel},
                    Case{"white", Glyph::Panel}),
    [](const testing::TestParamInfo<Case>& param_info) {
        std::string name = param_info.param.sprite;
        // GoogleTest allows only letters, digits and underscores here. The cast matters because
        // isalnum is undefined for a negative char.
        for (char& c : name)
            if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
        // A test name may not be empty, so the sprite "" is listed as "empty". Names must also be
        // unique within the suite: sprites such as "a-b" and "a_b" would clash.
        return name.empty() ? std::string("empty") : name;
    });

}  // namespace
