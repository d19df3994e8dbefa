/*
 * Synthesises the game's sounds as float samples and mixes them into one stream. The synthesis
 * functions need no mixer; their result goes to AddClip, and the id it returns is what Play and
 * SetLoop take. Those two only record what should sound: the samples are produced in Mix, which
 * advances the voices and the loop. Nothing here locks, so calls that change clips, voices or the
 * loop must not overlap with Mix.
 */
#include "desktop/SoundMixer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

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
        // The first tone holds its level; the second decays from its own start, down to about 0.04
        // by the end of the clip.
        double envelope = first ? 1.0 : std::exp(-local * 9.0);
        // A few milliseconds of attack and release keep the edges silent.
        double edge = std::min({1.0, t / 0.003, (TOTAL_SECONDS - t) / 0.01});
        // The two partials reach at most 1.25 together, so with the 0.3 gain a sample stays within
        // 0.375.
        double tone = std::sin(phase) + 0.25 * std::sin(2 * phase);
        s[i] = static_cast<float>(0.3 * envelope * std::max(edge, 0.0) * tone);
    }
    return s;
}

namespace {

constexpr double PI = 3.14159265358979323846;

// Attack and release ramps of a few milliseconds keep a clip's edges silent.
double Edges(double t, double total, double attack = 0.003, double release = 0.01) {
    // The outer max matters as well as the ramps: a time before the start or after the end gives
    // 0, not a negative gain. Callers that round a note's start down to a whole sample rely on
    // this.
    return std::max(0.0, std::min({1.0, t / attack, (total - t) / release}));
}

// Deterministic white noise in -1..1.
class Noise {
public:
    double Next() {
        // Unsigned arithmetic wraps modulo 2^32, which the generator depends on. The fixed start
        // state makes each new Noise repeat the same sequence.
        state_ = state_ * 1664525u + 1013904223u;
        // The upper 24 bits are used: 0 maps to -1, 2^23 to 0, and the largest value to just under
        // 1.
        return static_cast<double>(state_ >> 8) / static_cast<double>(1u << 23) - 1.0;
    }

private:
    uint32_t state_ = 0x9E3779B9u;
};

// A tone whose frequency glides from `from` to `to` Hz, shaped by `envelope(t)`.
template <typename Envelope>
std::vector<float> Glide(int rate, double seconds, double from, double to, double gain,
                         Envelope envelope) {
    size_t count = static_cast<size_t>(seconds * rate);
    std::vector<float> s(count);
    double phase = 0;
    for (size_t i = 0; i < count; ++i) {
        double t = static_cast<double>(i) / rate;
        double hz = from + (to - from) * (t / seconds);
        // The phase is summed sample by sample because the frequency changes; computing sin(2 * PI
        // * hz * t) directly would sweep at the wrong rate.
        phase += 2 * PI * hz / rate;
        double tone = std::sin(phase) + 0.2 * std::sin(2 * phase);
        s[i] = static_cast<float>(gain * envelope(t) * Edges(t, seconds) * tone);
    }
    return s;
}

}  // namespace

std::vector<float> SoundMixer::SynthesizePickUp(int sampleRate) {
    // Rises exactly one octave, while the envelope falls to about 0.14 by the end.
    return Glide(sampleRate, 0.11, 640, 1280, 0.22, [](double t) { return std::exp(-t * 18); });
}

std::vector<float> SoundMixer::SynthesizeHandOver(int sampleRate) {
    return Glide(sampleRate, 0.14, 520, 240, 0.3, [](double t) { return std::exp(-t * 24); });
}

std::vector<float> SoundMixer::SynthesizeLevelUp(int sampleRate) {
    // C5 E5 G5 C6, each note ringing on under the next.
    const double notes[] = {523.25, 659.25, 783.99, 1046.5};
    constexpr double STEP = 0.085, TOTAL = 0.75;
    size_t count = static_cast<size_t>(TOTAL * sampleRate);
    std::vector<float> s(count, 0.0f);
    for (int n = 0; n < 4; ++n) {
        // Notes start at 0, 0.085, 0.17 and 0.255 s, and all run to the end of the clip, so the
        // last one has 0.495 s to ring.
        double start = STEP * n;
        // The start is rounded down: at 44100 Hz the second note begins at sample 3748 rather than
        // 3748.5, so its first t is slightly negative and Edges silences it.
        for (size_t i = static_cast<size_t>(start * sampleRate); i < count; ++i) {
            double t = static_cast<double>(i) / sampleRate - start;
            double tone = std::sin(2 * PI * notes[n] * t) + 0.3 * std::sin(4 * PI * notes[n] * t);
            s[i] += static_cast<float>(0.16 * std::exp(-t * 6) * Edges(t, TOTAL - start) * tone);
        }
    }
    return s;
}

