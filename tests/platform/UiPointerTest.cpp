// Touches reaching the HUD as a finger does: a press on a control belongs to the UI (the game
// never sees it), a tap clicks buttons and flips toggles, a dropdown opens and the next tap
// picks an option, a slider follows the finger; presses elsewhere go to the game.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <string>

#include "platform/Input.h"
#include "platform/Scene.h"
#include "platform/Services.h"
#include "platform/Ui.h"
#include "platform/UiTouchInput.h"

using namespace outpost;

namespace {

class UiPointerTest : public ::testing::Test {
protected:
    // Touches run from the scripted device through touch, which the scene gets as its input
    // service. The scene needs touch to be built and touch needs the scene to find controls, so
    // the scene is handed over last.
    UiPointerTest() : touch(device) {
        services.input = &touch;
        scene = std::make_unique<Scene>(services);
        touch.SetScene(scene.get());
    }
    // Puts each control on a new object at the top level of the scene. Where controls overlap, the
    // one made later lies on top.
    template <typename T>
    T* Control(Vector2 anchor, Vector2 size) {
        T* c = scene->CreateObject("control")->AddComponent<T>();
        c->anchor = anchor;
        c->size = size;
        return c;
    }
    Vector2 At(const UiElement& e) const { return e.LayoutRect(screen).Center(); }
    // The press and the release each get a frame of their own, so the scene sees the finger down
    // before it sees it lifted.
    void Tap(Vector2 p) {
        device.Press(p);
        Frame();
        device.Release();
        Frame();
    }
    void Frame() {
        scene->Frame(1.0f / 60);
        // Adds up what the game would see after each frame. The counts are not reset between taps,
        // so a 0 at the end covers every frame run so far.
        downs += touch.TouchDown();
        held += touch.TouchHeld();
    }

