/*
 * Builds cost and upgrade boards in a scene backed by fake services and checks what they show:
 * rows, texts, icons, plate sizes, the pop-up bounce and the scaling by distance. The fixture sets
 * up the shared icon and colour lists and an avatar, then its Make functions build one board each
 * and return pointers to its parts. A test feeds counts through Recalculate, or a request through
 * PopUp, advances the scene by frames and reads the nodes back. The scene must outlive those
 * pointers, and motion appears only as frames are run, so frame counts are part of the expected
 * values.
 */
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "FakeServices.h"
#include "construction/CostPanel.h"
#include "construction/UpgradePanel.h"
#include "level/GameManager.h"
#include "logistics/Factory.h"
#include "logistics/PlayerController.h"
#include "platform/Host.h"
#include "platform/Input.h"
#include "platform/KeyValueStore.h"
#include "platform/Scene.h"
#include "platform/Services.h"
#include "platform/SpriteRenderer.h"
#include "platform/TextLabel.h"

using namespace outpost;
using outpost::testing::FakeServices;

namespace {

// The position in this list is the resource kind: a count at index 2 of a Recalculate call is
// expected to show ICONS[2].
const std::vector<std::string> ICONS{"icon_oil", "icon_plastic", "icon_food", "icon_iron"};
// Pure channels, so a wrong index into the colour list can never compare equal to the right
// colour.
const Color RED{1, 0, 0, 1}, GREEN{0, 1, 0, 1}, BLUE{0, 0, 1, 1};

// Where the boards stand; their roots are raised a little so that a board measuring from its
// root instead of its own node would be caught.
const Vector3 BOARD_POS{10, 1, -4};
// Example of what the offset exposes: with the avatar 4 units along z, a board measuring from its
// root would see 2.5 and scale to 0.875, where the table expects 0.5.
const Vector3 ROOT_OFFSET{0, 0, 1.5f};

// Plain pointers into the scene, valid for as long as the fixture's scene exists. Label and icon
// sit on nodes of their own because the closed upgrade layout hides those two while the row and
// its frame stay visible.
struct Row {
    SceneObject* node = nullptr;
    SceneObject* labelNode = nullptr;
    SceneObject* iconNode = nullptr;
    SceneObject* frame = nullptr;  // something else the row holds
    TextLabel* label = nullptr;
    SpriteRenderer* icon = nullptr;
};

// Builds a row (label, icon and a frame) under `parent`.
Row MakeRow(Scene& s, SceneObject* parent, const std::string& name) {
    Row r;
    r.node = s.CreateObject(name, parent);
    r.labelNode = s.CreateObject("count", r.node);
    r.label = r.labelNode->AddComponent<TextLabel>();
    r.iconNode = s.CreateObject("icon", r.node);
    r.icon = r.iconNode->AddComponent<SpriteRenderer>();
    r.frame = s.CreateObject("frame", r.node);
    return r;
}

// Handles filled in while the template is instantiated. plateNode carries the position and plate
// the size, and the tests check both. secondPlate stays null unless the board is a rocket board,
// and extra unless it is a depot (rv) board, so test the flag before using either.
struct CostBoard {
    CostPanel* panel = nullptr;
    SceneObject* root = nullptr;
    SceneObject* plateNode = nullptr;
    SpriteRenderer* plate = nullptr;
    SpriteRenderer* secondPlate = nullptr;
    std::vector<Row> rows;
    SceneObject* extra = nullptr;
};

// Same idea for the upgrade board. closedMarker is the "lock" node one level below "closed", not a
// direct child of the root, and levelRow is the node whose height moves with the number of rows.
struct UpgradeBoard {
    UpgradePanel* panel = nullptr;
    SceneObject* root = nullptr;
    SceneObject* plateNode = nullptr;
    SpriteRenderer* plate = nullptr;
    SceneObject* closedMarker = nullptr;
    SceneObject* levelRow = nullptr;
    TextLabel* levelText = nullptr;
    SpriteRenderer* levelPlate = nullptr;
    std::vector<Row> rows;
};

// With all three false the board is a plain site board, which is what MakeCostBoard({}) builds.
struct Flags {
    bool rocket = false, factory = false, rv = false;
};

// A scene with the avatar and the level controller's shared icons and plate colours. The
// level controller's object stays inactive: the boards only read its lists.
class PanelTest : public ::testing::Test, protected FakeServices {
protected:
    // FakeServices is a base class, so it is constructed before the scene and destroyed after it.
    // The node is made inactive before GameManager is added, so the component never sits on an
    // active object. The static instance is set here, before any board exists, and each test's
    // fixture points it at its own scene. The avatar starts exactly at the board position, which
    // makes the distance factor 1 unless a test moves it.
    PanelTest() {
        scene = std::make_unique<Scene>(services);
        SceneObject* levelNode = scene->CreateObject("level");
        levelNode->SetActive(false);
        GameManager* gm = levelNode->AddComponent<GameManager>();
        gm->ResourceSprites = ICONS;
        gm->LevelColors = {RED, GREEN, BLUE};
        GameManager::instance = gm;
        avatar = scene->CreateObject("avatar");
        avatar->AddComponent<PlayerController>();
        avatar->SetPosition(BOARD_POS);
    }

