#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Motion.h"
#include "platform/Scene.h"
#include "platform/Services.h"

using namespace outpost;

namespace {

// Owns the routines under test.
class Owner final : public Component {};

class MotionTest : public testing::Test {
protected:
    Services services;
    Scene scene{services};
    Owner* owner = scene.CreateObject("owner")->AddComponent<Owner>();
    std::vector<float> seen;

    // Starts a motion in a frame of step `frame`, as a routine started from a tick would.
    RoutineId StartIn(float frame, float duration) {
        scene.Frame(frame);
        return owner->StartRoutine(
            MotionOver(scene, duration, [this](float u) { seen.push_back(u); }));
    }
};

TEST_F(MotionTest, AddsEachFrameStepBeforeTheUpdateAndEndsExactlyOnOne) {
    struct Case {
        float duration, frame, timeScale;
        std::vector<float> expected;
        int framesToEnd;  // frames after the start until the routine has ended
    };
    const Case cases[] = {
        // The last step overshoots (1.2 / 1 clamped), then the end value once more.
        {1.0f, 0.3f, 1, {0.3f, 0.6f, 0.9f, 1.0f, 1.0f}, 4},
        // Landing exactly on the duration still waits one frame before the end value.
        {0.5f, 0.25f, 1, {0.5f, 1.0f, 1.0f}, 2},
        // A step longer than the whole motion.
        {0.1f, 0.5f, 1, {1.0f, 1.0f}, 1},
        // Game time, not real time: half speed takes twice the frames.
        {0.5f, 0.25f, 0.5f, {0.25f, 0.5f, 0.75f, 1.0f, 1.0f}, 4},
        // Nothing to wait for.
        {0.0f, 0.1f, 1, {1.0f}, 0},
        {-1.0f, 0.1f, 1, {1.0f}, 0},
    };
    for (const Case& c : cases) {
        Services svc;
        Scene s(svc);
        s.GetTime().timeScale = c.timeScale;
        auto* o = s.CreateObject("o")->AddComponent<Owner>();
        std::vector<float> calls;
        s.Frame(c.frame);
        RoutineId id =
            o->StartRoutine(MotionOver(s, c.duration, [&](float u) { calls.push_back(u); }));
        int frames = 0;
        while (s.Routines().IsRunning(id) && frames < 100) {
            s.Frame(c.frame);
            ++frames;
        }
        std::string label = "duration " + std::to_string(c.duration) + ", frame " +
                            std::to_string(c.frame) + ", scale " + std::to_string(c.timeScale);
        EXPECT_EQ(frames, c.framesToEnd) << label;
        ASSERT_EQ(calls.size(), c.expected.size()) << label;
        for (size_t i = 0; i < calls.size(); ++i)
            EXPECT_NEAR(calls[i], c.expected[i], 1e-5f) << label << ", call " << i;
        EXPECT_EQ(calls.back(), 1.0f) << label;
    }
}

TEST_F(MotionTest, AZeroStepNeverEndsWhileFramesGoOn) {
    scene.GetTime().timeScale = 0;
    RoutineId id = StartIn(0.1f, 1);
    for (int i = 0; i < 200; ++i)
        scene.Frame(0.1f);
    EXPECT_TRUE(scene.Routines().IsRunning(id));
    // Updated every frame (the start and 200 frames), standing at 0.
    ASSERT_EQ(seen.size(), 201u);
    for (float u : seen)
        EXPECT_EQ(u, 0.0f);

    // Unpausing carries on from where it stood.
    scene.GetTime().timeScale = 1;
    scene.Frame(0.5f);
    EXPECT_NEAR(seen.back(), 0.5f, 1e-6f);
}

TEST_F(MotionTest, AnAwaitingRoutineGoesOnAfterTheEndValue) {
    std::vector<std::string> log;
    auto walk = [&]() -> Routine {
        log.push_back("before");
        co_await MotionOver(scene, 0.5f, [&](float u) { log.push_back(std::to_string(u)); });
        log.push_back("after");
    };
    scene.Frame(0.25f);
    owner->StartRoutine(walk());
    EXPECT_EQ(log, (std::vector<std::string>{"before", std::to_string(0.5f)}));
    scene.Frame(0.25f);
    scene.Frame(0.25f);
    EXPECT_EQ(log, (std::vector<std::string>{"before", std::to_string(0.5f), std::to_string(1.0f),
                                             std::to_string(1.0f), "after"}));
}

TEST_F(MotionTest, StoppingTheOwnerLeavesTheLastValue) {
    RoutineId id = StartIn(0.25f, 1);
    scene.Frame(0.25f);
    owner->Object().SetActive(false);
    for (int i = 0; i < 10; ++i)
        scene.Frame(0.25f);
    EXPECT_FALSE(scene.Routines().IsRunning(id));
    EXPECT_EQ(seen, (std::vector<float>{0.25f, 0.5f}));
}

}  // namespace
