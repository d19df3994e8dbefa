// The tuning panel on the real level, driven as a finger drives it: the hidden button held
// at its place on the screen, the tabs, toggles, sliders and buttons tapped where they are
// laid out. Also what the panel's record does to the scene at every start: the ground colour
// of the planet, the camera's angles and the character colours.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "TempDir.h"
#include "data/CohortManager.h"
#include "data/DataManager.h"
#include "data/GameSettings.h"
#include "data/PriceManager.h"
#include "level/GameManager.h"
#include "logistics/Backpack.h"
#include "platform/Camera.h"
#include "platform/Material.h"
#include "platform/Ui.h"
#include "presentation/SparkCreator.h"
#include "presentation/UIManager.h"
#include "sim/PlayFixture.h"

using namespace outpost;
using outpost::testing::Play;
using outpost::testing::PlayOptions;
using outpost::testing::TempDir;

namespace {

// Drives the tuning controls with a scripted finger and checks that a change reaches the settings
// record, the widget that shows it and the scene object it affects. Fixture tests share one route:
// hold the hidden button to unlock, tap the tuning button, pick a tab, then tap a control. Tests
// of the mapping and the limits skip that route and call the UIManager methods directly. The tests
// of what a start applies store a record first and start the level afterwards. Tap positions are
// laid out for this screen size, so it has to match the size the level runs at.
constexpr Vector2 SCREEN{1280, 720};

// Splits 0xRRGGBB into bytes and scales each by 255, with alpha fixed at 1: 0x445359 gives 68, 83
// and 89, so about 0.267, 0.325 and 0.349.
Color Hex(unsigned rgb) {
    return {static_cast<float>((rgb >> 16) & 0xff) / 255.0f,
            static_cast<float>((rgb >> 8) & 0xff) / 255.0f, static_cast<float>(rgb & 0xff) / 255.0f,
            1};
}

// The tolerance of 1e-4 is far below one 8-bit colour step (1/255, about 0.0039), so a colour one
// step off still fails. EXPECT rather than ASSERT lets one failure report every channel that
// differs.
void ExpectColour(Color actual, Color expected, const std::string& what) {
    EXPECT_NEAR(actual.r, expected.r, 1e-4f) << what;
    EXPECT_NEAR(actual.g, expected.g, 1e-4f) << what;
    EXPECT_NEAR(actual.b, expected.b, 1e-4f) << what;
    EXPECT_NEAR(actual.a, expected.a, 1e-4f) << what;
}

// The real level with a finger at the screen.
class TuningPanel : public ::testing::Test {
protected:
    void SetUp() override {
        play.Start();
        play.Frames(2);
    }

    // Both accessors read the static instance on each call instead of keeping a reference, so a
    // call made after the instance has been replaced gets the current one.
    static UIManager& Hud() { return *UIManager::instance; }
    static Data_Settings& Settings() { return GameSettings::instance->data; }

    Vector2 CentreOf(const UiElement& e) const { return e.LayoutRect(SCREEN).Center(); }
    Vector2 CentreOf(const SceneObject& o) const {
        const UiElement* e = o.GetComponent<UiElement>();
        // ASSERT cannot be used in a function that returns a value, so a missing UiElement is
        // recorded here and the caller gets a default position.
        EXPECT_NE(e, nullptr) << o.Name();
        return e ? CentreOf(*e) : Vector2{};
    }
    // A finger down and up again at `p`, a frame apart.
    void TapAt(Vector2 p) {
        play.Input().Press(p);
        // The finger has to be down for a frame of its own, or the press and the release would
        // both come before the next update. The frame after the release lets callers check the
        // effect as soon as the tap returns.
        play.Frames(1);
        play.Input().Release();
        play.Frames(1);
    }
    void Tap(const SceneObject& o) { TapAt(CentreOf(o)); }
    void Tap(const UiElement& e) { TapAt(CentreOf(e)); }
    SceneObject& Named(const std::string& name) {
        SceneObject* o = play.GetScene().Find(name);
        EXPECT_NE(o, nullptr) << name;
        return *o;
    }
    // Holds the hidden button for `seconds` of game time (whole frames), then lifts.
    void HoldHiddenButton(double seconds, bool lift = true) {
        play.Input().Press(CentreOf(Named("hidden_button")));
        play.Seconds(seconds);
        // Without the lift the finger stays down and the caller can run more time in the same
        // hold; it then has to release the finger itself.
        if (!lift) return;
        play.Input().Release();
        play.Frames(1);
    }
    // 10.5 s is past the 10 s that unlock and well short of the further 10 s that would lock
    // again. The helper returns void because ASSERT needs that.
    void Unlock() {
        HoldHiddenButton(10.5);
        ASSERT_TRUE(Settings().debug_mode_showed);
    }
    // Unlocking comes first because the tuning button is inactive until debug_mode_showed is set,
    // and an inactive button cannot be tapped.
    void OpenPanel() {
        Unlock();
        Tap(*Hud().Debug_Button);
        ASSERT_TRUE(Hud().Debug_Panel->ActiveInHierarchy());
    }
    // Buttons and pages are parallel lists, so one index picks both. ActiveInHierarchy also
    // requires every parent to be active, so the panel must already be open.
    void OpenTab(int tab) {
        Tap(*Hud().Debug_Buttons[static_cast<size_t>(tab)]);
        ASSERT_TRUE(Hud().Debug_ScrollViews[static_cast<size_t>(tab)]->ActiveInHierarchy());
    }

