#include "level/Lab.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "data/PriceManager.h"
#include "level/GameManagerScene.h"
#include "level/LabPanel.h"
#include "logistics/LogisticsScene.h"
#include "platform/SpriteRenderer.h"
#include "platform/TextLabel.h"

namespace outpost::testing {
namespace {

constexpr int OIL = static_cast<int>(ResourceType::oil);
constexpr int PLASTIC = static_cast<int>(ResourceType::plastic);
constexpr int LAB_SLOT = static_cast<int>(BuildingType::lab);
constexpr int ROWS = 4;

// The lab's children as the level lays them out: the panel (root with plate, title, picture
// holder and rows), the place the avatar's distance is measured from, and the landing point.
struct LabNodes {
    Lab* lab = nullptr;
    LabPanel* panel = nullptr;
    SceneObject* root = nullptr;
    SpriteRenderer* plate = nullptr;
    SpriteRenderer* picture = nullptr;
    SceneObject* place = nullptr;
};

LabNodes BuildLab(Scene& s, SceneObject* node, Vector3 placePosition) {
    LabNodes n;
    SceneObject* panelNode = s.CreateObject("panel", node);
    n.root = s.CreateObject("root", panelNode);
    n.plate = s.CreateObject("plate", n.root)->AddComponent<SpriteRenderer>();
    s.CreateObject("title", n.root);
    SceneObject* holder = s.CreateObject("picture", n.root);
    n.picture = s.CreateObject("image", holder)->AddComponent<SpriteRenderer>();
    for (int r = 0; r < ROWS; ++r) {
        SceneObject* row = s.CreateObject("row", n.root);
        row->SetActive(false);
        s.CreateObject("count", row)->AddComponent<TextLabel>();
        s.CreateObject("icon", row)->AddComponent<SpriteRenderer>();
    }
    n.panel = panelNode->AddComponent<LabPanel>();
    n.place = s.CreateObject("place", node);
    n.place->SetPosition(placePosition);
    s.CreateObject("intake", node)->SetLocalPosition({0, 1.4f, 0});
    n.lab = node->AddComponent<Lab>();
    return n;
}

// The rows the panel shows, as "icon:number".
std::vector<std::string> ShownRows(const LabNodes& n) {
    std::vector<std::string> rows;
    for (size_t i = LabPanel::FIRST_ROW; i < n.root->ChildCount(); ++i) {
        SceneObject* row = n.root->Child(i);
        if (!row->ActiveSelf()) continue;
        rows.push_back(row->Child(1)->GetComponent<SpriteRenderer>()->sprite + ":" +
                       row->Child(0)->GetComponent<TextLabel>()->text);
    }
    return rows;
}

// ---- delivery from the backpack ----

class LabDeliveryTest : public LogisticsScene {
protected:
    static constexpr Vector3 PLACE{10, 0, 0};

    void SetUp() override {
        LogisticsScene::SetUp();
        level->ResourceSprites = {"icon_oil", "icon_plastic", "icon_food", "icon_iron"};
        level->LabSprites = {"pic_1", "pic_2", "pic_3", "pic_4"};
        level->LabNoneSprite = "pic_none";
        level->labLevels = {1, 1, 1, 2};
        Data().level = 1;
        // The second research needs oil and plastic.
        Data().buildings[0] = 1;
        SceneObject* node = scene->CreateObject("lab");
        node->SetActive(false);
        nodes = BuildLab(*scene, node, PLACE);
    }

    void Open() {
        nodes.lab->Object().SetActive(true);
        Run();
    }
    void StandAtLab() { avatar->SetPosition(PLACE + Vector3{1, 0, 0}); }
    std::vector<int>& Delivered() { return Data().buildingResources[LAB_SLOT].resources; }
    int Need(int kind) { return nodes.lab->NEED_RESOURCES[static_cast<size_t>(kind)]; }

