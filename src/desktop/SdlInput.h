#pragma once

// The window's touch input: the left mouse button, or the first finger on a touch screen, is
// the primary touch. The window loop hands over the events the UI did not take; BeginFrame
// applies them at the start of the game frame, at most one press or release per frame, so a
// click faster than a frame is still seen down in one frame and up in the next.
//
// Positions are window pixels with y pointing up (the SDL events count y down).

#include <SDL.h>

#include <deque>

#include "platform/Input.h"

namespace outpost {

class SdlInput final : public Input {
public:
    void BeginFrame(double unscaledTime) override;
    bool TouchDown() const override { return down_; }
    bool TouchHeld() const override { return held_; }
    bool TouchUp() const override { return up_; }
    Vector2 TouchPosition() const override { return position_; }
    float ScreenWidth() const override { return width_; }
    float ScreenHeight() const override { return height_; }

    void SetScreenSize(float width, float height) { width_ = width, height_ = height; }

    // Converts an SDL position (y down, window pixels) into the game's (y up).
    Vector2 FromWindow(float x, float y) const { return {x, height_ - y}; }

    // The primary touch as the window sees it; queued for the next BeginFrame.
    void Press(Vector2 position);
    void Move(Vector2 position);
    void Release(Vector2 position);
    // Releases a held touch (focus lost, the UI took the pointer).
    void Cancel();

    // A finger counts only while it is the one that started the touch.
    bool OwnsFinger(SDL_FingerID finger) const { return fingerActive_ && finger_ == finger; }
    void TakeFinger(SDL_FingerID finger) { finger_ = finger, fingerActive_ = true; }
    void DropFinger() { fingerActive_ = false; }
    bool FingerActive() const { return fingerActive_; }

    // Whether the touch is down as far as the window knows (queued events included).
    bool PendingHeld() const { return pendingHeld_; }
    // Where the current touch went down (for the joystick), valid while TouchHeld.
    Vector2 DownPosition() const { return downPosition_; }

private:
    enum class Kind { Down, Up, Move };
    struct Pending {
        Kind kind;
        Vector2 position;
    };

    float width_ = 1280, height_ = 720;
    bool down_ = false, held_ = false, up_ = false;
    bool pendingHeld_ = false;
    Vector2 position_, downPosition_;
    Vector2 latest_;  // the newest position handed over, applied or not
    std::deque<Pending> queue_;
    SDL_FingerID finger_ = 0;
    bool fingerActive_ = false;
};

}  // namespace outpost
