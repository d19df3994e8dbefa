// The self-running effects on small scenes: the firework burst and its pieces, the power
// sparks and the rates that follow a structure's state, the wind-farm rotor, the flip-book,
// the test gauge and the easing helpers; and the exact timing of the hidden button's hold.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "FakeServices.h"
#include "data/DataManager.h"
#include "data/GameSettings.h"
#include "platform/Host.h"
#include "platform/KeyValueStore.h"
#include "platform/Material.h"
#include "platform/MeshRenderer.h"
#include "platform/Random.h"
#include "platform/Scene.h"
#include "platform/Services.h"
#include "platform/Spline.h"
#include "platform/SpriteRenderer.h"
#include "platform/Ui.h"
#include "presentation/Epicmoment.h"
#include "presentation/HiddenButton.h"
#include "presentation/Salut.h"
#include "presentation/SalutCloud.h"
#include "presentation/SalutPart.h"
#include "presentation/Shkala_TEST.h"
#include "presentation/SimpleImageAnimator.h"
#include "presentation/Spark.h"
#include "presentation/SparkCreator.h"
#include "presentation/UIManager.h"
#include "presentation/WindfarmRotate.h"

using namespace outpost;
using outpost::testing::FakeServices;

namespace {

// A dyadic step keeps game time exact.
constexpr float STEP = 1.0f / 256;

// Gives each test a scene on fake services plus a data manager, and steps game time by whole
// frames. Tests set up their objects, run frames, then read fields or object counts.
class EffectsTest : public ::testing::Test, protected FakeServices {
protected:
    // The seed is repeated in the test that checks the game's random source, so the two must
    // change together.
    EffectsTest() : FakeServices(7) {
        scene = std::make_unique<Scene>(services);
        data = scene->CreateObject("data")->AddComponent<DataManager>();
    }
    // The scene is destroyed here while the services it was built from, held in the base class,
    // still exist.
    ~EffectsTest() override { scene.reset(); }

    void Frames(int n) {
        for (int i = 0; i < n; ++i)
            scene->Frame(STEP);
    }
    // Rounds to whole frames: 0.25 s is exactly 64, but 0.8 s is 204.8 and becomes 205, slightly
    // more than asked for.
    void Seconds(double s) { Frames(static_cast<int>(std::lround(s / STEP))); }
    double Now() const { return scene->GetTime().time; }
    int Count(const std::string& name) const {
        int n = 0;
        scene->ForEachObject([&](const SceneObject& o) { n += o.Name() == name; });
        return n;
    }

    std::unique_ptr<Scene> scene;
    DataManager* data = nullptr;
};

// ---- easing and shuffles ----

TEST(Epicmoment, HalfSmoothStepsAreTheTwoHalvesOfTheSmoothStep) {
    EXPECT_FLOAT_EQ(Epicmoment::HalfSmoothTo(0, 1, 0), 0);
    // With s(t) = t * t * (3 - 2t), this half is 2 * s(0.5 + t / 2) - 1. At 0.5 that is 2 *
    // 0.84375 - 1 = 0.6875: a fast start and a soft end.
    EXPECT_FLOAT_EQ(Epicmoment::HalfSmoothTo(0, 1, 0.5f), 0.6875f);
    EXPECT_FLOAT_EQ(Epicmoment::HalfSmoothTo(0, 1, 1), 1);
    EXPECT_FLOAT_EQ(Epicmoment::HalfSmoothTo(2, 4, 3), 4) << "clamped";
    EXPECT_FLOAT_EQ(Epicmoment::HalfSmoothFrom(0, 1, 0), 0);
    // The first half is 2 * s(t / 2), so 0.5 gives 2 * 0.15625 = 0.3125: a soft start and a fast
    // end.
    EXPECT_FLOAT_EQ(Epicmoment::HalfSmoothFrom(0, 1, 0.5f), 0.3125f);
    EXPECT_FLOAT_EQ(Epicmoment::HalfSmoothFrom(0, 1, 1), 1);
    EXPECT_FLOAT_EQ(Epicmoment::HalfSmoothFrom(1.5f, -2, 1), -2);
    // The full step at 0.25 is 0.0625 * 2.5 = 0.15625, applied to each axis between its own two
    // ends, including one that crosses zero.
    const Vector3 mid = Epicmoment::SmoothStep({0, 10, -2}, {4, 20, 2}, 0.25f);
    EXPECT_FLOAT_EQ(mid.x, 4 * 0.15625f);
    EXPECT_FLOAT_EQ(mid.y, 10 + 10 * 0.15625f);
    EXPECT_FLOAT_EQ(mid.z, -2 + 4 * 0.15625f);
}

TEST(Epicmoment, ShufflesKeepEveryEntryAndRepeatWithTheSeed) {
    std::vector<int> a{1, 2, 3, 4, 5, 6, 7, 8}, b = a;
    // Two generators with one seed must produce the same order, which shows that the shuffle draws
    // from nothing but the generator passed in.
    Random r1(3), r2(3);
    Epicmoment::Shuffle(a, r1);
    Epicmoment::Shuffle(b, r2);
    EXPECT_EQ(a, b);
    std::vector<int> sorted = a;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8}));
    // A shuffle may legally return the original order. This holds because the seed is fixed, so a
    // different seed or draw sequence could need another check.
    EXPECT_NE(a, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8}));
    std::vector<std::string> words{"a", "b", "c"};
    Epicmoment::Shuffle(words, r1);
    std::sort(words.begin(), words.end());
    EXPECT_EQ(words, (std::vector<std::string>{"a", "b", "c"}));
    std::vector<float> empty;
    Epicmoment::Shuffle(empty, r1);
    EXPECT_TRUE(empty.empty());
}

