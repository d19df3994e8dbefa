#pragma once

// The seeded random source. Every random draw of the game goes through it, so a headless run
// with the same seed and the same touches plays out the same.

#include <cstdint>
#include <random>

namespace outpost {

class Random {
public:
    explicit Random(uint64_t seed = 1) : engine_(seed) {}
    void Seed(uint64_t seed) { engine_.seed(seed); }
    // Uniform real in [min, max].
    float Range(float min, float max) {
        if (max <= min) return min;
        return min + (max - min) * static_cast<float>(Unit());
    }
    // Uniform integer in [min, max) (an empty range gives min).
    int RangeInt(int min, int maxExclusive) {
        if (maxExclusive <= min) return min;
        return min + static_cast<int>(engine_() % static_cast<uint64_t>(maxExclusive - min));
    }
    double Unit() { return static_cast<double>(engine_() >> 11) * (1.0 / 9007199254740992.0); }

private:
    std::mt19937_64 engine_;
};

}  // namespace outpost
