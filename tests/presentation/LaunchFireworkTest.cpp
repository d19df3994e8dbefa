// The celebration as the level content places it: the last item into the rocket storage sets
// off the launch, whose smoke carries the firework launcher; a second later it bursts into 30
// sparks and 12 puffs, which are gone before the next planet loads.

#include <gtest/gtest.h>

#include "data/Data_Progress.h"
#include "level/GameManager.h"
#include "presentation/Salut.h"
#include "presentation/SalutCloud.h"
#include "presentation/SalutPart.h"
#include "sim/PlayFixture.h"

using namespace outpost;
using outpost::testing::Play;

namespace {

TEST(LaunchFirework, BurstsOverTheRocketASecondAfterTheSmoke) {
    Play play;
    // A resumed first planet: the rocket needs one more oil and the avatar carries three.
    Data_Progress record = Data_Progress::Fresh(3);
    record.buildings[static_cast<int>(BuildingType::oil_factory)] = 1;
    record.itemShowed[static_cast<int>(BuildingType::rocket_storeage)] = true;
    record.itemShowed[static_cast<int>(BuildingType::oil_factory)] = true;
    record.buildingResources[static_cast<int>(BuildingType::rocket_storeage)].resources[0] = 19;
    record.resources[0] = 3;
    play.PutRecord(record);
    play.Start();

    // Around the oil factory and into the rocket storage, as a finger steers.
    ScriptedInput& input = play.Input();
    play.Seconds(1);
    input.Press({640, 200});
    play.Frames(3);
    input.Move({512, 200});
    play.Frames(51);
    input.Move({640, 328});
    play.Frames(86);
    input.Move({622, 327});
    play.Frames(70);
    input.Release();

    SceneObject* smoke = play.Level().FX_Smoke.Get();
    ASSERT_NE(smoke, nullptr);
    ASSERT_TRUE(play.Until([&] { return smoke->ActiveInHierarchy(); }, 15)) << "no launch";
    Salut* launcher = smoke->GetComponentInChildren<Salut>();
    ASSERT_NE(launcher, nullptr);
    SceneObject& fireworks = launcher->Object();
    auto pieces = [&](auto* kind) {
        using T = std::remove_pointer_t<decltype(kind)>;
        int n = 0;
        for (SceneObject* child : fireworks.Children())
            n += child->GetComponent<T>() != nullptr && !child->IsDestroyed();
        return n;
    };
    const double lit = play.GetScene().GetTime().time;
    ASSERT_TRUE(play.Until([&] { return pieces(static_cast<SalutPart*>(nullptr)) > 0; }, 2));
    EXPECT_NEAR(play.GetScene().GetTime().time - lit, 1.0, 2 * HEADLESS_FRAME);
    EXPECT_EQ(pieces(static_cast<SalutPart*>(nullptr)), 30);
    EXPECT_EQ(pieces(static_cast<SalutCloud*>(nullptr)), 12);
    play.Frames(2);
    EXPECT_FALSE(fireworks.Child(0)->ActiveSelf()) << "the flash is over";
}

}  // namespace
