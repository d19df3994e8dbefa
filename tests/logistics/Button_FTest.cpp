/*
 * Checks the floor switch by moving the avatar on and off it and reading the plate, the record and
 * the haptics. Stepping on lowers the plate, and stepping off raises it and toggles the machine's
 * entry between 0 for on and -1 for off. A switch serves a conveyor, a carriage or a depot,
 * depending on what it is given before the first Run.
 */
#include "logistics/Button_F.h"

#include <gtest/gtest.h>

#include "MachineScene.h"
#include "ads/RV_Resources.h"

namespace outpost::testing {
namespace {

class Button_FTest : public MachineScene {
protected:
    // Child 0 of the switch is the plate, which carries the on or off material and moves up and
    // down.
    MeshRenderer* Plate(Button_F* b) { return b->Object().Child(0)->GetComponent<MeshRenderer>(); }
    float PlateHeight(Button_F* b) { return b->Object().Child(0)->LocalPosition().y; }
};

TEST_F(Button_FTest, OneVisitTogglesOnceWhenTheAvatarStepsOff) {
    Level(BuildingType::conveyor) = 1;
    Conveyor* conveyor = AddConveyor(nullptr, nullptr);
    Button_F* button = AddSwitch(conveyor, nullptr, {10, 0, 10});
    Run(1);
    EXPECT_EQ(Plate(button)->SharedMaterial(), on.get());

    avatar->SetPosition({10, 0, 10});
    Run(50);
    EXPECT_NEAR(PlateHeight(button), -0.3f, 1e-5f);
    EXPECT_EQ(Switch(BuildingType::conveyor), 0) << "standing on it does nothing more";
    EXPECT_TRUE(button->On());

    // Leaving is what toggles, so the entry changes in this one frame and must then stay put
    // during the 50 frames that follow.
    avatar->SetPosition({-40, 0, -40});
    Run(1);
    EXPECT_NEAR(PlateHeight(button), 1.2f, 1e-5f);
    EXPECT_EQ(Switch(BuildingType::conveyor), -1);
    EXPECT_FALSE(button->On());
    EXPECT_EQ(Plate(button)->SharedMaterial(), off.get());
    Run(50);
    EXPECT_EQ(Switch(BuildingType::conveyor), -1);

    // StepOn covers a whole visit including stepping off, so the toggle is done when it returns.
    StepOn(button);
    EXPECT_EQ(Switch(BuildingType::conveyor), 0);
    EXPECT_EQ(Plate(button)->SharedMaterial(), on.get());
}

TEST_F(Button_FTest, TheSavedStateShowsAtStart) {
    Level(BuildingType::carriage) = 1;
    // Written before the first Run, so the switch has to pick its look from the record and not
    // from a default.
    Switch(BuildingType::carriage) = -1;
    Carriage* rails = AddCarriage(nullptr, nullptr);
    Button_F* button = AddSwitch(nullptr, rails, {10, 0, 10});
    Run(1);
    EXPECT_FALSE(button->On());
    EXPECT_EQ(Plate(button)->SharedMaterial(), off.get());
    StepOn(button);
    EXPECT_EQ(Switch(BuildingType::carriage), 0);
    EXPECT_EQ(Switch(BuildingType::conveyor), 0) << "the carriage's switch writes its own entry";
}

TEST_F(Button_FTest, ATapOnEnteringAndOnLeavingOnlyWithVibration) {
    Carriage* rails = AddCarriage(nullptr, nullptr);
    Button_F* button = AddSwitch(nullptr, rails, {10, 0, 10});
    Run(1);
    // A full visit before vibro is set gives the baseline of no pulses.
    StepOn(button);
    EXPECT_EQ(haptics.pulses, 0);
    Data().vibro = true;
    avatar->SetPosition({10, 0, 10});
    Run(1);
    EXPECT_EQ(haptics.pulses, 1);
    // Standing still for 20 more frames adds no pulse; the second one comes with leaving.
    Run(20);
    EXPECT_EQ(haptics.pulses, 1);
    avatar->SetPosition({-40, 0, -40});
    Run(1);
    EXPECT_EQ(haptics.pulses, 2);
}

TEST_F(Button_FTest, TheDepotsSwitchReportsEveryStepTheAvatarStandsOnIt) {
    RV_Resources* depot = scene->CreateObject("depot")->AddComponent<RV_Resources>();
    Button_F* button = AddSwitch(nullptr, nullptr, {10, 0, 10});
    button->rv_resources = depot;
    Run(1);
    EXPECT_FALSE(depot->buttonPressed);
    avatar->SetPosition({10, 0, 10});
    Run(1);
    EXPECT_TRUE(depot->buttonPressed);
    // Cleared by hand while the avatar stays put. The flag can come back only if the switch
    // reports again on the next step, not just on entry.
    depot->buttonPressed = false;
    Run(1);
    EXPECT_TRUE(depot->buttonPressed);
    // Without a machine the plate keeps the depot's look, and no machine entry is written.
    avatar->SetPosition({-40, 0, -40});
    Run(1);
    EXPECT_EQ(Plate(button)->SharedMaterial(), on.get());
    EXPECT_EQ(Switch(BuildingType::conveyor), 0);
    EXPECT_EQ(Switch(BuildingType::carriage), 0);
}

}  // namespace
}  // namespace outpost::testing
