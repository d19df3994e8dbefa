#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <ostream>
#include <string>

#include "FakeServices.h"
#include "data/GameSettings.h"
#include "logistics/PlayerController.h"
#include "platform/Camera.h"
#include "platform/Host.h"
#include "platform/Input.h"
#include "platform/KeyValueStore.h"
#include "platform/Scene.h"
#include "platform/Services.h"
#include "presentation/CameraController.h"

using namespace outpost;
using outpost::testing::FakeServices;

namespace {

constexpr float FRAME = 1.0f / 60;
const Vector3 DEFAULT_OFFSET{-10, 20, -17.4f};

void ExpectNear(Vector3 actual, Vector3 expected, float tolerance, const std::string& what = {}) {
    EXPECT_NEAR(actual.x, expected.x, tolerance) << what;
    EXPECT_NEAR(actual.y, expected.y, tolerance) << what;
    EXPECT_NEAR(actual.z, expected.z, tolerance) << what;
}

// A rig with the camera as its child, the tuning holder, the avatar and two structures to
// visit, wired in one template as the level content wires them.
class CameraControllerTest : public ::testing::Test, protected FakeServices {
protected:
    static constexpr Vector3 START_POS{-3, 15, -30};
    static constexpr Vector3 AVATAR_POS{4, 0, 2};

    CameraControllerTest() {
        scene = std::make_unique<Scene>(services);
        ObjectTemplate level{
            "level", [this](SceneObject& root) {
                Scene& s = root.GetScene();
                settings = s.CreateObject("settings", &root)->AddComponent<GameSettings>();
                avatar = s.CreateObject("avatar", &root);
                avatar->AddComponent<PlayerController>();
                avatar->SetPosition(AVATAR_POS);
                lab = s.CreateObject("lab", &root);
                lab->SetPosition({20, 0, 12});
                depot = s.CreateObject("depot", &root);
                depot->SetPosition({-15, 0, 6});
                SceneObject* rigNode = s.CreateObject("rig", &root);
                rig = rigNode->AddComponent<CameraController>();
                rig->startPos = START_POS;
                camera = s.CreateObject("camera", rigNode);
                camera->AddComponent<Camera>();
                camera->SetLocalEulerAngles({40, 30, 0});
            }};
        scene->Instantiate(level);
    }

    void Frames(int n) {
        for (int i = 0; i < n; ++i)
            scene->Frame(FRAME);
    }
    // Runs frames until `busy` drops, for at most `seconds` more; returns the game time then.
    std::optional<double> RunUntilIdle(double seconds) {
        const double limit = scene->GetTime().time + seconds;
        while (scene->GetTime().time < limit) {
            scene->Frame(FRAME);
            if (!rig->busy) return scene->GetTime().time;
        }
        return std::nullopt;
    }
    // Settles the rig on its goal (0.96^600 of the way is left).
    void Settle() { Frames(600); }
    Vector3 Rig() const { return rig->Object().Position(); }

