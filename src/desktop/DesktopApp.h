#pragma once

// The windowed game: an SDL2 window with an OpenGL 3.3 core context, the game session stepped
// with each frame's real time, the scene drawn by SceneRenderer and the UI by UiOverlay,
// mouse and touch turned into the game's touch input, sound through SdlAudio.
//
// Runs the frame loop on the calling thread until the window closes (or, for screenshots and
// benchmarks, for a fixed number of frames of exactly 1/60 s each).

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "desktop/DesktopAdPlatform.h"
#include "platform/Input.h"
#include "session/GameSession.h"

namespace outpost {

struct DesktopOptions {
    int width = 1280;
    int height = 720;
    bool fullscreen = false;
    // Set: after `frames` frames, save the picture here and exit.
    std::string screenshot;
    // Also print a colour census of the screenshot (for the smoke test).
    bool screenshotStats = false;
    // > 0: run exactly this many frames of 1/60 s, then exit.
    int frames = 0;
    // > 0: run this many frames as fast as possible and print the frame rate.
    int benchmarkFrames = 0;
    // Touches played into the window as its pointer, at their times since the start (the HUD
    // takes those that land on it, as it takes the mouse's).
    std::vector<ScriptedInput::Event> touches;
    // Open the tuning panel at the start (unlocking it) on this page; -1 leaves it closed.
    int openTuning = -1;
    SessionOptions session;
    // The window's own ad platform.
    DesktopAdPlatform::Options ads;
    // >= 0: this many seconds in, a rewarded video starts on its own, as the depot would ask
    // for one (for screenshots of the clip); its answer is printed.
    double showAdAt = -1;
};

class DesktopApp {
public:
    // Frame steps longer than this (a debugger stop, a dragged window) are cut short, so the
    // game never jumps ahead by seconds in one frame.
    static constexpr float MAX_FRAME_STEP = 0.1f;
    static constexpr float FIXED_FRAME_STEP = 1.0f / 60;
    static constexpr int DEFAULT_SCREENSHOT_FRAMES = 60;
    // Frames run before the benchmark clock starts (shader compilation, first uploads).
    static constexpr int BENCHMARK_WARMUP_FRAMES = 10;

    explicit DesktopApp(DesktopOptions options);
    ~DesktopApp();
    DesktopApp(const DesktopApp&) = delete;
    DesktopApp& operator=(const DesktopApp&) = delete;

    // Opens the window, loads the level with `builder` and plays. Returns the exit code; a
    // window or context that cannot be made is a message on standard error and 1, and so is a
    // level that `loaded` (if given) says did not load, rather than an empty world.
    int Run(std::function<void(Scene&)> builder, std::function<bool()> loaded = nullptr);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// Parses "WxH" (e.g. "1280x720"); false for anything else or sizes outside 64..16384.
bool ParseWindowSize(const std::string& text, int& width, int& height);

}  // namespace outpost
