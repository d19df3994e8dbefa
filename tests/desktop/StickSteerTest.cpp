#include <gtest/gtest.h>

#include <cmath>

#include "desktop/SdlInput.h"
#include "desktop/StickSteer.h"

using namespace outpost;

namespace {

TEST(StickSteerTest, KeysGiveUnitDirectionsAndOppositesCancel) {
    struct Case {
        bool up, down, left, right;
        float x, y;
    };
    const float d = std::sqrt(0.5f);
    const Case cases[] = {
        {false, false, false, false, 0, 0}, {true, false, false, false, 0, 1},
        {false, true, false, false, 0, -1}, {false, false, true, false, -1, 0},
        {false, false, false, true, 1, 0},  {true, false, false, true, d, d},
        {false, true, true, false, -d, -d}, {true, true, false, false, 0, 0},
        {true, true, true, false, -1, 0},
    };
    for (const Case& c : cases) {
        Vector2 v = StickSteer::KeyDirection(c.up, c.down, c.left, c.right);
        EXPECT_NEAR(v.x, c.x, 1e-5) << c.up << c.down << c.left << c.right;
        EXPECT_NEAR(v.y, c.y, 1e-5) << c.up << c.down << c.left << c.right;
    }
}

TEST(StickSteerTest, TheControllerStickRestsInsideItsDeadZone) {
    // Small wobbles of a resting stick steer nothing.
    EXPECT_EQ(StickSteer::PadDirection(3000, -4000).Length(), 0);
    // Full right is full right; up on the stick (negative y in SDL) is up the screen.
    Vector2 right = StickSteer::PadDirection(32767, 0);
    EXPECT_NEAR(right.x, 1, 1e-4);
    EXPECT_NEAR(right.y, 0, 1e-4);
    Vector2 up = StickSteer::PadDirection(0, -32768);
    EXPECT_NEAR(up.y, 1, 1e-3);
    // Just past the dead zone the push is small, and it grows with the stick.
    float past = StickSteer::PadDirection(static_cast<int>(0.25f * 32767), 0).Length();
    EXPECT_GT(past, 0);
    EXPECT_LT(past, 0.15f);
    EXPECT_GT(StickSteer::PadDirection(static_cast<int>(0.6f * 32767), 0).Length(), past);
}

TEST(StickSteerTest, SteeringIsTheTouchADragWouldBe) {
    SdlInput input;
    input.SetScreenSize(1280, 720);
    StickSteer stick;
    const float fullDrag = 128;

    // First frame: the touch goes down at the middle of the screen.
    EXPECT_TRUE(stick.Update(input, {1, 0}, fullDrag));
    input.BeginFrame(0);
    EXPECT_TRUE(input.TouchDown());
    EXPECT_EQ(input.DownPosition().x, 640);
    EXPECT_EQ(input.DownPosition().y, 360);
    // Held at a full drag's length the way the stick points.
    stick.Update(input, {0, 1}, fullDrag);
    input.BeginFrame(0);
    EXPECT_FALSE(input.TouchDown());
    EXPECT_TRUE(input.TouchHeld());
    EXPECT_NEAR(input.TouchPosition().x, 640, 1e-3);
    EXPECT_NEAR(input.TouchPosition().y, 360 + 128, 1e-3);
    // Half a push, half the drag.
    stick.Update(input, {-0.5f, 0}, fullDrag);
    input.BeginFrame(0);
    EXPECT_NEAR(input.TouchPosition().x, 640 - 64, 1e-3);
    // Let go: the touch lifts, once.
    EXPECT_FALSE(stick.Update(input, {0, 0}, fullDrag));
    input.BeginFrame(0);
    EXPECT_TRUE(input.TouchUp());
    EXPECT_FALSE(input.TouchHeld());
    stick.Update(input, {0, 0}, fullDrag);
    input.BeginFrame(0);
    EXPECT_FALSE(input.TouchUp());
}

}  // namespace
