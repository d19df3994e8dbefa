/*
 * Drives the HUD controller inside a small hand-built scene and checks what a player would see.
 * Build() makes the objects and wakes them. A test may then edit the progress or settings records,
 * and the first Frame() starts the components, which read those records. From there a test steps
 * time frame by frame, clicks controls or calls a HUD method, and compares object activity, texts
 * and colours. The fake services outlive the scene, so saved progress carries over when a test
 * builds a second one.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "FakeServices.h"
#include "data/DataManager.h"
#include "data/GameSettings.h"
#include "data/PriceManager.h"
#include "level/GameManager.h"
#include "platform/Host.h"
#include "platform/Json.h"
#include "platform/KeyValueStore.h"
#include "platform/Scene.h"
#include "platform/Services.h"
#include "platform/Ui.h"
#include "presentation/AudioManager.h"
#include "presentation/UIManager.h"

using namespace outpost;
using outpost::testing::FakeServices;

namespace {

// A dyadic frame step keeps game time exact, so every wait ends on a frame we can predict.
constexpr double STEP = 1.0 / 256;
// Populate() makes this many counters, and the HUD is expected to keep one shown-flag per counter.
// The tests index resources up to 3, so a smaller value would send Counter(3) past the last child.
constexpr int COUNTERS = 4;

// Where a wait of `seconds` begun on a frame boundary resumes: the first frame at or past it.
double Quantised(float seconds) {
    // For example, 0.1 s is 25.6 steps, so the wait ends after 26 of them, at 26/256 = 0.1015625
    // s. A wait that is already a whole number of steps, such as 2 s, is not lengthened.
    return std::ceil(static_cast<double>(seconds) / STEP) * STEP;
}

// The HUD as the level content lays it out, with the data managers it reads, a level
// controller holding the display-switched elements, and the sound player. Build() wakes
// everything; the first Frame() starts it, so a test may change the records in between.
class UIManagerTest : public ::testing::Test, protected FakeServices {
public:
    // Set before Build() so the name is there when the HUD first asks for it. The title tests
    // overwrite this entry with their own name, also before building.
    UIManagerTest() { localisation.Set("planet_1", "Mars"); }

    // The scene was built on the services in the base class, so it is dropped here while they and
    // the remaining fixture members still exist.
    ~UIManagerTest() override { scene.reset(); }

    // May be called again in the same test to stand for loading the level anew. Each call replaces
    // the scene and, through Populate(), the pointers below that the tests use, so pointers copied
    // from an earlier build must not be kept.
    void Build() {
        scene = std::make_unique<Scene>(services);
        ObjectTemplate tmpl{"level", [this](SceneObject& root) { Populate(root); }};
        // Runs Populate() and then wakes the tree, so the references wired there are in place
        // before any component wakes. It also sets levelRoot, which root() dereferences in the
        // loop below.
        scene->Instantiate(tmpl);
        // Bars and warnings register with the level controller as workers set up.
        for (int i = 0; i < 2; ++i) {
            // Added after waking because the level controller clears these lists when it wakes,
            // and entries made in Populate() would be lost. The storage warnings are wired in
            // Populate() instead and are still in their list afterwards, as the display tests
            // show.
            level->HP_bars.push_back(scene->CreateObject("bar", &root()));
            level->FoodWarnings.push_back(scene->CreateObject("food_warning", &root()));
        }
    }

    void Frame() { scene->Frame(static_cast<float>(STEP)); }
    void Frames(int n) {
        for (int i = 0; i < n; ++i)
            Frame();
    }
    // Game time, which stands still while timeScale is 0. Waits measured with it therefore leave
    // out paused frames.
    double Now() const { return scene->GetTime().time; }
    Data_Progress& Progress() { return progress->data; }
    SceneObject& Counter(int i) { return *counters->Child(i); }
    // Relies on the child order made in Populate(): the icon is child 0 and the number is child 1.
    UiText* CounterText(int i) { return Counter(i).Child(1)->GetComponent<UiText>(); }
    // Adds the result of each comparison, 0 or 1, so the total is the number of objects with
    // exactly this name.
    int CountNamed(const std::string& name) const {
        int n = 0;
        scene->ForEachObject([&](const SceneObject& o) { n += o.Name() == name; });
        return n;
    }
    // Reads the record back from the key-value store rather than from memory, so a test can tell a
    // changed setting from a saved one. It gives nothing when no progress was stored or the text
    // does not parse, so callers assert on the result before using it.
    std::optional<Data_Progress> StoredProgress() const {
        if (!store.HasKey(DataManager::progresss_string)) return std::nullopt;
        std::optional<Json> json = ParseJson(store.GetString(DataManager::progresss_string));
        if (!json) return std::nullopt;
        // Needed by the parser to note problems in the record. The notes are dropped here, since
        // the tests compare the resulting values.
        RecordCheck check;
        return Data_Progress::FromJson(*json, GameSettings::DEFAULT_HP_MAX, check);
    }

    // Owns the objects that the raw pointers below refer to. They dangle after scene.reset() until
    // the next Build() sets them again. These members are public because the lambdas of the
    // display cases, written outside the class, reach them through a fixture reference.
    std::unique_ptr<Scene> scene;

    GameSettings* settings = nullptr;
    DataManager* progress = nullptr;
    PriceManager* prices = nullptr;
    GameManager* level = nullptr;
    UIManager* ui = nullptr;
    AudioManager* sound = nullptr;
    SceneObject* levelRoot = nullptr;
    SceneObject* counters = nullptr;
    UiText* levelText = nullptr;
    // The HUD destroys this object when the title is over or not needed, and the raw pointer does
    // not notice. Code that may run past that moment asks ui->LevelText2 instead, which tests
    // false once the title is gone.
    UiText* levelTitle = nullptr;
    SceneObject* settingsButton = nullptr;
    SceneObject* settingsPanel = nullptr;
    SceneObject* closeButton = nullptr;
    SceneObject* vibroSwitch = nullptr;
    SceneObject* vibroOff = nullptr;
    SceneObject* soundSwitch = nullptr;
    SceneObject* soundOff = nullptr;
    SceneObject* debugButton = nullptr;
    SceneObject* joystick = nullptr;
    SceneObject* resourcesPanel = nullptr;
    SceneObject* rocketStorage = nullptr;
    std::vector<SceneObject*> storageWarnings;

private:
    SceneObject& root() { return *levelRoot; }

    // Runs as the template's build step, before anything wakes. The creation order matters where
    // objects are found by child index, as the counters and their texts are.
    void Populate(SceneObject& r) {
        levelRoot = &r;
        Scene& s = r.GetScene();
        settings = s.CreateObject("settings", &r)->AddComponent<GameSettings>();
        progress = s.CreateObject("data", &r)->AddComponent<DataManager>();
        prices = s.CreateObject("prices", &r)->AddComponent<PriceManager>();
        level = s.CreateObject("level", &r)->AddComponent<GameManager>();
        // Wakes (its lists are cleared then) but does not run the level.
        level->SetEnabled(false);

        SceneObject* hud = s.CreateObject("hud", &r);
        ui = hud->AddComponent<UIManager>();

        joystick = s.CreateObject("joystick", hud);
        resourcesPanel = s.CreateObject("resources", hud);
        // The panel that the display switch hides and the parent of the counters are one object,
        // so hiding the panel leaves the counters' own active flags as they were.
        counters = resourcesPanel;
        for (int i = 0; i < COUNTERS; ++i) {
            SceneObject* counter = s.CreateObject("counter", counters);
            s.CreateObject("icon", counter)->AddComponent<UiImage>();
            s.CreateObject("count", counter)->AddComponent<UiText>()->text = "0";
            // Starts hidden, so a counter found active was switched on by a refresh.
            counter->SetActive(false);
        }
        rocketStorage = s.CreateObject("rocket_storage", hud);
        levelText = s.CreateObject("level_name", hud)->AddComponent<UiText>();
        // Transparent from the start, so the title test can see the fade bring it in and the
        // resumed planet can be seen to set it opaque at once.
        levelText->color = {1, 1, 1, 0};
        levelTitle = s.CreateObject("level_title", hud)->AddComponent<UiText>();
        settingsButton = s.CreateObject("settings_button", hud);
        // No handler is attached to this button or to the other controls. A click that has an
        // effect shows that the HUD bound the control when it started.
        settingsButton->AddComponent<UiButton>();
        settingsPanel = s.CreateObject("settings_panel", hud);
        closeButton = s.CreateObject("close", settingsPanel);
        closeButton->AddComponent<UiButton>();
        vibroSwitch = s.CreateObject("vibro", settingsPanel);
        vibroSwitch->AddComponent<UiButton>();
        // The overlay shown while the setting is off. It is a child of its switch, and the sound
        // switch is built the same way.
        vibroOff = s.CreateObject("off", vibroSwitch);
        soundSwitch = s.CreateObject("sound", settingsPanel);
        soundSwitch->AddComponent<UiToggle>();
        soundOff = s.CreateObject("off", soundSwitch);
        settingsPanel->SetActive(false);
        debugButton = s.CreateObject("debug_button", hud);
        // Hidden here, so the tuning button test can tell that starting the HUD revealed it.
        debugButton->SetActive(false);
        // A second Build() would otherwise leave pointers into the destroyed scene at the front of
        // the list.
        storageWarnings.clear();
        for (int i = 0; i < 2; ++i)
            storageWarnings.push_back(s.CreateObject("storage_warning", &r));

        // Fills in by hand the references that the level content would give the HUD. The same
        // objects also go to the fixture's pointers, so a test and the HUD look at the same
        // things.
        ui->LevelText = levelText;
        ui->LevelText2 = levelTitle;
        ui->ResourcesTransform = counters;
        ui->SettingsPanel = settingsPanel;
        ui->SettingsButton = settingsButton;
        ui->Vibro_Panel = vibroSwitch;
        ui->Vibro_No_Image = vibroOff;
        ui->Sound_Panel = soundSwitch;
        ui->Sound_No_Image = soundOff;
        ui->SettingsCloseButton = closeButton;
        ui->Debug_Button = debugButton;
        // The elements governed by display switches are reached through the level controller,
        // which is why it has to exist here although it is disabled.
        level->UI_JoyStick = joystick;
        level->UI_Resources_Panel = resourcesPanel;
        level->UI_Rocket_storage = rocketStorage;
        for (SceneObject* w : storageWarnings)
            level->StorageWarnings.push_back(w);

        sound = s.CreateObject("audio", &r)->AddComponent<AudioManager>();
    }
};

// ---- counters ----

TEST_F(UIManagerTest, CountersAppearOnceHeldAndStayShowingTheCarriedNumber) {
    Build();
    // Counters 0 and 3 are held and 1 and 2 are not. The frame that follows starts the HUD without
    // refreshing the counters, so even the held ones are still hidden.
    Progress().resources[0] = 3;
    Progress().resources[3] = 12345;
    Frame();
    for (int i = 0; i < COUNTERS; ++i)
        EXPECT_FALSE(Counter(i).ActiveSelf()) << "before the first refresh, counter " << i;

    ui->RenderResources();
    EXPECT_TRUE(Counter(0).ActiveSelf());
    EXPECT_EQ(CounterText(0)->text, "3");
    EXPECT_FALSE(Counter(1).ActiveSelf()) << "never held";
    EXPECT_FALSE(Counter(2).ActiveSelf()) << "never held";
    EXPECT_TRUE(Counter(3).ActiveSelf());
    EXPECT_EQ(CounterText(3)->text, "12345") << "a plain decimal integer";

    // Resource 0 drops from 3 to 0 after it was shown, and resource 1 rises from 0 to 7. The first
    // must remain as "0" and the second must appear, while resource 2, never held, stays hidden.
    Progress().resources[0] = 0;
    Progress().resources[1] = 7;
    ui->RenderResources();
    EXPECT_TRUE(Counter(0).ActiveSelf()) << "emptied counters stay";
    EXPECT_EQ(CounterText(0)->text, "0");
    EXPECT_TRUE(Counter(1).ActiveSelf());
    EXPECT_EQ(CounterText(1)->text, "7");
    EXPECT_FALSE(Counter(2).ActiveSelf());
}

TEST_F(UIManagerTest, CountersAreHiddenAgainInANewSceneUntilHeldAgain) {
    Build();
    Frame();
    // Counter 2 is shown in this scene and then emptied before saving, so the record carries 0 and
    // nothing in it says the counter was once visible.
    Progress().resources[2] = 4;
    ui->RenderResources();
    Progress().resources[2] = 0;
    progress->SaveData();

    // The old scene goes before the new one is created, so two scenes never share the services.
    // The stored progress lives in those services and is what the new scene loads.
    scene.reset();
    Build();
    Frame();
    ui->RenderResources();
    EXPECT_FALSE(Counter(2).ActiveSelf()) << "empty in the record: not shown in the new scene";
    // Asserted first so that an empty list cannot pass the loop below without a single check.
    ASSERT_EQ(ui->resourceInited.size(), static_cast<size_t>(COUNTERS));
    for (bool inited : ui->resourceInited)
        EXPECT_FALSE(inited);
}

// ---- level name and title ----

struct TitleCase {
    // One name to type. The label becomes part of the test's name, name is the localised text, and
    // characters is that text split as the title should type it. "Ио-β" has 4 characters in 7
    // bytes, so typing by bytes would give 7 steps and broken text.
    const char* label;
    const char* name;
    std::vector<std::string> characters;
};

// The case's name, where a failure is reported.
void PrintTo(const TitleCase& c, std::ostream* os) {
    *os << c.name;
}

class UIManagerTitleTest : public UIManagerTest, public ::testing::WithParamInterface<TitleCase> {};

// The whole title, frame by frame: every text it shows and when, the destruction of the
// title and the fade of the name.
TEST_P(UIManagerTitleTest, TypesBlinksErasesThenFadesTheNameIn) {
    const TitleCase& c = GetParam();
    localisation.Set("planet_1", c.name);
    Build();
    Frame();
    // The HUD started in the frame just run, so its first wait counts from this moment. Later
    // times are compared as differences from it.
    const double t0 = Now();
    EXPECT_EQ(levelText->text, c.name);
    EXPECT_EQ(levelText->color.a, 0) << "hidden until the title has played";

    // What the title should show and from when, waits ending on the first frame past them.
    struct Shown {
        double at;
        std::string text;
    };
    // Holds 2n + 14 texts: n typed, 14 blinking and n erasing. For "Io" that is "I|", "Io|", then
    // "Io" and "Io  |" seven times, then "Io|" and "I|", 18 in all. Neighbouring texts differ, so
    // watching for changes catches each of them.
    std::vector<Shown> expected;
    double t = t0 + Quantised(UIManager::TITLE_LEAD_SECONDS);
    const size_t n = c.characters.size();
    // Joins whole characters from the case, so a multibyte character is never cut.
    auto prefix = [&](size_t k) {
        std::string s;
        for (size_t i = 0; i < k; ++i)
            s += c.characters[i];
        return s;
    };
    for (size_t k = 1; k <= n; ++k) {
        // Recorded before its wait is added: a text appears first and is then held for that wait.
        // The rounding is applied wait by wait, because each new wait begins on the frame where
        // the last one ended.
        expected.push_back({t, prefix(k) + "|"});
        t += Quantised(UIManager::TITLE_CHAR_SECONDS);
    }
    for (int b = 0; b < 7; ++b) {
        expected.push_back({t, prefix(n)});
        t += Quantised(UIManager::TITLE_BLINK_SECONDS);
        expected.push_back({t, prefix(n) + "  |"});
        t += Quantised(UIManager::TITLE_BLINK_SECONDS);
    }
    // Starts from the full name with the cursor and stops at one character, so a cursor standing
    // alone is never expected.
    for (size_t i = 0; i < n; ++i) {
        expected.push_back({t, prefix(n - i) + "|"});
        t += Quantised(UIManager::TITLE_CHAR_SECONDS);
    }
    const double destroyedAt = t;
    const double fadeFrom = destroyedAt + Quantised(UIManager::TITLE_PAUSE_SECONDS);

    std::vector<Shown> seen;
    std::string last = levelTitle->text;
    double titleGoneAt = -1, fadeStartedAt = -1, opaqueAt = -1;
    // Runs half a second beyond the expected end of the one-second fade. A late or missing event
    // then shows as a failed comparison below instead of holding up the loop.
    while (Now() < fadeFrom + 1.5) {
        Frame();
        if (ui->LevelText2) {
            // Only changes are recorded, with the time of the frame that brought them. Storing the
            // new text in last within the same expression keeps the following frames from
            // recording it again.
            if (ui->LevelText2->text != last) seen.push_back({Now(), last = ui->LevelText2->text});
        } else if (titleGoneAt < 0) {
            titleGoneAt = Now();
        }
        // Keeps the first frame with any opacity. The negative start value means not seen yet, and
        // it also limits the check below to the frames before the fade.
        if (fadeStartedAt < 0 && levelText->color.a > 0) fadeStartedAt = Now();
        if (opaqueAt < 0 && levelText->color.a == 1) opaqueAt = Now();
        if (fadeStartedAt < 0) {
            EXPECT_EQ(levelText->color.a, 0) << "at " << Now() - t0;
        }
    }

    // Equal lengths are required before the loop, which reads expected with the indices of seen.
    ASSERT_EQ(seen.size(), expected.size());
    for (size_t i = 0; i < seen.size(); ++i) {
        EXPECT_EQ(seen[i].text, expected[i].text) << "step " << i;
        EXPECT_DOUBLE_EQ(seen[i].at - t0, expected[i].at - t0) << "step " << i;
        EXPECT_NE(seen[i].text, "|") << "the cursor never stands alone";
    }
    EXPECT_DOUBLE_EQ(titleGoneAt, destroyedAt) << "removed at the end of the erasing frame";
    EXPECT_DOUBLE_EQ(fadeStartedAt, fadeFrom);
    // Nominally 4 s of waits, 0.1 s per character and 5.6 s of blinking, each of the 2n + 17
    // waits ending at most a frame late.
    const double nominal = 4 + 0.1 * static_cast<double>(n) + 5.6;
    // An independent check against plain seconds. For "Io" the fade should start 4 + 0.2 + 5.6 =
    // 9.8 s in, and at most 21 steps, about 0.08 s, later. The small allowance below covers
    // rounding in the constants.
    EXPECT_GE(fadeStartedAt - t0, nominal - 1e-6);
    EXPECT_LE(fadeStartedAt - t0, nominal + (2.0 * static_cast<double>(n) + 17) * STEP);
    // The fade lasts a second: opaque once a second of steps has been added.
    EXPECT_NEAR(opaqueAt - fadeStartedAt, 1.0, 2 * STEP);
}

INSTANTIATE_TEST_SUITE_P(Names, UIManagerTitleTest,
                         ::testing::Values(TitleCase{"short", "Io", {"I", "o"}},
                                           TitleCase{"ascii", "Mars", {"M", "a", "r", "s"}},
                                           // Localised names type whole characters, not bytes.
                                           TitleCase{"multibyte", "Ио-β", {"И", "о", "-", "β"}}),
                         [](const ::testing::TestParamInfo<TitleCase>& param) {
                             // Test names may hold only letters, digits and underscores, so the
                             // label is used and not the planet's name.
                             return param.param.label;
                         });

TEST_F(UIManagerTest, TitleStandsStillWhileTheGameIsPaused) {
    Build();
    Frame();
    const double t0 = Now();
    Frames(256);  // one second in
    // Stops the clock halfway through the two-second lead-in. The 1280 frames that follow would
    // cover the rest of it more than twice if they counted.
    scene->GetTime().timeScale = 0;
    Frames(256 * 5);
    EXPECT_EQ(levelTitle->text, "") << "paused before the lead-in ended";
    scene->GetTime().timeScale = 1;
    while (levelTitle->text.empty())
        Frame();
    // The lead-in is a whole number of steps, so the first letter comes at exactly 2 s of game
    // time: one before the pause and one after.
    EXPECT_DOUBLE_EQ(Now() - t0, 2.0) << "game time only";
    EXPECT_EQ(levelTitle->text, "M|");
}

TEST_F(UIManagerTest, ResumedPlanetShowsTheNameAtOnceWithoutTitle) {
    Build();
    // A planet that already has a building counts as resumed. The change is made between waking
    // and the first frame, because the HUD decides about the title when it starts.
    Progress().buildings[static_cast<int>(BuildingType::oil_factory)] = 1;
    Progress().level = 0;
    Frame();
    EXPECT_EQ(levelText->text, "Mars");
    EXPECT_EQ(levelText->color, (Color{1, 1, 1, 1}));
    Frame();
    EXPECT_FALSE(ui->LevelText2) << "the title is not needed";
    // For "Mars" the title would take about 10 s and the fade one more. Twelve seconds would
    // therefore expose a title or fade still running in the background and changing the colour.
    Frames(256 * 12);
    EXPECT_EQ(levelText->color, (Color{1, 1, 1, 1}));
}

// ---- settings panel ----

TEST_F(UIManagerTest, SettingsButtonOpensThePanelAndItsCloseControlClosesIt) {
    Build();
    Frame();
    EXPECT_FALSE(ui->settingsOpened);

    settingsButton->GetComponent<UiButton>()->Click();
    EXPECT_TRUE(ui->settingsOpened);
    EXPECT_TRUE(settingsPanel->ActiveSelf());
    EXPECT_FALSE(settingsButton->ActiveSelf());

    closeButton->GetComponent<UiButton>()->Click();
    EXPECT_FALSE(ui->settingsOpened);
    EXPECT_FALSE(settingsPanel->ActiveSelf());
    EXPECT_TRUE(settingsButton->ActiveSelf());
}

TEST_F(UIManagerTest, ControlsBoundByTheLevelContentKeepTheirBinding) {
    int clicks = 0;
    Build();
    // Bound after waking but before the first frame, when the HUD attaches its own handlers. A
    // control that already has one must be left alone, so the click counts once and the panel
    // stays closed.
    settingsButton->GetComponent<UiButton>()->onClick = [&] { ++clicks; };
    Frame();
    settingsButton->GetComponent<UiButton>()->Click();
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(ui->settingsOpened);
}

// The two settings as stored before the HUD starts. The four cases cover each combination, so
// neither switch can pass by setting a fixed value or by affecting the other.
struct SwitchStart {
    const char* label;
    bool music, vibro;
};

// The case's name, where a failure is reported.
void PrintTo(const SwitchStart& c, std::ostream* os) {
    *os << c.label;
}

class UIManagerSwitchTest : public UIManagerTest,
                            public ::testing::WithParamInterface<SwitchStart> {};

TEST_P(UIManagerSwitchTest, OverlaysFollowTheSettingsAndSwitchesFlipThemUntilSaved) {
    const SwitchStart c = GetParam();
    Build();
    Progress().music = c.music;
    Progress().vibro = c.vibro;
    // Saved so that the store holds the starting values. Without this the later checks could not
    // tell an unsaved flip from a missing record.
    progress->SaveData();
    Frame();
    EXPECT_EQ(soundOff->ActiveSelf(), !c.music);
    EXPECT_EQ(vibroOff->ActiveSelf(), !c.vibro);

    vibroSwitch->GetComponent<UiButton>()->Click();
    // The toggle is switched to true whatever the sound setting is, yet the setting must flip. In
    // the "fresh" case music goes from true to false, in "vibrationOnly" from false to true, so
    // the change is what counts and not the toggle's value.
    soundSwitch->GetComponent<UiToggle>()->SetIsOn(true);
    EXPECT_EQ(Progress().vibro, !c.vibro);
    EXPECT_EQ(Progress().music, !c.music);
    EXPECT_EQ(vibroOff->ActiveSelf(), c.vibro);
    EXPECT_EQ(soundOff->ActiveSelf(), c.music);
    // In memory only until the progress is next saved.
    ASSERT_TRUE(StoredProgress());
    EXPECT_EQ(StoredProgress()->vibro, c.vibro);
    EXPECT_EQ(StoredProgress()->music, c.music);
    // Pausing the application saves the progress, which carries the flipped values from memory to
    // the store.
    scene->SendPause(true);
    EXPECT_EQ(StoredProgress()->vibro, !c.vibro);
    EXPECT_EQ(StoredProgress()->music, !c.music);

    // Called directly, because these methods do the flipping behind the two controls. A second
    // flip must bring back both the setting and its overlay.
    ui->Vibro_Change();
    ui->Sound_Change();
    EXPECT_EQ(Progress().vibro, c.vibro) << "twice restores the setting";
    EXPECT_EQ(Progress().music, c.music);
    EXPECT_EQ(vibroOff->ActiveSelf(), !c.vibro) << "and its overlay";
    EXPECT_EQ(soundOff->ActiveSelf(), !c.music);
}

INSTANTIATE_TEST_SUITE_P(
    Starts, UIManagerSwitchTest,
    ::testing::Values(SwitchStart{"fresh", true, false}, SwitchStart{"vibrationOnly", false, true},
                      SwitchStart{"both", true, true}, SwitchStart{"neither", false, false}),
    [](const ::testing::TestParamInfo<SwitchStart>& param) { return param.param.label; });

// ---- display switches ----

struct DisplaySwitch {
    // One display switch and what it governs. The setting is a pointer to a flag in Data_Settings,
    // so a single test body serves all seven. The elements come from a function because the cases
    // are created before any scene exists, and the objects can be asked for only after Build().
    const char* name;
    bool Data_Settings::*setting;
    std::function<std::vector<SceneObject*>(UIManagerTest&)> elements;
};

// The case's name, where a failure is reported.
void PrintTo(const DisplaySwitch& c, std::ostream* os) {
    *os << c.name;
}

class UIManagerDisplayTest : public UIManagerTest,
                             public ::testing::WithParamInterface<DisplaySwitch> {
protected:
    // Gathers the elements of all seven switches, so a test can also see that the others are
    // untouched. It dereferences the title, so it may be called only while the title is still in
    // the scene.
    std::vector<SceneObject*> All() {
        std::vector<SceneObject*> all{joystick, resourcesPanel, rocketStorage, &levelText->Object(),
                                      &levelTitle->Object()};
        for (auto* list : {&level->HP_bars, &level->FoodWarnings}) {
            for (const Ref<SceneObject>& o : *list)
                all.push_back(o.Get());
        }
        all.insert(all.end(), storageWarnings.begin(), storageWarnings.end());
        return all;
    }
    void AllOn() {
        // Puts the seven flags in a known state, so the one a test switches off is the only
        // difference whatever the defaults are.
        Data_Settings& d = settings->data;
        d.UI_joystick = d.UI_resources = d.UI_building_rocket_storage = d.UI_level_name =
            d.UI_HP_bars = d.UI_food_warnings = d.UI_storage_warnings = true;
    }
};

// Each switch hides exactly its own elements, and switching it back shows them again.
TEST_P(UIManagerDisplayTest, SwitchTogglesOnlyItsElements) {
    const DisplaySwitch& c = GetParam();
    Build();
    Frame();
    std::vector<SceneObject*> own = c.elements(*this);
    auto isOwn = [&](SceneObject* o) { return std::find(own.begin(), own.end(), o) != own.end(); };

    AllOn();
    // Reads as (settings->data).*(c.setting): the flag this case points at, within the live
    // settings. The change shows on the elements after the recalculation that follows.
    settings->data.*c.setting = false;
    ui->Recalculate_Debug_UI();
    for (SceneObject* o : All())
        EXPECT_EQ(o->ActiveSelf(), !isOwn(o)) << c.name << ": " << o->Name();

    settings->data.*c.setting = true;
    ui->Recalculate_Debug_UI();
    for (SceneObject* o : All())
        EXPECT_TRUE(o->ActiveSelf()) << c.name << ": " << o->Name();
}

INSTANTIATE_TEST_SUITE_P(
    Switches, UIManagerDisplayTest,
    ::testing::Values(
        DisplaySwitch{
            "joystick", &Data_Settings::UI_joystick,
            [](UIManagerTest& fixture) { return std::vector<SceneObject*>{fixture.joystick}; }},
        DisplaySwitch{"resources", &Data_Settings::UI_resources,
                      [](UIManagerTest& fixture) {
                          return std::vector<SceneObject*>{fixture.resourcesPanel};
                      }},
        DisplaySwitch{"rocket_storage", &Data_Settings::UI_building_rocket_storage,
                      [](UIManagerTest& fixture) {
                          return std::vector<SceneObject*>{fixture.rocketStorage};
                      }},
        DisplaySwitch{"level_name", &Data_Settings::UI_level_name,
                      [](UIManagerTest& fixture) {
                          // The name and the typed title share one switch, so neither can be left
                          // showing without the other.
                          return std::vector<SceneObject*>{&fixture.levelText->Object(),
                                                           &fixture.levelTitle->Object()};
                      }},
        DisplaySwitch{"hp_bars", &Data_Settings::UI_HP_bars,
                      [](UIManagerTest& fixture) {
                          return std::vector<SceneObject*>{fixture.level->HP_bars[0].Get(),
                                                           fixture.level->HP_bars[1].Get()};
                      }},
        DisplaySwitch{"food_warnings", &Data_Settings::UI_food_warnings,
                      [](UIManagerTest& fixture) {
                          return std::vector<SceneObject*>{fixture.level->FoodWarnings[0].Get(),
                                                           fixture.level->FoodWarnings[1].Get()};
                      }},
        DisplaySwitch{"storage_warnings", &Data_Settings::UI_storage_warnings,
                      [](UIManagerTest& fixture) { return fixture.storageWarnings; }}),
    [](const ::testing::TestParamInfo<DisplaySwitch>& param) { return param.param.name; });

TEST_F(UIManagerTest, StartAppliesTheDisplaySwitchesAndShowsAnUnlockedTuningButton) {
    Build();
    // Changed before the first frame, with no call to recalculate, so the result shows that
    // starting applies the switches. The resources panel, whose flag is left alone, must stay
    // visible.
    settings->data.UI_joystick = false;
    settings->data.UI_level_name = false;
    settings->data.debug_mode_showed = true;
    Frame();
    EXPECT_FALSE(joystick->ActiveSelf());
    EXPECT_FALSE(levelText->Object().ActiveSelf());
    EXPECT_TRUE(resourcesPanel->ActiveSelf());
    EXPECT_TRUE(debugButton->ActiveSelf());
}

TEST_F(UIManagerTest, LockedTuningButtonStaysHidden) {
    Build();
    settings->data.debug_mode_showed = false;
    Frame();
    EXPECT_FALSE(debugButton->ActiveSelf());
}

TEST_F(UIManagerTest, DisplaySwitchesSkipBarsOfLeftWorkersAndTheFinishedTitle) {
    Build();
    // Makes the planet a resumed one, so the title is removed within two frames instead of after
    // its full run.
    Progress().buildings[static_cast<int>(BuildingType::oil_factory)] = 1;
    Frame();
    Frame();  // the title is gone
    // Leaves an emptied reference at the front of the list, and the list keeps its length, so the
    // surviving bar is still at index 1. Recalculating must step over this entry and over the
    // finished title and still reach the rest.
    scene->Destroy(level->HP_bars[0].Get());
    Frame();
    settings->data.UI_HP_bars = false;
    settings->data.UI_level_name = false;
    ui->Recalculate_Debug_UI();
    EXPECT_FALSE(level->HP_bars[1]->ActiveSelf());
    EXPECT_FALSE(levelText->Object().ActiveSelf());
}

// ---- sound ----

TEST_F(UIManagerTest, CoinPlaysAtItsPitchForTheClipsLengthWhileSoundIsOn) {
    Build();
    Frame();
    // At pitch 2 the half-second clip lasts 0.5 / 2 = 0.25 s, which is exactly 64 steps, so the
    // time can be compared without tolerance.
    sound->coinClip.length = 0.5f;
    sound->PlayClip(AudioType::coin, 2);
    ASSERT_EQ(audio.played.size(), 1u);
    EXPECT_EQ(audio.played[0].clip, AudioPlayer::Clip::Coin);
    EXPECT_EQ(audio.played[0].pitch, 2);
    EXPECT_EQ(CountNamed("AudioTmp"), 1);

    const double started = Now();
    // The one-second limit ends the loop if the temporary object is not removed, and the
    // comparison below then fails.
    while (CountNamed("AudioTmp") > 0 && Now() - started < 1)
        Frame();
    EXPECT_DOUBLE_EQ(Now() - started, 0.25) << "length / pitch";
}

TEST_F(UIManagerTest, NothingSoundsOrIsCreatedWhileSoundIsOff) {
    Build();
    Progress().music = false;
    Frame();
    // Counted after start-up, so a difference can only come from the sound request that follows.
    const size_t objects = scene->ObjectCount();
    sound->PlayClip(AudioType::coin, 1);
    EXPECT_TRUE(audio.played.empty());
    EXPECT_EQ(scene->ObjectCount(), objects);

    // Flips the setting from off to on through the HUD's handler, so the next request must be
    // heard. This ties the panel's switch to the sound player through the shared progress record.
    soundSwitch->GetComponent<UiToggle>()->SetIsOn(true);
    sound->PlayClip(AudioType::coin, 1);
    EXPECT_EQ(audio.played.size(), 1u) << "switched on in the panel";
}

}  // namespace
