/*
 * Merges timed script events and direct calls into one queue, which BeginFrame drains into the
 * per-frame down_ and up_ flags, the lasting held_ state and position_. Press, Move and Release
 * only queue, so they take effect at a later BeginFrame. Script events that come due line up
 * behind calls already waiting.
 */
#include <algorithm>

#include "platform/Input.h"

namespace outpost {

void ScriptedInput::BeginFrame(double unscaledTime) {
    while (next_ < script_.size() && script_[next_].time <= unscaledTime) {
        const Event& e = script_[next_++];
        Kind kind = e.phase == Phase::Down ? Kind::Down
                    : e.phase == Phase::Up ? Kind::Up
                                           : Kind::Held;
        queue_.push_back({kind, e.position});
    }

    down_ = up_ = false;
    bool edgeThisFrame = false;
    while (!queue_.empty()) {
        const Pending p = queue_.front();
        bool pressing = p.kind == Kind::Down || p.kind == Kind::Held;
        // Held with no press before it counts as a press; Down while held only updates the
        // position. Press and Release queued together give down_ in one frame, up_ in the next.
        bool edge = pressing ? !held_ : p.kind == Kind::Up && held_;
        // A second press or release in one frame would cancel the first one unseen: it waits
        // for the next frame, and so does everything queued after it.
        if (edge && edgeThisFrame) break;
        queue_.pop_front();
        edgeThisFrame = edgeThisFrame || edge;
        if (p.hasPosition && (pressing || p.kind == Kind::Move || edge)) position_ = p.position;
        if (edge) {
            held_ = pressing;
            down_ = pressing;
            up_ = !pressing;
        }
    }
}

void ScriptedInput::Press(Vector2 position) {
    queue_.push_back({Kind::Down, position});
}

void ScriptedInput::Move(Vector2 position) {
    queue_.push_back({Kind::Move, position});
}

void ScriptedInput::Release() {
    queue_.push_back({Kind::Up, {}, false});
}

void ScriptedInput::SetScript(std::vector<Event> events) {
    // Stable, so a Down and Up with equal times keep their given order.
    std::stable_sort(events.begin(), events.end(),
                     [](const Event& a, const Event& b) { return a.time < b.time; });
    script_ = std::move(events);
    next_ = 0;
}

}  // namespace outpost
