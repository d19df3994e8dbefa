/*
 * Runs ParseWindowSize over a table of strings and checks the verdict, both numbers of an accepted
 * size, and that a refused one leaves the width untouched.
 */
#include <gtest/gtest.h>

#include <string>

#include "desktop/DesktopApp.h"

using namespace outpost;

namespace {

TEST(DesktopAppTest, WindowSizesAreWidthByHeight) {
    struct Case {
        const char* text;
        bool ok;
        int width, height;
    };
    const Case cases[] = {
        {"1280x720", true, 1280, 720}, {"800X600", true, 800, 600}, {"64x64", true, 64, 64},
        {"63x720", false, 0, 0},       {"1280x", false, 0, 0},      {"x720", false, 0, 0},
        {"1280*720", false, 0, 0},     {"1280x720x", false, 0, 0},  {" 1280x720", false, 0, 0},
        {"-1280x720", false, 0, 0},    {"99999x720", false, 0, 0},  {"", false, 0, 0},
    };
    for (const Case& c : cases) {
        // No case expects -1, so a width still at -1 after a refusal shows that nothing was
        // written to it.
        int w = -1, h = -1;
        EXPECT_EQ(ParseWindowSize(c.text, w, h), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(w, c.width) << c.text;
            EXPECT_EQ(h, c.height) << c.text;
        } else {
            // A refused size leaves the caller's values alone.
            EXPECT_EQ(w, -1) << c.text;
        }
    }
}

}  // namespace