    // The lambda captures b by reference and fills it during Instantiate, which has to happen
    // before b is returned. The panel receives its flags but no pointers to its parts, so it
    // depends on the tree built here: treat the names, nesting and order of the children as part
    // of the setup.
    CostBoard MakeCostBoard(Flags flags, int rowCount = 3) {
        CostBoard b;
        ObjectTemplate tmpl{
            "cost panel", [&](SceneObject& node) {
                Scene& s = node.GetScene();
                b.panel = node.AddComponent<CostPanel>();
                b.panel->isRocket = flags.rocket;
                b.panel->isFactory = flags.factory;
                b.panel->isRV = flags.rv;
                b.root = s.CreateObject("root", &node);
                b.root->SetLocalPosition(ROOT_OFFSET);
                b.plateNode = s.CreateObject("plate", b.root);
                b.plate = b.plateNode->AddComponent<SpriteRenderer>();
                // Nested under the first plate rather than the root, so it moves along with that
                // plate.
                if (flags.rocket) {
                    b.secondPlate =
                        s.CreateObject("plate 2", b.plateNode)->AddComponent<SpriteRenderer>();
                }
                s.CreateObject("header", b.root);
                for (int i = 0; i < rowCount; ++i)
                    b.rows.push_back(MakeRow(s, b.root, "row"));
                if (flags.rv) b.extra = s.CreateObject("offer", b.root);
            }};
        scene->Instantiate(tmpl, BOARD_POS, Quaternion::Identity());
        return b;
    }

    // Works like MakeCostBoard, with opened set while the board is being built so that its first
    // layout already uses it. The level text and level plate are children of the level row and
    // travel with it.
    UpgradeBoard MakeUpgradeBoard(bool opened, int rowCount = 3) {
        UpgradeBoard b;
        ObjectTemplate tmpl{
            "upgrade panel", [&](SceneObject& node) {
                Scene& s = node.GetScene();
                b.panel = node.AddComponent<UpgradePanel>();
                b.panel->opened = opened;
                b.root = s.CreateObject("root", &node);
                b.root->SetLocalPosition(ROOT_OFFSET);
                b.plateNode = s.CreateObject("plate", b.root);
                b.plate = b.plateNode->AddComponent<SpriteRenderer>();
                SceneObject* closed = s.CreateObject("closed", b.root);
                b.closedMarker = s.CreateObject("lock", closed);
                b.levelRow = s.CreateObject("level", b.root);
                b.levelText = s.CreateObject("text", b.levelRow)->AddComponent<TextLabel>();
                b.levelPlate = s.CreateObject("plate", b.levelRow)->AddComponent<SpriteRenderer>();
                for (int i = 0; i < rowCount; ++i)
                    b.rows.push_back(MakeRow(s, b.root, "row"));
            }};
        scene->Instantiate(tmpl, BOARD_POS, Quaternion::Identity());
        return b;
    }

    // Advances n frames of equal length; 32 frames of 0.05 s make 1.6 s.
    void Frames(int n, float dt) {
        for (int i = 0; i < n; ++i)
            scene->Frame(dt);
    }