    LabNodes nodes;
};

TEST_F(LabDeliveryTest, TakesTheLowestKindFirstAndNeverMoreThanTheNeed) {
    // The research after this one belongs to the next planet, so nothing more is wanted here.
    level->labLevels[2] = 2;
    Open();
    const int oilNeed = Need(OIL);
    const int plasticNeed = Need(PLASTIC);
    ASSERT_GT(oilNeed, 0);
    ASSERT_GT(plasticNeed, 0);
    // Plastic on top of the stack, oil below it, more than the research needs of each.
    std::vector<ResourceType> give(static_cast<size_t>(oilNeed + 2), ResourceType::oil);
    give.insert(give.end(), static_cast<size_t>(plasticNeed + 2), ResourceType::plastic);
    Give(give);
    StandAtLab();

    bool plasticBeforeOilDone = false;
    int maxSentOil = 0, maxSentPlastic = 0;
    const bool done = RunUntil(2000, [&] {
        const int sentOil = Delivered()[OIL] + nodes.lab->resourcesDelta[OIL];
        const int sentPlastic = Delivered()[PLASTIC] + nodes.lab->resourcesDelta[PLASTIC];
        maxSentOil = std::max(maxSentOil, sentOil);
        maxSentPlastic = std::max(maxSentPlastic, sentPlastic);
        if (sentPlastic > 0 && sentOil < oilNeed) plasticBeforeOilDone = true;
        return Carried(ResourceType::oil) == 2 && Carried(ResourceType::plastic) == 2 &&
               nodes.lab->resourcesDelta[OIL] == 0 && nodes.lab->resourcesDelta[PLASTIC] == 0;
    });
    ASSERT_TRUE(done);
    EXPECT_FALSE(plasticBeforeOilDone);
    EXPECT_EQ(maxSentOil, oilNeed);
    EXPECT_EQ(maxSentPlastic, plasticNeed);
    // The last item completed the research; the surplus stays in the backpack for good.
    EXPECT_EQ(Data().buildings[0], 2);
    EXPECT_FALSE(nodes.lab->opened);
    Run(200);
    EXPECT_EQ(Carried(ResourceType::oil), 2);
    EXPECT_EQ(Carried(ResourceType::plastic), 2);
}

TEST_F(LabDeliveryTest, HandsOverAtMostOneItemEveryFiftyMilliseconds) {
    Open();
    Give(std::vector<ResourceType>(10, ResourceType::oil));
    StandAtLab();
    // 40 frames of 0.02 s = 0.8 s: the first item at once, then one per 0.05 s or slower.
    Run(40);
    const int sent = Delivered()[OIL] + nodes.lab->resourcesDelta[OIL];
    EXPECT_GE(sent, 8);
    EXPECT_LE(sent, 1 + static_cast<int>(0.8f / Lab::HAND_OVER_INTERVAL));
}

struct Gate {
    const char* name;
    bool touch;
    float distance;
    bool pausing;
    bool sends;
};

// The case's name, where a failure is reported.
void PrintTo(const Gate& c, std::ostream* os) {
    *os << c.name;
}

class LabGate : public LabDeliveryTest, public ::testing::WithParamInterface<Gate> {};

TEST_P(LabGate, OnlyNextToTheLabWhileStandingAndNotPausing) {
    const Gate g = GetParam();
    Open();
    Give({ResourceType::oil, ResourceType::oil});
    avatar->SetPosition(PLACE + Vector3{g.distance, 0, 0});
    if (g.touch) input.Press({100, 100});
    nodes.lab->timerToUpgrade = g.pausing;
    Run(10);
    EXPECT_EQ(Carried(ResourceType::oil) < 2, g.sends);
}

INSTANTIATE_TEST_SUITE_P(Lab, LabGate,
                         ::testing::Values(Gate{"near", false, 3.4f, false, true},
                                           Gate{"atTheEdge", false, 3.5f, false, false},
                                           Gate{"touchHeld", true, 1, false, false},
                                           Gate{"pausing", false, 1, true, false}),
                         [](const ::testing::TestParamInfo<Gate>& p) { return p.param.name; });

TEST_F(LabDeliveryTest, APromisedItemCountsUntilItLands) {
    Open();
    Give({ResourceType::oil});
    StandAtLab();
    Run();
    EXPECT_EQ(nodes.lab->resourcesDelta[OIL], 1);
    EXPECT_EQ(Delivered()[OIL], 0);
    ASSERT_TRUE(RunUntil(500, [&] { return Delivered()[OIL] == 1; }));
    EXPECT_EQ(nodes.lab->resourcesDelta[OIL], 0);
    EXPECT_EQ(nodes.lab->resourcesNeeded[OIL], Need(OIL) - 1);
}

TEST_F(LabDeliveryTest, AResumedResearchShowsWhatIsStillMissing) {
    Delivered()[OIL] = 3;
    Open();
    const int oil = Need(OIL) - 3;
    const int plastic = Need(PLASTIC);
    EXPECT_EQ(nodes.lab->resourcesNeeded[OIL], oil);
    EXPECT_EQ(ShownRows(nodes),
              (std::vector<std::string>{"icon_oil:" + std::to_string(oil),
                                        "icon_plastic:" + std::to_string(plastic)}));
    EXPECT_EQ(nodes.picture->sprite, "pic_2");
    // Two rows: the plate and the picture grow with them.
    EXPECT_FLOAT_EQ(nodes.plate->size.y, 0.6f * 2 + 2.85f);
    EXPECT_FLOAT_EQ(nodes.root->Child(2)->LocalPosition().y, 0.623f * 2 + 1.554f);
    EXPECT_FLOAT_EQ(nodes.root->Child(0)->LocalPosition().y, 0.3f * 2 + 1.5f);
}

struct OpenCase {
    const char* name;
    int research;
    int planet;
    bool opened;
};

// The case's name, where a failure is reported.
void PrintTo(const OpenCase& c, std::ostream* os) {
    *os << c.name;
}

class LabOpenCheck : public LabDeliveryTest, public ::testing::WithParamInterface<OpenCase> {};

TEST_P(LabOpenCheck, OpenWhileTheNextItemBelongsToThisPlanetOrAnEarlierOne) {
    const OpenCase oc = GetParam();
    Data().buildings[0] = oc.research;
    Data().level = oc.planet;
    Open();
    EXPECT_EQ(nodes.lab->opened, oc.opened);
    if (oc.opened) {
        EXPECT_EQ(nodes.picture->sprite, level->LabSprites[static_cast<size_t>(oc.research)]);
        EXPECT_FALSE(ShownRows(nodes).empty());
    } else {
        EXPECT_EQ(nodes.picture->sprite, "pic_none");
        EXPECT_TRUE(ShownRows(nodes).empty());
        Give({ResourceType::oil});
        StandAtLab();
        Run(10);
        EXPECT_EQ(Carried(ResourceType::oil), 1);
    }
}

INSTANTIATE_TEST_SUITE_P(Lab, LabOpenCheck,
                         ::testing::Values(OpenCase{"firstResearch", 0, 1, true},
                                           OpenCase{"laterPlanetItem", 3, 1, false},
                                           OpenCase{"itsPlanetReached", 3, 2, true},
                                           OpenCase{"everythingResearched", 4, 9, false}),
                         [](const ::testing::TestParamInfo<OpenCase>& p) { return p.param.name; });

TEST(LabPanelScale, FullUpToTwoAndAHalfHalfFromFive) {
    EXPECT_FLOAT_EQ(LabPanel::DistanceScale(0), 1);
    EXPECT_FLOAT_EQ(LabPanel::DistanceScale(2.5f), 1);
    EXPECT_FLOAT_EQ(LabPanel::DistanceScale(3.75f), 0.75f);
    EXPECT_FLOAT_EQ(LabPanel::DistanceScale(5), 0.5f);
    EXPECT_FLOAT_EQ(LabPanel::DistanceScale(40), 0.5f);
}

TEST_F(LabDeliveryTest, PanelScaleIgnoresHeight) {
    Open();
    avatar->SetPosition(PLACE + Vector3{3.75f, 30, 0});
    Run();
    EXPECT_NEAR(nodes.panel->Object().LocalScale().x, 0.75f, 1e-4f);
}

// ---- completing a research in the level ----

class LabResearchTest : public GameManagerScene {
protected:
    // A resumed planet with the oil factory built, so the level start shows the lab; `c` is
    // the research counter.
    void StartResumed(int c, int planet) {
        Store([&](Data_Progress& p) {
            p.level = planet;
            p.buildings[3] = 1;
            p.buildings[0] = c;
        });
        Start();
        level->ResourceSprites = {"icon_oil", "icon_plastic", "icon_food", "icon_iron"};
        level->LabNoneSprite = "pic_none";
        // The working lab was just shown, bare; give it its parts as the level would.
        nodes = BuildLab(*scene, lab, {13, 0, 0});
        Frames(1);
    }

