#pragma once

// Mixes one-shot clips, and one looping clip under them, into a mono float stream. Pure
// arithmetic, no device: SdlAudio runs it in the audio callback (under the device lock) and
// tests run it directly. The game's sounds are synthesised here too, so no sound file ships.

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
    // A quick rising blip: an item into the backpack.
    static std::vector<float> SynthesizePickUp(int sampleRate);
    // A soft falling knock: an item handed over.
    static std::vector<float> SynthesizeHandOver(int sampleRate);
    // A bright rising arpeggio: a structure built or upgraded.
    static std::vector<float> SynthesizeLevelUp(int sampleRate);
    // Two ringing bell notes: a research finished.
    static std::vector<float> SynthesizeResearch(int sampleRate);
    // A swelling roar of engines: the rocket lifting off.
    static std::vector<float> SynthesizeLaunch(int sampleRate);
    // A short tick: a button pressed.
    static std::vector<float> SynthesizeClick(int sampleRate);
    // A quiet wind over a low hum, seamless when looped.
    static std::vector<float> SynthesizeAmbient(int sampleRate);

    // Registers a clip under the next id (0, 1, ...). Kept for the mixer's life.
    int AddClip(std::vector<float> samples);
    // Starts a voice of `clip` at `pitch` (playback rate: 2 plays an octave up in half the
    // time). Unknown clips and non-positive pitches play nothing.
    void Play(int clip, float pitch);
    // Starts looping `clip` under the voices (-1: none), fading in or out over LOOP_FADE
    // seconds so nothing clicks. Replaces the loop playing.
    void SetLoop(int clip);
    static constexpr double LOOP_FADE = 0.4;
    // Adds the live voices into `out` (which the caller has cleared) and retires finished ones.
    void Mix(float* out, size_t frames);
    // Samples the one-shot voices have added so far (not the loop): whether effects sounded.
    size_t EffectSamples() const { return effectSamples_; }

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
    int loop_ = -1;
    double loopPosition_ = 0;
    double loopGain_ = 0;
    bool loopOn_ = false;
    size_t effectSamples_ = 0;
};

}  // namespace outpost
