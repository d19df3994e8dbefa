/*
 * Keeps a worker's hunger value in the progress record and turns it into a bar, a warning sign, an
 * animation and an engine output. Tick drains the value, Plus and Minus change it by one portion,
 * and all of them pass it to Show, which redraws only when the picture would differ. Start has to
 * bind the pictures before Show can reach them. The flags warningShowed and isSitting make the
 * reactions to starving run once, until Plus clears them.
 */
#include "workforce/HP_Bar.h"

#include <algorithm>
#include <bit>

#include "data/DataManager.h"
#include "data/Enums.h"
#include "data/GameSettings.h"
#include "level/GameManager.h"
#include "level/GlobalGates.h"
#include "logistics/Factory.h"
#include "platform/Animator.h"
#include "platform/Interpolation.h"
#include "platform/MeshRenderer.h"
#include "platform/SpriteRenderer.h"
#include "platform/Ui.h"
#include "workforce/Engine.h"
#include "workforce/Human.h"

namespace outpost {

namespace {

using gates::GameEnded;

// A bar may be built from world sprites or from UI images; whichever part is absent is skipped.
void SetShown(SpriteRenderer* sprite, UiImage* image, bool shown) {
    if (sprite) sprite->SetEnabled(shown);
    if (image) image->SetEnabled(shown);
}

// A new engine output reaches the factory only through its speed recalculation.
void SetEngineSpeed(Human& worker, float speed) {
    if (Engine* e = worker.engine.Get()) e->speed = speed;
    if (Factory* f = worker.factory.Get()) f->RecalculateSpeed();
}

void SetPlatformMaterials(Human& worker, bool running) {
    GameManager* gm = GameManager::instance.Get();
    MeshRenderer* mesh = worker.RunPlatformMesh.Get();
    if (!gm || !mesh) return;
    mesh->materials = running ? gm->RunPlatformRunMaterials : gm->RunPlatformStopMaterials;
}

}  // namespace

// Points straight into the saved record, so writing through it changes the stored value. It is
// null without a data manager or for a number outside the list.
float* HP_Bar::Slot() const {
    DataManager* dm = DataManager::instance.Get();
    if (!dm || num < 0 || num >= static_cast<int>(dm->data.humanHP.size())) return nullptr;
    return &dm->data.humanHP[num];
}

float HP_Bar::Value() const {
    const float* v = Slot();
    return v ? *v : 0;
}

float HP_Bar::HealPortion() const {
    DataManager* dm = DataManager::instance.Get();
    const auto greenhouse = static_cast<size_t>(BuildingType::greenhouse);
    const int g = dm && greenhouse < dm->data.buildings.size() ? dm->data.buildings[greenhouse] : 0;
    // At greenhouse level 0 the portion is the plain healValue, and each level adds another bonus
    // share of it: level 2 gives healValue * (1 + 2 * GREENHOUSE_BONUS).
    return healValue * (1 + GREENHOUSE_BONUS * static_cast<float>(g));
}

void HP_Bar::Start() {
    // A worker who starts at or above the limit is closed to feeding; Show opens it again once the
    // value drops below.
    canFeed = Value() < SHOW_BELOW;

    SceneObject& self = Object();
    // The pictures are found by position: child 0 is the frame, its child the content, and that
    // one's child the fill, while child 1 is the warning sign. A missing level leaves the parts
    // beneath it unbound.
    SceneObject* frame = self.Child(0);
    SceneObject* content = frame ? frame->Child(0) : nullptr;
    SceneObject* fill = content ? content->Child(0) : nullptr;
    SceneObject* warning = self.Child(1);
    if (frame) {
        ParentSprite = frame->GetComponent<SpriteRenderer>();
        frameImage = frame->GetComponent<UiImage>();
    }
    if (fill) {
        sprite = fill->GetComponent<SpriteRenderer>();
        fillImage = fill->GetComponent<UiImage>();
        spriteTransform = fill;
    }
    if (warning) {
        WarningSprite = warning->GetComponent<SpriteRenderer>();
        warningImage = warning->GetComponent<UiImage>();
    }
    child = content;
    // Bound only now: what an earlier call showed went to no picture.
    shownValid_ = false;

    fullColor = human ? Color::White() : Color::Black();
    // The settings replace the member values before the first display, because Show limits the
    // animation value by hp_max_val.
    if (const GameSettings* gs = GameSettings::instance.Get()) {
        healValue = gs->food_healing_hp_human;
        hp_max_val = gs->hp_max_val_human;
    }
    UpdateHP();
}

void HP_Bar::Tick() {
    if (GameEnded()) return;
    if (followObject) {
        if (SceneObject* target = objectToFollow.Get()) {
            // A bar that nothing moved since it was put over a target that stands still is
            // where it would be put again.
            const Vector3 at = target->Position();
            if (!followed_ || at != followedAt_ ||
                Object().TransformChangedSince(followedVersion_)) {
                Object().SetPosition(at);
                followed_ = true;
                followedAt_ = at;
                followedVersion_ = Object().TransformVersion();
            }
        }
    }
    Human* worker = human.Get();
    float* slot = Slot();
    // A bar without a worker or a slot still follows its target above, but it does not drain.
    if (!worker || !slot) return;

    const GameSettings* gs = GameSettings::instance.Get();
    const float damage = gs ? gs->food_damage_value : 0;
    *slot = std::clamp(*slot - GetScene().GetTime().deltaTime * damage, 0.0f, hp_max_val);
    const float v = *slot;

    // Runs once per spell of starving: the flag stays up until Plus lowers it, so the engine is
    // not stopped and the blinking not restarted on each frame at zero.
    if (!warningShowed && v <= 0) {
        SetEngineSpeed(*worker, 0);
        warningShowed = true;
        if (!warningStartAnimCoroutineBool)
            warningStartAnimCoroutine = StartRoutine(WarningStartAnim());
    }
    // Sitting has a flag of its own, which Plus also uses to tell whether the platform and the
    // animation must be set moving again.
    if (!isSitting && v <= 0) {
        isSitting = true;
        SetPlatformMaterials(*worker, false);
        if (Animator* a = worker->animator.Get()) a->SetTrigger("Sit");
    }
    // Nothing above can have ended the level, moved the slot or lost the worker, except
    // the reactions to starving, which may reach far: then look everything up again.
    if (v <= 0) {
        UpdateHP();
    } else {
        Show(v, worker);
    }
}

void HP_Bar::UpdateHP() {
    if (GameEnded()) return;
    Show(Value(), human.Get());
}

void HP_Bar::Show(float v, Human* worker) {
    if (worker) {
        // Written on each call, ahead of the change test, because the value can move where the
        // picture does not. It is limited by hp_max_val, while the bar's fraction stops at 1.
        if (Animator* a = worker->animator.Get())
            workerSpeed_.Of(*a) = std::clamp(v, 0.0f, hp_max_val);
    }
    const float fraction = Clamp01(v);
    // Holds what the picture depends on, with the fraction compared bit for bit. The low test is
    // written as the exact opposite of the colour choice below, so a value equal to LOW_HP counts
    // as low in both.
    const Display display{worker != nullptr, v < SHOW_BELOW, !(v > LOW_HP),
                          std::bit_cast<uint32_t>(fraction)};
    const bool changed = !shownValid_ || !(display == shown_);
    // In this range the engine gets the hungry speed only above zero. At exactly zero Tick has
    // already set the output to 0, and the hungry speed would start the engine again.
    if (v < SHOW_BELOW) {
        canFeed = true;
        if (worker) {
            if (changed) {
                SetShown(ParentSprite.Get(), frameImage.Get(), true);
                if (SceneObject* c = child.Get()) c->SetActive(true);
            }
            // Repeated on every call in this range: the factory follows without a state flag.
            if (v > 0 && v <= LOW_HP) SetEngineSpeed(*worker, HUNGRY_ENGINE_SPEED);
        }
    } else if (worker && changed) {
        SetShown(ParentSprite.Get(), frameImage.Get(), false);
        if (SceneObject* c = child.Get()) c->SetActive(false);
    }
    // Everything below only draws, so an unchanged display can stop here. The state is noted
    // before drawing for the next comparison.
    if (!changed) return;
    shown_ = display;
    shownValid_ = true;

    SpriteRenderer* fillSprite = sprite.Get();
    UiImage* image = fillImage.Get();
    if (image) image->SetFillAmount(fraction);
    if (worker) {
        const Color colour = v > LOW_HP ? fullColor : LOW_COLOR;
        if (fillSprite) fillSprite->color = colour;
        if (image) image->color = colour;
    }
    if (SceneObject* fillNode = spriteTransform.Get()) {
        // The fill slides instead of shrinking: it sits at the empty offset for 0 and at 0 when
        // full. A fraction of 0.25 leaves it at three quarters of the empty offset.
        const float empty = worker ? FILL_EMPTY_X : FILL_EMPTY_X_NO_WORKER;
        fillNode->SetLocalPosition({Lerp(empty, 0.0f, fraction), 0, 0});
    }
}

void HP_Bar::Plus() {
    if (GameEnded()) return;
    float* slot = Slot();
    const float portion = HealPortion();
    if (slot) *slot = std::clamp(*slot + portion, 0.0f, hp_max_val);
    const float v = Value();
    // The caller adds to delta_hp before the call and the portion is taken off here; the clamp
    // keeps it from going negative when the portion is larger.
    delta_hp = std::clamp(delta_hp - portion, 0.0f, MAX_DELTA_HP);

    if (v >= hp_max_val) {
        // Full: no feeding until the value has come back down (the lock below).
        StopAllRoutines();
        // Stopping all routines also cuts off a running blink, which then never reaches the line
        // that clears its flag. Left up, the flag would keep Tick from starting the next blink. An
        // earlier feeding lock is stopped as well, so only the new one runs.
        warningStartAnimCoroutineBool = false;
        StartRoutine(CanFeedCoroutine());
    }
    if (Human* worker = human.Get()) {
        // Show never sets full output, so a recovering worker's engine gets its 1 back here.
        SetEngineSpeed(*worker, v >= LOW_HP ? 1.0f : HUNGRY_ENGINE_SPEED);
        if (WarningShown()) {
            // The blink is stopped before the sign is hidden, since its next step could otherwise
            // show the sign again.
            StopWarningBlink();
            SetWarningShown(false);
        }
        if (isSitting) {
            // Undoes what Tick did when the worker sat down: the running materials return and the
            // animator goes back to moving.
            isSitting = false;
            SetPlatformMaterials(*worker, true);
            if (Animator* a = worker->animator.Get()) {
                a->SetFloat("speed", 1);
                a->SetTrigger("Move");
            }
        }
        // Arms the starving reaction again for the next time the value reaches zero.
        warningShowed = false;
    }
    // Comes last, so that the display is built from the raised value.
    UpdateHP();
}

void HP_Bar::Minus() {
    if (GameEnded()) return;
    // Takes off as much as Plus adds. If this reaches zero, the warning and the sitting follow in
    // the next Tick, not here.
    if (float* slot = Slot()) *slot = std::clamp(*slot - HealPortion(), 0.0f, hp_max_val);
    UpdateHP();
}

Routine HP_Bar::CanFeedCoroutine() {
    canFeed = false;
    // The value is read anew at each test, so the drain in Tick is what ends the lock. It opens at
    // SHOW_BELOW itself, not only beneath it.
    co_await Wait::While([this] { return Value() > SHOW_BELOW; });
    canFeed = true;
}

Routine HP_Bar::WarningStartAnim() {
    // The flag marks the blink as running, so StopWarningBlink knows there is a routine to stop.
    // The sign goes on, off, on, off and on again over four steps.
    warningStartAnimCoroutineBool = true;
    SetWarningShown(true);
    co_await Wait::Seconds(BLINK_STEP);
    SetWarningShown(false);
    co_await Wait::Seconds(BLINK_STEP);
    SetWarningShown(true);
    co_await Wait::Seconds(BLINK_STEP);
    SetWarningShown(false);
    co_await Wait::Seconds(BLINK_STEP);
    // Ends shown: the sign stays until a tomato lands.
    SetWarningShown(true);
    warningStartAnimCoroutineBool = false;
}

void HP_Bar::StopWarningBlink() {
    if (warningStartAnimCoroutineBool) StopRoutine(warningStartAnimCoroutine);
    // A stopped routine does not get to its own last line, so the flag is cleared for it here.
    warningStartAnimCoroutineBool = false;
}

void HP_Bar::SetWarningShown(bool shown) {
    SetShown(WarningSprite.Get(), warningImage.Get(), shown);
}

bool HP_Bar::WarningShown() const {
    // The picture's own enabled state is the only record of whether the sign shows. The sprite is
    // asked first, and the image counts only when there is no sprite; with neither, the sign
    // counts as hidden.
    if (const SpriteRenderer* s = WarningSprite.Get()) return s->Enabled();
    if (const UiImage* i = warningImage.Get()) return i->Enabled();
    return false;
}

bool HP_Bar::BarShown() const {
    if (const SpriteRenderer* s = ParentSprite.Get()) return s->Enabled();
    if (const UiImage* i = frameImage.Get()) return i->Enabled();
    return false;
}

}  // namespace outpost