// ---- firework ----

class FireworkTest : public EffectsTest {
protected:
    FireworkTest() {
        sparkMaterial = Material::Make("spark", {1, 1, 0, 1});
        // Every spark made from this template starts with the same material object. That sharing
        // is what lets the burst test tell whether a spark recolours its own copy or the common
        // one.
        part = std::make_shared<ObjectTemplate>(
            ObjectTemplate{"salut_part", [this](SceneObject& o) {
                               o.AddComponent<MeshRenderer>()->materials = {sparkMaterial};
                               o.AddComponent<SalutPart>();
                           }});
        cloud = std::make_shared<ObjectTemplate>(
            ObjectTemplate{"salut_cloud", [](SceneObject& o) {
                               o.AddComponent<SalutCloud>();
                               o.AddComponent<SpriteRenderer>()->sprite = "smoke_puff";
                           }});
    }

    // A launcher at (4, 6, -3) facing a camera, created inactive as the level places it.
    Salut* Launcher(float delay) {
        SceneObject* cam = scene->CreateObject("camera");
        cam->SetPosition({-10, 20, -17.4f});
        SceneObject* o = scene->CreateObject("fireworks");
        // Deactivated before the launcher component is added, so that its start waits until the
        // test activates the object, with all the fields below filled in by then.
        o->SetActive(false);
        o->SetPosition({4, 6, -3});
        // Created before any burst, so the flash is child 0 and the pieces follow from index 1.
        scene->CreateObject("flash", o);
        Salut* s = o->AddComponent<Salut>();
        s->main_scale = 3;
        s->colors = {{1, 0, 0, 1}, {0, 0, 1, 1}};
        s->cam = cam;
        s->PartPrefab = part;
        s->CloudPrefab = cloud;
        s->delay = delay;
        return s;
    }

    MaterialRef sparkMaterial;
    TemplateRef part, cloud;
};

