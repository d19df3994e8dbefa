#pragma once

// The hunger bar above a run-panel worker. It owns the worker's health value, which lives in
// the progress record (`humanHP[num]`) so hunger goes on where it stopped after a restart:
// every frame it lowers the value, shows it, slows the worker's engine when the value is low,
// stops it, blinks the warning sign and sits the worker down when the value reaches 0. A
// tomato landing on the bar (Plus) raises the value again.
//
// Template layout (children by index):
//   child 0  the bar frame (sprite); its child 0 the content object, whose child 0 the fill
//   child 1  the warning sign (sprite)
// The display settings switch child 0 and child 1 on and off as whole objects, so the bar
// itself shows and hides the frame, the fill and the sign through their renderers' enabled
// flags and the content object's own activation. Each of the three pictures may be a sprite
// renderer or a screen image of the UI model (or both); a filled image shows the value as its
// fill amount, where the sprite fill slides sideways.

#include <cstdint>

#include "platform/Animator.h"
#include "platform/Handle.h"
#include "platform/Math.h"
#include "platform/Routine.h"
#include "platform/Scene.h"

namespace outpost {

class Human;
class SpriteRenderer;
class UiImage;

class HP_Bar : public Component {
public:
    // Below this health value the bar shows and the avatar may feed the worker.
    static constexpr float SHOW_BELOW = 1;
    // At or below this value (and above 0) the fill is red and the engine runs at half output.
    static constexpr float LOW_HP = 0.25f;
    static constexpr float HUNGRY_ENGINE_SPEED = 0.5f;
    // One tomato heals this much more per greenhouse level.
    static constexpr float GREENHOUSE_BONUS = 0.2f;
    // Ceiling of the food counted in flight.
    static constexpr float MAX_DELTA_HP = 4;
    // Where the fill node sits for an empty bar; the art of a bar without a worker is wider.
    static constexpr float FILL_EMPTY_X = -0.0092f;
    static constexpr float FILL_EMPTY_X_NO_WORKER = -0.01f;
    static constexpr float BLINK_STEP = 0.05f;
    static constexpr Color LOW_COLOR{1, 0, 0, 1};

    Ref<SceneObject> objectToFollow;
    // Copy the followed node's position every frame.
    bool followObject = false;
    // The worker; none for a bar without a worker, which only follows and shows its slot.
    Ref<Human> human;
    // Heal portions sent to this bar and not landed yet.
    float delta_hp = 0;
    Ref<SpriteRenderer> WarningSprite;
    // The avatar may feed this worker now.
    bool canFeed = true;
    // Hunger slot: index into the progress record's humanHP.
    int num = 0;

    void Start() override;
    // Follow, hunger, reactions, display.
    void Tick() override;

    // Refreshes the display and the low-hunger rules.
    void UpdateHP();
    // One tomato has landed on the bar.
    void Plus();
    // Takes one heal portion away.
    void Minus();

    // The feeding lock after a full meal, and the warning blink.
    Routine CanFeedCoroutine();
    Routine WarningStartAnim();

    // The health value of this bar's slot (0 without a progress record).
    float Value() const;
    // What one tomato heals now, with the greenhouse bonus.
    float HealPortion() const;
    bool IsSitting() const { return isSitting; }
    bool WarningBlinking() const { return warningStartAnimCoroutineBool; }
    // The frame and the warning sign are drawn.
    bool BarShown() const;
    bool WarningShown() const;

private:
    float* Slot() const;
    // UpdateHP for a value and worker already at hand.
    void Show(float v, Human* worker);
    void SetWarningShown(bool shown);
    void StopWarningBlink();

    Ref<SpriteRenderer> sprite;
    Ref<SceneObject> spriteTransform;
    Ref<SpriteRenderer> ParentSprite;
    Ref<SceneObject> child;
    // Fill colour above the low mark: white with a worker, black without.
    Color fullColor = Color::White();
    float healValue = 0;
    float hp_max_val = 0;
    bool isSitting = false;
    RoutineId warningStartAnimCoroutine;
    bool warningStartAnimCoroutineBool = false;
    // The starving reaction has been made since the last tomato.
    bool warningShowed = false;
    // Where the bar was last put to follow its target, and its transform version then.
    bool followed_ = false;
    Vector3 followedAt_;
    uint64_t followedVersion_ = 0;
    // UI-model twins of the three pictures, when the template uses them.
    Ref<UiImage> fillImage;
    Ref<UiImage> frameImage;
    Ref<UiImage> warningImage;
    AnimatorParameter workerSpeed_{"speed"};
    // What the frame, the fill and the content were last set to show. Only the bar writes
    // them, so while the value stays on the same side of every mark with the same fill, there
    // is nothing to write; the value, and so the fill, sits at one while the bar is hidden,
    // which is most of the time.
    struct Display {
        bool worker = false;
        bool below = false;  // under SHOW_BELOW
        bool low = false;    // at or under LOW_HP
        uint32_t fractionBits = 0;
        bool operator==(const Display&) const = default;
    };
    Display shown_;
    bool shownValid_ = false;
};

}  // namespace outpost
