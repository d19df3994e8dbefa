#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "platform/Scene.h"
#include "platform/Services.h"

using namespace outpost;

namespace {

constexpr float kFrame = 1.0f / 60;

// A component whose routines are written by each test.
class Host final : public Component {
public:
    std::vector<std::string> log;
    int ticks = 0;
    void Tick() override {
        ++ticks;
        log.push_back("tick");
    }
};

class RoutineTest : public testing::Test {
protected:
    Services services;
    Scene scene{services};
    Host* host = scene.CreateObject("host")->AddComponent<Host>();

    void Frames(int n, float dt = kFrame) {
        for (int i = 0; i < n; ++i)
            scene.Frame(dt);
    }
};

Routine WaitThen(Host* h, float seconds, bool* done) {
    co_await Wait::Seconds(seconds);
    *done = true;
    h->log.push_back("done");
}

TEST_F(RoutineTest, StartingRunsUpToTheFirstSuspension) {
    bool before = false, after = false;
    auto r = [&]() -> Routine {
        before = true;
        co_await Wait::NextFrame();
        after = true;
    };
    host->StartRoutine(r());
    EXPECT_TRUE(before);
    EXPECT_FALSE(after);
    Frames(1);
    EXPECT_TRUE(after);
}

TEST_F(RoutineTest, SecondsWaitResumesAfterTheTicksOfTheFirstDueFrame) {
    struct Case {
        float wait, frame;
        int frames;  // frames until resumed
    };
    const Case cases[] = {
        {1.0f, 0.1f, 10}, {0.25f, 0.1f, 3}, {0.0f, 0.1f, 1}, {0.05f, 0.02f, 3}, {2.0f, 1.0f, 2},
    };
    for (const Case& c : cases) {
        Services svc;
        Scene s(svc);
        Host* h = s.CreateObject("h")->AddComponent<Host>();
        bool done = false;
        h->StartRoutine(WaitThen(h, c.wait, &done));
        int frames = 0;
        while (!done && frames < 1000) {
            s.Frame(c.frame);
            ++frames;
        }
        EXPECT_EQ(frames, c.frames) << "wait " << c.wait << " with frames of " << c.frame;
        // Resumed after the ticks of that frame.
        EXPECT_EQ(h->log.back(), "done");
        EXPECT_EQ(h->log[h->log.size() - 2], "tick");
    }
}

TEST_F(RoutineTest, OneSecondWaitNeverEndsAtTimeScaleZeroWhileTicksGoOn) {
    bool done = false;
    host->StartRoutine(WaitThen(host, 1.0f, &done));
    scene.GetTime().timeScale = 0;
    Frames(600);
    EXPECT_FALSE(done);
    EXPECT_EQ(host->ticks, 600);
    scene.GetTime().timeScale = 1;
    Frames(61);
    EXPECT_TRUE(done);
}

TEST_F(RoutineTest, RealSecondsIgnoreTheTimeScale) {
    bool done = false;
    auto r = [&]() -> Routine {
        co_await Wait::RealSeconds(0.5f);
        done = true;
    };
    host->StartRoutine(r());
    scene.GetTime().timeScale = 0;
    Frames(29, 1.0f / 60);
    EXPECT_FALSE(done);
    Frames(2, 1.0f / 60);
    EXPECT_TRUE(done);
}

TEST_F(RoutineTest, FrameAndConditionWaits) {
    int counter = 0;
    bool flag = false;
    std::vector<std::string> order;
    auto r = [&]() -> Routine {
        co_await Wait::Until([&] { return flag; });
        order.push_back("until");
        co_await Wait::While([&] { return counter < 3; });
        order.push_back("while");
        co_await Wait::EndOfFrame();
        order.push_back("end");
    };
    scene.onRender = [&] { order.push_back("render"); };
    host->StartRoutine(r());
    Frames(2);
    EXPECT_TRUE(std::find(order.begin(), order.end(), "until") == order.end());
    flag = true;
    counter = 3;
    order.clear();
    Frames(2);
    // The condition is tested once per frame: "until" in the first frame, "while" in the
    // second, then the end-of-frame wait after that frame's rendering.
    EXPECT_EQ(order, (std::vector<std::string>{"until", "render", "while", "render", "end"}));
}

// Within a frame the routines resume in the order they began waiting, except that the waits
// begun earlier in the frame, before the frame waits' turn (here: by a routine its timer woke),
// queue behind the waits the frame's own resumes begin. Replays depend on this order.
TEST_F(RoutineTest, WaitsBegunBeforeTheFrameWaitsTurnQueueBehindTheOnesItBegins) {
    std::vector<std::string> order;
    auto everyFrame = [&]() -> Routine {
        for (;;) {
            co_await Wait::NextFrame();
            order.push_back("every frame");
        }
    };
    auto woken = [&]() -> Routine {
        co_await Wait::Seconds(0.0f);
        for (;;) {
            co_await Wait::NextFrame();
            order.push_back("woken by its timer");
        }
    };
    host->StartRoutine(everyFrame());
    Frames(1);
    host->StartRoutine(woken());
    Frames(1);
    order.clear();
    Frames(2);
    EXPECT_EQ(order, (std::vector<std::string>{"every frame", "woken by its timer", "every frame",
                                               "woken by its timer"}));
}

// The condition is one object for the whole wait: what it counts carries from test to test.
TEST_F(RoutineTest, ConditionKeepsItsStateFromOneFrameToTheNext) {
    int resumedIn = 0;
    auto r = [&]() -> Routine {
        co_await Wait::Until([tests = 0]() mutable { return ++tests == 3; });
        resumedIn = static_cast<int>(scene.GetTime().frameCount);
    };
    host->StartRoutine(r());
    Frames(5);
    EXPECT_EQ(resumedIn, 3);
}

TEST_F(RoutineTest, NestedRoutinesRunToTheirEndInsideTheCaller) {
    std::vector<std::string> steps;
    auto inner = [&](int n) -> Routine {
        for (int i = 0; i < n; ++i) {
            steps.push_back("inner" + std::to_string(i));
            co_await Wait::NextFrame();
        }
    };
    auto outer = [&]() -> Routine {
        steps.push_back("outer-begin");
        co_await inner(2);
        steps.push_back("outer-end");
    };
    host->StartRoutine(outer());
    EXPECT_EQ(steps, (std::vector<std::string>{"outer-begin", "inner0"}));
    Frames(1);
    EXPECT_EQ(steps.back(), "inner1");
    Frames(1);
    EXPECT_EQ(steps.back(), "outer-end");
    EXPECT_EQ(scene.Routines().ActiveCount(), 0u);
}

TEST_F(RoutineTest, RoutineOfADestroyedComponentNeverResumesAndFreesItsLocals) {
    auto alive = std::make_shared<int>(0);
    std::weak_ptr<int> watch = alive;
    bool resumed = false;
    auto r = [&](std::shared_ptr<int> keep) -> Routine {
        co_await Wait::Seconds(0.1f);
        resumed = true;
        (void)keep;
    };
    host->StartRoutine(r(std::move(alive)));
    EXPECT_FALSE(watch.expired());
    scene.Destroy(&host->Object());
    EXPECT_TRUE(watch.expired()) << "the routine's frame is destroyed at once";
    Frames(20);
    EXPECT_FALSE(resumed);
}

TEST_F(RoutineTest, StopAllFromInsideARoutineEndsItAtItsNextSuspension) {
    int steps = 0;
    auto r = [&]() -> Routine {
        ++steps;
        host->StopAllRoutines();
        ++steps;  // still runs: it is on the call stack
        co_await Wait::NextFrame();
        ++steps;
    };
    host->StartRoutine(r());
    Frames(3);
    EXPECT_EQ(steps, 2);
    EXPECT_EQ(scene.Routines().ActiveCount(), 0u);
}

TEST_F(RoutineTest, StoppingOneRoutineLeavesTheOthers) {
    int a = 0, b = 0;
    auto loop = [](int* n) -> Routine {
        for (;;) {
            ++*n;
            co_await Wait::NextFrame();
        }
    };
    RoutineId ra = host->StartRoutine(loop(&a));
    host->StartRoutine(loop(&b));
    Frames(2);
    host->StopRoutine(ra);
    EXPECT_FALSE(scene.Routines().IsRunning(ra));
    host->StopRoutine(ra);  // a stale id is harmless
    Frames(2);
    EXPECT_EQ(a, 3);
    EXPECT_EQ(b, 5);
}

TEST_F(RoutineTest, RoutinesStartedByRoutinesRunAtOnce) {
    std::vector<std::string> order;
    auto child = [&]() -> Routine {
        order.push_back("child");
        co_await Wait::NextFrame();
        order.push_back("child-resumed");
    };
    auto parent = [&]() -> Routine {
        order.push_back("parent");
        host->StartRoutine(child());
        order.push_back("parent-after");
        co_return;
    };
    host->StartRoutine(parent());
    EXPECT_EQ(order, (std::vector<std::string>{"parent", "child", "parent-after"}));
    Frames(1);
    EXPECT_EQ(order.back(), "child-resumed");
}

TEST_F(RoutineTest, InactiveComponentStartsNoRoutine) {
    bool ran = false;
    auto r = [&]() -> Routine {
        ran = true;
        co_return;
    };
    host->Object().SetActive(false);
    RoutineId id = host->StartRoutine(r());
    EXPECT_FALSE(ran);
    EXPECT_FALSE(scene.Routines().IsRunning(id));
}

// A routine stopped while it waits leaves its wait queued behind it; the routine started next
// takes its place in the scheduler. Whatever the two wait on, and whether the swap happens
// between frames or from a routine resumed earlier in the same frame, the old wait must stay
// dead (no resume, no condition test) and the new routine must resume once a frame.
enum class WaitOn { NextFrame, EndOfFrame, ZeroSeconds, While, Until };

const char* Name(WaitOn w) {
    switch (w) {
        case WaitOn::NextFrame:
            return "NextFrame";
        case WaitOn::EndOfFrame:
            return "EndOfFrame";
        case WaitOn::ZeroSeconds:
            return "ZeroSeconds";
        case WaitOn::While:
            return "While";
        case WaitOn::Until:
            return "Until";
    }
    return "?";
}

struct SlotReuseCase {
    WaitOn before, after;
    bool fromRoutine;
};

void PrintTo(const SlotReuseCase& c, std::ostream* os) {
    *os << Name(c.before) << "Then" << Name(c.after)
        << (c.fromRoutine ? "FromARoutine" : "BetweenFrames");
}

std::string CaseName(const testing::TestParamInfo<SlotReuseCase>& info) {
    std::ostringstream os;
    PrintTo(info.param, &os);
    return os.str();
}

// Waits on `on` for ever, noting the frame of every resume and counting condition tests.
Routine WaitForEver(Scene* scene, WaitOn on, std::vector<uint64_t>* resumes, int* tests) {
    for (;;) {
        switch (on) {
            case WaitOn::NextFrame:
                co_await Wait::NextFrame();
                break;
            case WaitOn::EndOfFrame:
                co_await Wait::EndOfFrame();
                break;
            case WaitOn::ZeroSeconds:
                co_await Wait::Seconds(0.0f);
                break;
            case WaitOn::While:
                co_await Wait::While([tests] { return ++*tests < 0; });
                break;
            case WaitOn::Until:
                co_await Wait::Until([tests] { return ++*tests > 0; });
                break;
        }
        resumes->push_back(scene->GetTime().frameCount);
    }
}

class RoutineSlotReuseTest : public RoutineTest,
                             public testing::WithParamInterface<SlotReuseCase> {};

TEST_P(RoutineSlotReuseTest, TheStoppedRoutinesWaitNeverWakesTheOneTakingItsPlace) {
    const SlotReuseCase& c = GetParam();
    std::vector<uint64_t> oldResumes, newResumes;
    int oldTests = 0, newTests = 0;
    RoutineId oldId, newId;
    uint64_t swappedIn = 0;
    size_t oldResumeCount = 0;
    int oldTestCount = 0;
    auto swap = [&] {
        oldResumeCount = oldResumes.size();
        oldTestCount = oldTests;
        host->StopRoutine(oldId);
        newId = host->StartRoutine(WaitForEver(&scene, c.after, &newResumes, &newTests));
        swappedIn = scene.GetTime().frameCount;
    };
    // Started first, so it resumes before the old routine's wait comes up in the frame.
    auto controller = [&]() -> Routine {
        for (;;) {
            co_await Wait::NextFrame();
            if (scene.GetTime().frameCount == 3) swap();
        }
    };
    if (c.fromRoutine) host->StartRoutine(controller());
    oldId = host->StartRoutine(WaitForEver(&scene, c.before, &oldResumes, &oldTests));
    Frames(2);
    if (!c.fromRoutine) swap();
    Frames(c.fromRoutine ? 6 : 5);

    ASSERT_EQ(newId.index, oldId.index) << "the new routine was meant to reuse the old one's slot";
    EXPECT_EQ(oldResumes.size(), oldResumeCount);
    EXPECT_EQ(oldTests, oldTestCount);
    EXPECT_FALSE(scene.Routines().IsRunning(oldId));
    EXPECT_TRUE(scene.Routines().IsRunning(newId));
    std::vector<uint64_t> later;
    for (uint64_t f : newResumes)
        if (f > swappedIn) later.push_back(f);
    EXPECT_EQ(later, (std::vector<uint64_t>{swappedIn + 1, swappedIn + 2, swappedIn + 3,
                                            swappedIn + 4, swappedIn + 5}));
}

std::vector<SlotReuseCase> SlotReuseCases() {
    const WaitOn all[] = {WaitOn::NextFrame, WaitOn::EndOfFrame, WaitOn::ZeroSeconds, WaitOn::While,
                          WaitOn::Until};
    std::vector<SlotReuseCase> cases;
    for (bool fromRoutine : {false, true})
        for (WaitOn before : all)
            for (WaitOn after : all)
                cases.push_back({before, after, fromRoutine});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Waits, RoutineSlotReuseTest, testing::ValuesIn(SlotReuseCases()),
                         CaseName);

}  // namespace

