/*
 * Tests how a drag of the finger becomes movement of the avatar, and how vehicles, closed gates
 * and greenhouse volumes change that. A test sets the managers' data or flags, feeds touches
 * through the fake input, runs frames of 0.02 s and then reads the controller's values, the
 * agent's velocity or the avatar's position. The scene is built anew for each test, so a changed
 * flag or level does not carry over. Vehicle changes need a call to ResetTranport after the
 * backpack level is set.
 */
#include "logistics/PlayerController.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "LogisticsScene.h"
#include "platform/Material.h"

namespace outpost::testing {
namespace {

// Screen 1280 wide: a drag of 128 pixels is full deflection.
constexpr float FULL = 128;
// Starts at half the screen width, so the longest drag to the right, 4 * 128 = 512 pixels, ends at
// x = 1152 and stays within 1280.
const Vector2 TOUCH_START{640, 360};

// Checks each axis by itself with non-fatal expectations, so one failure still reports the other
// axes.
void ExpectNear(Vector3 actual, Vector3 expected, float tolerance) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// The world velocity a deflection asks for on foot.
Vector3 Steered(Vector2 deflection, float factor = 1) {
    // 6 is the run speed on foot and 30 the camera's yaw. A full drag to the right, (1, 0), gives
    // about (5.2, 0, -3), whose length is 6.
    return Quaternion::Euler(0, 30, 0) * Vector3{deflection.x, 0, deflection.y} * 6 * factor;
}

// Adds the touch helper and the agent's state at level start to the logistics scene. It takes no
// parameters, so plain tests can use it directly while the case tables derive from it.
class PlayerControllerTest : public LogisticsScene {
protected:
    void SetUp() override {
        LogisticsScene::SetUp();
        // As the level start leaves it: joystick speed, path following stopped.
        agent->speed = 8;
        // With path following stopped, the movement measured here comes from the velocity the
        // controller writes. The suit test expects 10.2 units per second, so the agent's speed of
        // 8 must not cap it.
        agent->isStopped = true;
        Run();
    }

