#include "platform/Navigation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "platform/Scene.h"
#include "platform/Services.h"

using namespace outpost;

namespace {

constexpr float kFrame = 1.0f / 60;

// A 40 x 40 ground at height 0 and helpers to put boxes and agents on it.
class NavigationTest : public testing::Test {
protected:
    void SetUp() override { nav.SetGround({-20, 0, -20}, {20, 0, 20}); }

    NavObstacle* AddBox(Vector3 position, Vector3 size, float yaw = 0) {
        SceneObject* o = scene.CreateObject("box");
        o->SetPosition(position);
        o->SetEulerAngles({0, yaw, 0});
        auto* box = o->AddComponent<NavObstacle>();
        box->size = size;
        return box;
    }

    NavAgent* AddAgent(Vector3 position) {
        SceneObject* o = scene.CreateObject("agent");
        o->SetPosition(position);
        return o->AddComponent<NavAgent>();
    }

    // Runs frames for `seconds` of game time, calling `each` after every frame.
    void Run(float seconds, const std::function<void()>& each = {}) {
        int frames = static_cast<int>(std::lround(seconds / kFrame));
        for (int i = 0; i < frames; ++i) {
            scene.Frame(kFrame);
            if (each) each();
        }
    }

    // Runs until `done` holds, for at most `seconds`; returns whether it did.
    bool RunUntil(float seconds, const std::function<bool()>& done) {
        int frames = static_cast<int>(std::lround(seconds / kFrame));
        for (int i = 0; i < frames; ++i) {
            scene.Frame(kFrame);
            if (done()) return true;
        }
        return false;
    }

    // Four walls around the square |x|, |z| < 4; the east one is returned, so a test can
    // open the room through it.
    NavObstacle* BuildRoom() {
        AddBox({0, 1, 4.5f}, {10, 2, 1});
        AddBox({0, 1, -4.5f}, {10, 2, 1});
        AddBox({-4.5f, 1, 0}, {1, 2, 8});
        return AddBox({4.5f, 1, 0}, {1, 2, 8});
    }