TEST_F(FireworkTest, BurstsIntoThirtySparksAndTwelvePuffsAfterItsDelay) {
    Salut* launcher = Launcher(1);
    Frames(10);
    EXPECT_EQ(Count("salut_part"), 0) << "not before its object is active";
    launcher->Object().SetActive(true);
    const double activated = Now();
    double burst = -1;
    // Gives up after two seconds, leaving burst at -1, so a launcher that stays silent fails the
    // checks and does not hang the test.
    while (Now() - activated < 2 && burst < 0) {
        Frames(1);
        if (Count("salut_part") > 0) burst = Now();
    }
    // Its start, and so the wait, runs in the first frame after the activation.
    EXPECT_DOUBLE_EQ(burst - activated, 1.0 + STEP);
    EXPECT_EQ(Count("salut_part"), 30);
    EXPECT_EQ(Count("salut_cloud"), 12);
    SceneObject& o = launcher->Object();
    // One flash, 30 sparks and 12 puffs make 43.
    EXPECT_EQ(o.ChildCount(), 43u) << "the flash, then the pieces as its children";
    // Turned to face the camera.
    const Vector3 toCamera = (Vector3{-10, 20, -17.4f} - o.Position()).Normalized();
    EXPECT_NEAR((o.Forward() - toCamera).Length(), 0, 1e-4f);

    EXPECT_TRUE(o.Child(0)->ActiveSelf()) << "the flash shows in the burst's frame";
    // The pieces start in the next frame.
    Frames(1);
    EXPECT_FALSE(o.Child(0)->ActiveSelf()) << "hidden two frame ends later";

    std::set<std::pair<float, float>> colours;
    for (size_t i = 1; i < o.ChildCount(); ++i) {
        SceneObject* piece = o.Child(i);
        // Sparks and puffs are told apart by component, since both kinds sit in the same child
        // list.
        if (auto* p = piece->GetComponent<SalutPart>()) {
            EXPECT_EQ(p->main_scale, 3);
            EXPECT_EQ(p->startPos, (Vector3{4, 6, -3}));
            // The ranges grow with the launcher's main scale of 3: spark sizes run from 0.225 to
            // 0.375 and peak heights from 3 to 5.4.
            EXPECT_GE(p->scale, 3 * 0.075f);
            EXPECT_LE(p->scale, 3 * 0.125f);
            EXPECT_GE(p->maxY, 3);
            EXPECT_LE(p->maxY, 3 * 1.8f);
            EXPECT_GE(p->speed, 0.6f);
            EXPECT_LE(p->speed, 1);
            Material* own = piece->GetComponent<MeshRenderer>()->SharedMaterial();
            EXPECT_NE(own, sparkMaterial.get()) << "its own copy";
            EXPECT_EQ(own->color, p->color);
            // Red and blue alone identify the palette here: the two entries give the pairs (1, 0)
            // and (0, 1).
            colours.insert({p->color.r, p->color.b});
        } else if (auto* c = piece->GetComponent<SalutCloud>()) {
            EXPECT_GE(c->scale, 3 * 0.4f);
            EXPECT_LE(c->scale, 3 * 0.5f);
            const Color tint = piece->GetComponent<SpriteRenderer>()->color;
            EXPECT_GE(tint.r, 0.75f);
            EXPECT_LE(tint.r, 1);
        }
    }
    EXPECT_EQ(colours.size(), 2u) << "both colours drawn among 30 sparks";
    EXPECT_EQ(sparkMaterial->color, (Color{1, 1, 0, 1})) << "the shared material untouched";
}

TEST_F(FireworkTest, PiecesRemoveThemselvesAfterTheirLifetimes) {
    Salut* launcher = Launcher(0);
    launcher->Object().SetActive(true);
    Frames(1);
    EXPECT_EQ(Count("salut_part"), 30) << "no delay: the first frame";
    const double burst = Now();
    double cloudsGone = -1;
    double firstSpark = -1, lastSpark = -1;
    // Runs past the longest possible spark life, 2 / 0.6 or about 3.33 s, and notes the first
    // frame in which each event is seen. A value of -1 means it has not happened yet.
    while (Now() - burst < 4) {
        Frames(1);
        if (cloudsGone < 0 && Count("salut_cloud") == 0) cloudsGone = Now() - burst;
        if (firstSpark < 0 && Count("salut_part") < 30) firstSpark = Now() - burst;
        if (lastSpark < 0 && Count("salut_part") == 0) lastSpark = Now() - burst;
    }
    // Puffs: 1 / 0.8 s of game time, gone at the end of the frame that reaches it.
    EXPECT_NEAR(cloudsGone, 1.25, 2 * STEP);
    // Sparks: 2 / speed with speed 0.6 to 1.
    EXPECT_GE(firstSpark, 2 - STEP);
    EXPECT_LE(lastSpark, 2 / 0.6 + 2 * STEP);
    // The flash is the one child left. The launcher does not remove itself with its pieces.
    EXPECT_EQ(launcher->Object().ChildCount(), 1u);
}

TEST_F(FireworkTest, TheBurstLeavesTheGamesRandomSourceAlone) {
    // A twin of the fixture's generator. The next draws agree only if neither the setup nor the
    // burst has taken a number from the game's source, which would shift later random results in
    // play.
    Random same(7);
    Launcher(0)->Object().SetActive(true);
    Frames(3);
    EXPECT_EQ(random.Unit(), same.Unit());
}

