#pragma once

// Touch input: the primary touch (the left mouse button on the desktop) and the screen size.
// Positions are in screen pixels with y pointing up.

#include <deque>
#include <vector>

#include "platform/Math.h"

namespace outpost {

class Input {
public:
    virtual ~Input() = default;
    // Samples the device; the scene calls this once at the start of every frame, so the
    // answers below stay the same for the whole frame.
    virtual void BeginFrame(double unscaledTime) = 0;
    virtual bool TouchDown() const = 0;  // the primary touch went down this frame
    virtual bool TouchHeld() const = 0;  // the primary touch is down (also in its first frame)
    virtual bool TouchUp() const = 0;    // the primary touch was released this frame
    virtual Vector2 TouchPosition() const = 0;
    virtual float ScreenWidth() const = 0;
    virtual float ScreenHeight() const = 0;
};

// Input driven by a script of touches (tests, the headless runner, the autopilot). Either
// push state directly each frame (Press / Move / Release) or give a timed script.
class ScriptedInput final : public Input {
public:
    enum class Phase { Down, Held, Up };
    struct Event {
        double time;  // unscaled seconds since start
        Phase phase;
        Vector2 position;
    };

    ScriptedInput(float width = 1280, float height = 720) : width_(width), height_(height) {}

    void BeginFrame(double unscaledTime) override;
    bool TouchDown() const override { return down_; }
    bool TouchHeld() const override { return held_; }
    bool TouchUp() const override { return up_; }
    Vector2 TouchPosition() const override { return position_; }
    float ScreenWidth() const override { return width_; }
    float ScreenHeight() const override { return height_; }
    void SetScreenSize(float w, float h) { width_ = w, height_ = h; }

    // Direct control: takes effect at the next BeginFrame, in call order. Move only changes
    // the position (a hovering mouse when no touch is down).
    void Press(Vector2 position);
    void Move(Vector2 position);
    void Release();

    // A timed script, sorted by time (equal times keep their order); events at or before the
    // frame's time apply at its BeginFrame, in order, after the direct calls. A Held event with
    // no touch down puts the touch down. A frame shows at most one press or release: a touch
    // that goes down and up between two frames is down in the first and released in the next,
    // so every tap is seen.
    void SetScript(std::vector<Event> events);
    // Every scripted event and direct call has been applied.
    bool ScriptFinished() const { return next_ >= script_.size() && queue_.empty(); }

private:
    enum class Kind { Down, Held, Up, Move };
    struct Pending {
        Kind kind;
        Vector2 position;
        bool hasPosition = true;
    };

    float width_, height_;
    bool down_ = false, held_ = false, up_ = false;
    Vector2 position_;
    std::deque<Pending> queue_;  // waiting to be applied, oldest first
    std::vector<Event> script_;
    size_t next_ = 0;
};

}  // namespace outpost
