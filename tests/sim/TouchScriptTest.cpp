/*
 * Checks how scripted touches, written as text lines or as JSON, become timed input events, and
 * how bad scripts are refused. A parse returns a result that tests false on failure, with the
 * reason left in a string the caller passes in. The early tests pin accepted input in both
 * notations, the middle ones refusals of text held in memory, and the last goes through files,
 * where the path precedes the parser's own message.
 */
#include "sim/TouchScript.h"

#include <gtest/gtest.h>

#include <string>

#include "scene/SceneAssets.h"

using namespace outpost;

namespace {

TEST(TouchScript, TextLinesGiveTimedTouches) {
    std::string error;
    // Five lines give three events, because the comment and the blank line produce none. Leading
    // spaces, a tab and repeated spaces all separate values, and y = 0 still counts as on the
    // screen.
    auto events = ParseTouchScript(
        "# seconds phase x y\n"
        "0.5 down 640 360\n"
        "\n"
        "   0.9\theld  760.5 360\n"
        "2 up 760 0\n",
        TouchScreen{}, error);
    ASSERT_TRUE(events) << error;
    ASSERT_EQ(events->size(), 3u);
    EXPECT_DOUBLE_EQ((*events)[0].time, 0.5);
    EXPECT_EQ((*events)[0].phase, ScriptedInput::Phase::Down);
    EXPECT_EQ((*events)[0].position, (Vector2{640, 360}));
    EXPECT_EQ((*events)[1].phase, ScriptedInput::Phase::Held);
    EXPECT_FLOAT_EQ((*events)[1].position.x, 760.5f);
    EXPECT_EQ((*events)[2].phase, ScriptedInput::Phase::Up);
    EXPECT_EQ((*events)[2].position, (Vector2{760, 0}));
}

TEST(TouchScript, JsonGivesTheSameTouches) {
    std::string error;
    const TouchScreen screen;
    auto list = ParseTouchScript(
        R"([{"time": 0.5, "phase": "down", "x": 640, "y": 360},
            {"time": 2, "phase": "up", "x": 700, "y": 100}])",
        screen, error);
    ASSERT_TRUE(list) << error;
    auto object = ParseTouchScript(
        R"({"touches": [{"time": 0.5, "phase": "down", "x": 640, "y": 360},
                        {"time": 2, "phase": "up", "x": 700, "y": 100}]})",
        screen, error);
    ASSERT_TRUE(object) << error;
    // Both sizes are asserted before the loop, which indexes both results up to 1 and would read
    // past the end of a shorter one.
    ASSERT_EQ(list->size(), 2u);
    ASSERT_EQ(object->size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_EQ((*list)[i].time, (*object)[i].time);
        EXPECT_EQ((*list)[i].phase, (*object)[i].phase);
        EXPECT_EQ((*list)[i].position, (*object)[i].position);
    }
    // The loop would also pass if both notations were wrong in the same way, so one phase is
    // checked against a fixed value.
    EXPECT_EQ((*list)[1].phase, ScriptedInput::Phase::Up);
}

TEST(TouchScript, MistakesAreNamedWithTheirPlace) {
    const struct {
        const char* text;
        const char* problem;
    } cases[] = {
        {"0.5 down 640\n", "line 1: expected four values"},
        {"# fine\n0.5 press 640 360\n", "line 2: unknown phase \"press\""},
        {"x down 640 360\n", "line 1: time, x and y must be numbers"},
        {"0.5 down 640 360px\n", "line 1: time, x and y must be numbers"},
        {"-1 down 640 360\n", "not below 0"},
        {"1 down 1300 360\n", "1280 x 720 screen"},
        {"1 down 10 -5\n", "screen"},
        {"[{\"time\": 1, \"phase\": \"down\", \"x\": 1}]", "event 0"},
        {"[{\"time\": 1, \"phase\": \"tap\", \"x\": 1, \"y\": 1}]", "\"phase\""},
        {"[{\"time\": \"1\", \"phase\": \"up\", \"x\": 1, \"y\": 1}]", "numbers"},
        {"{\"taps\": []}", "\"touches\""},
        {"[1, 2", "not valid JSON"},
        // What the script says is echoed back escaped, never as terminal control.
        {"1 \x1b[2Jdown 10 10\n", "unknown phase \"\\x1b[2Jdown\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // A fresh string per case keeps an earlier message from satisfying this case's search.
        std::string error;
        EXPECT_FALSE(ParseTouchScript(c.text, TouchScreen{}, error));
        EXPECT_NE(error.find(c.problem), std::string::npos) << error;
    }
}

TEST(TouchScript, DeepNestingIsRefusedWithoutBuildingIt) {
    // The brackets balance and "touches" is present, so depth alone causes the refusal: 100000
    // lists inside one object, against a limit of 256 levels.
    const std::string deep =
        "{\"touches\": " + std::string(100000, '[') + std::string(100000, ']') + ", \"x\": 1}";
    std::string error;
    EXPECT_FALSE(ParseTouchScript(deep, TouchScreen{}, error));
    EXPECT_NE(error.find("not valid JSON (lists and objects nested deeper than 256 levels"),
              std::string::npos)
        << error;
}

TEST(TouchScript, FilesAreNamedInTheirProblems) {
    outpost::testing::TempAssets dir;
    dir.Write("touches.txt", "1 dwn 10 10\n");
    std::string error;
    EXPECT_FALSE(LoadTouchScript(dir.Path("touches.txt"), TouchScreen{}, error));
    EXPECT_NE(error.find(dir.Path("touches.txt") + ": line 1"), std::string::npos) << error;
    EXPECT_FALSE(LoadTouchScript(dir.Path("absent.txt"), TouchScreen{}, error));
    EXPECT_NE(error.find("absent.txt: cannot be read"), std::string::npos) << error;
    EXPECT_FALSE(LoadTouchScript(dir.Dir(), TouchScreen{}, error)) << "a directory";
    dir.Write("empty.txt", "");
    auto none = LoadTouchScript(dir.Path("empty.txt"), TouchScreen{}, error);
    // An empty file is a valid script without touches: the result is present, but its list is
    // empty.
    ASSERT_TRUE(none);
    EXPECT_TRUE(none->empty());
}

}  // namespace
