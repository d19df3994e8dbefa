#include "desktop/SoundMixer.h"

#include <algorithm>
#include <cmath>

namespace outpost {

std::vector<float> SoundMixer::SynthesizeCoin(int sampleRate) {
    // B5 then E6: the classic rising pickup interval, bright enough to cut through.
    constexpr double FIRST_HZ = 987.77, SECOND_HZ = 1318.51;
    constexpr double FIRST_SECONDS = 0.07, TOTAL_SECONDS = 0.42;
    constexpr double PI = 3.14159265358979323846;
    size_t count = static_cast<size_t>(TOTAL_SECONDS * sampleRate);
    size_t split = static_cast<size_t>(FIRST_SECONDS * sampleRate);
    std::vector<float> s(count);
    double phase = 0;
    for (size_t i = 0; i < count; ++i) {
        double t = static_cast<double>(i) / sampleRate;
        bool first = i < split;
        double hz = first ? FIRST_HZ : SECOND_HZ;
        // Continuous phase across the switch avoids a click.
        phase += 2 * PI * hz / sampleRate;
        double local = first ? t : t - FIRST_SECONDS;
        double envelope = first ? 1.0 : std::exp(-local * 9.0);
        // A few milliseconds of attack and release keep the edges silent.
        double edge = std::min({1.0, t / 0.003, (TOTAL_SECONDS - t) / 0.01});
        double tone = std::sin(phase) + 0.25 * std::sin(2 * phase);
        s[i] = static_cast<float>(0.3 * envelope * std::max(edge, 0.0) * tone);
    }
    return s;
}

int SoundMixer::AddClip(std::vector<float> samples) {
    clips_.push_back(std::move(samples));
    return static_cast<int>(clips_.size() - 1);
}

void SoundMixer::Play(int clip, float pitch) {
    if (clip < 0 || clip >= static_cast<int>(clips_.size()) || !(pitch > 0)) return;
    if (voices_.size() >= MAX_VOICES) voices_.erase(voices_.begin());
    voices_.push_back({clip, 0.0, static_cast<double>(pitch)});
}

void SoundMixer::Mix(float* out, size_t frames) {
    for (Voice& v : voices_) {
        const std::vector<float>& src = clips_[v.clip];
        size_t last = src.size();
        for (size_t i = 0; i < frames; ++i) {
            size_t at = static_cast<size_t>(v.position);
            if (at + 1 >= last) {
                v.position = static_cast<double>(last);
                break;
            }
            double frac = v.position - static_cast<double>(at);
            out[i] += static_cast<float>(src[at] + (src[at + 1] - src[at]) * frac);
            v.position += v.rate;
        }
    }
    voices_.erase(
        std::remove_if(voices_.begin(), voices_.end(),
                       [&](const Voice& v) { return v.position + 1 >= clips_[v.clip].size(); }),
        voices_.end());
    for (size_t i = 0; i < frames; ++i)
        out[i] = std::clamp(out[i], -1.0f, 1.0f);
}

double SoundMixer::Duration(int clip, float pitch) const {
    if (clip < 0 || clip >= static_cast<int>(clips_.size()) || !(pitch > 0)) return 0;
    return static_cast<double>(clips_[clip].size()) / sampleRate_ / pitch;
}

}  // namespace outpost