    // Built anew for each test, because gtest constructs a separate fixture object per test.
    Play play;
};

// ---- unlocking ----

TEST_F(TuningPanel, HoldingTheHiddenButtonOverTenSecondsUnlocksAndAnotherTenLocksAgain) {
    ASSERT_FALSE(Settings().debug_mode_showed);
    ASSERT_FALSE(Hud().Debug_Button->ActiveSelf());

    HoldHiddenButton(9.5);
    EXPECT_FALSE(Settings().debug_mode_showed) << "released before 10 s";
    // The two holds add up to 19 s, so a count that carried on across the release would unlock
    // during this one.
    HoldHiddenButton(9.5);
    EXPECT_FALSE(Settings().debug_mode_showed) << "the release started the count again";

    HoldHiddenButton(10.2, false);
    EXPECT_TRUE(Settings().debug_mode_showed);
    EXPECT_TRUE(Hud().Debug_Button->ActiveSelf());
    // Holding on: another 10 s locks it again, hiding the button and the panel.
    Hud().Debug_Panel->SetActive(true);
    // Time in this one hold is now 10.2 + 9.6 = 19.8 s, just short of the second threshold; the
    // next half second brings it to 20.3 s and past it.
    play.Seconds(9.6);
    EXPECT_TRUE(Settings().debug_mode_showed);
    play.Seconds(0.5);
    EXPECT_FALSE(Settings().debug_mode_showed);
    EXPECT_FALSE(Hud().Debug_Button->ActiveSelf());
    // The panel was switched on by hand above, so finding it inactive shows that locking closes
    // it.
    EXPECT_FALSE(Hud().Debug_Panel->ActiveSelf());
    play.Input().Release();
    play.Frames(1);
}

TEST_F(TuningPanel, HoldingTheButtonNeitherSteersTheAvatarNorOpensAnything) {
    // Waits until the game is running, so that an avatar standing still is the button's doing and
    // not that of a level yet to start.
    ASSERT_TRUE(play.Until([] { return GameManager::instance->gameStarted; }, 5));
    play.Seconds(0.5);
    const Vector3 before = Named("player").Position();
    // Down on the button and dragged within it: a steering touch would walk the avatar.
    const Vector2 at = CentreOf(Named("hidden_button"));
    play.Input().Press(at);
    play.Frames(1);
    play.Input().Move(at + Vector2{30, -30});
    // Long enough for a steering touch to move the avatar visibly, yet below the 10 s that would
    // unlock the panel.
    play.Seconds(3);
    play.Input().Release();
    play.Frames(1);
    EXPECT_NEAR((Named("player").Position() - before).Length(), 0, 1e-3f);
    EXPECT_FALSE(Hud().settingsOpened);
}

TEST_F(TuningPanel, TheSettingsButtonOpensTheSettingsAtATap) {
    Tap(*Hud().SettingsButton);
    EXPECT_TRUE(Hud().settingsOpened);
    const bool vibro = play.Progress().vibro;
    Tap(*Hud().Vibro_Panel);
    EXPECT_EQ(play.Progress().vibro, !vibro);
    // The crossed image is the inverse of the setting: if vibro was true, the tap makes it false
    // and the image must show, which equals the old value.
    EXPECT_EQ(Hud().Vibro_No_Image->ActiveSelf(), vibro);
    Tap(*Hud().SettingsCloseButton);
    EXPECT_FALSE(Hud().settingsOpened);
}

// ---- panel and tabs ----

TEST_F(TuningPanel, TheTuningButtonFlipsThePanelAndTabsShowOnePageEach) {
    OpenPanel();
    EXPECT_TRUE(Hud().debugOpened);
    const size_t tabs = Hud().Debug_Buttons.size();
    ASSERT_EQ(tabs, 4u);
    for (size_t tab = 0; tab < tabs; ++tab) {
        OpenTab(static_cast<int>(tab));
        for (size_t i = 0; i < tabs; ++i) {
            EXPECT_EQ(Hud().Debug_ScrollViews[i]->ActiveSelf(), i == tab);
            // The open tab's button is white and the others are dimmed to 152/255. Checking all
            // four after each tap also catches a previous tab that stays lit or a page left open.
            const float grey = i == tab ? 1.0f : 0.59607846f;
            ExpectColour(Hud().Debug_Buttons[i]->GetComponent<UiImage>()->color,
                         {grey, grey, grey, 1}, "tab " + std::to_string(i));
        }
    }
    // The same button closes the panel, so debugOpened and the panel's active state have to change
    // together.
    Tap(*Hud().Debug_Button);
    EXPECT_FALSE(Hud().debugOpened);
    EXPECT_FALSE(Hud().Debug_Panel->ActiveSelf());
}

// ---- toggles ----

struct ToggleCase {
    const char* name;
    // Pointers to members let one test body serve every case: applied to the HUD this gives the
    // toggle, and the one below, applied to the record, gives the setting.
    Ref<UiToggle> UIManager::*toggle;
    bool Data_Settings::*setting;
    // Whether the scene shows the setting as `on` (what the toggle switches).
    std::function<bool(bool on)> applied;
};

// gtest finds this by argument-dependent lookup, so it has to stay in the namespace of the type.
// Without it a failing case would be printed as raw bytes.
void PrintTo(const ToggleCase& c, std::ostream* os) {
    *os << c.name;
}

class TuningToggle : public TuningPanel, public ::testing::WithParamInterface<ToggleCase> {};

TEST_P(TuningToggle, TappingItWritesTheSettingAndAppliesIt) {
    const ToggleCase& c = GetParam();
    // Workers register their bars and warnings as they set up; a fresh planet has none yet.
    for (int i = 0; i < 2; ++i) {
        // The hp_bars and food_warnings checks reject an empty list, so both lists are filled
        // before the toggle is tapped.
        play.Level().HP_bars.push_back(play.GetScene().CreateObject("bar"));
        play.Level().FoodWarnings.push_back(play.GetScene().CreateObject("warning"));
    }
    // A red unlike planet 0's ground, so the custom_ground case can tell the two colours apart.
    Settings().color_ground = {0.9f, 0.1f, 0.1f, 1};
    OpenPanel();
    UiToggle* toggle = (Hud().*c.toggle).Get();
    ASSERT_NE(toggle, nullptr);
    // Looks for the page that holds the toggle. The first pass tests the page the panel opened
    // with; after that each pass tests the tab opened by the one before, and the search stops once
    // the toggle is visible.
    for (int tab = 0; tab < 4; ++tab) {
        if (toggle->Object().ActiveInHierarchy()) break;
        OpenTab(tab);
    }
    const bool before = Settings().*c.setting;
    EXPECT_EQ(toggle->isOn, before) << "filled from the record";

    // Two taps cover both directions whatever the starting value, and leave the setting as it was
    // found.
    for (bool expected : {!before, before}) {
        Tap(*toggle);
        EXPECT_EQ(Settings().*c.setting, expected);
        EXPECT_EQ(toggle->isOn, expected);
        EXPECT_TRUE(c.applied(expected)) << "set to " << expected;
    }
}

// An unset reference fails for both values, so a missing object cannot pass as one that is
// switched off.
bool ActiveIs(const Ref<SceneObject>& o, bool on) {
    return o && o->ActiveSelf() == on;
}

// The lambda at the end names each run after its case, as in
// Eleven/TuningToggle.TappingItWritesTheSettingAndAppliesIt/ads. gtest requires these names to be
// unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Eleven, TuningToggle,
    ::testing::Values(
        ToggleCase{"ads", &UIManager::UI_ads, &Data_Settings::ads,
                   [](bool on) {
                       // Only the scripted platform exposes bannerShown; with any other
                       // implementation the cast gives null and the check fails.
                       auto* ads =
                           dynamic_cast<ScriptedAdPlatform*>(UIManager::instance->Svc().ads);
                       return ads && ads->bannerShown == on;
                   }},
        ToggleCase{"joystick", &UIManager::UI_joystick, &Data_Settings::UI_joystick,
                   [](bool on) { return ActiveIs(GameManager::instance->UI_JoyStick, on); }},
        ToggleCase{"resources", &UIManager::UI_resources, &Data_Settings::UI_resources,
                   [](bool on) { return ActiveIs(GameManager::instance->UI_Resources_Panel, on); }},
        ToggleCase{"rocket_storage", &UIManager::UI_rocket_storage,
                   &Data_Settings::UI_building_rocket_storage,
                   [](bool on) { return ActiveIs(GameManager::instance->UI_Rocket_storage, on); }},
        ToggleCase{
            "level_name", &UIManager::UI_level_name, &Data_Settings::UI_level_name,
            [](bool on) { return UIManager::instance->LevelText->Object().ActiveSelf() == on; }},
        ToggleCase{"hp_bars", &UIManager::UI_hp_bars, &Data_Settings::UI_HP_bars,
                   [](bool on) {
                       const auto& bars = GameManager::instance->HP_bars;
                       // all_of is true for an empty range, hence the separate test for emptiness.
                       // Null entries are passed over, so a bar that is gone does not fail the
                       // check.
                       return !bars.empty() && std::all_of(bars.begin(), bars.end(), [on](auto& b) {
                           return !b || b->ActiveSelf() == on;
                       });
                   }},
        ToggleCase{"food_warnings", &UIManager::UI_food_warnings, &Data_Settings::UI_food_warnings,
                   [](bool on) {
                       const auto& w = GameManager::instance->FoodWarnings;
                       return !w.empty() && std::all_of(w.begin(), w.end(), [on](auto& b) {
                           return !b || b->ActiveSelf() == on;
                       });
                   }},
        ToggleCase{"storage_warnings", &UIManager::UI_storage_warnings,
                   &Data_Settings::UI_storage_warnings,
                   [](bool on) {
                       const auto& w = GameManager::instance->StorageWarnings;
                       // Null entries fail here, unlike in the two lists above. The test adds no
                       // storage warnings, so the level itself must supply at least one.
                       return !w.empty() && std::all_of(w.begin(), w.end(), [on](auto& b) {
                           return b && b->ActiveSelf() == on;
                       });
                   }},
        ToggleCase{"sparks", &UIManager::UI_sparks, &Data_Settings::UI_sparks,
                   [](bool on) {
                       const auto& s = GameManager::instance->SparkCreators;
                       // Sparks are switched as components, so Enabled is compared and not the
                       // active state of their objects. The count of 12 also catches a creator
                       // missing from the list.
                       return s.size() == 12 && std::all_of(s.begin(), s.end(), [on](auto& e) {
                                  return e && e->Enabled() == on;
                              });
                   }},
        ToggleCase{"cam_transitions", &UIManager::UI_cam_trasitions,
                   &Data_Settings::UI_cam_transitions,
                   // Read by the camera rig at every visit; the record is what it reads.
                   [](bool on) { return GameSettings::instance->data.UI_cam_transitions == on; }},
        ToggleCase{"custom_ground", &UIManager::Color_custom_ground_color,
                   &Data_Settings::color_custom_ground,
                   [](bool on) {
                       const Color ground = GameManager::instance->GroudMaterial->color;
                       // Planet 0's colour, or the custom colour set in the test record.
                       return on ? ground == GameSettings::instance->data.color_ground
                                 : ground == Hex(0x445359);
                   }}),
    [](const ::testing::TestParamInfo<ToggleCase>& param) { return param.param.name; });