    Services services;
    Scene scene{services};
    Navigation& nav = scene.Nav();
};

float Yaw(const SceneObject& o) {
    Vector3 f = o.Forward();
    return std::atan2(f.x, f.z) * kRad2Deg;
}

// From yaw a to yaw b the short way round, in degrees.
float DeltaYaw(float a, float b) {
    return std::fmod(b - a + 540.0f, 360.0f) - 180.0f;
}

TEST_F(NavigationTest, AgentWalksAroundAWallToItsDestination) {
    // A wall across the straight line, 16 long: the way round is much longer.
    AddBox({0, 1, 0}, {1, 2, 16});
    NavAgent* agent = AddAgent({-6, 0, 0});
    ASSERT_TRUE(nav.Build());
    const Vector3 goal{6, 0, 0};

    float path = nav.PathLength(agent->Object().Position(), goal);
    EXPECT_GT(path, 19.0f);  // around either end: 2 * sqrt(6^2 + 8.5^2) ~ 20.8
    EXPECT_LT(path, 23.0f);

    ASSERT_TRUE(agent->SetDestination(goal));
    EXPECT_TRUE(agent->HasPath());
    Vector3 last = agent->Object().Position();
    float walked = 0;
    bool arrived = RunUntil(20.0f, [&] {
        Vector3 p = agent->Object().Position();
        // Never inside the wall, and hardly closer to it than the clearance of 0.5 (the
        // surface rounds the corners off a little).
        float dx = std::max(0.0f, std::fabs(p.x) - 0.5f), dz = std::max(0.0f, std::fabs(p.z) - 8);
        EXPECT_GT(std::sqrt(dx * dx + dz * dz), 0.4f) << p.x << ", " << p.z;
        EXPECT_FLOAT_EQ(p.y, 0.0f);
        walked += Vector3::Distance(p, last);
        last = p;
        return Vector3::GroundDistance(p, goal) < 0.2f;
    });
    ASSERT_TRUE(arrived) << "stopped at " << last.x << ", " << last.z;
    EXPECT_GT(walked, 0.95f * path);
    EXPECT_LT(agent->RemainingDistance(), 0.3f);
    EXPECT_TRUE(agent->HasPath());
}

TEST_F(NavigationTest, RemainingDistanceFollowsThePath) {
    AddBox({0, 1, 0}, {1, 2, 16});
    NavAgent* agent = AddAgent({-6, 0, 0});
    ASSERT_TRUE(nav.Build());
    ASSERT_TRUE(agent->SetDestination({6, 0, 0}));
    // Measured before the crowd has planned, and while it walks.
    float full = nav.PathLength({-6, 0, 0}, {6, 0, 0});
    EXPECT_NEAR(agent->RemainingDistance(), full, 0.1f);
    Run(1.0f);
    Vector3 p = agent->Object().Position();
    EXPECT_NEAR(agent->RemainingDistance(), nav.PathLength(p, {6, 0, 0}), 0.3f);
    EXPECT_GT(agent->RemainingDistance(), Vector3::GroundDistance(p, {6, 0, 0}) + 2.0f);
    agent->ResetPath();
    EXPECT_FALSE(agent->HasPath());
    EXPECT_EQ(agent->RemainingDistance(), 0.0f);
}

struct VelocityCase {
    std::string name;
    Vector3 velocity;
};

// The case's name, where a failure is reported.
void PrintTo(const VelocityCase& c, std::ostream* os) {
    *os << c.name;
}

class NavigationVelocityTest : public NavigationTest,
                               public testing::WithParamInterface<VelocityCase> {};

TEST_P(NavigationVelocityTest, SteeredAgentMovesAtThatVelocityAndFacesIt) {
    NavAgent* agent = AddAgent({0, 0, 0});
    agent->acceleration = 40;
    ASSERT_TRUE(nav.Build());
    agent->SetVelocity(GetParam().velocity);
    Run(0.5f);
    Vector3 start = agent->Object().Position();
    Run(1.0f);
    Vector3 flat{GetParam().velocity.x, 0, GetParam().velocity.z};
    Vector3 moved = agent->Object().Position() - start;
    EXPECT_NEAR(moved.x, flat.x, 0.05f);
    EXPECT_NEAR(moved.z, flat.z, 0.05f);
    EXPECT_FLOAT_EQ(agent->Object().Position().y, 0.0f);
    EXPECT_NEAR(agent->Velocity().x, flat.x, 0.05f);
    EXPECT_NEAR(agent->Velocity().z, flat.z, 0.05f);
    EXPECT_EQ(agent->Velocity().y, 0.0f);
    // Left-handed, y up: heading +x is a yaw of +90.
    EXPECT_NEAR(DeltaYaw(Yaw(agent->Object()), std::atan2(flat.x, flat.z) * kRad2Deg), 0, 1);
}

INSTANTIATE_TEST_SUITE_P(Directions, NavigationVelocityTest,
                         testing::Values(VelocityCase{"East", {3, 0, 0}},
                                         VelocityCase{"NorthWest", {-2, 0, 2}},
                                         VelocityCase{"SouthIgnoringHeight", {0, 5, -4}}),
                         [](const auto& c) { return c.param.name; });

TEST_F(NavigationTest, SteeredAgentSlidesAlongAWallAtItsTangentialSpeed) {
    AddBox({0, 1, 5.5f}, {40, 2, 1});  // its face at z = 5, the surface ends at 4.5
    NavAgent* agent = AddAgent({0, 0, 3});
    agent->acceleration = 40;
    ASSERT_TRUE(nav.Build());
    agent->SetVelocity({2, 0, 2});
    Run(2.0f, [&] { EXPECT_LT(agent->Object().Position().z, 4.55f); });
    Vector3 p = agent->Object().Position();
    EXPECT_GT(p.z, 4.3f);
    // Flush against the wall it keeps the along-wall part of its velocity, no slowing down.
    EXPECT_NEAR(agent->Velocity().x, 2.0f, 0.1f);
    EXPECT_NEAR(agent->Velocity().z, 0.0f, 0.05f);
    Run(1.0f);
    EXPECT_NEAR(agent->Object().Position().x - p.x, 2.0f, 0.1f);
}

struct ReleaseCase {
    std::string name;
    bool stopped;                        // steered as a stopped agent, released by not steering
    std::function<void(NavAgent&)> let;  // what letting go does
};

// The case's name, where a failure is reported.
void PrintTo(const ReleaseCase& c, std::ostream* os) {
    *os << c.name;
}

class NavigationReleaseTest : public NavigationTest,
                              public testing::WithParamInterface<ReleaseCase> {};

TEST_P(NavigationReleaseTest, ReleasedAgentBrakesToRestWithItsAcceleration) {
    NavAgent* agent = AddAgent({-10, 0, 0});
    agent->speed = 10;
    agent->acceleration = 8;
    agent->isStopped = GetParam().stopped;
    ASSERT_TRUE(nav.Build());
    // Steered every frame, as the joystick does.
    Run(1.5f, [&] { agent->SetVelocity({4, 0, 0}); });
    EXPECT_GT(agent->Object().Position().x, -10.0f + 4.0f);
    ASSERT_NEAR(agent->Velocity().x, 4.0f, 0.05f);

    GetParam().let(*agent);
    float from = agent->Object().Position().x;
    float t = 0;
    bool rest = RunUntil(2.0f, [&] {
        t += kFrame;
        return agent->Velocity().SqrLength() == 0;
    });
    ASSERT_TRUE(rest);
    // v^2 / 2a = 1 unit over v / a = 0.5 s.
    EXPECT_NEAR(agent->Object().Position().x - from, 1.0f, 0.12f);
    EXPECT_NEAR(t, 0.5f, 0.1f);
    float x = agent->Object().Position().x;
    Run(0.5f);
    EXPECT_EQ(agent->Object().Position().x, x);
}

INSTANTIATE_TEST_SUITE_P(
    Ways, NavigationReleaseTest,
    testing::Values(ReleaseCase{"VelocityZero", false, [](NavAgent& a) { a.SetVelocity({}); }},
                    ReleaseCase{"StoppedAndNotSteered", true, [](NavAgent&) {}},
                    ReleaseCase{"StoppedLater", false, [](NavAgent& a) { a.isStopped = true; }}),
    [](const auto& c) { return c.param.name; });

TEST_F(NavigationTest, StoppedAgentKeepsItsPathAndResumesIt) {
    NavAgent* agent = AddAgent({-10, 0, 0});
    ASSERT_TRUE(nav.Build());
    ASSERT_TRUE(agent->SetDestination({10, 0, 0}));
    Run(1.0f);
    agent->isStopped = true;
    Run(1.5f);
    float x = agent->Object().Position().x;
    EXPECT_LT(x, 0.0f);
    Run(0.5f);
    EXPECT_EQ(agent->Object().Position().x, x);
    EXPECT_TRUE(agent->HasPath());
    agent->isStopped = false;
    EXPECT_TRUE(RunUntil(10.0f, [&] {
        return Vector3::GroundDistance(agent->Object().Position(), {10, 0, 0}) < 0.2f;
    }));
}

TEST_F(NavigationTest, NothingMovesAtTimeScaleZero) {
    NavAgent* walker = AddAgent({-5, 0, 0});
    NavAgent* steered = AddAgent({0, 0, 5});
    ASSERT_TRUE(nav.Build());
    walker->SetDestination({5, 0, 0});
    steered->SetVelocity({3, 0, 0});
    scene.GetTime().timeScale = 0;
    Run(1.0f);
    EXPECT_EQ(walker->Object().Position(), Vector3(-5, 0, 0));
    EXPECT_EQ(steered->Object().Position(), Vector3(0, 0, 5));
    scene.GetTime().timeScale = 1;
    Run(0.5f);
    EXPECT_GT(walker->Object().Position().x, -4.5f);
    EXPECT_GT(steered->Object().Position().x, 0.5f);
}

TEST_F(NavigationTest, PathLengthIsNegativeWithoutAWay) {
    BuildRoom();
    ASSERT_TRUE(nav.Build());
    EXPECT_LT(nav.PathLength({0, 0, 0}, {10, 0, 0}), 0.0f);
    EXPECT_LT(nav.PathLength({10, 0, 0}, {0, 0, 0}), 0.0f);
    EXPECT_LT(nav.PathLength({0, 0, 0}, {60, 0, 0}), 0.0f);  // off the ground
    EXPECT_NEAR(nav.PathLength({10, 0, -10}, {10, 0, 10}), 20.0f, 0.01f);
    EXPECT_NEAR(nav.PathLength({-2, 0, 0}, {2, 0, 0}), 4.0f, 0.01f);
}

// A caller that only cares for short ways: every way that may be that short is measured exactly
// as without the limit; only ends lying farther apart than the limit are answered at once.
struct LimitCase {
    std::string name;
    Vector3 from, to;
    float limit;
    bool measured;  // the plain answer, else infinity
};

void PrintTo(const LimitCase& c, std::ostream* os) {
    *os << c.name;
}

class NavigationLimitTest : public NavigationTest, public testing::WithParamInterface<LimitCase> {};

TEST_P(NavigationLimitTest, LimitedPathLengthIsThePlainOneOrInfinity) {
    const LimitCase& c = GetParam();
    BuildRoom();
    ASSERT_TRUE(nav.Build());
    const float limited = nav.PathLength(c.from, c.to, c.limit);
    if (c.measured) {
        EXPECT_EQ(limited, nav.PathLength(c.from, c.to));
    } else {
        EXPECT_EQ(limited, std::numeric_limits<float>::infinity());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Limits, NavigationLimitTest,
    testing::Values(
        // Around the room: 20 units apart, about 22.8 along the way.
        LimitCase{"LimitAboveTheWay", {-10, 0, 0}, {10, 0, 0}, 30, true},
        LimitCase{"LimitBetweenTheLineAndTheWay", {-10, 0, 0}, {10, 0, 0}, 21, true},
        LimitCase{"LimitJustAboveTheLine", {-10, 0, 0}, {10, 0, 0}, 20.01f, true},
        LimitCase{"LimitBelowTheLine", {-10, 0, 0}, {10, 0, 0}, 19, false},
        // Out of the closed room there is no way at all.
        LimitCase{"NoWayWithinTheLimit", {0, 0, 0}, {10, 0, 0}, 30, true},
        LimitCase{"NoWayBeyondTheLimit", {0, 0, 0}, {10, 0, 0}, 5, false},
        // An end off the surface is no way, whatever the limit.
        LimitCase{"OffTheGround", {0, 0, 0}, {60, 0, 0}, 5, true}),
    [](const auto& c) { return c.param.name; });

struct OpeningCase {
    std::string name;
    std::function<void(Scene&, NavObstacle&)> open;
};

// The case's name, where a failure is reported.
void PrintTo(const OpeningCase& c, std::ostream* os) {
    *os << c.name;
}

class NavigationOpeningTest : public NavigationTest,
                              public testing::WithParamInterface<OpeningCase> {};

TEST_P(NavigationOpeningTest, OpeningTheRoomLetsTheAgentOut) {
    NavObstacle* gate = BuildRoom();
    NavAgent* agent = AddAgent({0, 0, 0});
    ASSERT_TRUE(nav.Build());
    const Vector3 outside{10, 0, 0};
    agent->SetDestination(outside);
    Run(4.0f, [&] { EXPECT_LT(agent->Object().Position().x, 3.6f); });

    GetParam().open(scene, *gate);
    scene.Frame(kFrame);
    EXPECT_GT(nav.PathLength({0, 0, 0}, outside), 0.0f);
    EXPECT_TRUE(RunUntil(10.0f, [&] {
        return Vector3::GroundDistance(agent->Object().Position(), outside) < 0.2f;
    }));
}

INSTANTIATE_TEST_SUITE_P(
    Ways, NavigationOpeningTest,
    testing::Values(
        OpeningCase{"Disable", [](Scene&, NavObstacle& g) { g.SetEnabled(false); }},
        OpeningCase{"Deactivate", [](Scene&, NavObstacle& g) { g.Object().SetActive(false); }},
        OpeningCase{"Destroy", [](Scene& s, NavObstacle& g) { s.Destroy(&g.Object()); }},
        OpeningCase{"MoveAway",
                    [](Scene&, NavObstacle& g) {
                        g.Object().SetPosition({4.5f, 1, 14});
                    }},
        OpeningCase{"Shrink",
                    [](Scene&, NavObstacle& g) {
                        g.size = {1, 2, 2};
                    }},
        OpeningCase{"ShiftTheBox",
                    [](Scene&, NavObstacle& g) {
                        g.center = {0, 0, 10};
                    }}),
    [](const auto& c) { return c.param.name; });

TEST_F(NavigationTest, ObstacleFollowsItsParentsMoves) {
    // The east wall hangs under a frame object; only the frame is moved.
    NavObstacle* gate = BuildRoom();
    SceneObject* frame = scene.CreateObject("frame");
    gate->Object().SetParent(frame);
    ASSERT_TRUE(nav.Build());
    const Vector3 outside{10, 0, 0};
    scene.Frame(kFrame);
    EXPECT_LT(nav.PathLength({0, 0, 0}, outside), 0.0f);
    frame->SetPosition({0, 0, 10});
    scene.Frame(kFrame);
    EXPECT_NEAR(nav.PathLength({0, 0, 0}, outside), 10.0f, 0.01f);
    frame->SetPosition({0, 0, 0});
    scene.Frame(kFrame);
    EXPECT_LT(nav.PathLength({0, 0, 0}, outside), 0.0f);
}

TEST_F(NavigationTest, EveryAgentOfALargeCrowdWalks) {
    // More agents than a small crowd holds, the later ones joining while the first walk.
    std::vector<NavAgent*> agents;
    auto add = [&](int count) {
        for (int i = 0; i < count; ++i) {
            const int n = static_cast<int>(agents.size());
            NavAgent* a = AddAgent({-18.0f + 1.5f * static_cast<float>(n % 25), 0,
                                    -16.0f + 3.0f * static_cast<float>(n / 25)});
            a->radius = 0.3f;
            agents.push_back(a);
        }
    };
    add(60);
    ASSERT_TRUE(nav.Build());
    for (NavAgent* a : agents)
        ASSERT_TRUE(a->SetDestination(a->Object().Position() + Vector3{0, 0, 2}));
    Run(0.3f);
    add(90);
    for (size_t i = 60; i < agents.size(); ++i)
        ASSERT_TRUE(agents[i]->SetDestination(agents[i]->Object().Position() + Vector3{0, 0, 2}));
    Run(4.0f);
    for (size_t i = 0; i < agents.size(); ++i) {
        const NavAgent& a = *agents[i];
        EXPECT_LT(Vector3::GroundDistance(a.Object().Position(), a.Destination()), 0.2f)
            << "agent " << i;
        EXPECT_GE(a.crowdIndex, 0) << "agent " << i;
    }
}

TEST_F(NavigationTest, SwitchingAnObstacleOnClosesTheWayAndPushesAgentsOut) {
    NavObstacle* gate = BuildRoom();
    gate->SetEnabled(false);
    NavAgent* agent = AddAgent({4.5f, 0, 0});  // standing in the doorway
    ASSERT_TRUE(nav.Build());
    EXPECT_GT(nav.PathLength({0, 0, 0}, {10, 0, 0}), 0.0f);
    Run(0.1f);
    gate->SetEnabled(true);
    scene.Frame(kFrame);
    EXPECT_LT(nav.PathLength({0, 0, 0}, {10, 0, 0}), 0.0f);
    Run(0.5f);
    // Pushed off the closed doorway to the nearest free place (keeping most of the clearance
    // of 0.5), and still walking.
    Vector3 p = agent->Object().Position();
    EXPECT_TRUE(p.x < 3.75f || p.x > 5.25f) << p.x;
    ASSERT_TRUE(agent->SetDestination(p.x < 4.5f ? Vector3{-2, 0, 0} : Vector3{12, 0, 0}));
    EXPECT_TRUE(RunUntil(5.0f, [&] { return agent->RemainingDistance() < 0.2f; }));
}

TEST_F(NavigationTest, AgentsKeepWalkingAcrossFullRebuilds) {
    AddBox({0, 1, 6}, {4, 2, 2});
    NavAgent* walker = AddAgent({-10, 0, 0});
    NavAgent* steered = AddAgent({-10, 0, -6});
    ASSERT_TRUE(nav.Build());
    walker->SetDestination({10, 0, 0});
    steered->SetVelocity({3, 0, 0});
    int frame = 0;
    // Undisturbed the walk takes 20 / 3.5 = 5.7 s.
    EXPECT_TRUE(RunUntil(6.5f, [&] {
        if (++frame % 15 == 0) nav.MarkObstaclesDirty();
        if (frame > 60) {
            EXPECT_NEAR(steered->Velocity().x, 3.0f, 0.05f) << frame;
        }
        return Vector3::GroundDistance(walker->Object().Position(), {10, 0, 0}) < 0.2f;
    }));
}

struct SwitchOffCase {
    std::string name;
    std::function<void(NavAgent&, bool on)> set;
};

// The case's name, where a failure is reported.
void PrintTo(const SwitchOffCase& c, std::ostream* os) {
    *os << c.name;
}

class NavigationSwitchOffTest : public NavigationTest,
                                public testing::WithParamInterface<SwitchOffCase> {};

TEST_P(NavigationSwitchOffTest, SwitchedOffAgentStandsAndGoesOnWhenBack) {
    NavAgent* agent = AddAgent({-10, 0, 0});
    ASSERT_TRUE(nav.Build());
    agent->SetDestination({10, 0, 0});
    Run(0.5f);
    GetParam().set(*agent, false);
    Vector3 p = agent->Object().Position();
    Run(1.0f);
    EXPECT_EQ(agent->Object().Position(), p);
    EXPECT_EQ(agent->Velocity(), Vector3());
    GetParam().set(*agent, true);
    EXPECT_TRUE(RunUntil(10.0f, [&] {
        return Vector3::GroundDistance(agent->Object().Position(), {10, 0, 0}) < 0.2f;
    }));
}

INSTANTIATE_TEST_SUITE_P(
    Ways, NavigationSwitchOffTest,
    testing::Values(SwitchOffCase{"Disable", [](NavAgent& a, bool on) { a.SetEnabled(on); }},
                    SwitchOffCase{"Deactivate",
                                  [](NavAgent& a, bool on) { a.Object().SetActive(on); }}),
    [](const auto& c) { return c.param.name; });

TEST_F(NavigationTest, AgentMovedByTheGameGoesOnFromThere) {
    NavAgent* agent = AddAgent({-10, 0, 0});
    ASSERT_TRUE(nav.Build());
    agent->SetDestination({10, 0, 0});
    Run(1.0f);
    agent->Object().SetPosition({0, 0, 8});
    scene.Frame(kFrame);
    EXPECT_LT(Vector3::GroundDistance(agent->Object().Position(), {0, 0, 8}), 0.1f);
    EXPECT_TRUE(RunUntil(10.0f, [&] {
        return Vector3::GroundDistance(agent->Object().Position(), {10, 0, 0}) < 0.2f;
    }));
}

TEST_F(NavigationTest, AgentAtRestLeavesAnObjectTheGamePlacedOffTheSurface) {
    AddBox({0, 1, 0}, {4, 2, 4});
    NavAgent* agent = AddAgent({-6, 0, 0});
    agent->isStopped = true;
    ASSERT_TRUE(nav.Build());
    Run(0.2f);
    // Docking into the box, one step per frame, while the agent stays switched on.
    for (int i = 1; i <= 30; ++i) {
        agent->Object().SetPosition({-6 + 0.2f * i, 0, 0});
        scene.Frame(kFrame);
        EXPECT_FLOAT_EQ(agent->Object().Position().x, -6 + 0.2f * i);
    }
    // Sent off again it walks from the surface next to the box.
    agent->isStopped = false;
    ASSERT_TRUE(agent->SetDestination({-6, 0, 0}));
    EXPECT_TRUE(RunUntil(10.0f, [&] {
        return Vector3::GroundDistance(agent->Object().Position(), {-6, 0, 0}) < 0.2f;
    }));
}

TEST_F(NavigationTest, WarpPlacesTheAgentOnTheSurfaceAndKeepsItsDestination) {
    AddBox({0, 1, 0}, {4, 2, 4});
    NavAgent* agent = AddAgent({-10, 0, 0});
    ASSERT_TRUE(nav.Build());
    agent->SetDestination({-10, 0, 10});
    Run(0.5f);
    ASSERT_TRUE(agent->Warp({0, 0, 1.5f}));  // inside the box: lands on its clear side
    Vector3 p = agent->Object().Position();
    EXPECT_NEAR(p.z, 2.5f, 0.15f);
    EXPECT_NEAR(p.x, 0.0f, 0.15f);
    EXPECT_FALSE(agent->Warp({0, 0, 40}));
    EXPECT_EQ(agent->Object().Position(), p);
    EXPECT_TRUE(RunUntil(10.0f, [&] {
        return Vector3::GroundDistance(agent->Object().Position(), {-10, 0, 10}) < 0.2f;
    }));
}

TEST_F(NavigationTest, TurnsTowardItsMotionAtItsAngularSpeed) {
    NavAgent* turning = AddAgent({0, 0, 0});
    NavAgent* fixed = AddAgent({0, 0, 6});
    turning->angularSpeed = 90;
    fixed->updateRotation = false;
    ASSERT_TRUE(nav.Build());
    turning->SetVelocity({3, 0, 0});
    fixed->SetVelocity({3, 0, 0});
    Run(0.5f);
    EXPECT_NEAR(Yaw(turning->Object()), 45.0f, 3.0f);
    Run(1.0f);
    EXPECT_NEAR(Yaw(turning->Object()), 90.0f, 0.5f);
    EXPECT_NEAR(Yaw(fixed->Object()), 0.0f, 1e-3f);
}

struct ClosestCase {
    std::string name;
    Vector3 point;
    float radius;
    bool found;
    Vector3 expected;  // when found
    float tolerance = 0.15f;
};

// The case's name, where a failure is reported.
void PrintTo(const ClosestCase& c, std::ostream* os) {
    *os << c.name;
}

class NavigationClosestTest : public NavigationTest,
                              public testing::WithParamInterface<ClosestCase> {};

TEST_P(NavigationClosestTest, ClosestPointLiesOnTheSurface) {
    AddBox({0, 1.5f, 0}, {6, 3, 6});      // a tall block, roof at 3
    AddBox({10, 1, 10}, {1, 2, 10}, 45);  // a wall along the diagonal x = z
    ASSERT_TRUE(nav.Build());
    const ClosestCase& c = GetParam();
    Vector3 out{99, 99, 99};
    ASSERT_EQ(nav.ClosestPoint(c.point, out, c.radius), c.found);
    if (!c.found) return;
    EXPECT_NEAR(out.x, c.expected.x, c.tolerance);
    EXPECT_NEAR(out.z, c.expected.z, c.tolerance);
    EXPECT_EQ(out.y, 0.0f);
}

INSTANTIATE_TEST_SUITE_P(
    Points, NavigationClosestTest,
    testing::Values(ClosestCase{"OpenGround", {-10, 0, 5}, 1, true, {-10, 0, 5}},
                    ClosestCase{"AboveOpenGround", {-10, 0.5f, 5}, 1, true, {-10, 0, 5}},
                    ClosestCase{"InsideTheBlock", {2, 0, 0.5f}, 4, true, {3.5f, 0, 0.5f}},
                    ClosestCase{"JustInsideTheBlock", {3.4f, 0, -1}, 4, true, {3.5f, 0, -1}},
                    ClosestCase{"NotOnTheRoof", {0, 3, 0}, 2, false, {}},
                    ClosestCase{"InsideTheTurnedWall",
                                {11.2f, 0, 10.8f},
                                2,
                                true,
                                {11.7f, 0, 10.3f},
                                0.3f},  // a slanted edge follows the cells,
                    ClosestCase{"BesideTheTurnedWall", {12, 0, 9}, 1, true, {12, 0, 9}},
                    ClosestCase{"NearTheGroundEdge", {20, 0, 0}, 1, true, {19.5f, 0, 0}},
                    ClosestCase{"OffTheGround", {30, 0, 0}, 4, false, {}}),
    [](const auto& c) { return c.param.name; });

// Point answers must not depend on what was asked before: a surface that has just answered
// walks from nearby points gives, to the bit, what a surface asked for the first time gives.
struct RepeatCase {
    std::string name;
    Vector3 walkFrom, walkTo;  // asked first, on the surface that has been asked before
    Vector3 from, to;          // then asked on both
};

void PrintTo(const RepeatCase& c, std::ostream* os) {
    *os << c.name;
}

class NavigationRepeatTest : public NavigationTest, public testing::WithParamInterface<RepeatCase> {
protected:
    // The same level as the fixture's, never asked anything before.
    struct Fresh {
        Services services;
        Scene scene{services};
        Navigation& nav = scene.Nav();
    };

    void Build(Scene& s) {
        auto box = [&s](Vector3 position, Vector3 size, float yaw) {
            SceneObject* o = s.CreateObject("box");
            o->SetPosition(position);
            o->SetEulerAngles({0, yaw, 0});
            o->AddComponent<NavObstacle>()->size = size;
        };
        box({0, 1, 4.5f}, {10, 2, 1}, 0);
        box({0, 1, -4.5f}, {10, 2, 1}, 0);
        box({-4.5f, 1, 0}, {1, 2, 8}, 0);
        box({10, 1, 10}, {1, 2, 10}, 45);
        s.Nav().SetGround({-20, 0, -20}, {20, 0, 20});
        ASSERT_TRUE(s.Nav().Build());
    }
};

TEST_P(NavigationRepeatTest, AnswersAreTheSameAsOnAFreshSurface) {
    const RepeatCase& c = GetParam();
    Build(scene);
    nav.PathLength(c.walkFrom, c.walkTo);
    const float length = nav.PathLength(c.from, c.to);
    Vector3 closestFrom{99, 99, 99}, closestTo{99, 99, 99};
    const bool foundFrom = nav.ClosestPoint(c.from, closestFrom, 0.6f);
    const bool foundTo = nav.ClosestPoint(c.to, closestTo, 0.6f);

    auto fresh = [&](const std::function<void(Navigation&)>& ask) {
        Fresh f;
        Build(f.scene);
        ask(f.nav);
    };
    fresh([&](Navigation& n) { EXPECT_EQ(n.PathLength(c.from, c.to), length); });
    fresh([&](Navigation& n) {
        Vector3 out{99, 99, 99};
        EXPECT_EQ(n.ClosestPoint(c.from, out, 0.6f), foundFrom);
        EXPECT_EQ(out.x, closestFrom.x);
        EXPECT_EQ(out.z, closestFrom.z);
    });
    fresh([&](Navigation& n) {
        Vector3 out{99, 99, 99};
        EXPECT_EQ(n.ClosestPoint(c.to, out, 0.6f), foundTo);
        EXPECT_EQ(out.x, closestTo.x);
        EXPECT_EQ(out.z, closestTo.z);
    });
}

INSTANTIATE_TEST_SUITE_P(
    Walks, NavigationRepeatTest,
    testing::Values(
        RepeatCase{"AgainFromAStepFurther", {-10, 0, 10}, {-2, 0, 0}, {-9.7f, 0, 9.6f}, {-2, 0, 0}},
        RepeatCase{"OutOfTheRoom", {-2, 0, 1}, {8, 0, 0}, {-1.6f, 0, 1.1f}, {8.3f, 0, 0.2f}},
        RepeatCase{"ToTheEdgeOfTheKnownPolygon",
                   {-10, 0, 0},
                   {-2, 0, 2},
                   {-5.6f, 0, 0},
                   {-3.5f, 0, 3.45f}},
        RepeatCase{
            "AlongTheTurnedWall", {12, 0, 9}, {-10, 0, -10}, {12.2f, 0, 8.9f}, {9, 0, 11.4f}},
        RepeatCase{"IntoAWall", {-10, 0, -10}, {0, 0, -2}, {-9, 0, -10}, {0, 0, -4.4f}},
        RepeatCase{"OffTheGround", {15, 0, 15}, {19, 0, 19}, {15.2f, 0, 15.1f}, {19.8f, 0, 19.9f}}),
    [](const auto& c) { return c.param.name; });

TEST_F(NavigationTest, ARebuiltTileIsNotAnsweredFromBefore) {
    // A walk from the open middle, then a box put down over its start.
    ASSERT_TRUE(nav.Build());
    ASSERT_GT(nav.PathLength({0, 0, 0}, {10, 0, 0}), 9.9f);
    Vector3 out;
    ASSERT_TRUE(nav.ClosestPoint({0.2f, 0, 0.1f}, out, 4));
    EXPECT_EQ(out.x, 0.2f);
    AddBox({0, 1, 0}, {4, 2, 4});
    scene.Frame(kFrame);
    ASSERT_TRUE(nav.ClosestPoint({0.2f, 0, 0.1f}, out, 4));
    // Beyond the box, about the half unit kept clear of it.
    EXPECT_GE(std::max(std::fabs(out.x), std::fabs(out.z)), 2.25f);
    // Around it.
    EXPECT_GT(nav.PathLength({-6, 0, 0}, {6, 0, 0}), 13.0f);
}

TEST_F(NavigationTest, AgentsWaitForTheSurfaceAndRequestsBeforeItAreKept) {
    NavAgent* agent = AddAgent({-5, 0, 0});
    EXPECT_FALSE(nav.IsBuilt());
    EXPECT_LT(nav.PathLength({-5, 0, 0}, {5, 0, 0}), 0.0f);
    Vector3 out;
    EXPECT_FALSE(nav.ClosestPoint({0, 0, 0}, out));
    EXPECT_TRUE(agent->SetDestination({5, 0, 0}));
    // The first navigation phase builds the surface from the ground it was given.
    EXPECT_TRUE(RunUntil(5.0f, [&] {
        return Vector3::GroundDistance(agent->Object().Position(), {5, 0, 0}) < 0.2f;
    }));
    EXPECT_TRUE(nav.IsBuilt());
    EXPECT_FALSE(agent->SetDestination({40, 0, 40}));
    EXPECT_TRUE(agent->HasPath());
    EXPECT_EQ(agent->Destination(), Vector3(5, 0, 0));
}

}  // namespace
