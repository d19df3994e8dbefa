#pragma once

// Shared easing and list helpers of the effects: the two halves of the smooth step the
// firework pieces ease with, a component-wise smooth step between two points, and in-place
// shuffles. Nothing of the game calls the shuffles; they are kept for effects to come.

#include <string>
#include <utility>
#include <vector>

#include "platform/Math.h"
#include "platform/Random.h"
#include "platform/Scene.h"

namespace outpost {

class Epicmoment : public Component {
public:
    // The second half of the smooth step: fast at first, slowing to a stop at t = 1.
    static float HalfSmoothTo(float x, float y, float t);
    // The first half: starting slowly, fastest at t = 1.
    static float HalfSmoothFrom(float x, float y, float t);
    // Smooth step of each coordinate, t clamped to 0..1.
    static Vector3 SmoothStep(Vector3 a, Vector3 b, float t);

    // Swaps each position with a position drawn uniformly from the whole list (not the
    // unbiased shuffle; kept as the effects were tuned with it).
    template <typename T>
    static void Shuffle(std::vector<T>& list, Random& random) {
        const int n = static_cast<int>(list.size());
        for (int i = 0; i < n; ++i)
            std::swap(list[static_cast<size_t>(i)],
                      list[static_cast<size_t>(random.RangeInt(0, n))]);
    }
    static void Shuffle(std::vector<int>& list, Random& random) { Shuffle<int>(list, random); }
    static void Shuffle(std::vector<float>& list, Random& random) { Shuffle<float>(list, random); }
    static void Shuffle(std::vector<std::string>& list, Random& random) {
        Shuffle<std::string>(list, random);
    }
};

}  // namespace outpost