TEST(SalutPart, ShootsUpAndOutThenFallsTwoBelowTheBurstWhileShrinking) {
    SalutPart p;
    p.scale = 0.3f;
    p.maxX = 1;
    p.maxZ = -0.5f;
    p.maxY = 1.5f;
    // Carries the last sideways offset from one call to the next, so the calls below must go
    // forward in time as the frames would.
    Vector2 xz;
    EXPECT_EQ(p.Offset(0, xz), (Vector3{0, 0, 0}));
    const Vector3 top = p.Offset(0.25f, xz);
    EXPECT_FLOAT_EQ(top.y, 1.5f) << "the top at a quarter";
    const Vector3 out = p.Offset(0.7499f, xz);
    EXPECT_NEAR(out.x, 1, 1e-3f);
    EXPECT_NEAR(out.z, -0.5f, 1e-3f);
    // Past the outward phase x and z come from the carried value, while the height goes on down to
    // -2.
    const Vector3 end = p.Offset(2, xz);
    EXPECT_FLOAT_EQ(end.y, -2);
    EXPECT_NEAR(end.x, 1, 1e-3f) << "x and z keep their last values";
    EXPECT_FLOAT_EQ(p.ScaleAt(0.5f), 0.3f);
    // The size holds until 0.5 and then fades to nothing at 2. At 1.25 half of that 1.5 stretch is
    // left, so 0.3 becomes 0.15.
    EXPECT_FLOAT_EQ(p.ScaleAt(1.25f), 0.15f);
    EXPECT_FLOAT_EQ(p.ScaleAt(2), 0);
}

// ---- power sparks ----

class SparkTest : public EffectsTest {
protected:
    // An emitter with three sparks on a straight path 10 units long.
    SparkCreator* Emitter(BuildingType kind, int num) {
        SceneObject* o = scene->CreateObject("sparks");
        o->AddComponent<Spline>()->SetPoints({{0, 0, 0}, {10, 0, 0}});
        for (int i = 0; i < 3; ++i) {
            SceneObject* s = scene->CreateObject("spark", o);
            // Sparks wait hidden, and the tests read an active spark as one that is under way.
            s->SetActive(false);
            s->AddComponent<Spark>();
        }
        // Added last, once the path and the three sparks it works with are in place.
        auto* e = o->AddComponent<SparkCreator>();
        e->buildingType = kind;
        e->num = num;
        return e;
    }
    // Sparks sent over `seconds`.
    int Launches(SparkCreator& e, double seconds) {
        // Counts changes of the spark index, which sees at most one launch per frame. At the top
        // rate of two a second launches are about 128 frames apart, so none are missed.
        int launches = 0, last = e.currentSparkNum;
        const int frames = static_cast<int>(std::lround(seconds / STEP));
        for (int i = 0; i < frames; ++i) {
            Frames(1);
            if (e.currentSparkNum != last) ++launches, last = e.currentSparkNum;
        }
        return launches;
    }
};

struct RateCase {
    const char* name;
    BuildingType kind;
    int num;
    float health;  // humanHP[num] for run panels
    int level;     // buildings[kind] for the others
    // The expected pace, which also sets the launch rate: 1 means 20 launches in ten seconds, 0.5
    // means 10.
    float speed;
    int perTenSeconds;
};

void PrintTo(const RateCase& c, std::ostream* os) {
    *os << c.name;
}

class SparkRate : public SparkTest, public ::testing::WithParamInterface<RateCase> {};

TEST_P(SparkRate, FollowsTheStateOfItsStructure) {
    const RateCase& c = GetParam();
    // Everyone else is well fed, so an emitter that read the wrong worker's health would show full
    // speed in the starving and weak cases.
    data->data.humanHP.assign(12, 3.0f);
    // The case with worker 40 lies outside the list of 12 and has nothing to write. The emitter
    // must treat such a worker as sending nothing.
    if (c.num < 12) data->data.humanHP[static_cast<size_t>(c.num)] = c.health;
    data->data.buildings[static_cast<size_t>(c.kind)] = c.level;
    SparkCreator* e = Emitter(c.kind, c.num);
    const int launches = Launches(*e, 10);
    EXPECT_EQ(e->speed, c.speed);
    // A launch comes on the first frame past a whole unit of the clock: a hair under the rate.
    EXPECT_LE(launches, c.perTenSeconds);
    // At full speed the twentieth launch needs the clock to pass 20, but ten seconds bring it just
    // to that mark, so 19 is a valid count.
    EXPECT_GE(launches, c.perTenSeconds - 1);
}