// ---- camera controls ----

struct CameraCase {
    const char* name;
    float Data_Settings::*setting;
    Ref<UiSlider> UIManager::*slider;
    Ref<UiText> UIManager::*text;
    void (UIManager::*reset)();
    // The setting expected with the slider at 0, 0.5 and 1, then the value after a reset. The test
    // checks a linear mapping, so atHalf must be the midpoint of at0 and at1: for size, (1 + 40) /
    // 2 = 20.5.
    float at0, atHalf, at1, resetValue;
    const char* resetText;
};

void PrintTo(const CameraCase& c, std::ostream* os) {
    *os << c.name;
}

class TuningCamera : public TuningPanel, public ::testing::WithParamInterface<CameraCase> {};

TEST_P(TuningCamera, SlidersMapLinearlyAndResetRestoresTheDefault) {
    const CameraCase& c = GetParam();
    UiSlider& slider = *(Hud().*c.slider);
    const UiText& text = *(Hud().*c.text);
    Camera& camera = *Hud().cam;
    // Kept so that the position and rotation cases can show that they leave the camera's size
    // alone.
    const float sizeBefore = camera.orthographicSize;

    const float at[] = {c.at0, c.atHalf, c.at1};
    const float v[] = {0, 0.5f, 1};
    for (int i = 0; i < 3; ++i) {
        // Moved away first, so the slider reports the value even where it already stands.
        slider.SetValue(v[i] < 0.5f ? 1.0f : 0.0f);
        slider.SetValue(v[i]);
        // For posY the three passes expect 0, 25 and 50, and the label must show the same value
        // with two decimals, such as "25.00".
        EXPECT_NEAR(Settings().*c.setting, at[i], 1e-4f) << "v = " << v[i];
        char shown[32];
        std::snprintf(shown, sizeof shown, "%.2f", static_cast<double>(at[i]));
        EXPECT_EQ(text.text, shown);
    }
    // The last value set is in force: the rig reads the offsets, the camera shows the rest.
    const Vector3 euler = camera.Object().LocalEulerAngles();
    if (c.setting == &Data_Settings::cam_delta_rot_x) {
        // The slider ends at 360 degrees, which may read back as 0 or as 360; adding a turn and
        // taking the remainder brings both to 0.
        EXPECT_NEAR(std::fmod(euler.x + 360, 360), 0, 1e-2f);
    }
    if (c.setting == &Data_Settings::cam_size) {
        EXPECT_FLOAT_EQ(camera.orthographicSize, 40);
    }
    if (c.setting != &Data_Settings::cam_size) {
        EXPECT_FLOAT_EQ(camera.orthographicSize, sizeBefore);
    }

    (Hud().*c.reset)();
    EXPECT_FLOAT_EQ(Settings().*c.setting, c.resetValue);
    EXPECT_EQ(text.text, c.resetText);
    // The slider shows the value back on its 0..1 scale.
    EXPECT_NEAR(slider.value, (c.resetValue - c.at0) / (c.at1 - c.at0), 1e-5f);
    // Inverts the slider's mapping: posX resets to -10 in a range of -30 to 30, so the slider must
    // stand at 20 / 60, about 0.333.
    if (c.setting == &Data_Settings::cam_size) {
        EXPECT_FLOAT_EQ(camera.orthographicSize, 17);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Seven, TuningCamera,
    ::testing::Values(
        CameraCase{"posX", &Data_Settings::cam_delta_pos_x, &UIManager::Cam_posX_slider,
                   &UIManager::Cam_posX_text, &UIManager::Cam_PosX_Reset, -30, 0, 30, -10,
                   "-10.00"},
        CameraCase{"posY", &Data_Settings::cam_delta_pos_y, &UIManager::Cam_posY_slider,
                   &UIManager::Cam_posY_text, &UIManager::Cam_PosY_Reset, 0, 25, 50, 20, "20.00"},
        CameraCase{"posZ", &Data_Settings::cam_delta_pos_z, &UIManager::Cam_posZ_slider,
                   &UIManager::Cam_posZ_text, &UIManager::Cam_PosZ_Reset, -30, 0, 30, -17.4f,
                   "-17.40"},
        CameraCase{"rotX", &Data_Settings::cam_delta_rot_x, &UIManager::Cam_rotX_slider,
                   &UIManager::Cam_rotX_text, &UIManager::Cam_RotX_Reset, 0, 180, 360, 40, "40.00"},
        CameraCase{"rotY", &Data_Settings::cam_delta_rot_y, &UIManager::Cam_rotY_slider,
                   &UIManager::Cam_rotY_text, &UIManager::Cam_RotY_Reset, 0, 180, 360, 30, "30.00"},
        CameraCase{"rotZ", &Data_Settings::cam_delta_rot_z, &UIManager::Cam_rotZ_slider,
                   &UIManager::Cam_rotZ_text, &UIManager::Cam_RotZ_Reset, 0, 180, 360, 0, "0.00"},
        CameraCase{"size", &Data_Settings::cam_size, &UIManager::Cam_size_slider,
                   &UIManager::Cam_size_text, &UIManager::Cam_Size_Reset, 1, 20.5f, 40, 17,
                   "17.00"}),
    [](const ::testing::TestParamInfo<CameraCase>& param) { return param.param.name; });

TEST_F(TuningPanel, ASliderDraggedByTheFingerMovesTheCameraOffset) {
    OpenPanel();
    OpenTab(1);
    UiSlider& slider = *Hud().Cam_posY_slider;
    const UiRect r = slider.LayoutRect(SCREEN);
    // Pressed at the left end and dragged to the right end.
    play.Input().Press({r.x + 1, r.Center().y});
    play.Frames(1);
    // The finger is one unit inside the left edge, yet exactly 0 is expected. Plain position over
    // width would give a small fraction, so the ends of the slider must absorb that unit; the same
    // holds for 50 at the right end.
    EXPECT_FLOAT_EQ(Settings().cam_delta_pos_y, 0);
    play.Input().Move({r.x + r.width - 1, r.Center().y});
    play.Frames(1);
    play.Input().Release();
    play.Frames(1);
    EXPECT_FLOAT_EQ(Settings().cam_delta_pos_y, 50);
    EXPECT_EQ(Hud().Cam_posY_text->text, "50.00");
}

// ---- what every start applies ----

struct PlanetGround {
    const char* name;
    // Planet 14 expects the colour of planet 1, because 14 mod 13 = 1, while planet 12 takes the
    // last entry without wrapping.
    int planet;
    unsigned colour;
};

void PrintTo(const PlanetGround& c, std::ostream* os) {
    *os << c.name;
}

// Not built on TuningPanel, whose SetUp starts the level at once: here the records must be stored
// before the start.
class GroundByPlanet : public ::testing::TestWithParam<PlanetGround> {};

TEST_P(GroundByPlanet, TheGroundTakesThePlanetsColourOrTheCustomOne) {
    const PlanetGround& c = GetParam();
    for (bool custom : {false, true}) {
        // Created inside the loop, so the planet's colour and the custom one are each checked on a
        // start of their own.
        Play play;
        Data_Progress record = Data_Progress::Fresh(3);
        record.level = c.planet;
        play.PutRecord(record);
        Data_Settings settings;
        settings.color_custom_ground = custom;
        settings.color_ground = {0.1f, 0.2f, 0.3f, 1};
        play.game->Store().SetString("version", OUTPOST_VERSION);
        // The settings go in as JSON under "gs", beside the running version, and before Start,
        // since the check is about what a start applies.
        play.game->Store().SetString("gs", DumpJson(settings.ToJson()));
        play.Start();
        play.Frames(1);
        ExpectColour(play.Level().GroudMaterial->color,
                     custom ? Color{0.1f, 0.2f, 0.3f, 1} : Hex(c.colour),
                     custom ? "custom" : "planet");
    }
}

// The level lists 13 ground colours; planet n takes entry n mod 13.
INSTANTIATE_TEST_SUITE_P(
    Planets, GroundByPlanet,
    ::testing::Values(PlanetGround{"first", 0, 0x445359}, PlanetGround{"second", 1, 0x5a4a3f},
                      PlanetGround{"last", 12, 0x46465a}, PlanetGround{"wrapped", 14, 0x5a4a3f}),
    [](const ::testing::TestParamInfo<PlanetGround>& param) { return param.param.name; });

TEST(TuningStart, APlanetBeyondTheListWrapsRoundIt) {
    // Red holds each entry's own index, so c.r tells which entry was chosen: 7 mod 5 gives 2, and
    // 5, the first planet past the end, gives 0.
    const std::vector<Color> five{
        {0, 0, 0, 1}, {1, 0, 0, 1}, {2, 0, 0, 1}, {3, 0, 0, 1}, {4, 0, 0, 1}};
    Color c;
    ASSERT_TRUE(UIManager::GroundColorFor(five, 7, c));
    EXPECT_EQ(c.r, 2) << "level 7 of five colours";
    ASSERT_TRUE(UIManager::GroundColorFor(five, 5, c));
    EXPECT_EQ(c.r, 0);
    // An empty list has to be caught before the wrap, since a remainder by zero is undefined;
    // false tells the caller that there is no colour to apply.
    EXPECT_FALSE(UIManager::GroundColorFor({}, 3, c)) << "no colours: the ground keeps its own";
}

TEST(TuningStart, CameraAnglesAndCharacterColoursComeFromTheRecordButTheSizeFromTheScene) {
    Play play;
    Data_Settings settings;
    settings.cam_delta_rot_x = 55;
    settings.cam_delta_rot_y = 20;
    settings.cam_size = 30;
    // Each part gets a different pure channel, so a colour sent to the wrong material or preview
    // shows up at once.
    settings.color_player_suit = {1, 0, 0, 1};
    settings.color_worker_head = {0, 1, 0, 1};
    settings.color_player_boots = {0, 0, 1, 1};
    play.game->Store().SetString("version", OUTPOST_VERSION);
    play.game->Store().SetString("gs", DumpJson(settings.ToJson()));
    play.Start();
    play.Frames(1);
    Camera& camera = *UIManager::instance->cam;
    const Vector3 euler = camera.Object().LocalEulerAngles();
    EXPECT_NEAR(euler.x, 55, 1e-3f);
    EXPECT_NEAR(euler.y, 20, 1e-3f);
    EXPECT_FLOAT_EQ(camera.orthographicSize, 17) << "the scene's size until the slider moves";
    ExpectColour(play.Level().Player_suit_material->color, {1, 0, 0, 1}, "suit");
    ExpectColour(play.Level().Worker_head_material->color, {0, 1, 0, 1}, "worker head");
    // The boots follow the avatar's means of transport instead (on foot: the record's
    // colour, as the avatar sets it).
    EXPECT_EQ(UIManager::instance->Color_player_boots_Image->color, (Color{0, 0, 1, 1}));
}

// ---- colours ----

TEST_F(TuningPanel, ThePickerWritesItsColourIntoTheColourBeingEditedFromTheNextFrame) {
    UIManager& hud = Hud();
    UiColorPicker& picker = *hud.colorPicker;
    ExpectColour(picker.color, Settings().color_ground, "starts from the ground colour");

    hud.OpenColorPicker(3);
    EXPECT_TRUE(hud.ColorPicker->ActiveSelf());
    EXPECT_FALSE(hud.Sizable->ActiveSelf());
    play.Frames(1);
    // Opening the picker is enough to change the setting: on the next frame the head takes the
    // colour the picker already holds, here the ground's.
    ExpectColour(Settings().color_player_head, picker.color, "untouched picker's colour");
    picker.SetColor({0.5f, 0.25f, 1, 1});
    // The picker's colour is copied during the frame update, so the setting, the material and the
    // preview are checked only after a frame has run.
    play.Frames(1);
    ExpectColour(Settings().color_player_head, {0.5f, 0.25f, 1, 1}, "setting");
    ExpectColour(play.Level().Player_head_material->color, {0.5f, 0.25f, 1, 1}, "material");
    ExpectColour(hud.Color_player_head_Image->color, {0.5f, 0.25f, 1, 1}, "preview");

    hud.CloseColorPicker();
    // Index 0 means that nothing is being edited, which is why the black set next must not reach
    // the head.
    EXPECT_EQ(hud.colorPickerInt, 0);
    EXPECT_TRUE(hud.Sizable->ActiveSelf());
    picker.SetColor({0, 0, 0, 1});
    play.Frames(1);
    ExpectColour(Settings().color_player_head, {0.5f, 0.25f, 1, 1}, "no longer picking");

    // The ground: picking it switches the custom colour on.
    Settings().color_custom_ground = false;
    // The flag is cleared just before, so it can only be true afterwards because index 1, the
    // ground, was opened.
    hud.OpenColorPicker(1);
    EXPECT_TRUE(Settings().color_custom_ground);
    EXPECT_TRUE(hud.Color_custom_ground_color->isOn);
    picker.SetColor({0.2f, 0.4f, 0.6f, 1});
    play.Frames(1);
    ExpectColour(play.Level().GroudMaterial->color, {0.2f, 0.4f, 0.6f, 1}, "ground");
    ExpectColour(hud.CustomColorImage->color, {0.2f, 0.4f, 0.6f, 1}, "ground preview");
}

TEST_F(TuningPanel, ColourResetsAreWhiteForSuitsAndBootsAndBlackForHeads) {
    struct Reset {
        void (UIManager::*op)();
        Color Data_Settings::*setting;
        Color expected;
    };
    const Reset resets[] = {
        {&UIManager::Color_Reset_player_suit, &Data_Settings::color_player_suit, {1, 1, 1, 1}},
        {&UIManager::Color_Reset_player_head, &Data_Settings::color_player_head, {0, 0, 0, 1}},
        {&UIManager::Color_Reset_player_boots, &Data_Settings::color_player_boots, {1, 1, 1, 1}},
        {&UIManager::Color_Reset_worker_suit, &Data_Settings::color_worker_suit, {1, 1, 1, 1}},
        {&UIManager::Color_Reset_worker_head, &Data_Settings::color_worker_head, {0, 0, 0, 1}},
        {&UIManager::Color_Reset_worker_boots, &Data_Settings::color_worker_boots, {1, 1, 1, 1}},
    };
    for (const Reset& r : resets) {
        // Differs from both white and black in all four channels, alpha included, so a reset that
        // leaves one channel unwritten fails.
        Settings().*r.setting = {0.3f, 0.3f, 0.3f, 0.5f};
        (Hud().*r.op)();
        EXPECT_EQ(Settings().*r.setting, r.expected);
    }
    EXPECT_EQ(play.Level().Worker_boots_material->color, (Color{1, 1, 1, 1}));
    EXPECT_EQ(Hud().Color_player_suit_Image->color, (Color{1, 1, 1, 1}));
}

TEST_F(TuningPanel, ResetButtonsOfTheColoursPageWorkAtATap) {
    OpenPanel();
    OpenTab(2);
    Settings().color_worker_head = {0.3f, 0.3f, 0.3f, 1};
    Tap(Named("Color_Reset_worker_head"));
    EXPECT_EQ(Settings().color_worker_head, (Color{0, 0, 0, 1}));
    // The number after the colon is the index the button passes on, so colorPickerInt must become
    // 6.
    Tap(Named("OpenColorPicker:6"));
    EXPECT_EQ(Hud().colorPickerInt, 6);
    Tap(Named("CloseColorPicker"));
    EXPECT_EQ(Hud().colorPickerInt, 0);
}

// ---- backpack and resources ----

TEST_F(TuningPanel, BackpackOverridesStayInTheirRanges) {
    UIManager& hud = Hud();
    // The size override runs from 0 to 100 and is shown times five, so 1 reads "5" and 100 reads
    // "500". A step beyond either end leaves the value unchanged.
    Settings().custom_backpack_size = 0;
    hud.BackPackSizeUp(false);
    EXPECT_EQ(Settings().custom_backpack_size, 0);
    hud.BackPackSizeUp(true);
    EXPECT_EQ(Settings().custom_backpack_size, 1);
    EXPECT_EQ(hud.Backpack_size_text->text, "5");
    Settings().custom_backpack_size = 100;
    hud.BackPackSizeUp(true);
    EXPECT_EQ(Settings().custom_backpack_size, 100);
    EXPECT_EQ(hud.Backpack_size_text->text, "500");

    // Columns run from 1 to 100, so the lower bound is 1 and not 0, and the label shows the number
    // itself: one step down from 100 reads "99".
    Settings().custom_backpack_column = 1;
    hud.BackPackColumnUp(false);
    EXPECT_EQ(Settings().custom_backpack_column, 1);
    Settings().custom_backpack_column = 100;
    hud.BackPackColumnUp(true);
    EXPECT_EQ(Settings().custom_backpack_column, 100);
    hud.BackPackColumnUp(false);
    EXPECT_EQ(hud.Backpack_column_text->text, "99");
}

TEST_F(TuningPanel, PlusResourcesAddsFiveEvenToAFullBackpack) {
    OpenPanel();
    OpenTab(3);
    Backpack& backpack = *Backpack::instance;
    Tap(Named("PlusResources:0"));
    EXPECT_EQ(play.Progress().resources[0], 5);
    EXPECT_EQ(backpack.RESOURCE_COUNT, 5);
    EXPECT_EQ(backpack.items.size(), 5u);
    for (int i = 0; i < 3; ++i)
        Tap(Named("PlusResources:3"));
    EXPECT_EQ(play.Progress().resources[3], 15) << "beyond the capacity of 10";
    // The 5 from the first tap plus three times 5 make 20, twice the capacity, so this button is
    // not held to the limit.
    EXPECT_EQ(backpack.RESOURCE_COUNT, 20);
    Tap(Named("PlusResources:2"));
    EXPECT_EQ(play.Progress().resources[2], 5) << "food goes into boxes";
    // The five food units are not stacked one by one: the items grow from 20 only by the number of
    // boxes that hold them.
    EXPECT_EQ(backpack.items.size(), 20u + backpack.FoodBoxes.size());
}

TEST_F(TuningPanel, WipingTheProgressStartsThePlanetAfresh) {
    play.Progress().buildings[static_cast<int>(BuildingType::oil_factory)] = 2;
    play.Progress().level = 3;
    // Saved before the wipe, so that the changed planet is in the stored record too and not just
    // in memory.
    DataManager::instance->SaveData();
    OpenPanel();
    OpenTab(3);
    Tap(Named("ClearData"));
    play.Frames(2);
    EXPECT_EQ(play.Progress().level, 0);
    EXPECT_EQ(play.Progress().buildings[static_cast<int>(BuildingType::oil_factory)], 0);
    // OpenPanel set this flag by unlocking, so it would be false again if the wipe also cleared
    // the settings.
    EXPECT_TRUE(Settings().debug_mode_showed) << "the tuning record stays";
}

// ---- cohort ----

TEST(TuningCohort, AnOverrideChangesPricesAtOnceThePlanAtTheNextLoadAndSurvivesARestart) {
    TempDir dir;
    PlayOptions options;
    // Both plays use this directory, which is how the second one finds what the first one saved.
    options.dataDir = dir.Path().string();
    {
        Play play(options);
        play.Start();
        play.Frames(2);
        UiDropdown& dropdown = *UIManager::instance->Cohorts_dropdown;
        ASSERT_EQ(dropdown.options.size(), 6u);
        EXPECT_EQ(dropdown.value, 0);
        // A copy rather than a reference, so it still holds the original plan when the level's
        // list is compared with it.
        const std::vector<LabItems> plan = play.Level().LabUpgrades;
        EXPECT_EQ(PriceManager::GetNeedRocketResources()[0], 20);

        dropdown.SetValue(3);  // faster progression
        EXPECT_EQ(GameSettings::instance->data.cohortCustom, 3);
        // The rocket's first price drops from 20 to 12 with no load in between, whereas the
        // research plan below needs one.
        EXPECT_EQ(PriceManager::GetNeedRocketResources()[0], 12) << "prices at once";

        dropdown.SetValue(2);  // the board cohort's plan researches the backpack first
        EXPECT_EQ(play.Level().LabUpgrades, plan) << "the plan waits for the next load";
        // A load that saves first, as the launch does.
        play.Level().TEST_REPLAY();
        play.Frames(2);
        // Checked first because the next line reads entry 1, which a shorter plan would not have.
        ASSERT_GE(play.Level().LabUpgrades.size(), 2u);
        EXPECT_EQ(play.Level().LabUpgrades[1], LabItems::backpack);
        play.game->Quit();
    }
    // The first play has quit and left its scope by now, so the two never use the directory or the
    // static instances at the same time.
    Play again(options);
    again.Start();
    again.Frames(1);
    EXPECT_EQ(GameSettings::instance->data.cohortCustom, 2);
    // The stored override has to be taken up by the cohort manager as well as read back, so the
    // record, the cohort in force, the dropdown and the plan are all compared.
    EXPECT_EQ(CohortManager::instance->cohortInfo.cohortNum, 2);
    EXPECT_EQ(UIManager::instance->Cohorts_dropdown->value, 2);
    EXPECT_EQ(again.Level().LabUpgrades[1], LabItems::backpack);
}

}  // namespace
