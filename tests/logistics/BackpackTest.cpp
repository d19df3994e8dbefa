/*
 * Checks the backpack's stack through a running scene: where items lie, how they are handed out,
 * how tomatoes become boxes and what comes back from the record. A test usually calls Start, fills
 * the stack with Give or SetTomatoes, and then compares three views that have to agree: the
 * carried counts in the record, the items list and RESOURCE_COUNT. Tomatoes are the exception,
 * because the record counts single tomatoes while the other two count boxes. Restoring reads the
 * record during the start, so those tests write their counts before the first Run.
 */
#include "logistics/Backpack.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "LogisticsScene.h"

namespace outpost::testing {
namespace {

// The tolerance is absolute and applies to each axis separately, so a failure names the coordinate
// that is off.
void ExpectNear(Vector3 actual, Vector3 expected, float tolerance = 1e-3f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// A quaternion and its negation describe the same rotation, hence the absolute value. For unit
// quaternions the dot product is the cosine of half the angle between them, so this bound accepts
// a difference of about half a degree.
bool SameRotation(Quaternion a, Quaternion b) {
    return std::fabs(Quaternion::Dot(a, b)) > 1 - 1e-5f;
}

class BackpackTest : public LogisticsScene {
protected:
    // Starts everyone on a resumed planet, so the backpack restores what the record says.
    void Start() {
        // One building above level zero is enough for the planet to count as resumed. Without it
        // the carried counts are wiped at the start, as AFreshPlanetStartsEmptyHanded shows.
        Data().buildings[static_cast<int>(BuildingType::oil_factory)] = 1;
        Run();
    }

    int Boxes() const { return static_cast<int>(backpack->FoodBoxes.size()); }

    // Writes the count straight into the record, which leaves the boxes behind until
    // RecalculateFood derives them from it. No frame has to pass before Boxes() can be read.
    void SetTomatoes(int f) {
        Carried(ResourceType::food) = f;
        backpack->RecalculateFood();
    }
};

// ---- stack layout ----

struct LayoutCase {
    // Also becomes the suffix of the generated test name, so it must be unique and made of
    // letters, digits or underscores.
    const char* name;
    int column;
    std::vector<Vector3> positions;  // local, per stacking index
};

// The case's name, where a failure is reported.
void PrintTo(const LayoutCase& c, std::ostream* os) {
    *os << c.name;
}

class StackLayout : public BackpackTest, public ::testing::WithParamInterface<LayoutCase> {};

TEST_P(StackLayout, LinesOfColumnItemsAlongLocalZ) {
    const LayoutCase& c = GetParam();
    Start();
    // Set before Give, so the column count is already in force when the items get their places.
    settings->data.custom_backpack_column = c.column;
    // Five items make three columns wrap once, and iron at indices 1 and 4 shows that the turn
    // depends on the kind and not on the place.
    const std::vector<ResourceType> kinds = {ResourceType::oil, ResourceType::iron,
                                             ResourceType::plastic, ResourceType::oil,
                                             ResourceType::iron};
    std::vector<Resource*> items = Give(kinds);
    for (size_t a = 0; a < items.size(); ++a) {
        SCOPED_TRACE(a);
        ExpectNear(items[a]->Object().LocalPosition(), c.positions[a]);
        // Iron lies turned a quarter about its local z axis against the rest.
        const Vector3 euler =
            kinds[a] == ResourceType::iron ? Vector3{90, 90, -90} : Vector3{90, 90, 0};
        EXPECT_TRUE(SameRotation(items[a]->Object().LocalRotation(), Quaternion::Euler(euler)));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StackLayout,
    ::testing::Values(
        LayoutCase{
            "OneLineOfTen", 10, {{0, 0, 0}, {0, 0, 30}, {0, 0, 60}, {0, 0, 90}, {0, 0, 120}}},
        LayoutCase{
            "LinesOfThree", 3, {{0, 0, 0}, {0, 0, 30}, {0, 0, 60}, {-30, 0, 0}, {-30, 0, 30}}},
        LayoutCase{
            "OnePerLine", 1, {{0, 0, 0}, {-30, 0, 0}, {-60, 0, 0}, {-90, 0, 0}, {-120, 0, 0}}},
        // A broken tuning record must not divide by zero: one item per line.
        LayoutCase{"ZeroColumnsActsAsOne",
                   0,
                   {{0, 0, 0}, {-30, 0, 0}, {-60, 0, 0}, {-90, 0, 0}, {-120, 0, 0}}}),
    [](const auto& p) { return std::string(p.param.name); });

// With nothing carried the marker rests at the backpack's own position. After items are added a
// Run comes first, so the marker has had a frame to follow.
TEST_F(BackpackTest, TopMarkerFollowsTheTopItem) {
    Start();
    ExpectNear(backpack->lastReourceTransform->Position(), backpack->Object().Position());
    std::vector<Resource*> items = Give({ResourceType::oil, ResourceType::plastic});
    Run();
    ExpectNear(backpack->lastReourceTransform->Position(), items[1]->Object().Position());
}

// ---- handing items out ----

TEST_F(BackpackTest, MinusHandsOverTheTopmostItemOfTheKindAndClosesTheGap) {
    Start();
    // From the bottom up: oil, plastic, oil, plastic. Asking for kind 0, oil, must take index 2,
    // which is neither the top of the stack nor the first oil in it.
    std::vector<Resource*> items =
        Give({ResourceType::oil, ResourceType::plastic, ResourceType::oil, ResourceType::plastic});
    const Vector3 end{20, 0, 0};
    ASSERT_TRUE(backpack->Minus(0, end, nullptr, nullptr, nullptr, nullptr));

    // The count and the list drop as soon as Minus returns, while the item is still in flight.
    EXPECT_EQ(Carried(ResourceType::oil), 1);
    EXPECT_EQ(backpack->RESOURCE_COUNT, 3);
    ASSERT_EQ(backpack->items.size(), 3u);
    EXPECT_EQ(backpack->items[0].Get(), items[0]);
    EXPECT_EQ(backpack->items[1].Get(), items[1]);
    EXPECT_EQ(backpack->items[2].Get(), items[3]);
    // The plastic above it moved down into its place.
    ExpectNear(items[3]->Object().LocalPosition(), {0, 0, 60});
    // The one handed over flies on its own to the end point and is gone there.
    EXPECT_EQ(items[2]->Object().Parent(), nullptr);
    // The Ref turns false once its object is destroyed. It is taken before the flight runs,
    // because the raw pointer in items[2] must not be used afterwards.
    Ref<SceneObject> handed = &items[2]->Object();
    Run(80);
    EXPECT_FALSE(handed);
}

TEST_F(BackpackTest, MinusRefusesWithoutChangingAnything) {
    Start();
    Give({ResourceType::oil, ResourceType::plastic});
    const Vector3 end{20, 0, 0};
    // None of the kind carried.
    EXPECT_FALSE(backpack->Minus(3, end, nullptr, nullptr, nullptr, nullptr));
    // Counted in the record but not on the stack.
    Carried(ResourceType::iron) = 2;
    EXPECT_FALSE(backpack->Minus(3, end, nullptr, nullptr, nullptr, nullptr));
    // After the level end.
    level->gameEnded = true;
    // Oil is still on the stack here, so the ended level is the sole reason for this refusal.
    EXPECT_FALSE(backpack->Minus(0, end, nullptr, nullptr, nullptr, nullptr));

    EXPECT_EQ(Carried(ResourceType::oil), 1);
    EXPECT_EQ(Carried(ResourceType::plastic), 1);
    EXPECT_EQ(backpack->RESOURCE_COUNT, 2);
    EXPECT_EQ(backpack->items.size(), 2u);
}

// ---- food boxes ----

struct BoxCase {
    // Boxes are the tomatoes divided by three, rounded up: 4 tomatoes need 2 boxes.
    int tomatoes;
    int boxes;
};

// The case's name, where a failure is reported.
void PrintTo(const BoxCase& c, std::ostream* os) {
    *os << c.tomatoes << " tomatoes";
}

class FoodBoxes : public BackpackTest, public ::testing::WithParamInterface<BoxCase> {};

TEST_P(FoodBoxes, OneBoxPerStartedThreeShowingItsTomatoes) {
    const BoxCase& c = GetParam();
    Start();
    SetTomatoes(c.tomatoes);
    ASSERT_EQ(Boxes(), c.boxes);
    EXPECT_EQ(backpack->RESOURCE_COUNT, c.boxes);
    EXPECT_EQ(static_cast<int>(backpack->items.size()), c.boxes);
    for (int i = 0; i < c.boxes; ++i) {
        SceneObject* box = backpack->FoodBoxes[i].Get();
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->Parent(), &backpack->Object());
        // Child k of box i stands for tomato 3 * i + k. With 4 tomatoes, box 1 shows child 0 (3 <
        // 4) and hides child 1 (4 < 4 fails).
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(box->Child(k)->ActiveSelf(), 3 * i + k < c.tomatoes) << i << "/" << k;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, FoodBoxes,
                         ::testing::Values(BoxCase{0, 0}, BoxCase{1, 1}, BoxCase{3, 1},
                                           BoxCase{4, 2}, BoxCase{6, 2}, BoxCase{7, 3}),
                         [](const auto& p) {
                             return "Tomatoes" + std::to_string(p.param.tomatoes);
                         });

TEST_F(BackpackTest, NewBoxesGoOnTopAndTheNewestIsRemovedFirst) {
    Start();
    Give({ResourceType::oil, ResourceType::oil});
    SetTomatoes(4);
    ASSERT_EQ(Boxes(), 2);
    // Both boxes are held by Ref, since the list shrinks below and can no longer tell which of
    // them survived.
    Ref<SceneObject> first = backpack->FoodBoxes[0];
    Ref<SceneObject> second = backpack->FoodBoxes[1];
    EXPECT_EQ(&backpack->items[2]->Object(), first.Get());
    EXPECT_EQ(&backpack->items[3]->Object(), second.Get());
    EXPECT_EQ(backpack->RESOURCE_COUNT, 4);

    // Three tomatoes fit in one box, so the count falling from 4 to 3 must cost exactly the upper
    // box.
    SetTomatoes(3);
    Run();
    EXPECT_EQ(Boxes(), 1);
    EXPECT_TRUE(first);
    EXPECT_FALSE(second);
    EXPECT_EQ(backpack->items.size(), 3u);
    EXPECT_EQ(backpack->RESOURCE_COUNT, 3);
}

class TomatoHandOut : public BackpackTest, public ::testing::WithParamInterface<int> {};

TEST_P(TomatoHandOut, StartsAtTheFreePlaceOfTheLastBox) {
    const int f = GetParam();
    Start();
    SetTomatoes(f);
    // The remainder is the first hidden child of a partly filled box: with 4 tomatoes, child 1 of
    // the second box. With 3 the box is full and the index wraps to child 0.
    SceneObject* place = backpack->FoodBoxes.back()->Child(f % 3);
    // Copied before the call, because handing out the only tomato of a box, as with 1 or 4,
    // removes that box.
    const Vector3 from = place->Position();
    // A zero-length frame: the flight's first step stays where it starts.
    scene->Frame(0);
    ASSERT_TRUE(backpack->MinusFood(nullptr, {10, 0, 10}));

    SceneObject* tomato = scene->Find("tomato");
    ASSERT_NE(tomato, nullptr);
    ExpectNear(tomato->Position(), from);
    ExpectNear(tomato->LocalScale(), Vector3::One() * 0.6f);
    EXPECT_EQ(tomato->GetComponent<SphereTrigger>(), nullptr);
    EXPECT_FALSE(tomato->GetComponent<Resource>()->canTrigger);
    EXPECT_EQ(Carried(ResourceType::food), f - 1);
    // The same rounding up for one tomato less: 4 leaves (3 + 2) / 3 = 1 box, and 1 leaves 2 / 3 =
    // 0.
    EXPECT_EQ(Boxes(), (f - 1 + 2) / 3);

    Ref<SceneObject> flying = tomato;
    Run(60);
    EXPECT_FALSE(flying);
}

INSTANTIATE_TEST_SUITE_P(Cases, TomatoHandOut, ::testing::Values(1, 2, 3, 4));

TEST_F(BackpackTest, MinusFoodRefusesWithoutTomatoesOrAfterTheEnd) {
    Start();
    EXPECT_FALSE(backpack->MinusFood(nullptr, {}));
    SetTomatoes(2);
    // Two tomatoes are carried by now, so the refusal can come only from the ended level.
    level->gameEnded = true;
    EXPECT_FALSE(backpack->MinusFood(nullptr, {}));
    EXPECT_EQ(Carried(ResourceType::food), 2);
}

// ---- restoring ----

TEST_F(BackpackTest, RestoresTheCarriedItemsOfAResumedPlanet) {
    Carried(ResourceType::oil) = 2;
    Carried(ResourceType::plastic) = 1;
    Carried(ResourceType::iron) = 1;
    Carried(ResourceType::food) = 4;
    Start();

    // Four single items plus two boxes for the 4 tomatoes.
    ASSERT_EQ(backpack->items.size(), 6u);
    // The stack is rebuilt kind by kind with the food boxes on top; the order in which items were
    // once collected is not kept.
    const std::vector<ResourceType> order = {ResourceType::oil,     ResourceType::oil,
                                             ResourceType::plastic, ResourceType::iron,
                                             ResourceType::food,    ResourceType::food};
    for (size_t a = 0; a < order.size(); ++a) {
        EXPECT_EQ(backpack->items[a]->resourceType, order[a]) << a;
        EXPECT_EQ(backpack->items[a]->Object().Parent(), &backpack->Object());
    }
    EXPECT_EQ(backpack->RESOURCE_COUNT, 6);
    EXPECT_EQ(Boxes(), 2);
    EXPECT_EQ(backpack->items[3]->Object().GetComponent<BoxTrigger>(), nullptr);
    // Restoring puts items on the stack without counting them a second time, otherwise this would
    // be 4.
    EXPECT_EQ(Carried(ResourceType::oil), 2);
}

TEST_F(BackpackTest, AFreshPlanetStartsEmptyHanded) {
    Carried(ResourceType::oil) = 3;
    Carried(ResourceType::food) = 2;
    // Runs without Start, so no building is recorded and the counts set above must be dropped.
    Run();
    EXPECT_EQ(Data().resources, std::vector<int>(30, 0));
    EXPECT_TRUE(backpack->items.empty());
    EXPECT_EQ(backpack->RESOURCE_COUNT, 0);
}

}  // namespace
}  // namespace outpost::testing