    // Everything but one oil delivered; the last oil lands.
    void CompleteResearch() {
        std::vector<int>& delivered = Data().buildingResources[LAB_SLOT].resources;
        delivered = nodes.lab->NEED_RESOURCES;
        ASSERT_GT(delivered[OIL], 0);
        delivered[OIL] -= 1;
        nodes.lab->resourcesDelta[OIL] = 1;
        nodes.lab->Fill(OIL);
    }

    LabNodes nodes;
};

TEST_F(LabResearchTest, CompletingCountsTheResearchAndOpensWhatItUnlocks) {
    StartResumed(0, 1);
    ASSERT_TRUE(nodes.lab->opened);
    ASSERT_FALSE(Kind(BuildingType::plastic_factory)->ActiveSelf());
    CompleteResearch();

    EXPECT_EQ(Data().buildings[0], 1);
    // The plan's position 1 is plastic: its factory opens, with a camera visit.
    EXPECT_TRUE(Kind(BuildingType::plastic_factory)->ActiveSelf());
    EXPECT_TRUE(rig->busy);
    // The delivered counts start over for the next research, whose needs show at once.
    const std::vector<int> next = PriceManager::GetNeedLabResources(1);
    EXPECT_EQ(nodes.lab->NEED_RESOURCES, next);
    EXPECT_EQ(nodes.lab->resourcesNeeded, next);
    for (int v : Data().buildingResources[LAB_SLOT].resources)
        EXPECT_EQ(v, 0);
    EXPECT_EQ(nodes.picture->sprite, level->LabSprites[1]);
    // The record reached the store.
    EXPECT_EQ(ParseJson(store.GetString("sv3")).value()["buildings"][0], 1);
}

TEST_F(LabResearchTest, ThePauseAfterAResearchLastsOneSecondOutsideCameraVisits) {
    StartResumed(0, 1);
    CompleteResearch();
    ASSERT_TRUE(nodes.lab->timerToUpgrade);
    int busyFrames = 0;
    int frames = 0;
    while (nodes.lab->timerToUpgrade && frames < 2000) {
        if (rig->busy) ++busyFrames;
        Frames(1);
        ++frames;
    }
    EXPECT_FALSE(nodes.lab->timerToUpgrade);
    EXPECT_GT(busyFrames, 60);
    // About a second of frames without a visit (one frame of slack for the first step).
    EXPECT_NEAR(frames - busyFrames, 60, 2);
}

TEST_F(LabResearchTest, BotResearchBringsACourier) {
    // Position 3 of the plan is the first bot.
    StartResumed(2, 1);
    ASSERT_FALSE(Kind(BuildingType::courierFood1)->ActiveSelf());
    CompleteResearch();
    EXPECT_TRUE(Kind(BuildingType::courierFood1)->ActiveSelf());
}

struct BackpackCase {
    const char* name;
    int research;  // counter before the research completes
    int before;
    int after;
};

// The case's name, where a failure is reported.
void PrintTo(const BackpackCase& c, std::ostream* os) {
    *os << c.name;
}

class LabBackpack : public LabResearchTest, public ::testing::WithParamInterface<BackpackCase> {
protected:
    LabBackpack() {
        // Three backpack items at positions 9, 10 and 11.
        for (LevelInfo& plan : plans)
            plan.LabUpgrades3 = {LabItems::bot, LabItems::bot, LabItems::backpack,
                                 LabItems::backpack, LabItems::backpack};
    }
};

TEST_P(LabBackpack, OnlyTheFirstTwoBackpackItemsRaiseTheBackpack) {
    const BackpackCase bc = GetParam();
    StartResumed(bc.research, 2);
    Data().backpack = bc.before;
    player->speed = -1;
    CompleteResearch();
    EXPECT_EQ(Data().backpack, bc.after);
    // A raised backpack changes the vehicle at once.
    if (bc.after != bc.before) {
        EXPECT_GT(player->speed, 1.0f);
    } else {
        EXPECT_EQ(player->speed, -1);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Lab, LabBackpack,
    ::testing::Values(BackpackCase{"first", 8, 0, 1}, BackpackCase{"second", 9, 1, 2},
                      BackpackCase{"third", 10, 2, 2}, BackpackCase{"notABackpack", 7, 0, 0}),
    [](const ::testing::TestParamInfo<BackpackCase>& p) { return p.param.name; });

TEST_F(LabResearchTest, TheLastItemOfAPlanetClosesTheLab) {
    // Position 6 (solar) is the last item of list 2; position 7 belongs to planet 2.
    StartResumed(5, 1);
    ASSERT_TRUE(nodes.lab->opened);
    CompleteResearch();
    EXPECT_FALSE(nodes.lab->opened);
    EXPECT_EQ(nodes.picture->sprite, "pic_none");
    EXPECT_TRUE(ShownRows(nodes).empty());
}

}  // namespace
}  // namespace outpost::testing