// Run panels go by health: zero or less stops them, up to and including 0.25 gives half speed, and
// above that full speed. The other buildings go by level, which must exceed num: with num 2, level
// 2 sends nothing and level 3 does.
INSTANTIATE_TEST_SUITE_P(
    States, SparkRate,
    ::testing::Values(RateCase{"starving", BuildingType::runPanels, 0, 0, 0, 0, 0},
                      RateCase{"overdrawn", BuildingType::runPanels2, 5, -1, 0, 0, 0},
                      RateCase{"weak", BuildingType::runPanels, 1, 0.1f, 0, 0.5f, 10},
                      RateCase{"quarter", BuildingType::runPanels3, 9, 0.25f, 0, 0.5f, 10},
                      RateCase{"fed", BuildingType::runPanels, 2, 0.26f, 0, 1, 20},
                      RateCase{"full", BuildingType::runPanels2, 7, 3, 0, 1, 20},
                      RateCase{"unknownWorker", BuildingType::runPanels, 40, 0, 0, 0, 0},
                      RateCase{"unbuilt", BuildingType::windFarm, 0, 0, 0, 0, 0},
                      RateCase{"firstLevel", BuildingType::windFarm, 0, 0, 1, 1, 20},
                      RateCase{"belowThreshold", BuildingType::solarPanels, 2, 0, 2, 0, 0},
                      RateCase{"thirdLevel", BuildingType::solarPanels, 2, 0, 3, 1, 20}),
    [](const ::testing::TestParamInfo<RateCase>& param) { return param.param.name; });

TEST_F(SparkTest, SparksRunTheirPathAtTenUnitsASecondOrFiveWhenWeak) {
    data->data.humanHP.assign(12, 3.0f);
    SparkCreator* e = Emitter(BuildingType::runPanels, 0);
    SceneObject* first = e->Object().Child(0);
    while (!first->ActiveSelf())
        Frames(1);
    const double sent = Now();
    Seconds(0.5);
    // Half a second at 10 units a second. One frame moves a spark about 0.04 units, so the
    // tolerance allows for a single frame of offset.
    EXPECT_NEAR(first->Position().x, 5, 0.05f);
    while (first->ActiveSelf() && Now() - sent < 3)
        Frames(1);
    EXPECT_NEAR(Now() - sent, 1.0, 2 * STEP) << "10 units at 10 per second";

    // Lowered before the next spark leaves, so its whole run is made in the weak state: 10 units
    // at 5 a second take 2 s.
    data->data.humanHP[0] = 0.2f;
    // The index is read as the spark to be sent next, so the loop below waits for that one to
    // appear.
    SceneObject* next = e->Object().Child(static_cast<size_t>(e->currentSparkNum));
    while (!next->ActiveSelf())
        Frames(1);
    const double weakSent = Now();
    while (next->ActiveSelf() && Now() - weakSent < 4)
        Frames(1);
    EXPECT_NEAR(Now() - weakSent, 2.0, 2 * STEP) << "half pace";
}

TEST_F(SparkTest, ADisabledEmitterSendsNothingButLetsItsSparksFinish) {
    data->data.humanHP.assign(12, 3.0f);
    SparkCreator* e = Emitter(BuildingType::runPanels, 0);
    SceneObject* first = e->Object().Child(0);
    while (!first->ActiveSelf())
        Frames(1);
    e->SetEnabled(false);
    // These five seconds also give the spark already under way time to finish its one-second run,
    // which the next checks rely on.
    EXPECT_EQ(Launches(*e, 5), 0);
    EXPECT_FALSE(first->ActiveSelf()) << "finished its run and hid";
    // Hiding leaves the spark at the end of the path and does not move it back to the start.
    EXPECT_NEAR(first->Position().x, 10, 1e-3f);
}

// ---- rotor, flip-book, gauge ----

TEST_F(EffectsTest, TheRotorTurnsSixtyDegreesASecondAboutItsOwnX) {
    SceneObject* rotor = scene->CreateObject("rotor");
    rotor->AddComponent<WindfarmRotate>();
    Seconds(1.5);
    // 1.5 s at 60 degrees a second is 90 about x. The -90 about y comes from the component, as the
    // test gives the object no rotation of its own.
    const Quaternion expected = Quaternion::Euler(90, -90, 0);
    // Compares what the rotations do to a vector, because a quaternion and its negative are the
    // same turn and their components could differ in sign. The vector lies on no axis, so a turn
    // about any axis would move it.
    const Vector3 probe{0.3f, 0.5f, 0.8f};
    EXPECT_NEAR((rotor->LocalRotation() * probe - expected * probe).Length(), 0, 1e-3f);
}

