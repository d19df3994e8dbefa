#include "desktop/SdlAudio.h"

#include <cstring>
#include <iostream>
#include <vector>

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
    // In the order of AudioPlayer::Clip.
    std::vector<float> (*const synths[CLIP_COUNT])(int) = {
        &SoundMixer::SynthesizeCoin,     &SoundMixer::SynthesizePickUp,
        &SoundMixer::SynthesizeHandOver, &SoundMixer::SynthesizeLevelUp,
        &SoundMixer::SynthesizeResearch, &SoundMixer::SynthesizeLaunch,
        &SoundMixer::SynthesizeClick,
    };
    for (int i = 0; i < CLIP_COUNT; ++i)
        clips_[static_cast<size_t>(i)] = mixer_->AddClip(synths[i](have.freq));
    ambient_ = mixer_->AddClip(SoundMixer::SynthesizeAmbient(have.freq));
    SDL_PauseAudioDevice(device_, 0);
}

SdlAudio::~SdlAudio() {
    if (device_) SDL_CloseAudioDevice(device_);
    if (subsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlAudio::Play(Clip clip, float pitch) {
    const int index = static_cast<int>(clip);
    if (!device_ || index < 0 || index >= CLIP_COUNT) return;
    const uint32_t now = SDL_GetTicks();
    uint32_t& last = lastStart_[static_cast<size_t>(index)];
    if (last != 0 && now - last < RETRIGGER_MS) return;
    last = now == 0 ? 1 : now;
    SDL_LockAudioDevice(device_);
    mixer_->Play(clips_[static_cast<size_t>(index)], pitch);
    SDL_UnlockAudioDevice(device_);
}

void SdlAudio::SetAmbient(bool playing) {
    if (!device_ || playing == ambientOn_) return;
    ambientOn_ = playing;
    SDL_LockAudioDevice(device_);
    mixer_->SetLoop(playing ? ambient_ : -1);
    SDL_UnlockAudioDevice(device_);
}

void SdlAudio::SetPaused(bool paused) {
    if (device_) SDL_PauseAudioDevice(device_, paused ? 1 : 0);
}

size_t SdlAudio::EffectSamples() {
    if (!device_) return 0;
    SDL_LockAudioDevice(device_);
    const size_t n = mixer_->EffectSamples();
    SDL_UnlockAudioDevice(device_);
    return n;
}

void SdlAudio::Callback(void* self, Uint8* stream, int bytes) {
    auto* audio = static_cast<SdlAudio*>(self);
    std::memset(stream, 0, static_cast<size_t>(bytes));
    // SDL holds the device lock around the callback, so the mixer is ours here.
    audio->mixer_->Mix(reinterpret_cast<float*>(stream),
                       static_cast<size_t>(bytes) / sizeof(float));
}

}  // namespace outpost
