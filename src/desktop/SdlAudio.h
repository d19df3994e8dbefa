#pragma once

// Sound through SDL: the game's clips, synthesised at start, mixed at the requested pitch in
// the device's callback, over the ambient loop. Without a usable device (no sound card, no
// driver) the game runs silent: Play does nothing and nothing fails.

#include <SDL.h>

#include <array>
#include <cstdint>
#include <memory>

#include "desktop/SoundMixer.h"
#include "platform/Services.h"

namespace outpost {

class SdlAudio final : public AudioPlayer {
public:
    // The same effect started again sooner than this is dropped: a burst of pick-ups reads as
    // a quick run of blips, not as a roar.
    static constexpr uint32_t RETRIGGER_MS = 45;
    static constexpr int CLIP_COUNT = 7;

    SdlAudio();
    ~SdlAudio() override;
    SdlAudio(const SdlAudio&) = delete;
    SdlAudio& operator=(const SdlAudio&) = delete;

    void Play(Clip clip, float pitch) override;
    void SetAmbient(bool playing) override;
    // Holds the device while the window is away (minimised), like a phone app in the
    // background.
    void SetPaused(bool paused);
    bool HasDevice() const { return device_ != 0; }
    // Samples the effects have given the device so far (0 without a device).
    size_t EffectSamples();

private:
    static void Callback(void* self, Uint8* stream, int bytes);

    SDL_AudioDeviceID device_ = 0;
    bool subsystem_ = false;
    std::unique_ptr<SoundMixer> mixer_;
    std::array<int, CLIP_COUNT> clips_{};
    std::array<uint32_t, CLIP_COUNT> lastStart_{};
    int ambient_ = -1;
    bool ambientOn_ = false;
};

}  // namespace outpost
