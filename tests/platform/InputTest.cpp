/*
 * Checks how touch events become per-frame answers. Events wait until BeginFrame, which applies
 * those due by the frame's time; the queries then describe that frame until the next one begins.
 * Presses and releases that fall between two frames are spread over successive frames, so a quick
 * tap is not lost. Timed scripts and direct calls are held to the same rules.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Input.h"

namespace outpost {
namespace {

using Phase = ScriptedInput::Phase;

// One frame's answers as letters: D down, H held, U up ("" when nothing).
std::string Frame(const ScriptedInput& input) {
    // The letters can combine: the frame of a press is also a held one and reads DH, while the
    // frame of a release is no longer held and reads U alone.
    std::string s;
    if (input.TouchDown()) s += 'D';
    if (input.TouchHeld()) s += 'H';
    if (input.TouchUp()) s += 'U';
    return s;
}

// The input is taken by reference and keeps its state, so a second call goes on where the first
// ended. Answers are read after BeginFrame, since they change there.
std::vector<std::string> Play(ScriptedInput& input, const std::vector<double>& frames) {
    std::vector<std::string> seen;
    for (double t : frames) {
        input.BeginFrame(t);
        seen.push_back(Frame(input));
    }
    return seen;
}

TEST(ScriptedInput, ScriptGivesDownHeldAndUpFrames) {
    struct Case {
        const char* name;
        std::vector<ScriptedInput::Event> script;
        std::vector<std::string> expected;  // frames at 0.1, 0.2, ... 0.5
    };
    const Vector2 p{10, 20};
    // In the case of two taps the four events are due at 0.2, but a change that would hide the one
    // before it is put off: press at 0.2, release at 0.3, press at 0.4, release at 0.5.
    const Case cases[] = {
        {"press, hold, release",
         {{0.05, Phase::Down, p}, {0.15, Phase::Held, p}, {0.25, Phase::Up, p}},
         {"DH", "H", "U", "", ""}},
        {"tap between two frames",
         {{0.11, Phase::Down, p}, {0.12, Phase::Up, p}},
         {"", "DH", "U", "", ""}},
        {"tap and press again between two frames",
         {{0.11, Phase::Down, p}, {0.12, Phase::Up, p}, {0.13, Phase::Down, p}},
         {"", "DH", "U", "DH", "H"}},
        {"two taps between two frames",
         {{0.11, Phase::Down, p},
          {0.12, Phase::Up, p},
          {0.13, Phase::Down, p},
          {0.14, Phase::Up, p}},
         {"", "DH", "U", "DH", "U"}},
        {"event at the frame's time applies in that frame",
         {{0.2, Phase::Down, p}, {0.3, Phase::Up, p}},
         {"", "DH", "U", "", ""}},
        {"held with no down puts the touch down",
         {{0.05, Phase::Held, p}, {0.15, Phase::Held, p}},
         {"DH", "H", "H", "H", "H"}},
        {"release with no touch is ignored",
         {{0.05, Phase::Up, p}, {0.15, Phase::Down, p}},
         {"", "DH", "H", "H", "H"}},
        {"second down while held is no new press",
         {{0.05, Phase::Down, p}, {0.15, Phase::Down, p}, {0.35, Phase::Up, p}},
         {"DH", "H", "H", "U", ""}},
        {"script out of order is sorted by time",
         {{0.25, Phase::Up, p}, {0.05, Phase::Down, p}},
         {"DH", "H", "U", "", ""}},
    };
    for (const Case& c : cases) {
        // A new input for each case, so that no touch or waiting event carries over.
        ScriptedInput input;
        input.SetScript(c.script);
        EXPECT_EQ(Play(input, {0.1, 0.2, 0.3, 0.4, 0.5}), c.expected) << c.name;
    }
}

TEST(ScriptedInput, PositionFollowsTheTouch) {
    ScriptedInput input;
    input.SetScript({{0.05, Phase::Down, {1, 1}},
                     {0.06, Phase::Held, {2, 2}},
                     {0.15, Phase::Held, {3, 3}},
                     {0.16, Phase::Up, {4, 4}},
                     {0.25, Phase::Up, {9, 9}}});  // no touch: ignored, position too
    // The press and the move are both due and can share a frame, so the later position counts. In
    // the next frame the move and the release share one in the same way, and the release brings
    // its own position.
    input.BeginFrame(0.1);
    EXPECT_EQ(input.TouchPosition(), (Vector2{2, 2}));
    input.BeginFrame(0.2);
    EXPECT_TRUE(input.TouchUp());
    EXPECT_EQ(input.TouchPosition(), (Vector2{4, 4}));
    input.BeginFrame(0.3);
    EXPECT_EQ(input.TouchPosition(), (Vector2{4, 4}));
}

TEST(ScriptedInput, ScriptFinishesOnlyWhenTheLastReleaseWasShown) {
    ScriptedInput input;
    input.SetScript({{0.01, Phase::Down, {}}, {0.02, Phase::Up, {}}});
    EXPECT_FALSE(input.ScriptFinished());
    // Both events are due by now, so the script's end depends on what has been shown, not on the
    // time alone.
    input.BeginFrame(0.1);
    EXPECT_FALSE(input.ScriptFinished());  // the release waits for the next frame
    input.BeginFrame(0.2);
    EXPECT_TRUE(input.TouchUp());
    EXPECT_TRUE(input.ScriptFinished());
}

TEST(ScriptedInput, DirectCallsApplyAtTheNextFrame) {
    ScriptedInput input;
    input.Press({5, 6});
    EXPECT_FALSE(input.TouchHeld());  // not before the frame begins
    input.BeginFrame(0);
    EXPECT_EQ(Frame(input), "DH");
    EXPECT_EQ(input.TouchPosition(), (Vector2{5, 6}));

    input.Move({7, 8});
    input.BeginFrame(0.1);
    EXPECT_EQ(Frame(input), "H");
    EXPECT_EQ(input.TouchPosition(), (Vector2{7, 8}));

    // Release takes no position, so the pointer stays where the last move left it.
    input.Release();
    input.BeginFrame(0.2);
    EXPECT_EQ(Frame(input), "U");
    EXPECT_EQ(input.TouchPosition(), (Vector2{7, 8}));

    // Moving without a touch only moves the pointer.
    input.Move({1, 2});
    input.BeginFrame(0.3);
    EXPECT_EQ(Frame(input), "");
    EXPECT_EQ(input.TouchPosition(), (Vector2{1, 2}));

    // A press and release between two frames is still a tap.
    input.Press({3, 3});
    // Both calls come before a frame begins, yet the press and the release get a frame each, as in
    // a script. The third frame shows that neither is repeated.
    input.Release();
    EXPECT_EQ(Play(input, {0.4, 0.5, 0.6}), (std::vector<std::string>{"DH", "U", ""}));
}

}  // namespace
}  // namespace outpost
