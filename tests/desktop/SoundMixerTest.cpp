/*
 * Plays the synthesized coin clip through the mixer without a sound device and measures the
 * samples that come out. Length is judged by mixing block after block until no voice is active,
 * loudness by comparing one voice with many.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "desktop/SoundMixer.h"

using namespace outpost;

namespace {

constexpr int RATE = 48000;

class SoundMixerTest : public testing::Test {
protected:
    SoundMixer mixer{RATE};
    // Declared after the mixer because its initializer adds the clip to it; members are
    // initialized in this order.
    int coin = mixer.AddClip(SoundMixer::SynthesizeCoin(RATE));

    // Mixes in blocks like the device does; returns the frames until the mixer fell silent.
    size_t FramesUntilSilent(size_t block = 512, size_t limit = RATE * 5) {
        std::vector<float> out(block);
        size_t frames = 0;
        // The limit, five seconds of sound by default, ends the loop if a voice never finishes.
        // The result is a whole number of blocks, so it can overshoot the clip's real length.
        while (mixer.ActiveVoices() > 0 && frames < limit) {
            std::fill(out.begin(), out.end(), 0.0f);
            mixer.Mix(out.data(), block);
            frames += block;
        }
        return frames;
    }
};

TEST_F(SoundMixerTest, CoinIsAShortAudibleChimeWithSilentEdges) {
    std::vector<float> clip = SoundMixer::SynthesizeCoin(RATE);
    double seconds = static_cast<double>(clip.size()) / RATE;
    EXPECT_GT(seconds, 0.2);
    EXPECT_LT(seconds, 0.8);
    float peak = 0;
    for (float s : clip)
        peak = std::max(peak, std::fabs(s));
    EXPECT_GT(peak, 0.1f);
    EXPECT_LT(peak, 1.0f);
    // No click at either end.
    EXPECT_LT(std::fabs(clip.front()), 0.01f);
    EXPECT_LT(std::fabs(clip.back()), 0.01f);
    // Two tones: the second half crosses zero more often than the first few hundredths.
    auto crossings = [&](size_t from, size_t to) {
        int n = 0;
        for (size_t i = from + 1; i < to; ++i)
            n += (clip[i - 1] < 0) != (clip[i] < 0);
        // Divided by the window's length, because the two windows compared below differ: 4800
        // samples against 2160.
        return static_cast<double>(n) / static_cast<double>(to - from);
    };
    EXPECT_GT(crossings(RATE / 10, RATE / 5), crossings(RATE / 200, RATE / 20) * 1.2);
}

TEST_F(SoundMixerTest, PitchSetsThePlaybackRate) {
    mixer.Play(coin, 1);
    size_t normal = FramesUntilSilent(64);
    mixer.Play(coin, 2);
    size_t doubled = FramesUntilSilent(64);
    // Both counts are rounded to blocks of 64 frames, hence the tolerance of two blocks.
    EXPECT_NEAR(static_cast<double>(doubled), normal / 2.0, 128);
    EXPECT_NEAR(mixer.Duration(coin, 2), mixer.Duration(coin, 1) / 2, 1e-9);
    EXPECT_NEAR(static_cast<double>(normal) / RATE, mixer.Duration(coin, 1), 128.0 / RATE);
}

TEST_F(SoundMixerTest, RefusesWhatCannotPlayAndBoundsTheVoices) {
    mixer.Play(coin, 0);
    mixer.Play(coin, -1);
    mixer.Play(coin, std::nanf(""));
    // The fixture adds a single clip, so the next index names none.
    mixer.Play(coin + 1, 1);
    mixer.Play(-1, 1);
    EXPECT_EQ(mixer.ActiveVoices(), 0u);
    for (int i = 0; i < 40; ++i)
        mixer.Play(coin, 1);
    EXPECT_EQ(mixer.ActiveVoices(), SoundMixer::MAX_VOICES);
}

TEST_F(SoundMixerTest, VoicesAddUpAndTheSumIsClamped) {
    std::vector<float> one(2000, 0.0f), many(2000, 0.0f);
    mixer.Play(coin, 1);
    mixer.Mix(one.data(), one.size());
    // The first voice is still sounding, as 2000 frames are far fewer than the 9600 in 0.2 s.
    // These plays therefore ask for one voice more than the limit.
    for (size_t i = 0; i < SoundMixer::MAX_VOICES; ++i)
        mixer.Play(coin, 1);
    mixer.Mix(many.data(), many.size());
    float loudest = 0;
    bool louder = false;
    for (size_t i = 0; i < many.size(); ++i) {
        loudest = std::max(loudest, std::fabs(many[i]));
        // One sample that is clearly louder is enough, since voices at different places in the
        // clip can also cancel each other.
        louder |= std::fabs(many[i]) > std::fabs(one[i]) + 0.01f;
    }
    EXPECT_TRUE(louder);
    EXPECT_LE(loudest, 1.0f);
}

}  // namespace
