#include "desktop/SdlInput.h"

namespace outpost {

void SdlInput::BeginFrame(double /*unscaledTime*/) {
    down_ = up_ = false;
    bool transition = false;
    while (!queue_.empty()) {
        Pending& p = queue_.front();
        if (p.kind == Kind::Move) {
            position_ = p.position;
            queue_.pop_front();
            continue;
        }
        // One press or release per frame; the next waits for the next frame.
        if (transition) break;
        if (p.kind == Kind::Down && !held_) {
            down_ = held_ = true;
            downPosition_ = p.position;
            transition = true;
        } else if (p.kind == Kind::Up && held_) {
            up_ = true;
            held_ = false;
            transition = true;
        }
        position_ = p.position;
        queue_.pop_front();
    }
}

void SdlInput::Press(Vector2 position) {
    latest_ = position;
    if (pendingHeld_) return;
    pendingHeld_ = true;
    queue_.push_back({Kind::Down, position});
}

void SdlInput::Move(Vector2 position) {
    latest_ = position;
    // Consecutive moves collapse into the last one: only the position at the frame matters.
    if (!queue_.empty() && queue_.back().kind == Kind::Move)
        queue_.back().position = position;
    else
        queue_.push_back({Kind::Move, position});
}

void SdlInput::Release(Vector2 position) {
    latest_ = position;
    if (!pendingHeld_) return;
    pendingHeld_ = false;
    queue_.push_back({Kind::Up, position});
}

void SdlInput::Cancel() {
    fingerActive_ = false;
    Release(latest_);
}

}  // namespace outpost
