/*
 * Copies the rendered frame out of OpenGL into a top-down RGB buffer that WritePng later encodes,
 * so only the read needs a GL context.
 */
#include "desktop/Screenshot.h"

#include <epoxy/gl.h>
#include <stb_image_write.h>

#include <cerrno>
#include <cstring>

namespace outpost {

Screenshot Screenshot::ReadBackBuffer(int width, int height) {
    Screenshot shot;
    shot.width = width;
    shot.height = height;
    size_t row = static_cast<size_t>(width) * 3;
    std::vector<uint8_t> bottomUp(row * static_cast<size_t>(height));
    // Rows must be tightly packed: at the default alignment of 4, a width of 1281 would take 3844
    // bytes per row instead of 3843 and overrun the buffer.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, bottomUp.data());
    // OpenGL counts rows from the bottom, image files from the top.
    shot.rgb.resize(bottomUp.size());
    for (int y = 0; y < height; ++y) {
        std::memcpy(shot.rgb.data() + static_cast<size_t>(y) * row,
                    bottomUp.data() + static_cast<size_t>(height - 1 - y) * row, row);
    }
    return shot;
}

bool Screenshot::WritePng(const std::string& path, std::string& error) const {
    // Cleared so that a stale errno is not reported as the reason; bad dimensions leave it 0 and
    // the message ends at the path.
    errno = 0;
    if (width <= 0 || height <= 0 ||
        !stbi_write_png(path.c_str(), width, height, 3, rgb.data(), width * 3)) {
        error = "could not write " + path + (errno ? std::string(": ") + std::strerror(errno) : "");
        return false;
    }
    return true;
}

}  // namespace outpost
