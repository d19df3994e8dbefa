/*
 * Drives the UI controls directly, with no renderer or input device behind them. Each test hangs
 * fresh elements under one shared hud object, installs handlers that append to a local log, calls
 * the control's methods, then compares the stored state and the log. The handlers run inside the
 * call that triggers them, so no frames are needed. Value controls are checked twice over: what
 * they store and whether they told anyone, since a notifying and a silent setter must bound values
 * alike.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/Scene.h"
#include "platform/Services.h"
#include "platform/Ui.h"

using namespace outpost;

namespace {

class UiTest : public testing::Test {
protected:
    // Declaration order matters: the scene is built from the services, and the hud is created in
    // the scene.
    Services services;
    Scene scene{services};
    SceneObject* hud = scene.CreateObject("hud");

    template <typename T>
    T* Add(const std::string& name) {
        // A name may be used again, as the slider test does, because each call creates another
        // object under the hud.
        return scene.CreateObject(name, hud)->AddComponent<T>();
    }
};

TEST_F(UiTest, SliderClampsRoundsAndNotifiesOnlyOnChange) {
    struct Case {
        float min, max;
        bool whole;
        float start, set;
        float stored;
        bool notified;
    };
    // Input is bounded, and rounded when whole is set, before it is compared with the old value.
    // For 1 to 40, 17.4 from 1 stores 17 and notifies, while 17.2 from 17 ends on 17 and stays
    // quiet.
    const Case cases[] = {
        {0, 1, false, 0, 0.25f, 0.25f, true},
        {0, 1, false, 0, 2, 1, true},
        {0, 1, false, 0.5f, -3, 0, true},
        {0, 1, false, 1, 5, 1, false},  // clamped onto the value it already had
        {1, 40, true, 1, 17.4f, 17, true},
        {1, 40, true, 17, 17.2f, 17, false},  // rounds onto the same value
        {1, 40, true, 17, 16.6f, 17, false},
        {1, 40, true, 1, 100, 40, true},
        {1, 40, true, 20, -5, 1, true},
        {0.5f, 3.5f, true, 1, 3.4f, 3, true},  // rounding never leaves the range
        {0.5f, 3.5f, true, 1, 0.6f, 1, false},
        {1, 0, false, 0.5f, 7, 1, true},  // a reversed range still bounds the value
    };
    for (const Case& c : cases) {
        auto* slider = Add<UiSlider>("slider");
        slider->minValue = c.min;
        slider->maxValue = c.max;
        slider->wholeNumbers = c.whole;
        // The start value is written to the field before the handler exists, so the setup can't
        // end up in the log.
        slider->value = c.start;
        std::vector<float> seen;
        // The handler refers to this iteration's vector, while the slider stays in the scene
        // afterwards, so nothing may set its value once the iteration is over.
        slider->onValueChanged = [&](float v) { seen.push_back(v); };
        slider->SetValue(c.set);
        std::string label = "range " + std::to_string(c.min) + ".." + std::to_string(c.max) +
                            (c.whole ? " whole" : "") + ", set " + std::to_string(c.set);
        EXPECT_EQ(slider->value, c.stored) << label;
        if (c.notified)
            EXPECT_EQ(seen, std::vector<float>{c.stored}) << label;
        else
            EXPECT_TRUE(seen.empty()) << label;

        // Without notifying, the same constraints hold.
        seen.clear();
        // The slider already holds the expected result here, so this also shows that repeating an
        // input is stable: 17.4 leaves 17 at 17.
        slider->SetValueWithoutNotify(c.set);
        EXPECT_EQ(slider->value, c.stored) << label;
        EXPECT_TRUE(seen.empty()) << label;
    }
}

TEST_F(UiTest, DropdownNotifiesOnlyWhenPickedAndChanged) {
    auto* dropdown = Add<UiDropdown>("cohorts");
    std::vector<int> picks;
    dropdown->onValueChanged = [&](int v) { picks.push_back(v); };
    dropdown->AddOptions({"a", "b"});
    // A second call appends to the options and does not replace them.
    dropdown->AddOptions({"c"});
    EXPECT_EQ(dropdown->options, (std::vector<std::string>{"a", "b", "c"}));

    // Showing a value sets it silently.
    dropdown->SetValueWithoutNotify(2);
    EXPECT_EQ(dropdown->value, 2);
    EXPECT_TRUE(picks.empty());
    // Picking the shown value again is no change.
    dropdown->SetValue(2);
    EXPECT_TRUE(picks.empty());
    // Starting from 2, picking 0 is a change, 9 becomes index 2 and is another, and -1 becomes 0
    // for the third.
    dropdown->SetValue(0);
    dropdown->SetValue(9);  // clamped to the last option
    dropdown->SetValue(-1);
    EXPECT_EQ(picks, (std::vector<int>{0, 2, 0}));
    // The silent setter clamps too, and leaves a value other than zero for the clearing below to
    // reset.
    dropdown->SetValueWithoutNotify(7);
    EXPECT_EQ(dropdown->value, 2);

    // Clearing goes back to the first option without telling anyone; an empty list holds
    // nothing to pick.
    picks.clear();
    dropdown->ClearOptions();
    EXPECT_TRUE(dropdown->options.empty());
    EXPECT_EQ(dropdown->value, 0);
    dropdown->SetValue(3);
    EXPECT_EQ(dropdown->value, 0);
    EXPECT_TRUE(picks.empty());
}

TEST_F(UiTest, ToggleNotifiesOnlyOnAChange) {
    auto* toggle = Add<UiToggle>("sound");
    std::vector<bool> seen;
    toggle->onValueChanged = [&](bool on) { seen.push_back(on); };
    // The toggle starts off, so this first call is no change. The silent switch-off further down
    // goes unrecorded but does move the state, which is why the last call counts as a second
    // change to true.
    toggle->SetIsOn(false);
    toggle->SetIsOn(true);
    toggle->SetIsOn(true);
    toggle->SetIsOnWithoutNotify(false);
    EXPECT_FALSE(toggle->isOn);
    toggle->SetIsOn(false);
    toggle->SetIsOn(true);
    EXPECT_EQ(seen, (std::vector<bool>{true, true}));
}

TEST_F(UiTest, FillAmountStaysWithinZeroAndOne) {
    auto* image = Add<UiImage>("bar");
    EXPECT_EQ(image->FillAmount(), 1.0f);
    // NaN needs its own case because every ordered comparison with it is false, so a clamp made of
    // comparisons could let it through. Here it must empty the bar.
    const std::pair<float, float> cases[] = {
        {0.3f, 0.3f}, {1.5f, 1}, {-1, 0}, {0, 0}, {1, 1}, {INFINITY, 1}, {NAN, 0},
    };
    for (auto [set, expected] : cases) {
        image->SetFillAmount(set);
        EXPECT_EQ(image->FillAmount(), expected) << "set " << set;
    }
}

TEST_F(UiTest, ControlsIgnoreThePointerWhileNotInteractable) {
    auto* button = Add<UiButton>("settings");
    std::vector<std::string> log;
    button->onClick = [&] { log.push_back("click"); };
    button->onPointerDown = [&] { log.push_back("down"); };
    button->onPointerUp = [&] { log.push_back("up"); };
    button->onPointerExit = [&] { log.push_back("exit"); };
    button->onDrag = [&](Vector2 d) { log.push_back("drag " + std::to_string(int(d.x))); };
    button->PointerDown();
    button->Drag({3, 0});
    button->PointerUp();
    // Releasing the pointer does not click by itself: the log holds a single click, from this
    // separate call.
    button->Click();
    button->PointerExit();
    EXPECT_EQ(log, (std::vector<std::string>{"down", "drag 3", "up", "click", "exit"}));

    log.clear();
    button->interactable = false;
    button->PointerDown();
    button->Drag({3, 0});
    button->PointerUp();
    button->Click();
    button->PointerExit();
    EXPECT_TRUE(log.empty());

    // Elements without handlers take the events harmlessly.
    auto* text = Add<UiText>("label");
    text->PointerDown();
    text->Drag({1, 1});
}

TEST_F(UiTest, ScreenRectScalesWithTheScreenWidth) {
    auto* button = Add<UiButton>("b");
    button->anchor = {0.5f, 0};
    button->offset = {0, 100};
    button->size = {200, 100};
    struct Case {
        Vector2 screen;
        UiRect rect;
    };
    // Lengths scale by screen width over 1080, and the anchor is a fraction of the screen. At
    // width 540 the scale is 0.5: the centre is at 270, half of the 100 wide rectangle is 50, so x
    // is 220. The height plays no part here because the vertical anchor is 0.
    const Case cases[] = {
        {{1080, 1920}, {440, 50, 200, 100}},
        {{540, 960}, {220, 25, 100, 50}},
        {{2160, 1080}, {880, 100, 400, 200}},
    };
    for (const Case& c : cases) {
        UiRect r = button->ScreenRect(c.screen);
        EXPECT_FLOAT_EQ(r.x, c.rect.x) << c.screen.x;
        EXPECT_FLOAT_EQ(r.y, c.rect.y) << c.screen.x;
        EXPECT_FLOAT_EQ(r.width, c.rect.width) << c.screen.x;
        EXPECT_FLOAT_EQ(r.height, c.rect.height) << c.screen.x;
    }
    UiRect r = button->ScreenRect({1080, 1920});
    // The rectangle spans 440 to 640 across and 50 to 150 up. Its lower corner counts as inside.
    EXPECT_TRUE(r.Contains({540, 100}));
    EXPECT_TRUE(r.Contains({440, 50}));
    EXPECT_FALSE(r.Contains({439, 100}));
    EXPECT_FALSE(r.Contains({540, 151}));
}

TEST_F(UiTest, AFrontEndFindsEveryElementAndSkipsHiddenOnes) {
    Add<UiButton>("button");
    Add<UiToggle>("toggle");
    Add<UiSlider>("slider");
    Add<UiDropdown>("dropdown");
    Add<UiImage>("image");
    auto* hidden = Add<UiText>("text");
    // There are two separate ways to hide an element: deactivating its object, or disabling the
    // component alone.
    hidden->Object().SetActive(false);
    auto* disabled = Add<UiImage>("disabled");
    disabled->SetEnabled(false);

    std::vector<std::string> visible;
    int all = 0;
    // The walk matches derived controls through their base type and also hands over hidden ones,
    // so a caller that draws must ask Visible itself.
    scene.ForEachComponent<UiElement>([&](UiElement& e) {
        ++all;
        if (e.Visible()) visible.push_back(e.Object().Name());
    });
    EXPECT_EQ(all, 7);
    EXPECT_EQ(visible,
              (std::vector<std::string>{"button", "toggle", "slider", "dropdown", "image"}));
    // Visibility depends on the parents as well: the button's own flags are untouched, yet it is
    // hidden with the hud.
    hud->SetActive(false);
    EXPECT_FALSE(scene.Find("button")->GetComponent<UiButton>()->Visible());
}

}  // namespace