std::vector<float> SoundMixer::SynthesizeResearch(int sampleRate) {
    // E6 then B6, with the inharmonic partials that make a bell.
    const double notes[] = {1318.5, 1975.5};
    const double partials[] = {1.0, 2.76, 5.4};
    const double weights[] = {1.0, 0.4, 0.15};
    constexpr double TOTAL = 1.1;
    size_t count = static_cast<size_t>(TOTAL * sampleRate);
    std::vector<float> s(count, 0.0f);
    for (int n = 0; n < 2; ++n) {
        double start = 0.16 * n;
        for (size_t i = static_cast<size_t>(start * sampleRate); i < count; ++i) {
            double t = static_cast<double>(i) / sampleRate - start;
            double v = 0;
            // Higher partials die away faster, at rates 3, 6 and 9 per second, so the strike is
            // bright and the tail is close to a pure tone.
            for (int k = 0; k < 3; ++k)
                v += weights[k] * std::sin(2 * PI * notes[n] * partials[k] * t) *
                     std::exp(-t * (3 + 3 * k));
            s[i] += static_cast<float>(0.13 * Edges(t, TOTAL - start, 0.002, 0.05) * v);
        }
    }
    return s;
}

std::vector<float> SoundMixer::SynthesizeLaunch(int sampleRate) {
    constexpr double TOTAL = 2.6;
    size_t count = static_cast<size_t>(TOTAL * sampleRate);
    std::vector<float> s(count);
    Noise noise;
    double low = 0, phase = 0;
    for (size_t i = 0; i < count; ++i) {
        double t = static_cast<double>(i) / sampleRate;
        // Noise through a low-pass that opens as the engines build up.
        double cutoff = 120 + 900 * std::min(t / 1.2, 1.0);
        // Coefficient of a one-pole low-pass for this cutoff, recomputed per sample because the
        // cutoff climbs from 120 to 1020 Hz over the first 1.2 s.
        double a = 1 - std::exp(-2 * PI * cutoff / sampleRate);
        low += a * (noise.Next() - low);
        // A drone under the noise, rising from 55 to 85 Hz over the clip.
        phase += 2 * PI * (55 + 30 * t / TOTAL) / sampleRate;
        // Builds up for 0.6 s, holds until 1.4 s, then decays to about 0.07 by 2.6 s, where the
        // release ramp ends it.
        double swell = std::min(t / 0.6, 1.0) * std::exp(-std::max(t - 1.4, 0.0) * 2.2);
        s[i] = static_cast<float>(Edges(t, TOTAL, 0.01, 0.2) * swell *
                                  (0.9 * low + 0.18 * std::sin(phase)));
    }
    return s;
}

std::vector<float> SoundMixer::SynthesizeClick(int sampleRate) {
    return Glide(sampleRate, 0.035, 2100, 1500, 0.18, [](double t) { return std::exp(-t * 120); });
}

std::vector<float> SoundMixer::SynthesizeAmbient(int sampleRate) {
    // Every slow movement completes whole cycles in the loop, so the seam is inaudible; the
    // noise's own seam is hidden by fading its tail into its head.
    constexpr double TOTAL = 8.0, SEAM = 0.5;
    size_t count = static_cast<size_t>(TOTAL * sampleRate);
    size_t seam = static_cast<size_t>(SEAM * sampleRate);
    // The extra half second continues the noise past the loop's end and is used up by the
    // crossfade below.
    std::vector<double> wind(count + seam);
    Noise noise;
    double low = 0, lower = 0;
    const double a = 1 - std::exp(-2 * PI * 420.0 / sampleRate);
    for (double& w : wind) {
        low += a * (noise.Next() - low);
        // A second pass through the same filter makes the roll-off steeper and the wind duller.
        lower += a * (low - lower);
        w = lower;
    }
    for (size_t i = 0; i < seam; ++i) {
        double k = static_cast<double>(i) / static_cast<double>(seam);
        // At i = 0 the result is wind[count], the sample that naturally follows wind[count - 1],
        // so the jump from the loop's end to its start is continuous. The original head has taken
        // over fully once the seam is past.
        wind[i] = wind[i] * k + wind[count + i] * (1 - k);
    }
    std::vector<float> s(count);
    for (size_t i = 0; i < count; ++i) {
        double t = static_cast<double>(i) / sampleRate;
        // One and three cycles in 8 s; the hum below fits 880 and 1320 cycles, with its swells at
        // two and four. Changing TOTAL or a frequency must keep these whole.
        double gust = 0.6 + 0.4 * std::sin(2 * PI * t / TOTAL) * std::sin(2 * PI * 3 * t / TOTAL);
        double hum = std::sin(2 * PI * 110 * t) * (0.6 + 0.4 * std::sin(2 * PI * t / 4)) +
                     0.5 * std::sin(2 * PI * 165 * t) * (0.6 + 0.4 * std::cos(2 * PI * t / 2));
        s[i] = static_cast<float>(0.16 * gust * wind[i] + 0.012 * hum);
    }
    return s;
}