    // Must stay above touch, whose constructor takes it. The scene comes after the services it
    // uses and is therefore destroyed before them. The size has to match screen below, or At would
    // aim at the wrong place.
    ScriptedInput device{1280, 720};
    UiTouchInput touch;
    Services services;
    std::unique_ptr<Scene> scene;
    Vector2 screen{1280, 720};
    int downs = 0, held = 0;
};

TEST_F(UiPointerTest, TapsClickButtonsAndFlipTogglesWithoutTouchingTheGame) {
    auto* button = Control<UiButton>({0.9f, 0.8f}, {120, 120});
    int clicks = 0;
    button->onClick = [&] { ++clicks; };
    auto* toggle = Control<UiToggle>({0.5f, 0.5f}, {300, 80});
    Tap(At(*button));
    Tap(At(*toggle));
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(toggle->isOn);
    EXPECT_EQ(downs + held, 0) << "the game saw none of it";

    // A point clear of both controls.
    Tap({100, 100});
    EXPECT_EQ(downs, 1) << "elsewhere the touch is the game's";
    button->Object().SetActive(false);
    Tap(At(*button));
    EXPECT_EQ(clicks, 1) << "a hidden control is not there";
    // The count runs on from the earlier tap: the spot of the hidden button now belongs to the
    // game, which makes two.
    EXPECT_EQ(downs, 2);
}

TEST_F(UiPointerTest, AReleaseOffTheButtonIsNoClickAndTellsItThePointerLeft) {
    auto* button = Control<UiButton>({0.5f, 0.5f}, {120, 120});
    int clicks = 0, exits = 0, ups = 0;
    button->onClick = [&] { ++clicks; };
    button->onPointerExit = [&] { ++exits; };
    button->onPointerUp = [&] { ++ups; };
    device.Press(At(*button));
    Frame();
    // Leaves the button with the finger still down; the exit is reported once, and the later
    // release still reaches the button as a pointer up.
    device.Move({10, 10});
    Frame();
    device.Release();
    Frame();
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(exits, 1);
    EXPECT_EQ(ups, 1);
    EXPECT_EQ(downs + held, 0) << "the press stays the UI's when the finger slides off";
}

TEST_F(UiPointerTest, DropdownsOpenAndTheNextTapPicksAnOption) {
    auto* dropdown = Control<UiDropdown>({0.5f, 0.8f}, {600, 60});
    dropdown->AddOptions({"a", "b", "c"});
    int changes = 0;
    dropdown->onValueChanged = [&](int) { ++changes; };
    Tap(At(*dropdown));
    EXPECT_EQ(dropdown->value, 0) << "open, nothing picked yet";
    // The options lie below the box, a row of its height each.
    const UiRect box = dropdown->LayoutRect(screen);
    // The y axis points up, so going below the box means subtracting. In row heights under the
    // box, option 0 fills 0 to 1, option 1 fills 1 to 2 and option 2 fills 2 to 3, so 2.5 is the
    // middle of "c".
    Tap({box.Center().x, box.y - box.height * 2.5f});
    EXPECT_EQ(dropdown->value, 2);
    // Opening the list must not count as a change; only the pick does.
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(downs, 0);
}

TEST_F(UiPointerTest, SlidersFollowTheFinger) {
    auto* slider = Control<UiSlider>({0.5f, 0.3f}, {600, 60});
    const UiRect r = slider->LayoutRect(screen);
    // The left edge stands for 0 and the centre for 0.5.
    device.Press({r.x, r.Center().y});
    Frame();
    EXPECT_FLOAT_EQ(slider->value, 0);
    device.Move({r.Center().x, r.Center().y});
    Frame();
    EXPECT_NEAR(slider->value, 0.5f, 1e-4f);
    // 50 beyond the right edge: the slider keeps following a finger that has left it, and the
    // value stops at 1. The release does not change it.
    device.Move({r.x + r.width + 50, r.Center().y});
    Frame();
    device.Release();
    Frame();
    EXPECT_FLOAT_EQ(slider->value, 1);
}

TEST_F(UiPointerTest, TheTopmostControlTakesThePress) {
    // Both share one centre, and the small button lies wholly within the large one, so the tap
    // hits both and only the order decides.
    auto* below = Control<UiButton>({0.5f, 0.5f}, {300, 300});
    auto* above = Control<UiButton>({0.5f, 0.5f}, {100, 100});
    int lower = 0, upper = 0;
    below->onClick = [&] { ++lower; };
    above->onClick = [&] { ++upper; };
    Tap(At(*above));
    EXPECT_EQ(upper, 1);
    EXPECT_EQ(lower, 0);
}

// The pointer keeps the list of shown elements between touches; every change to what may be
// hit must reach it. Two buttons overlap at the centre: the upper one sits in a panel drawn
// after the lower one. A first tap answers from the scene as it was set up, the change comes,
// and a second tap at the same place must find what the scene now shows.
class UiPointerKeptListTest;
// One row of the table: before prepares the scene ahead of the first tap, change is made between
// the taps, and the letters say which button each tap must reach.
struct KeptListCase {
    const char* name;
    std::function<void(UiPointerKeptListTest&)> before;  // may be empty
    std::function<void(UiPointerKeptListTest&)> change;
    char first, second;  // 'u'pper, 'l'ower, 'a'dded button, or '-' for none
};

// GoogleTest finds this by the type's namespace and prints the case name; without it a failure
// would show the raw bytes of the struct.
void PrintTo(const KeptListCase& c, std::ostream* os) {
    *os << c.name;
}

class UiPointerKeptListTest : public UiPointerTest,
                              public ::testing::WithParamInterface<KeptListCase> {
protected:
    UiPointerKeptListTest() {
        lower = Control<UiButton>({0.5f, 0.5f}, {300, 300});
        panel = scene->CreateObject("panel");
        upper = scene->CreateObject("control", panel)->AddComponent<UiButton>();
        upper->size = {100, 100};
        lower->onClick = [this] { hit = 'l'; };
        upper->onClick = [this] { hit = 'u'; };
        // Worked out once and kept, because some changes destroy the upper button, and asking it
        // for its place afterwards would use a dead object.
        centre = At(*upper);
    }
    char TapCentre() {
        // Clears the last answer, so a tap that reaches no button gives '-' and not the button
        // from the tap before.
        hit = '-';
        Tap(centre);
        return hit;
    }
    Vector2 centre;

public:
    using UiPointerTest::Frame;
    using UiPointerTest::scene;
    // At 50 by 50 it lies inside both other buttons, so the centre hits all three and the order
    // decides.
    UiButton* AddOnTop() {
        auto* b = Control<UiButton>({0.5f, 0.5f}, {50, 50});
        b->onClick = [this] { hit = 'a'; };
        return b;
    }
    // After a case has destroyed one of these objects its pointer is stale and must not be used
    // again.
    UiButton* lower = nullptr;
    UiButton* upper = nullptr;
    SceneObject* panel = nullptr;
    char hit = '-';
};

TEST_P(UiPointerKeptListTest, ASecondTapSeesTheChange) {
    const KeptListCase& c = GetParam();
    // Calling an empty std::function throws, so cases without a preparation skip it.
    if (c.before) c.before(*this);
    EXPECT_EQ(TapCentre(), c.first);
    c.change(*this);
    EXPECT_EQ(TapCentre(), c.second);
    // The count covers both taps. The first one hits a button in every case, so only a second tap
    // that finds nothing can add one.
    EXPECT_EQ(downs, c.second == '-' ? 1 : 0) << "only a touch that hit nothing is the game's";
}

const KeptListCase kKeptListCases[] = {
    KeptListCase{"UpperDeactivated",
                 {},
                 [](UiPointerKeptListTest& fx) { fx.upper->Object().SetActive(false); },
                 'u',
                 'l'},
    KeptListCase{"PanelDeactivated",
                 {},
                 [](UiPointerKeptListTest& fx) { fx.panel->SetActive(false); },
                 'u',
                 'l'},
    KeptListCase{"PanelActivated", [](UiPointerKeptListTest& fx) { fx.panel->SetActive(false); },
                 [](UiPointerKeptListTest& fx) { fx.panel->SetActive(true); }, 'l', 'u'},
    KeptListCase{"UpperDisabled",
                 {},
                 [](UiPointerKeptListTest& fx) { fx.upper->SetEnabled(false); },
                 'u',
                 'l'},
    KeptListCase{"UpperEnabled", [](UiPointerKeptListTest& fx) { fx.upper->SetEnabled(false); },
                 [](UiPointerKeptListTest& fx) { fx.upper->SetEnabled(true); }, 'l', 'u'},
    KeptListCase{"UpperComponentDestroyed",
                 {},
                 [](UiPointerKeptListTest& fx) { fx.scene->Destroy(fx.upper); },
                 'u',
                 'l'},
    KeptListCase{"PanelDestroyedAndFreed",
                 {},
                 [](UiPointerKeptListTest& fx) {
                     fx.scene->Destroy(fx.panel);
                     // Runs a whole frame between the destruction and the next tap, while the
                     // other destroying cases go straight on to the tap. A kept list must not hold
                     // on to the elements in either case.
                     fx.Frame();
                 },
                 'u',
                 'l'},
    KeptListCase{"BothDestroyed",
                 {},
                 [](UiPointerKeptListTest& fx) {
                     fx.scene->Destroy(fx.panel);
                     // The lower button is not in the panel, so its object has to be destroyed
                     // separately.
                     fx.scene->Destroy(&fx.lower->Object());
                 },
                 'u',
                 '-'},
    KeptListCase{
        "ButtonAddedOnTop", {}, [](UiPointerKeptListTest& fx) { fx.AddOnTop(); }, 'u', 'a'},
    KeptListCase{"ButtonAddedInsideTheHiddenPanel",
                 [](UiPointerKeptListTest& fx) { fx.panel->SetActive(false); },
                 [](UiPointerKeptListTest& fx) {
                     // The button is made at the top level, moved into the hidden panel and then
                     // shown with it. All of this happens before the second tap, which must find
                     // it above the upper button.
                     fx.AddOnTop()->Object().SetParent(fx.panel);
                     fx.panel->SetActive(true);
                 },
                 'l', 'a'},
    KeptListCase{"LowerMovedIntoThePanelAfterTheUpper",
                 {},
                 [](UiPointerKeptListTest& fx) { fx.lower->Object().SetParent(fx.panel); },
                 'u',
                 'l'},
    KeptListCase{"UpperTurnedWorldSpace",
                 {},
                 [](UiPointerKeptListTest& fx) { fx.upper->worldSpace = true; },
                 'u',
                 'l'},
};

// GoogleTest puts this name at the end of the test's own, so each case needs a different one made
// only of letters, digits and underscores.
std::string KeptListCaseName(const ::testing::TestParamInfo<KeptListCase>& param) {
    return param.param.name;
}

// The tests get names such as Changes/UiPointerKeptListTest.ASecondTapSeesTheChange/UpperDisabled,
// which can be used to run a single case.
INSTANTIATE_TEST_SUITE_P(Changes, UiPointerKeptListTest, ::testing::ValuesIn(kKeptListCases),
                         KeptListCaseName);

}  // namespace