    std::unique_ptr<Scene> scene;
    GameSettings* settings = nullptr;
    SceneObject* avatar = nullptr;
    SceneObject* lab = nullptr;
    SceneObject* depot = nullptr;
    CameraController* rig = nullptr;
    SceneObject* camera = nullptr;
};

TEST_F(CameraControllerTest, WakesAtItsStartPositionAndRegistersOnce) {
    ExpectNear(Rig(), START_POS, 1e-5f);
    EXPECT_EQ(CameraController::instance.Get(), rig);

    // A second rig does not take over the registration.
    SceneObject* other = scene->CreateObject("second rig");
    other->AddComponent<CameraController>();
    EXPECT_EQ(CameraController::instance.Get(), rig);
}

TEST_F(CameraControllerTest, EasesFourPercentPerFrameTowardTheAvatarPlusTheOffset) {
    const Vector3 goal = AVATAR_POS + DEFAULT_OFFSET;
    Frames(1);
    EXPECT_EQ(rig->Target.Get(), avatar);
    ExpectNear(Rig(), START_POS + (goal - START_POS) * 0.04f, 1e-4f, "first frame");

    // Per frame, not per second: a frame twice as long covers the same share.
    const Vector3 before = Rig();
    scene->Frame(2 * FRAME);
    ExpectNear(Rig(), before + (goal - before) * 0.04f, 1e-4f, "long frame");

    Settle();
    ExpectNear(Rig(), goal, 1e-3f, "settled");
}

TEST_F(CameraControllerTest, TheTunedAnglesLookAtTheAvatarAndADragRightMovesItRight) {
    Settle();
    // The avatar in the camera's frame: ahead of it and close to the middle of a view 17
    // units high, however far the rig stands.
    const Vector3 seen = camera->InverseTransformPoint(avatar->Position());
    EXPECT_GT(seen.z, 20);
    EXPECT_LT(std::hypot(seen.x, seen.y), 3.0f);

    // The avatar steers along the rig's yaw: dragging right walks it to the right of the
    // screen, dragging up walks it up the screen, and neither walks it toward the camera much.
    const Vector3 right = Quaternion::Euler(0, PlayerController::STEER_YAW, 0) * Vector3{1, 0, 0};
    const Vector3 up = Quaternion::Euler(0, PlayerController::STEER_YAW, 0) * Vector3{0, 0, 1};
    const Vector3 seenRight = camera->InverseTransformPoint(avatar->Position() + right) - seen;
    const Vector3 seenUp = camera->InverseTransformPoint(avatar->Position() + up) - seen;
    EXPECT_NEAR(seenRight.x, 1, 1e-3f);
    EXPECT_NEAR(seenRight.y, 0, 1e-3f);
    EXPECT_NEAR(seenUp.x, 0, 1e-3f);
    EXPECT_GT(seenUp.y, 0.6f);
}

TEST_F(CameraControllerTest, OffsetsAreReadEveryFrameAndEasedLikeAnyTargetChange) {
    Settle();
    const Vector3 before = Rig();
    settings->data.cam_delta_pos_y = 30;
    Frames(1);
    EXPECT_NEAR(Rig().y, before.y + 10 * 0.04f, 1e-3f);
    Settle();
    ExpectNear(Rig(), AVATAR_POS + Vector3{-10, 30, -17.4f}, 1e-3f);

    // The avatar moving is the same kind of change.
    avatar->SetPosition({10, 0, 10});
    Settle();
    ExpectNear(Rig(), Vector3{10, 0, 10} + Vector3{-10, 30, -17.4f}, 1e-3f);
}

struct VisitCase {
    const char* name;
    std::optional<float> waitTime;  // none: the three-second form
    float expectedSeconds;
};

void PrintTo(const VisitCase& c, std::ostream* os) {
    *os << c.name;
}

class CameraVisitTest : public CameraControllerTest,
                        public ::testing::WithParamInterface<VisitCase> {};

TEST_P(CameraVisitTest, FollowsTheNodeSlowlyWhileBusyThenReturnsToTheAvatar) {
    const VisitCase& c = GetParam();
    Settle();
    const double begin = scene->GetTime().time;
    if (c.waitTime)
        rig->ShowObject(lab, *c.waitTime);
    else
        rig->ShowObject(lab);
    // The visit begins within the call, so a hand-over later in the same frame holds back.
    EXPECT_TRUE(rig->busy);
    EXPECT_EQ(rig->Target.Get(), lab);
    EXPECT_FLOAT_EQ(rig->delay, 0.02f);

    const Vector3 before = Rig();
    Frames(1);
    ExpectNear(Rig(), before + (lab->Position() + DEFAULT_OFFSET - before) * 0.02f, 1e-3f);

    const std::optional<double> end = RunUntilIdle(10);
    ASSERT_TRUE(end.has_value());
    EXPECT_GE(*end - begin, c.expectedSeconds - 1e-4);
    EXPECT_LE(*end - begin, c.expectedSeconds + FRAME + 1e-4);
    EXPECT_EQ(rig->Target.Get(), avatar);
    EXPECT_FLOAT_EQ(rig->delay, 0.04f);
    Settle();
    ExpectNear(Rig(), AVATAR_POS + DEFAULT_OFFSET, 1e-3f);
}

INSTANTIATE_TEST_SUITE_P(Durations, CameraVisitTest,
                         ::testing::Values(VisitCase{"DefaultThreeSeconds", std::nullopt, 3},
                                           VisitCase{"OneSecond", 1.0f, 1},
                                           VisitCase{"TwoSeconds", 2.0f, 2}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(CameraControllerTest, TwoVisitsInOneFrameRunOnlyTheSecond) {
    rig->ShowObject(lab, 3);
    rig->ShowObject(depot, 1);
    EXPECT_EQ(rig->Target.Get(), depot);
    const std::optional<double> end = RunUntilIdle(10);
    ASSERT_TRUE(end.has_value());
    EXPECT_LE(*end, 1 + FRAME + 1e-4);
    EXPECT_EQ(rig->Target.Get(), avatar);

    // The first visit's wait was dropped with it: nothing changes when it would have ended.
    Frames(180);
    EXPECT_FALSE(rig->busy);
    EXPECT_EQ(rig->Target.Get(), avatar);
}

TEST_F(CameraControllerTest, ANewVisitRestartsTheWait) {
    rig->ShowObject(lab, 1);
    while (scene->GetTime().time < 0.5)
        Frames(1);
    rig->ShowObject(depot, 1);
    const double restarted = scene->GetTime().time;
    // The first visit would have ended at 1 s; the rig stays busy on the second node.
    while (scene->GetTime().time < 1.2)
        Frames(1);
    EXPECT_TRUE(rig->busy);
    EXPECT_EQ(rig->Target.Get(), depot);
    const std::optional<double> end = RunUntilIdle(10);
    ASSERT_TRUE(end.has_value());
    EXPECT_NEAR(*end - restarted, 1, FRAME + 1e-4);
}

TEST_F(CameraControllerTest, VisitsSwitchedOffOrOfNothingChangeNothing) {
    Frames(1);
    settings->data.UI_cam_transitions = false;
    rig->ShowObject(lab);
    EXPECT_FALSE(rig->busy);
    EXPECT_EQ(rig->Target.Get(), avatar);
    EXPECT_FLOAT_EQ(rig->delay, 0.04f);

    settings->data.UI_cam_transitions = true;
    rig->ShowObject(nullptr, 2);
    EXPECT_FALSE(rig->busy);
    EXPECT_EQ(rig->Target.Get(), avatar);
}

TEST_F(CameraControllerTest, APausedGamePostponesTheVisitEndButTheRigStillEases) {
    rig->ShowObject(lab, 1);
    scene->GetTime().timeScale = 0;
    const Vector3 before = Rig();
    Frames(300);
    EXPECT_TRUE(rig->busy);
    EXPECT_GT(Vector3::Distance(Rig(), before), 1.0f);
    scene->GetTime().timeScale = 1;
    const double resumed = scene->GetTime().time;
    const std::optional<double> end = RunUntilIdle(5);
    ASSERT_TRUE(end.has_value());
    EXPECT_NEAR(*end - resumed, 1, FRAME + 1e-4);
}

TEST_F(CameraControllerTest, AVisitOfADestroyedNodeHoldsTheRigAndStillEnds) {
    Settle();
    rig->ShowObject(lab, 1);
    scene->Destroy(lab);
    Frames(2);
    const Vector3 held = Rig();
    Frames(10);
    ExpectNear(Rig(), held, 1e-5f);
    ASSERT_TRUE(RunUntilIdle(5).has_value());
    EXPECT_EQ(rig->Target.Get(), avatar);
}

struct ShakeCase {
    const char* name;
    float strength;
    float peak;
};

void PrintTo(const ShakeCase& c, std::ostream* os) {
    *os << c.name;
}

class CameraShakeTest : public CameraControllerTest,
                        public ::testing::WithParamInterface<ShakeCase> {};

// Largest vertical shake offset over `seconds` of game time, sampled every frame.
float PeakOver(Scene& scene, const CameraController& rig, float seconds) {
    float peak = 0;
    const double end = scene.GetTime().time + seconds;
    while (scene.GetTime().time < end) {
        scene.Frame(FRAME);
        peak = std::max(peak, std::fabs(rig.camShakeVecotor3.y));
    }
    return peak;
}

TEST_P(CameraShakeTest, StartsAtItsAmplitudeAndFadesOutOverFiftySeconds) {
    const ShakeCase& c = GetParam();
    Settle();
    const Vector3 rest = Rig();
    rig->Shake(c.strength);
    EXPECT_TRUE(rig->camShakeBool);

    const float first = PeakOver(*scene, *rig, 1);
    EXPECT_LE(first, c.peak * 1.0001f);
    EXPECT_GE(first, c.peak * 0.97f);
    // Only the height shakes, and the shaken position is what the next frame eases from.
    EXPECT_NEAR(Rig().x, rest.x, 1e-4f);
    EXPECT_NEAR(Rig().z, rest.z, 1e-4f);

    // The envelope sin(clock * pi / 100) with the clock from 50 to 100.
    PeakOver(*scene, *rig, 24);
    EXPECT_NEAR(PeakOver(*scene, *rig, 1), c.peak * std::sin(0.75f * kPi), c.peak * 0.04f);
    PeakOver(*scene, *rig, 19);
    EXPECT_NEAR(PeakOver(*scene, *rig, 1), c.peak * std::sin(0.95f * kPi), c.peak * 0.04f);

    PeakOver(*scene, *rig, 5);
    EXPECT_FALSE(rig->camShakeBool);
    EXPECT_EQ(rig->camShakeVecotor3, Vector3::Zero());
    Settle();
    ExpectNear(Rig(), rest, 1e-3f);
}

INSTANTIATE_TEST_SUITE_P(Strengths, CameraShakeTest,
                         ::testing::Values(ShakeCase{"Zero", 0, 0.07f},
                                           ShakeCase{"LevelEnd", 0.2f, 0.126f},
                                           ShakeCase{"Full", 1, 0.35f},
                                           ShakeCase{"AboveOneIsFull", 3, 0.35f},
                                           ShakeCase{"BelowZeroIsZero", -1, 0.07f}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(CameraControllerTest, ANewShakeRestartsTheClockAndAPauseStopsIt) {
    rig->Shake(1);
    PeakOver(*scene, *rig, 30);
    EXPECT_LT(PeakOver(*scene, *rig, 1), 0.35f * 0.6f);
    rig->Shake(1);
    EXPECT_GE(PeakOver(*scene, *rig, 1), 0.35f * 0.97f);

    scene->GetTime().timeScale = 0;
    const float clock = rig->camShakeFloat;
    Frames(60);
    EXPECT_EQ(rig->camShakeFloat, clock);
    EXPECT_TRUE(rig->camShakeBool);
}

}  // namespace