void SoundMixer::SetLoop(int clip) {
    // Stopping only clears the flag: loop_ and its gain stay, so that Mix can still fade the clip
    // out. Empty clips are refused here because Mix reads a sample before it checks for the wrap.
    if (clip < 0 || clip >= static_cast<int>(clips_.size()) || clips_[clip].empty()) {
        loopOn_ = false;
        return;
    }
    // Asking for the same clip again keeps its position and gain, so a fade-out under way turns
    // round from where it is.
    if (clip != loop_) {
        loop_ = clip;
        loopPosition_ = 0;
        loopGain_ = 0;
    }
    loopOn_ = true;
}

int SoundMixer::AddClip(std::vector<float> samples) {
    // Ids are indices into this list, so clips must not be removed or reordered.
    clips_.push_back(std::move(samples));
    return static_cast<int>(clips_.size() - 1);
}

void SoundMixer::Play(int clip, float pitch) {
    // Written as !(pitch > 0) so that NaN is refused too; a rate of zero or less would never reach
    // the end of the clip.
    if (clip < 0 || clip >= static_cast<int>(clips_.size()) || !(pitch > 0)) return;
    // Voices stay in start order, so the first is the oldest.
    if (voices_.size() >= MAX_VOICES) voices_.erase(voices_.begin());
    voices_.push_back({clip, 0.0, static_cast<double>(pitch)});
}

void SoundMixer::Mix(float* out, size_t frames) {
    for (Voice& v : voices_) {
        const std::vector<float>& src = clips_[v.clip];
        size_t last = src.size();
        for (size_t i = 0; i < frames; ++i) {
            size_t at = static_cast<size_t>(v.position);
            // Interpolation needs the following sample too, so a voice ends when it reaches the
            // last one. Moving the position to the end makes the removal below drop it; an empty
            // clip ends here at once.
            if (at + 1 >= last) {
                v.position = static_cast<double>(last);
                break;
            }
            double frac = v.position - static_cast<double>(at);
            // Linear interpolation between neighbours: position 2.25 gives src[2] plus a quarter
            // of the step to src[3].
            out[i] += static_cast<float>(src[at] + (src[at + 1] - src[at]) * frac);
            ++effectSamples_;
            v.position += v.rate;
        }
    }
    voices_.erase(
        std::remove_if(voices_.begin(), voices_.end(),
                       [&](const Voice& v) { return v.position + 1 >= clips_[v.clip].size(); }),
        voices_.end());
    // A loop that was switched off is still mixed until its gain has fallen to 0.
    if (loop_ >= 0 && (loopOn_ || loopGain_ > 0)) {
        const std::vector<float>& src = clips_[loop_];
        const double step = 1.0 / (LOOP_FADE * sampleRate_);
        size_t at = static_cast<size_t>(loopPosition_);
        for (size_t i = 0; i < frames; ++i) {
            // The gain moves per sample, not per call, so the fade does not depend on the buffer
            // size: at 44100 Hz a full fade takes 17640 frames.
            loopGain_ = std::clamp(loopGain_ + (loopOn_ ? step : -step), 0.0, 1.0);
            out[i] += static_cast<float>(src[at] * loopGain_);
            if (++at >= src.size()) at = 0;
        }
        loopPosition_ = static_cast<double>(at);
    }
    // Clamped last, once voices and loop are summed, since overlapping sounds can exceed the -1..1
    // range.
    for (size_t i = 0; i < frames; ++i)
        out[i] = std::clamp(out[i], -1.0f, 1.0f);
}

double SoundMixer::Duration(int clip, float pitch) const {
    if (clip < 0 || clip >= static_cast<int>(clips_.size()) || !(pitch > 0)) return 0;
    // A higher pitch shortens the clip: 44100 samples at 44100 Hz last 1 s at pitch 1 and 0.5 s at
    // pitch 2.
    return static_cast<double>(clips_[clip].size()) / sampleRate_ / pitch;
}

}  // namespace outpost
