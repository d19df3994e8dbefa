/*
 * Reduces an RGB buffer to a table of its distinct colours with their pixel counts, built once in
 * the constructor and only read afterwards. Both queries work from that sorted table and the
 * stored pixel total, so their cost grows with the number of distinct colours and not with the
 * picture size.
 */
#include "desktop/PixelStats.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <unordered_map>

namespace outpost {

namespace {
uint32_t Pack(Rgb c) {
    return (uint32_t{c.r} << 16) | (uint32_t{c.g} << 8) | c.b;
}
}  // namespace

PixelStats::PixelStats(const std::vector<uint8_t>& rgb, int width, int height) {
    // Negative sizes count as zero, and a buffer shorter than width x height limits the census to
    // its whole triples, so the loop never reads past the end.
    size_t n = static_cast<size_t>(std::max(width, 0)) * static_cast<size_t>(std::max(height, 0));
    n = std::min(n, rgb.size() / 3);
    pixels_ = n;
    std::unordered_map<uint32_t, size_t> counts;
    for (size_t i = 0; i < n; ++i) {
        ++counts[Pack({rgb[3 * i], rgb[3 * i + 1], rgb[3 * i + 2]})];
    }
    sorted_.reserve(counts.size());
    for (auto [packed, count] : counts) {
        sorted_.push_back({{static_cast<uint8_t>(packed >> 16), static_cast<uint8_t>(packed >> 8),
                            static_cast<uint8_t>(packed)},
                           count});
    }
    // The map yields its entries in no fixed order; packed values are unique, so the tie-break
    // settles every position.
    std::sort(sorted_.begin(), sorted_.end(), [](const Entry& a, const Entry& b) {
        return a.count != b.count ? a.count > b.count : Pack(a.colour) < Pack(b.colour);
    });
}

// The tolerance is inclusive: with 2, a channel at 100 accepts 98 to 102. An empty picture gives 0
// instead of dividing by zero.
double PixelStats::ShareNear(Rgb colour, int tolerance) const {
    if (pixels_ == 0) return 0;
    size_t near = 0;
    for (const Entry& e : sorted_) {
        if (std::abs(e.colour.r - colour.r) <= tolerance &&
            std::abs(e.colour.g - colour.g) <= tolerance &&
            std::abs(e.colour.b - colour.b) <= tolerance)
            near += e.count;
    }
    return static_cast<double>(near) / static_cast<double>(pixels_);
}

std::string PixelStats::Report(size_t top, const Rgb* reference, int tolerance) const {
    std::string out;
    char line[128];
    std::snprintf(line, sizeof line, "pixels %zu\ndistinct %zu\n", pixels_, sorted_.size());
    out += line;
    // An entry exists only if a pixel was counted, so the division here never meets a zero total.
    for (size_t i = 0; i < std::min(top, sorted_.size()); ++i) {
        const Entry& e = sorted_[i];
        std::snprintf(line, sizeof line, "colour %d %d %d share %.4f\n", e.colour.r, e.colour.g,
                      e.colour.b, static_cast<double>(e.count) / static_cast<double>(pixels_));
        out += line;
    }
    if (reference) {
        std::snprintf(line, sizeof line, "ground %d %d %d share %.4f\n", reference->r, reference->g,
                      reference->b, ShareNear(*reference, tolerance));
        out += line;
    }
    return out;
}

}  // namespace outpost