    std::unique_ptr<Scene> scene;
    SceneObject* avatar = nullptr;
};

// ---- cost panel rows ----

struct CostCase {
    // Also becomes part of the test's name, so it must be unique and hold only letters and digits.
    const char* name;
    Flags flags;
    // Indexed by kind. Without maxima, entries of zero or less are not listed: {3, -2, 4, 2, 0}
    // gives kinds 0, 2 and 3.
    std::vector<int> counts;
    // Filled for factory boards, where this list and not counts decides which kinds appear.
    std::vector<int> maxima;
    // May be shorter than kinds but not longer, since the test looks up the icon of each shown row
    // through kinds.
    std::vector<std::string> texts;  // shown rows, in order
    std::vector<int> kinds;          // kinds listed (may exceed the rows)
    Vector2 plate;
    float plateY;
};

// GoogleTest finds this by argument-dependent lookup and prints the name instead of the raw bytes
// of the struct; it must stay in the struct's namespace.
void PrintTo(const CostCase& c, std::ostream* os) {
    *os << c.name;
}

// PanelTest already derives from ::testing::Test, so the parameter support is mixed in through
// WithParamInterface rather than TestWithParam.
class CostPanelRowsTest : public PanelTest, public ::testing::WithParamInterface<CostCase> {};

TEST_P(CostPanelRowsTest, ShowsOneRowPerListedKindOnAPlateSizedForThem) {
    const CostCase& c = GetParam();
    CostBoard b = MakeCostBoard(c.flags);
    // Owners may refresh a board before its own start.
    b.panel->Recalculate(c.counts, c.maxima);
    scene->Frame(1.0f / 60);

    EXPECT_EQ(b.panel->ResourceTypes(), c.kinds);
    for (size_t i = 0; i < b.rows.size(); ++i) {
        const Row& row = b.rows[i];
        // Shown rows are packed from the top: row i takes the i-th listed kind, not kind i. With
        // kinds {0, 2, 3} the second row shows icon 2.
        const bool shown = i < c.texts.size();
        EXPECT_EQ(row.node->ActiveSelf(), shown) << "row " << i;
        if (!shown) continue;
        EXPECT_EQ(row.label->text, c.texts[i]) << "row " << i;
        EXPECT_EQ(row.icon->sprite, ICONS[c.kinds[i]]) << "row " << i;
    }
    // For n listed kinds the plate is 0.6n + 0.45 high with its centre at 0.3n + 0.3, so three
    // kinds give 2.25 and 1.2. A depot board adds 0.3 to the height and 0.15 to the centre: two
    // kinds give 1.95 and 1.05. Factory boards differ in width, 2.67 against 2.02.
    EXPECT_NEAR(b.plate->size.x, c.plate.x, 1e-5f);
    EXPECT_NEAR(b.plate->size.y, c.plate.y, 1e-5f);
    EXPECT_NEAR(b.plateNode->LocalPosition().y, c.plateY, 1e-5f);
    // Compared exactly: resizing may move the plate up or down but must leave the other two axes
    // untouched.
    EXPECT_EQ(b.plateNode->LocalPosition().x, 0);
    EXPECT_EQ(b.plateNode->LocalPosition().z, 0);
    if (c.flags.rocket) {
        // The second plate has no depot extra, so it matches the first on a rocket board.
        const float n = static_cast<float>(c.kinds.size());
        EXPECT_NEAR(b.secondPlate->size.x, c.plate.x, 1e-5f);
        EXPECT_NEAR(b.secondPlate->size.y, 0.6f * n + 0.45f, 1e-5f);
    }
    if (c.flags.rv) {
        const float n = static_cast<float>(c.kinds.size());
        // Rises with half a row's height per kind: at 2 for two kinds, and at 1.4 for none, where
        // it must still be visible.
        EXPECT_NEAR(b.extra->LocalPosition().y, 0.3f * (n - 2) + 2, 1e-5f);
        EXPECT_TRUE(b.extra->ActiveSelf());
    }
}

// Fields follow the order of CostCase: name, flags, counts, maxima, texts, kinds, plate size,
// plate height. The lambda at the end turns each case name into the test name.
INSTANTIATE_TEST_SUITE_P(
    Boards, CostPanelRowsTest,
    ::testing::Values(
        CostCase{"SiteMissingFiveOil", {}, {5, 0}, {}, {"5"}, {0}, {2.02f, 1.05f}, 0.6f},
        CostCase{"SiteSkipsZeroAndNegative",
                 {},
                 {3, -2, 4, 2, 0},
                 {},
                 {"3", "4", "2"},
                 {0, 2, 3},
                 {2.02f, 2.25f},
                 1.2f},
        CostCase{"SiteNothingMissing", {}, {0, 0, 0}, {}, {}, {}, {2.02f, 0.45f}, 0.3f},
        CostCase{"RocketSizesItsSecondPlate",
                 {.rocket = true},
                 {0, 7, 0, 12},
                 {},
                 {"7", "12"},
                 {1, 3},
                 {2.02f, 1.65f},
                 0.9f},
        // Without its factory the stock has no divisor and reads 0; the kinds come from the
        // need, so an empty stock is still listed.
        CostCase{"FactoryListsByNeed",
                 {.factory = true},
                 {7, 0},
                 {10, 4},
                 {"0/10", "0/4"},
                 {0, 1},
                 {2.67f, 1.65f},
                 0.9f},
        CostCase{"FactoryIgnoresStockWithoutNeed",
                 {.factory = true},
                 {5, 9},
                 {0, 3},
                 {"0/3"},
                 {1},
                 {2.67f, 1.05f},
                 0.6f},
        CostCase{"DepotGrantsWithPlus",
                 {.rv = true},
                 {20, 10},
                 {},
                 {"+20", "+10"},
                 {0, 1},
                 {2.02f, 1.95f},
                 1.05f},
        CostCase{"DepotNothing", {.rv = true}, {}, {}, {}, {}, {2.02f, 0.75f}, 0.45f},
        // A board shows at most as many kinds as it has rows; the plate still counts them all.
        CostCase{"MoreKindsThanRows",
                 {},
                 {1, 2, 3, 4, 5},
                 {},
                 {"1", "2", "3"},
                 {0, 1, 2, 3, 4},
                 {2.02f, 3.45f},
                 1.8f}),
    [](const auto& p) { return std::string(p.param.name); });

// The second call must replace the first result entirely. Kind 2 moves from the third row up to
// the first, the two rows below go dark, and the plate drops to 0.6 * 1 + 0.45 = 1.05.
TEST_F(PanelTest, ARecalculationHidesTheRowsNoLongerNeeded) {
    CostBoard b = MakeCostBoard({});
    scene->Frame(1.0f / 60);
    b.panel->Recalculate({4, 2, 1}, {});
    b.panel->Recalculate({0, 0, 1});
    EXPECT_TRUE(b.rows[0].node->ActiveSelf());
    EXPECT_EQ(b.rows[0].label->text, "1");
    EXPECT_EQ(b.rows[0].icon->sprite, ICONS[2]);
    EXPECT_FALSE(b.rows[1].node->ActiveSelf());
    EXPECT_FALSE(b.rows[2].node->ActiveSelf());
    EXPECT_NEAR(b.plate->size.y, 1.05f, 1e-5f);
}

// Text is the stock divided by perResource, rounded down, over the fixed need of 10. So 7 items at
// 2 per resource read 3, 2 items at 3 read 0, and a factor of 0 must give 0 instead of dividing.
struct DivisionCase {
    int perResource;
    int stock;
    const char* text;
};

TEST_F(PanelTest, AFactoryBoardCountsWholeResourcesInTheHopper) {
    // The factory only lends its unit factor; its object stays inactive.
    SceneObject* factoryNode = scene->CreateObject("factory");
    factoryNode->SetActive(false);
    Factory* factory = factoryNode->AddComponent<Factory>();
    CostBoard b = MakeCostBoard({.factory = true});
    b.panel->factory = factory;
    const DivisionCase cases[] = {
        {2, 7, "3/10"}, {1, 7, "7/10"}, {3, 2, "0/10"}, {5, 50, "10/10"}, {0, 7, "0/10"}};
    for (const DivisionCase& c : cases) {
        // Changed between calls on the same board, so the factor has to be read afresh on each
        // Recalculate.
        factory->factory_produses_items_per_resource = c.perResource;
        b.panel->Recalculate({c.stock}, {10});
        EXPECT_EQ(b.rows[0].label->text, c.text) << c.stock << " / " << c.perResource;
    }
}

// ---- upgrade panel layouts ----

TEST_F(PanelTest, UpgradePanelOpenAndClosedLayouts) {
    // Three rows are available and two kinds are missing, so this covers used and unused rows at
    // once. Recalculate runs before the first frame, and the layout must survive the board's own
    // start.
    UpgradeBoard b = MakeUpgradeBoard(true);
    b.panel->Recalculate({12, 0, 6});
    scene->Frame(1.0f / 60);

    EXPECT_EQ(b.panel->ResourceTypes(), (std::vector<int>{0, 2}));
    EXPECT_TRUE(b.rows[0].node->ActiveSelf());
    EXPECT_TRUE(b.rows[1].node->ActiveSelf());
    EXPECT_FALSE(b.rows[2].node->ActiveSelf());
    EXPECT_EQ(b.rows[0].label->text, "12");
    EXPECT_EQ(b.rows[1].label->text, "6");
    EXPECT_EQ(b.rows[0].icon->sprite, ICONS[0]);
    EXPECT_EQ(b.rows[1].icon->sprite, ICONS[2]);
    EXPECT_TRUE(b.rows[0].labelNode->ActiveSelf());
    EXPECT_TRUE(b.rows[0].iconNode->ActiveSelf());
    EXPECT_FALSE(b.closedMarker->ActiveSelf());
    // The level row sits one step of 0.623 above the listed rows: 0.623 * (n + 1), which is 1.869
    // for two. The plate is 0.6n + 0.65 high with its centre at 0.3n + 0.4, giving 1.85 and 1.0.
    EXPECT_NEAR(b.levelRow->LocalPosition().y, 1.869f, 1e-5f);
    EXPECT_NEAR(b.plate->size.x, 2.86f, 1e-5f);
    EXPECT_NEAR(b.plate->size.y, 1.85f, 1e-5f);
    EXPECT_NEAR(b.plateNode->LocalPosition().y, 1.0f, 1e-5f);

    // Closed: one bare row frame, the marker, and the kinds of the open layout kept.
    b.panel->SetOpen(false);
    // These counts would list all three kinds on an open board, so the unchanged {0, 2} below
    // proves that a closed board leaves its list alone.
    b.panel->Recalculate({3, 3, 3});
    EXPECT_EQ(b.panel->ResourceTypes(), (std::vector<int>{0, 2}));
    EXPECT_TRUE(b.rows[0].node->ActiveSelf());
    EXPECT_FALSE(b.rows[0].labelNode->ActiveSelf());
    EXPECT_FALSE(b.rows[0].iconNode->ActiveSelf());
    // Asks for visibility through the parents too: the frame must really show while the label and
    // icon beside it are off.
    EXPECT_TRUE(b.rows[0].frame->ActiveInHierarchy());
    EXPECT_FALSE(b.rows[1].node->ActiveSelf());
    EXPECT_FALSE(b.rows[2].node->ActiveSelf());
    EXPECT_TRUE(b.closedMarker->ActiveSelf());
    // Measured as if one row were listed, whatever the kept list holds: 0.623 * 2 = 1.246, height
    // 0.6 + 0.65 = 1.25, centre 0.3 + 0.4 = 0.7.
    EXPECT_NEAR(b.levelRow->LocalPosition().y, 1.246f, 1e-5f);
    EXPECT_NEAR(b.plate->size.x, 2.86f, 1e-5f);
    EXPECT_NEAR(b.plate->size.y, 1.25f, 1e-5f);
    EXPECT_NEAR(b.plateNode->LocalPosition().y, 0.7f, 1e-5f);

    // Open again with nothing missing: the first row's label and icon come back with the row
    // hidden, and the plate shrinks to its base.
    b.panel->opened = true;
    // Here the field was set directly, so it is this call that has to bring the open layout back.
    b.panel->Recalculate({0, 0, 0});
    EXPECT_TRUE(b.panel->ResourceTypes().empty());
    EXPECT_FALSE(b.rows[0].node->ActiveSelf());
    // Checked although the row is hidden: if they stayed off, the row would come back bare the
    // next time a kind is missing.
    EXPECT_TRUE(b.rows[0].labelNode->ActiveSelf());
    EXPECT_TRUE(b.rows[0].iconNode->ActiveSelf());
    EXPECT_FALSE(b.closedMarker->ActiveSelf());
    EXPECT_NEAR(b.levelRow->LocalPosition().y, 0.623f, 1e-5f);
    EXPECT_NEAR(b.plate->size.y, 0.65f, 1e-5f);
    EXPECT_NEAR(b.plateNode->LocalPosition().y, 0.4f, 1e-5f);
}

struct LevelCase {
    int level;
    Color color;
};

// The colour index is level - 1 held within the list's range: 2 picks green, 9 stays at the last
// colour, and 0 and -4 fall back to the first. The text keeps the level as given, so -4 reads
// "LEVEL -4".
TEST_F(PanelTest, LevelTextAndPlateColourPerLevel) {
    UpgradeBoard b = MakeUpgradeBoard(true);
    const LevelCase cases[] = {{3, BLUE}, {0, RED}, {1, RED}, {2, GREEN}, {9, BLUE}, {-4, RED}};
    for (const LevelCase& c : cases) {
        b.panel->ResetLevel(c.level);
        EXPECT_EQ(b.levelText->text, "LEVEL " + std::to_string(c.level));
        EXPECT_EQ(b.levelPlate->color, c.color) << "level " << c.level;
    }
}

// ---- pop-up and scaling ----

struct CurvePoint {
    // Counted from the PopUp call, not from the previous point; entries must be in ascending order
    // because the test only runs forward.
    int frame;  // after this many frames of 0.05 s
    float factor;
};

// The double bounce, read off the root's scale with the avatar at the board.
const CurvePoint CURVE[] = {{20, 1},    {30, 1}, {32, 1.5f}, {34, 2},     {36, 1.5f}, {38, 1},
                            {40, 1.5f}, {42, 2}, {44, 1.5f}, {45, 1.25f}, {47, 1},    {60, 1}};

// Both boards stand at the avatar, so the root scale is the bounce factor alone. The tolerance is
// wider than elsewhere because the factor changes by 5 per second, which magnifies rounding in the
// summed frame times.
TEST_F(PanelTest, PopUpCurveOfBothBoards) {
    CostBoard cost = MakeCostBoard({});
    UpgradeBoard upgrade = MakeUpgradeBoard(true);
    cost.panel->PopUp();
    upgrade.panel->PopUp();
    scene->Frame(0);  // start both before the clock runs
    int done = 0;
    for (const CurvePoint& p : CURVE) {
        // done carries over between points, so each pass runs just the missing frames; from 20 to
        // 30 it runs ten.
        for (; done < p.frame; ++done)
            scene->Frame(0.05f);
        const float at = p.frame * 0.05f;
        EXPECT_NEAR(cost.root->LocalScale().x, p.factor, 2e-4f) << "cost at " << at << " s";
        EXPECT_NEAR(upgrade.root->LocalScale().x, p.factor, 2e-4f) << "upgrade at " << at << " s";
        EXPECT_FLOAT_EQ(cost.root->LocalScale().z, cost.root->LocalScale().x);
    }
}

// Separates the two policies by asking both boards again in mid-bounce: the cost panel carries on
// with its first run, the upgrade panel starts over.
TEST_F(PanelTest, ACostPanelBouncesOnceInItsLifeAnUpgradePanelWhenAsked) {
    CostBoard cost = MakeCostBoard({});
    UpgradeBoard upgrade = MakeUpgradeBoard(true);
    cost.panel->PopUp();
    upgrade.panel->PopUp();
    scene->Frame(0);
    Frames(32, 0.05f);  // 1.6 s: half way up the first bounce
    // Everything after this depends on the boards being in mid-rise, so a miss here ends the test.
    ASSERT_NEAR(cost.root->LocalScale().x, 1.5f, 2e-4f);
    ASSERT_NEAR(upgrade.root->LocalScale().x, 1.5f, 2e-4f);

    cost.panel->PopUp();
    upgrade.panel->PopUp();
    // 2.4 s after the first call: the cost panel has finished its only bounce, the upgrade
    // panel holds its factor through the new delay.
    Frames(16, 0.05f);
    EXPECT_NEAR(cost.root->LocalScale().x, 1, 1e-5f);
    EXPECT_NEAR(upgrade.root->LocalScale().x, 1.5f, 2e-4f);
    // The restarted bounce: up at 1.6 s after the second call, done after 2.3 s.
    Frames(16, 0.05f);
    EXPECT_NEAR(upgrade.root->LocalScale().x, 1.5f, 2e-4f);
    Frames(2, 0.05f);
    EXPECT_NEAR(upgrade.root->LocalScale().x, 2, 2e-4f);
    Frames(14, 0.05f);
    EXPECT_NEAR(upgrade.root->LocalScale().x, 1, 1e-5f);

    // Once played, the cost panel ignores every later request.
    cost.panel->PopUp();
    // Forty frames are 2 s, where a replayed bounce would stand at 1.5. A count that lands on a
    // rest point, such as 47, would pass even if the bounce had played again.
    Frames(40, 0.05f);
    EXPECT_NEAR(cost.root->LocalScale().x, 1, 1e-5f);
}

TEST_F(PanelTest, APausedGameHoldsThePopUp) {
    CostBoard cost = MakeCostBoard({});
    cost.panel->PopUp();
    scene->Frame(0);
    Frames(32, 0.05f);
    scene->GetTime().timeScale = 0;
    // Two more seconds would have carried the bounce to its end at 1; with the time scale at 0 it
    // must stay at the 1.5 reached before.
    Frames(40, 0.05f);
    EXPECT_NEAR(cost.root->LocalScale().x, 1.5f, 2e-4f);
}

struct DistanceCase {
    const char* name;
    int board;  // 0 cost panel, 1 depot cost panel, 2 upgrade panel
    // Added to the board's own position, not to its raised root.
    Vector3 avatarOffset;
    float scale;
};

void PrintTo(const DistanceCase& c, std::ostream* os) {
    *os << c.name;
}

class PanelDistanceTest : public PanelTest, public ::testing::WithParamInterface<DistanceCase> {};

// The avatar is moved after the board is built but before its first frame, and that single frame
// must already apply the right scale. Just the root pointer is kept; the scene still holds the
// board once the handle struct is gone.
TEST_P(PanelDistanceTest, ScalesWithTheAvatarsDistanceToTheBoard) {
    const DistanceCase& c = GetParam();
    SceneObject* root = nullptr;
    if (c.board == 2) {
        root = MakeUpgradeBoard(true).root;
    } else {
        root = MakeCostBoard({.rv = c.board == 1}).root;
    }
    avatar->SetPosition(BOARD_POS + c.avatarOffset);
    scene->Frame(1.0f / 60);
    EXPECT_NEAR(root->LocalScale().x, c.scale, 1e-5f);
    EXPECT_NEAR(root->LocalScale().y, c.scale, 1e-5f);
    EXPECT_NEAR(root->LocalScale().z, c.scale, 1e-5f);
}

// Each board has a near distance r: 2 for cost, 3.5 for depot, 2.5 for upgrade. The scale is 1 up
// to r, falls evenly to 0.5 at 2r and stays there. The upgrade board at 3 gives 1 - 0.5 * 0.5 /
// 2.5 = 0.9. The offsets {1.8, 0, -2.4} and {0, -3, 0} are both 3 long, so they show that all axes
// count. A "p" stands for the decimal point, which test names cannot contain.
INSTANTIATE_TEST_SUITE_P(Distances, PanelDistanceTest,
                         ::testing::Values(DistanceCase{"CostAtTheBoard", 0, {0, 0, 0}, 1},
                                           DistanceCase{"CostAt2", 0, {2, 0, 0}, 1},
                                           DistanceCase{"CostAt3", 0, {3, 0, 0}, 0.75f},
                                           DistanceCase{
                                               "CostAt3InThePlane", 0, {1.8f, 0, -2.4f}, 0.75f},
                                           DistanceCase{"CostAt3BelowIt", 0, {0, -3, 0}, 0.75f},
                                           DistanceCase{"CostAt4", 0, {0, 0, 4}, 0.5f},
                                           DistanceCase{"CostFarAway", 0, {30, 0, 0}, 0.5f},
                                           DistanceCase{"DepotAt3", 1, {3, 0, 0}, 1},
                                           DistanceCase{"DepotAt3p5", 1, {3.5f, 0, 0}, 1},
                                           DistanceCase{"DepotAt5p25", 1, {5.25f, 0, 0}, 0.75f},
                                           DistanceCase{"DepotAt7", 1, {7, 0, 0}, 0.5f},
                                           DistanceCase{"UpgradeAt2p5", 2, {2.5f, 0, 0}, 1},
                                           DistanceCase{"UpgradeAt3", 2, {3, 0, 0}, 0.9f},
                                           DistanceCase{"UpgradeAt3p75", 2, {3.75f, 0, 0}, 0.75f},
                                           DistanceCase{"UpgradeAt5", 2, {5, 0, 0}, 0.5f}),
                         [](const auto& p) { return std::string(p.param.name); });

// Neither factor may overwrite the other: half way up the bounce gives 1.5, a distance of 3 gives
// 0.75, and the root must show 1.125.
TEST_F(PanelTest, PopUpAndDistanceMultiply) {
    CostBoard cost = MakeCostBoard({});
    avatar->SetPosition(BOARD_POS + Vector3{3, 0, 0});
    cost.panel->PopUp();
    scene->Frame(0);
    Frames(32, 0.05f);
    EXPECT_NEAR(cost.root->LocalScale().x, 1.5f * 0.75f, 2e-4f);
}

}  // namespace
