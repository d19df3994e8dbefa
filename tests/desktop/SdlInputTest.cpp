/*
 * Sends pointer events between frames and checks what the game would read once the next frame has
 * begun. The events take effect at BeginFrame, so a test calls Frame() before it reads the touch
 * state.
 */
#include <gtest/gtest.h>

#include "desktop/SdlInput.h"

using namespace outpost;

namespace {

class SdlInputTest : public testing::Test {
protected:
    SdlInput input;
    double t = 0;
    // The time is advanced before it is passed on, so the first frame begins at 1/60 s and the
    // times strictly rise.
    void Frame() { input.BeginFrame(t += 1.0 / 60); }
};

TEST_F(SdlInputTest, ATapWithinOneFrameIsDownInOneFrameAndUpInTheNext) {
    input.Press({100, 200});
    input.Release({110, 200});
    Frame();
    EXPECT_TRUE(input.TouchDown());
    EXPECT_TRUE(input.TouchHeld());
    EXPECT_FALSE(input.TouchUp());
    EXPECT_EQ(input.TouchPosition(), (Vector2{100, 200}));
    Frame();
    EXPECT_FALSE(input.TouchDown());
    EXPECT_FALSE(input.TouchHeld());
    EXPECT_TRUE(input.TouchUp());
    // The release's position waits together with the release: the frame before still read x = 100.
    EXPECT_EQ(input.TouchPosition(), (Vector2{110, 200}));
    Frame();
    EXPECT_FALSE(input.TouchUp());
}

TEST_F(SdlInputTest, DragsReportTheLatestPositionAndTheDownPlace) {
    input.Press({10, 10});
    Frame();
    input.Move({20, 15});
    input.Move({30, 25});
    Frame();
    EXPECT_FALSE(input.TouchDown());
    EXPECT_TRUE(input.TouchHeld());
    EXPECT_EQ(input.TouchPosition(), (Vector2{30, 25}));
    EXPECT_EQ(input.DownPosition(), (Vector2{10, 10}));
    // Hovering without a press only moves the position.
    input.Release({30, 25});
    Frame();
    input.Move({50, 50});
    Frame();
    EXPECT_FALSE(input.TouchHeld());
    EXPECT_EQ(input.TouchPosition(), (Vector2{50, 50}));
}

TEST_F(SdlInputTest, CancelReleasesWhereThePointerWasLastSeen) {
    input.Press({10, 10});
    Frame();
    input.Move({40, 40});
    // Cancel is given no position, so the release takes (40, 40), from a move that no frame has
    // read yet.
    input.Cancel();
    Frame();
    EXPECT_TRUE(input.TouchUp());
    EXPECT_EQ(input.TouchPosition(), (Vector2{40, 40}));
    // A second press or release without its counterpart is ignored.
    input.Release({1, 1});
    input.Cancel();
    Frame();
    EXPECT_FALSE(input.TouchUp());
    EXPECT_FALSE(input.TouchHeld());
}

TEST_F(SdlInputTest, WindowPositionsAreTurnedYUp) {
    input.SetScreenSize(800, 600);
    EXPECT_EQ(input.FromWindow(0, 0), (Vector2{0, 600}));
    // The flip is height minus y, here 600 - 599 = 1, so the last pixel row becomes 1 and not 0.
    EXPECT_EQ(input.FromWindow(799, 599), (Vector2{799, 1}));
    EXPECT_EQ(input.ScreenWidth(), 800);
    EXPECT_EQ(input.ScreenHeight(), 600);
}

}  // namespace