    // Puts the finger down, then holds it `drag` pixels away from where it went down.
    void Drag(Vector2 drag, int frames) {
        input.Press(TOUCH_START);
        // This frame lets the controller record the touch start before the finger moves; the drag
        // is measured from that point. The finger stays down afterwards, so a test that wants
        // braking has to release it itself.
        Run();
        input.Move(TOUCH_START + drag);
        Run(frames);
    }
};

// ---- deflection ----

struct DeflectionCase {
    const char* name;
    Vector2 drag;
    Vector2 deflection;
};

// The case's name, where a failure is reported.
void PrintTo(const DeflectionCase& c, std::ostream* os) {
    *os << c.name;
}

// Joins the fixture with the case type, which TEST_P needs to hand out one row per run.
class Deflection : public PlayerControllerTest,
                   public ::testing::WithParamInterface<DeflectionCase> {};

TEST_P(Deflection, ATenthOfTheScreenWidthIsFullDeflection) {
    const DeflectionCase& c = GetParam();
    agent->acceleration = 1000;  // reach the asked velocity within a frame
    Drag(c.drag, 3);
    EXPECT_NEAR(player->deltaMousePos.x, c.deflection.x, 1e-4f);
    EXPECT_NEAR(player->deltaMousePos.y, c.deflection.y, 1e-4f);
    // The run value is the length of the clamped deflection, so direction does not matter: (0.6,
    // 0.8) runs as fast as (1, 0).
    EXPECT_NEAR(player->animStateRun, c.deflection.Length(), 1e-4f);
    EXPECT_NEAR(animator->GetFloat("speed"), c.deflection.Length(), 1e-4f);
    ExpectNear(agent->Velocity(), Steered(c.deflection), 1e-2f);
}

// The drag is divided by 128 and then clamped by its length, not per axis. DiagonalClampsItsLength
// drags (384, 512), which is (3, 4) with length 5, and so becomes (0.6, 0.8); clamping each axis
// would give (1, 1) and turn the direction.
INSTANTIATE_TEST_SUITE_P(
    Cases, Deflection,
    ::testing::Values(DeflectionCase{"Half", {FULL / 2, 0}, {0.5f, 0}},
                      DeflectionCase{"Full", {FULL, 0}, {1, 0}},
                      DeflectionCase{"LongerIsNoFaster", {4 * FULL, 0}, {1, 0}},
                      DeflectionCase{"DiagonalClampsItsLength", {3 * FULL, 4 * FULL}, {0.6f, 0.8f}},
                      DeflectionCase{"Down", {0, -FULL / 4}, {0, -0.25f}},
                      DeflectionCase{"HeldStill", {0, 0}, {0, 0}}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(PlayerControllerTest, DraggingRightWalksToTheRightOfTheScreen) {
    // The camera looks along yaw 30: screen right is world (0.866, 0, -0.5).
    agent->acceleration = 1000;
    const Vector3 before = avatar->Position();
    Drag({FULL, 0}, 30);
    const Vector3 moved = avatar->Position() - before;
    EXPECT_GT(moved.x, 0);
    EXPECT_LT(moved.z, 0);
    // The ratio z / x is about -0.577 whatever the speed or number of frames, so this checks the
    // direction alone.
    EXPECT_NEAR(moved.z / moved.x, -0.5f / 0.866f, 1e-2f);
}

TEST_F(PlayerControllerTest, HoldingStillStopsAtOnce) {
    agent->acceleration = 1000;
    Drag({FULL, 0}, 10);
    ASSERT_GT(agent->Velocity().Length(), 5);
    // Back at the start point with the finger still down, the deflection is zero and a zero
    // velocity is asked for. At 1000 per second squared a frame can change the speed by 20, so 6
    // is gone at once; a release would brake differently.
    input.Move(TOUCH_START);
    Run(2);
    EXPECT_EQ(player->animStateRun, 0);
    EXPECT_NEAR(agent->Velocity().Length(), 0, 1e-3f);
}

// ---- vehicles ----

TEST_F(PlayerControllerTest, TheIronSuitMovesTheAvatarAtOnePointSevenTimesTheRunSpeed) {
    Data().backpack = 2;  // no board in this cohort: the suit
    player->ResetTranport();
    ASSERT_FLOAT_EQ(player->speed, 1.7f);
    agent->acceleration = 1000;
    // Ten frames bring the avatar to full speed before the start position is taken, so the second
    // measured below contains no run-up.
    Drag({FULL, 0}, 10);
    const Vector3 before = avatar->Position();
    Run(50);  // one second
    EXPECT_NEAR(Vector3::GroundDistance(avatar->Position(), before), 6 * 1.7f, 0.1f);
}

TEST_F(PlayerControllerTest, SlidesAlongWalls) {
    // A wall across x = 3; steering into it at 45 degrees keeps the avatar moving along it.
    SceneObject* wall = scene->CreateObject("wall");
    wall->SetPosition({3.5f, 0, 0});
    // The wall is centred at x = 3.5 and 1 wide, so its near face is at x = 3. It reaches from z =
    // -30 to 30, too far for the avatar to get round its end in this test.
    wall->AddComponent<NavObstacle>()->size = {1, 3, 60};
    scene->Nav().MarkObstaclesDirty();
    agent->acceleration = 1000;
    // World direction (1, 0, 1) / sqrt 2 through the camera's yaw.
    Drag({0.2588f * FULL, 0.9659f * FULL}, 100);
    // About 2 s at 6 * 0.707 = 4.24 units per second along z would give roughly 8.5, so passing 6
    // shows that the wall takes away the x part and leaves most of the z part.
    EXPECT_LT(avatar->Position().x, 3.0f);
    EXPECT_GT(avatar->Position().z, 6.0f);
}

TEST_F(PlayerControllerTest, ReleasingBrakesWithTheAgentsOwnAcceleration) {
    agent->acceleration = 8;
    // Speed grows by 8 * 0.02 = 0.16 per frame, so 6 is reached after 38 frames and 60 are enough.
    Drag({FULL, 0}, 60);
    ASSERT_NEAR(agent->Velocity().Length(), 6, 0.05f);
    const float run = player->animStateRun;
    input.Release();
    Run();
    // The run value fades by a fixed share per frame.
    EXPECT_NEAR(player->animStateRun, run * 0.94f, 1e-4f);
    float previous = agent->Velocity().Length();
    EXPECT_LT(previous, 6);
    // One braking frame takes off 0.16 and leaves about 5.84. The lower bound fails if the release
    // stops the avatar outright.
    EXPECT_GT(previous, 5.5f);
    // 6 units per second at 8 per second squared: at rest after 0.75 s.
    for (int frame = 0; frame < 30; ++frame) {
        Run();
        const float v = agent->Velocity().Length();
        EXPECT_LE(v, previous + 1e-4f);
        previous = v;
    }
    // After 31 braking frames the speed is about 6 - 4.96 = 1.04. Ten more could take off another
    // 1.6, which is more than remains, so it must then be at rest.
    EXPECT_GT(previous, 0.5f);
    Run(10);
    EXPECT_NEAR(agent->Velocity().Length(), 0, 1e-3f);
}

// ---- gates ----

struct GateCase {
    const char* name;
    std::function<void(GameManager&, UIManager&, DataManager&)> close;
    bool runValueFollows;  // the run value still follows the finger
};

// The case's name, where a failure is reported.
void PrintTo(const GateCase& c, std::ostream* os) {
    *os << c.name;
}

class SteeringGate : public PlayerControllerTest, public ::testing::WithParamInterface<GateCase> {};

// Closes one gate before the touch begins, then drags as usual. The avatar must stay in place,
// while the run value depends on which gate is closed.
TEST_P(SteeringGate, NoVelocityIsWrittenWhileClosed) {
    const GateCase& c = GetParam();
    agent->acceleration = 1000;
    c.close(*level, *ui, *progress);
    const Vector3 before = avatar->Position();
    Drag({FULL, 0}, 20);
    EXPECT_NEAR(Vector3::GroundDistance(avatar->Position(), before), 0, 1e-3f);
    // The touch start is recorded in any case.
    EXPECT_EQ(player->mousePos, TOUCH_START);
    EXPECT_EQ(player->animStateRun, c.runValueFollows ? 1.0f : 0.0f);
}

// The rows are built before any scene exists, so each lambda receives the managers as arguments
// when its test runs.
INSTANTIATE_TEST_SUITE_P(
    Cases, SteeringGate,
    ::testing::Values(
        GateCase{"LevelEnded",
                 [](GameManager& gm, UIManager&, DataManager&) { gm.gameEnded = true; }, false},
        GateCase{"SettingsOpen",
                 [](GameManager&, UIManager& u, DataManager&) { u.settingsOpened = true; }, false},
        GateCase{"NoConnection",
                 [](GameManager&, UIManager&, DataManager& dm) {
                     dm.internet.hasInternetConnection = false;
                 },
                 false},
        GateCase{"OpeningWalkNotOver",
                 [](GameManager& gm, UIManager&, DataManager&) { gm.gameStarted = false; }, true}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(PlayerControllerTest, ACameraVisitHoldsTheAvatarButNotItsRunAnimation) {
    CameraController* camera = AddCamera();
    agent->acceleration = 1000;
    Run();
    camera->busy = true;
    const Vector3 before = avatar->Position();
    Drag({FULL, 0}, 10);
    EXPECT_NEAR(Vector3::GroundDistance(avatar->Position(), before), 0, 1e-3f);
    // The busy camera blocks only the movement: the run value and the animator's speed still show
    // the full deflection.
    EXPECT_EQ(player->animStateRun, 1.0f);
    EXPECT_EQ(animator->GetFloat("speed"), 1.0f);
}

// The press happens while settings are open and is not repeated. Half deflection after they close
// shows that the start recorded behind the closed gate is still used.
TEST_F(PlayerControllerTest, AStartedDragResumesWhenTheGateOpens) {
    agent->acceleration = 1000;
    ui->settingsOpened = true;
    input.Press(TOUCH_START);
    Run();
    input.Move(TOUCH_START + Vector2{FULL / 2, 0});
    Run(5);
    ui->settingsOpened = false;
    Run(3);
    EXPECT_NEAR(player->animStateRun, 0.5f, 1e-4f);
    ExpectNear(agent->Velocity(), Steered({0.5f, 0}), 1e-2f);
}

// ---- vehicles ----

struct VehicleCase {
    const char* name;
    bool boardCohort;
    int backpackLevel;
    const char* trigger;
    float speed;
    // At most one of these is true in a row; on foot, none is.
    bool board, gyro, suit;
};

// The case's name, where a failure is reported.
void PrintTo(const VehicleCase& c, std::ostream* os) {
    *os << c.name;
}

// Gives the player the vehicle parts and the boots material that ResetTranport switches. They are
// attached after the base set-up has run a frame, so a test must call ResetTranport to see them
// change.
class VehicleTest : public PlayerControllerTest {
protected:
    void SetUp() override {
        PlayerControllerTest::SetUp();
        auto part = [&](const char* name) {
            SceneObject* o = scene->CreateObject(name, avatar);
            return Ref<SceneObject>(o);
        };
        player->board = part("board");
        player->gyroscooter = part("gyroscooter");
        player->ironMan1 = part("suit1");
        player->ironMan2 = part("suit2");
        player->ironMan3 = part("suit3");
        player->ironMan4 = part("suit4");
        player->ironMan5 = part("suit5");
        player->ironMan6 = part("suit6");
        player->gyroscooterCircle1 = part("gyroWheel1");
        player->gyroscooterCircle2 = part("gyroWheel2");
        player->boardCircle1 = part("boardWheel1");
        player->boardCircle2 = part("boardWheel2");
        level->Player_boots_material = std::make_shared<Material>();
        // Differs from the suit's boots colour (1, 0, 0, 1), so the suit rows pass only if that
        // colour is really written.
        level->Player_boots_material->color = {0, 0, 0, 0};
    }

    std::vector<Ref<SceneObject>> Suit() const {
        return {player->ironMan1, player->ironMan2, player->ironMan3,
                player->ironMan4, player->ironMan5, player->ironMan6};
    }
};

class Vehicles : public VehicleTest, public ::testing::WithParamInterface<VehicleCase> {};

TEST_P(Vehicles, FollowTheBackpackLevel) {
    const VehicleCase& c = GetParam();
    cohorts->cohortInfo.BOARD = c.boardCohort;
    Data().backpack = c.backpackLevel;
    player->ResetTranport();

    EXPECT_EQ(animator->State(), c.trigger);
    EXPECT_FLOAT_EQ(player->speed, c.speed);
    EXPECT_EQ(player->board->ActiveSelf(), c.board);
    EXPECT_EQ(player->gyroscooter->ActiveSelf(), c.gyro);
    for (const Ref<SceneObject>& part : Suit())
        EXPECT_EQ(part->ActiveSelf(), c.suit);
    EXPECT_EQ(player->boardBool, c.board);
    EXPECT_EQ(player->gyroscooterBool, c.gyro);
    const Color boots = level->Player_boots_material->color;
    // The suit takes the first main colour; on foot and on the other vehicles the boots have the
    // colour from the settings.
    EXPECT_EQ(boots, c.suit ? level->MainMaterialColors[0] : settings->data.color_player_boots);
}

// The same level means a different vehicle in each cohort: level 2 is the gyroscooter at 1.4 with
// boards, but the suit at 1.7 without. Without boards the gyroscooter is level 1 and its speed is
// 1.35.
INSTANTIATE_TEST_SUITE_P(
    Cases, Vehicles,
    ::testing::Values(VehicleCase{"BoardCohortOnFoot", true, 0, "Move", 1, false, false, false},
                      VehicleCase{"BoardCohortBoard", true, 1, "Board", 1.2f, true, false, false},
                      VehicleCase{"BoardCohortGyro", true, 2, "Gyro", 1.4f, false, true, false},
                      VehicleCase{"BoardCohortSuit", true, 3, "IronMan", 1.7f, false, false, true},
                      VehicleCase{"OnFoot", false, 0, "Move", 1, false, false, false},
                      VehicleCase{"Gyro", false, 1, "Gyro", 1.35f, false, true, false},
                      VehicleCase{"Suit", false, 2, "IronMan", 1.7f, false, false, true}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(VehicleTest, ALevelWithoutARowChangesNothing) {
    Data().backpack = 1;
    player->ResetTranport();
    // Taken after the valid level is applied, so the later comparison finds any further firing,
    // however often the trigger fired before.
    const int fired = animator->FiredCount("Gyro");
    Data().backpack = 3;  // no such row outside the board cohort
    player->ResetTranport();
    EXPECT_EQ(animator->FiredCount("Gyro"), fired);
    EXPECT_EQ(animator->FiredCount("IronMan"), 0);
    EXPECT_FLOAT_EQ(player->speed, 1.35f);
    EXPECT_TRUE(player->gyroscooter->ActiveSelf());
}

TEST_F(VehicleTest, WheelsTurnWithTheRunValue) {
    Data().backpack = 1;
    player->ResetTranport();
    Drag({FULL, 0}, 1);  // one frame at full deflection
    // The press frame has zero deflection and adds nothing. The one dragged frame adds 0.02 * 1100
    // * 1 = 22 degrees; the board's angle stays 0 because the board is not in use.
    EXPECT_NEAR(player->gyroscooterFloat, STEP * 1100, 1e-3f);
    EXPECT_EQ(player->boardFloat, 0);
    const Quaternion wheel1 = player->gyroscooterCircle1->LocalRotation();
    const Quaternion wheel2 = player->gyroscooterCircle2->LocalRotation();
    // A quaternion and its negative are the same rotation, hence the absolute value. Above 0.9999
    // the two differ by less than about 1.7 degrees. The second wheel turns the opposite way, to
    // -22.
    EXPECT_GT(std::fabs(Quaternion::Dot(wheel1, Quaternion::Euler(STEP * 1100, 0, 0))), 0.9999f);
    EXPECT_GT(std::fabs(Quaternion::Dot(wheel2, Quaternion::Euler(-STEP * 1100, 0, 0))), 0.9999f);
}

// ---- greenhouse ----

TEST_F(PlayerControllerTest, EnteringAndLeavingTheGreenhouseFadesTheGlass) {
    SceneObject* gh = AddVolume("gh", {0, 0, 0}, {3, 3, 3});
    Run();
    EXPECT_TRUE(player->isPlayerInGreenhouse);
    EXPECT_TRUE(level->greenhouseBool);
    EXPECT_TRUE(level->greenhouseOpen);

    // Moving the volume instead of the avatar ends the overlap without any steering.
    gh->SetPosition({20, 0, 20});
    Run();
    EXPECT_FALSE(player->isPlayerInGreenhouse);
    EXPECT_FALSE(level->greenhouseOpen);
}

TEST_F(PlayerControllerTest, TheGreenhouseIsLeftWhenTheLastVolumeOfTheAvatarIsOut) {
    // The avatar's own volume is 1 wide, the one sites feel 0.5: at x = 0.9 a 1-wide
    // greenhouse volume touches only the first.
    SceneObject* gh = AddVolume("gh", {0, 0, 0}, {1, 3, 1});
    Run();
    ASSERT_TRUE(player->isPlayerInGreenhouse);
    // The half widths 0.5 + 0.5 = 1 exceed 0.9, so the avatar's own volume still overlaps, while
    // 0.25 + 0.5 = 0.75 does not reach. The smaller volume's exit alone must not count as leaving,
    // and the frames below check that this lasts.
    gh->SetPosition({0.9f, 0, 0});
    for (int frame = 0; frame < 5; ++frame) {
        Run();
        EXPECT_TRUE(player->isPlayerInGreenhouse);
        EXPECT_TRUE(level->greenhouseOpen);
    }
    // At x = 3 neither volume touches, so one frame is enough to leave.
    gh->SetPosition({3, 0, 0});
    Run();
    EXPECT_FALSE(player->isPlayerInGreenhouse);
    EXPECT_FALSE(level->greenhouseOpen);
}

}  // namespace
}  // namespace outpost::testing
