#pragma once

// Sound through SDL: the coin chime, synthesised at start, mixed at the requested pitch in the
// device's callback. Without a usable device (no sound card, no driver) the game runs silent:
// Play does nothing and nothing fails.

#include <SDL.h>

#include <memory>

#include "desktop/SoundMixer.h"
#include "platform/Services.h"

namespace outpost {

class SdlAudio final : public AudioPlayer {
public:
    SdlAudio();
    ~SdlAudio() override;
    SdlAudio(const SdlAudio&) = delete;
    SdlAudio& operator=(const SdlAudio&) = delete;

    void Play(Clip clip, float pitch) override;
    bool HasDevice() const { return device_ != 0; }

private:
    static void Callback(void* self, Uint8* stream, int bytes);

    SDL_AudioDeviceID device_ = 0;
    bool subsystem_ = false;
    std::unique_ptr<SoundMixer> mixer_;
    int coin_ = -1;
};

}  // namespace outpost