TEST_F(EffectsTest, TheFlipBookTurnsPagesAtItsRateAndDropsTheRemainder) {
    SceneObject* o = scene->CreateObject("flip");
    UiImage* image = o->AddComponent<UiImage>();
    image->sprite = "start";
    auto* book = o->AddComponent<SimpleImageAnimator>();
    book->sprites = {"a", "b", "c"};
    // Four pages a second, so a page lasts 0.25 s.
    book->fps = 4;
    Frames(1);
    // The picture set beforehand stays until the first page turn, which goes straight to the
    // second entry.
    EXPECT_EQ(image->sprite, "start");
    Seconds(0.25);
    EXPECT_EQ(image->sprite, "b");
    EXPECT_EQ(book->currentFrame, 1);
    // One long frame of 0.6 s: two pages on, the rest of the time dropped.
    scene->Frame(0.6f);
    // 0.6 s holds two whole pages of 0.25 s, so the index goes from 1 to 2 and wraps to 0. The 0.1
    // s left over is not carried into the next page.
    EXPECT_EQ(book->currentFrame, 0);
    EXPECT_EQ(book->currentTime, 0);

    SceneObject* blank = scene->CreateObject("blank");
    UiImage* still = blank->AddComponent<UiImage>();
    still->sprite = "keep";
    // With an empty list there is no page to turn to, so the image must keep its sprite even
    // though the rate is set.
    blank->AddComponent<SimpleImageAnimator>()->fps = 30;
    Seconds(1);
    EXPECT_EQ(still->sprite, "keep") << "no pictures, no change";
}

TEST_F(EffectsTest, TheGaugeFillsOneSegmentEveryPointEightSecondsAndStartsAgain) {
    SceneObject* gauge = scene->CreateObject("gauge");
    for (int k = 0; k < 7; ++k)
        scene->CreateObject("segment", gauge)->SetActive(false);
    gauge->AddComponent<Shkala_TEST>();
    auto shown = [&] {
        int n = 0;
        for (SceneObject* s : gauge->Children())
            n += s->ActiveSelf();
        return n;
    };
    // The first segment lights as soon as the gauge starts, without waiting out a step.
    Frames(1);
    EXPECT_EQ(shown(), 1);
    std::vector<int> seen;
    for (int step = 0; step < 8; ++step) {
        // Each step is 205 frames, about 0.0008 s too long. Over eight steps that adds up to under
        // 0.01 s, far from enough to light an extra segment.
        Seconds(0.8);
        seen.push_back(shown());
    }
    // After the seventh segment the gauge drops back to one lit segment, not to none.
    EXPECT_EQ(seen, (std::vector<int>{2, 3, 4, 5, 6, 7, 1, 2}));
}

// ---- the hidden button's hold, to the frame ----

TEST_F(EffectsTest, TheHiddenButtonNeedsMoreThanTenSecondsHeld) {
    GameSettings* settings = scene->CreateObject("settings")->AddComponent<GameSettings>();
    SceneObject* hud = scene->CreateObject("hud");
    UIManager* ui = hud->AddComponent<UIManager>();
    SceneObject* debugButton = scene->CreateObject("debug_button", hud);
    debugButton->SetActive(false);
    ui->Debug_Button = debugButton;
    SceneObject* hidden = scene->CreateObject("hidden", hud);
    UiButton* area = hidden->AddComponent<UiButton>();
    // Sits on the same object as the button whose pointer events it follows, so the test presses
    // the button and reads the hold time here.
    HiddenButton* button = hidden->AddComponent<HiddenButton>();
    // Lets the components start before the press.
    Frames(1);

    area->PointerDown();
    // 2560 exact steps, so the timer lands on the limit itself and the next frame is the first one
    // beyond it.
    Seconds(10);
    EXPECT_FLOAT_EQ(button->timer, 10);
    EXPECT_FALSE(settings->data.debug_mode_showed) << "exactly 10 s is not enough";
    Frames(1);
    EXPECT_TRUE(settings->data.debug_mode_showed);
    EXPECT_TRUE(debugButton->ActiveSelf());
    // Firing restarts the count even though the pointer is still down.
    EXPECT_EQ(button->timer, 0);

    Seconds(5);
    area->PointerExit();
    EXPECT_EQ(button->timer, 0) << "sliding off resets";
    // Twice the required hold: a timer still running after the exit would have fired again by now.
    Seconds(20);
    EXPECT_TRUE(settings->data.debug_mode_showed) << "no longer held";
}

}  // namespace
