#pragma once

// A colour census of a screenshot, for the windowed smoke test: which colours cover how much
// of the picture. Pure: works on any RGB buffer.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace outpost {

struct Rgb {
    uint8_t r = 0, g = 0, b = 0;
    bool operator==(const Rgb&) const = default;
};

class PixelStats {
public:
    struct Entry {
        Rgb colour;
        size_t count;
    };

    // `rgb` holds width x height pixels, three bytes each.
    PixelStats(const std::vector<uint8_t>& rgb, int width, int height);

    size_t PixelCount() const { return pixels_; }
    size_t DistinctColours() const { return sorted_.size(); }
    // Colours by pixel count, most frequent first (ties by colour value, so output is stable).
    const std::vector<Entry>& ByFrequency() const { return sorted_; }
    // Share (0..1) of the pixels within `tolerance` of `colour` on every channel.
    double ShareNear(Rgb colour, int tolerance) const;
    // Printable census: pixel count, distinct colours, the `top` most frequent colours with
    // their shares, and the share near `reference` if given, one fact per line.
    std::string Report(size_t top, const Rgb* reference, int tolerance) const;

private:
    size_t pixels_ = 0;
    std::vector<Entry> sorted_;
};

}  // namespace outpost
