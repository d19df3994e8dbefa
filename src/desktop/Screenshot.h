#pragma once

// Reading the frame back and saving it as a PNG (the smoke test's evidence, the README's
// picture).

#include <cstdint>
#include <string>
#include <vector>

namespace outpost {

struct Screenshot {
    int width = 0, height = 0;
    std::vector<uint8_t> rgb;  // top row first, three bytes per pixel

    // The current read framebuffer (the back buffer before the swap), `width` x `height`
    // pixels from the lower left corner. Needs a current context.
    static Screenshot ReadBackBuffer(int width, int height);
    // False, with the reason in `error`, when the file cannot be written.
    bool WritePng(const std::string& path, std::string& error) const;
};

}  // namespace outpost
