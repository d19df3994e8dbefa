// The window's face of the tuning panel: its key unlocks and opens the panel through the HUD's
// own operation, and while it stands in, the panel's flat picture leaves the HUD layer.

#include <gtest/gtest.h>

#include "data/GameSettings.h"
#include "desktop/SceneDrawList.h"
#include "desktop/TuningPanelWindow.h"
#include "platform/Ui.h"
#include "presentation/UIManager.h"
#include "sim/PlayFixture.h"

using namespace outpost;
using outpost::testing::Play;

namespace {

TEST(TuningPanelWindow, TheKeyUnlocksOpensAndClosesThePanel) {
    Play play;
    play.Start();
    play.Frames(1);
    UIManager& ui = *UIManager::instance;
    ASSERT_FALSE(GameSettings::instance->data.debug_mode_showed);

    TuningPanelWindow::Toggle();
    EXPECT_TRUE(GameSettings::instance->data.debug_mode_showed);
    EXPECT_TRUE(ui.Debug_Button->ActiveSelf());
    EXPECT_TRUE(ui.debugOpened);
    EXPECT_TRUE(ui.Debug_Panel->ActiveSelf());

    SceneDrawList list;
    list.Collect(play.GetScene());
    const size_t withPanel = list.screenUi.size();
    TuningPanelWindow::HideModelPanel(list);
    EXPECT_LT(list.screenUi.size(), withPanel);
    for (UiElement* e : list.screenUi) {
        for (const SceneObject* o = &e->Object(); o; o = o->Parent())
            EXPECT_NE(o, ui.Debug_Panel.Get()) << e->Object().Name();
    }

    TuningPanelWindow::Toggle();
    EXPECT_FALSE(ui.debugOpened);
    EXPECT_FALSE(ui.Debug_Panel->ActiveSelf());
    EXPECT_TRUE(ui.Debug_Button->ActiveSelf()) << "still unlocked";

    // A panel hidden by locking while open opens again at the first press.
    TuningPanelWindow::Toggle();
    ui.Debug_Panel->SetActive(false);
    TuningPanelWindow::Open(2);
    EXPECT_TRUE(ui.Debug_Panel->ActiveSelf());
    EXPECT_TRUE(ui.Debug_ScrollViews[2]->ActiveSelf());
    EXPECT_FALSE(ui.Debug_ScrollViews[0]->ActiveSelf());
}

}  // namespace
