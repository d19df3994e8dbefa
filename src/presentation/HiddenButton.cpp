/*
 * Times a press and flips the unlock flag in the tuning record. Start routes the element's pointer
 * events to three handlers that only keep the pressed state and the count; Tick does the counting
 * and the toggling, so the change comes during the hold, not on release.
 */
#include "presentation/HiddenButton.h"

#include "data/GameSettings.h"
#include "platform/Handle.h"
#include "platform/Ui.h"
#include "presentation/UIManager.h"

namespace outpost {

void HiddenButton::Start() {
    UiElement* element = Object().GetComponent<UiElement>();
    if (!element) return;
    Ref<HiddenButton> self = this;
    // Wraps a handler so that an event arriving after the button is destroyed calls nothing.
    auto call = [self](void (HiddenButton::*event)()) {
        return [self, event] {
            if (HiddenButton* b = self.Get(); b && !b->IsDestroyed()) (b->*event)();
        };
    };
    element->onPointerDown = call(&HiddenButton::PointerDown);
    element->onPointerUp = call(&HiddenButton::PointerUp);
    element->onPointerExit = call(&HiddenButton::PointerExit);
}

void HiddenButton::PointerDown() {
    mouseIsDown = true;
}

void HiddenButton::PointerUp() {
    mouseIsDown = false;
    timer = 0;
}

void HiddenButton::PointerExit() {
    mouseIsDown = false;
    timer = 0;
}

void HiddenButton::Tick() {
    if (!mouseIsDown) return;
    timer += GetScene().GetTime().deltaTime;
    if (timer <= HOLD_SECONDS) return;
    GameSettings* gs = GameSettings::instance.Get();
    UIManager* ui = UIManager::instance.Get();
    if (gs) {
        auto show = [](const Ref<SceneObject>& ref, bool on) {
            if (SceneObject* o = ref.Get(); o && !o->IsDestroyed()) o->SetActive(on);
        };
        // Unlocking brings back the button only, while locking also closes a panel left open. The
        // flag flips even without a UIManager, so the record may change with nothing to show for
        // it.
        if (gs->data.debug_mode_showed) {
            if (ui) {
                show(ui->Debug_Button, false);
                show(ui->Debug_Panel, false);
            }
            gs->data.debug_mode_showed = false;
        } else {
            if (ui) show(ui->Debug_Button, true);
            gs->data.debug_mode_showed = true;
        }
    }
    timer = 0;
}

}  // namespace outpost