namespace {

// Many waits of mixed lengths, some beyond the timer wheel's horizon and some zero, resume
// exactly in the first frame they are due, whatever else waits beside them.
TEST(RoutineTimingTest, MixedWaitsResumeInTheirFirstDueFrame) {
    Services services;
    Scene scene(services);
    auto* host = scene.CreateObject("h")->AddComponent<Host>();
    const float kStep = 0.1f;
    const float waits[] = {0.0f, 0.05f, 0.1f, 0.35f, 1.0f, 7.5f, 63.9f, 64.2f, 100.0f, 200.05f};
    std::vector<int> resumedAt(std::size(waits), -1);
    int frame = 0;
    auto waiter = [&](size_t i) -> Routine {
        co_await Wait::Seconds(waits[i]);
        resumedAt[i] = frame;
    };
    for (size_t i = 0; i < std::size(waits); ++i)
        host->StartRoutine(waiter(i));
    while (frame < 2100) {
        ++frame;
        scene.Frame(kStep);
    }
    for (size_t i = 0; i < std::size(waits); ++i) {
        // The first frame whose accumulated game time reaches the wait (at least frame 1).
        double t = 0;
        int expected = 0;
        do {
            ++expected;
            t += kStep;
        } while (t < waits[i] && expected < 5000);
        EXPECT_EQ(resumedAt[i], expected) << "wait " << waits[i];
    }
}

}  // namespace
