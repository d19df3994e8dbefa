/*
 * Paints a small RGBA icon without any image file: each pixel is tested against circles, triangles
 * and a rectangle in unit coordinates, and the last shape that covers it decides its colour.
 */
#include "desktop/WindowIcon.h"

#include <algorithm>
#include <cmath>

namespace outpost {

namespace {

struct Rgba {
    uint8_t r, g, b, a;
};

// Inside the triangle a-b-c (any winding).
bool InTriangle(float px, float py, float ax, float ay, float bx, float by, float cx, float cy) {
    // The sign of this cross product tells on which side of an edge the point lies. Two opposite
    // signs put the point outside; a zero, exactly on an edge line, does not count against it.
    auto side = [&](float x0, float y0, float x1, float y1) {
        return (px - x1) * (y0 - y1) - (x0 - x1) * (py - y1);
    };
    float d1 = side(ax, ay, bx, by), d2 = side(bx, by, cx, cy), d3 = side(cx, cy, ax, ay);
    bool negative = d1 < 0 || d2 < 0 || d3<0, positive = d1> 0 || d2 > 0 || d3 > 0;
    return !(negative && positive);
}

}  // namespace

std::vector<uint8_t> WindowIcon::Paint() {
    std::vector<uint8_t> pixels(static_cast<size_t>(SIZE * SIZE * 4), 0);
    const Rgba badge{22, 34, 62, 255}, rim{70, 110, 170, 255}, body{236, 238, 242, 255},
        red{220, 64, 44, 255}, window{80, 160, 230, 255}, flame{255, 186, 60, 255};
    for (int y = 0; y < SIZE; ++y) {
        for (int x = 0; x < SIZE; ++x) {
            // The unit square, y down, sampled at the pixel's centre.
            float u = (static_cast<float>(x) + 0.5f) / SIZE,
                  v = (static_cast<float>(y) + 0.5f) / SIZE;
            float r = std::hypot(u - 0.5f, v - 0.5f);
            // Pixels at 0.49 or further from the centre keep alpha 0, so the square's corners stay
            // transparent.
            Rgba c{0, 0, 0, 0};
            if (r < 0.49f) c = r > 0.45f ? rim : badge;
            // The rocket is confined to the disc within the rim. The window has to come after the
            // body, which covers the same spot.
            if (r < 0.45f) {
                if (InTriangle(u, v, 0.44f, 0.74f, 0.56f, 0.74f, 0.5f, 0.9f)) c = flame;
                if (InTriangle(u, v, 0.4f, 0.52f, 0.28f, 0.76f, 0.4f, 0.7f) ||
                    InTriangle(u, v, 0.6f, 0.52f, 0.72f, 0.76f, 0.6f, 0.7f))
                    c = red;
                if (u > 0.4f && u < 0.6f && v > 0.3f && v < 0.74f) c = body;
                if (InTriangle(u, v, 0.5f, 0.1f, 0.4f, 0.3f, 0.6f, 0.3f)) c = red;
                if (std::hypot(u - 0.5f, v - 0.44f) < 0.055f) c = window;
            }
            uint8_t* p = &pixels[static_cast<size_t>((y * SIZE + x) * 4)];
            p[0] = c.r, p[1] = c.g, p[2] = c.b, p[3] = c.a;
        }
    }
    return pixels;
}

}  // namespace outpost
