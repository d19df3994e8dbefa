#pragma once

// Mixes one-shot clips into a mono float stream. Pure arithmetic, no device: SdlAudio runs it
// in the audio callback (under the device lock) and tests run it directly.

#include <cstddef>
#include <vector>

namespace outpost {

class SoundMixer {
public:
    // More simultaneous coins than this are inaudible anyway; dropping the oldest keeps the
    // callback's cost bounded however fast the game asks.
    static constexpr size_t MAX_VOICES = 16;

    explicit SoundMixer(int sampleRate) : sampleRate_(sampleRate) {}

    // The coin chime: two short tones a fourth apart, decaying, peak below 1. No asset file.
    static std::vector<float> SynthesizeCoin(int sampleRate);

    // Registers a clip under the next id (0, 1, ...). Kept for the mixer's life.
    int AddClip(std::vector<float> samples);
    // Starts a voice of `clip` at `pitch` (playback rate: 2 plays an octave up in half the
    // time). Unknown clips and non-positive pitches play nothing.
    void Play(int clip, float pitch);
    // Adds the live voices into `out` (which the caller has cleared) and retires finished ones.
    void Mix(float* out, size_t frames);

    size_t ActiveVoices() const { return voices_.size(); }
    int SampleRate() const { return sampleRate_; }
    // Seconds a clip lasts at a pitch.
    double Duration(int clip, float pitch) const;

private:
    struct Voice {
        int clip;
        double position;  // in source samples
        double rate;
    };

    int sampleRate_;
    std::vector<std::vector<float>> clips_;
    std::vector<Voice> voices_;
};

}  // namespace outpost
