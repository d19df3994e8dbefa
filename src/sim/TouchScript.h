#pragma once

// A script of touches for a headless run: when the primary touch goes down, is held (moved)
// and goes up, and where on the screen. Two forms, chosen by the first character:
//
// Text, one touch event a line; blank lines and lines starting with '#' are skipped:
//     # seconds  phase  x     y
//     0.5        down   640   360
//     0.9        held   760   360
//     2.0        up     760   360
//
// JSON, a list of events (or an object with the list under "touches"):
//     [{"time": 0.5, "phase": "down", "x": 640, "y": 360}, ...]
//
// `time` is seconds of real time since the run started (not below 0), `phase` one of down,
// held, up, and x, y the screen position in pixels with y pointing up, within the screen.

#include <optional>
#include <string>
#include <vector>

#include "platform/Input.h"

namespace outpost {

struct TouchScreen {
    float width = 1280;
    float height = 720;
};

// The events of `text`, or nullopt with `error` telling what is wrong and where.
std::optional<std::vector<ScriptedInput::Event>> ParseTouchScript(const std::string& text,
                                                                  TouchScreen screen,
                                                                  std::string& error);
// The same for a file; `error` names the file.
std::optional<std::vector<ScriptedInput::Event>> LoadTouchScript(const std::string& path,
                                                                 TouchScreen screen,
                                                                 std::string& error);

}  // namespace outpost
