#include "desktop/SdlAudio.h"

#include <cstring>
#include <iostream>

namespace outpost {

SdlAudio::SdlAudio() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        std::cerr << "outpost: no sound (" << SDL_GetError() << ")\n";
        return;
    }
    subsystem_ = true;
    SDL_AudioSpec want{}, have{};
    want.freq = 44100;
    want.format = AUDIO_F32SYS;
    want.channels = 1;
    // About 12 ms: short enough that a pickup sounds with the pickup.
    want.samples = 512;
    want.callback = &SdlAudio::Callback;
    want.userdata = this;
    // The mixer is made for the rate the device really runs at, so it is created before the
    // callback may run: the device starts paused.
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    if (device_ == 0) {
        std::cerr << "outpost: no sound device (" << SDL_GetError() << "); playing silent\n";
        return;
    }
    mixer_ = std::make_unique<SoundMixer>(have.freq);
    coin_ = mixer_->AddClip(SoundMixer::SynthesizeCoin(have.freq));
    SDL_PauseAudioDevice(device_, 0);
}

SdlAudio::~SdlAudio() {
    if (device_) SDL_CloseAudioDevice(device_);
    if (subsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlAudio::Play(Clip clip, float pitch) {
    if (!device_ || clip != Clip::Coin) return;
    SDL_LockAudioDevice(device_);
    mixer_->Play(coin_, pitch);
    SDL_UnlockAudioDevice(device_);
}

void SdlAudio::Callback(void* self, Uint8* stream, int bytes) {
    auto* audio = static_cast<SdlAudio*>(self);
    std::memset(stream, 0, static_cast<size_t>(bytes));
    // SDL holds the device lock around the callback, so the mixer is ours here.
    audio->mixer_->Mix(reinterpret_cast<float*>(stream),
                       static_cast<size_t>(bytes) / sizeof(float));
}

}  // namespace outpost
