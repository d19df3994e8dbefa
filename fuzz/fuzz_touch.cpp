// Touch scripts given with --input, as text lines or JSON: refused with a printable message,
// or events that lie on the screen at times not below 0.

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "sim/TouchScript.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace outpost;
    const std::string text(reinterpret_cast<const char*>(data), size);
    const TouchScreen screen{1280, 720};
    std::string error;
    auto events = ParseTouchScript(text, screen, error);
    if (!events) {
        for (unsigned char c : error) {
            if (c < 0x20 || c == 0x7f) std::abort();
        }
        return 0;
    }
    for (const auto& e : *events) {
        if (!std::isfinite(e.time) || e.time < 0) std::abort();
        if (e.position.x < 0 || e.position.y < 0 || e.position.x > 1280 || e.position.y > 720)
            std::abort();
    }
    return 0;
}
