#pragma once

// The window's icon, painted in code: a white rocket with a red nose and fins rising from a
// flame, on a round night-blue badge. RGBA, rows top to bottom.

#include <cstdint>
#include <vector>

namespace outpost {

struct WindowIcon {
    static constexpr int SIZE = 64;
    // SIZE x SIZE pixels, 4 bytes each (r, g, b, a).
    static std::vector<uint8_t> Paint();
};

}  // namespace outpost
