#include "presentation/AudioManager.h"

#include "data/DataManager.h"

namespace outpost {

void AudioManager::Wake() {
    if (!instance) instance = this;
}

bool AudioManager::SoundOn() {
    // Without the progress record the switch cannot be read; silence is the safe side.
    DataManager* dm = DataManager::instance.Get();
    return dm && dm->data.music;
}

void AudioManager::Tick() {
    if (AudioPlayer* audio = Svc().audio) audio->SetAmbient(SoundOn());
}

void AudioManager::PlayEffect(AudioPlayer::Clip clip) {
    if (!SoundOn()) return;
    if (AudioPlayer* audio = Svc().audio) audio->Play(clip, 1);
}

void AudioManager::Effect(AudioPlayer::Clip clip) {
    if (AudioManager* manager = instance.Get()) manager->PlayEffect(clip);
}

void AudioManager::PlayClip(AudioType s, float pitch) {
    if (!SoundOn()) return;

    SceneObject* source = GetScene().CreateObject(TEMP_OBJECT_NAME);
    SoundClip clip;
    switch (s) {
        case AudioType::coin:
            clip = coinClip;
            break;
    }
    if (AudioPlayer* audio = Svc().audio) audio->Play(clip.clip, pitch);
    // A non-positive pitch plays nothing; its object goes at once rather than never.
    const float seconds = pitch > 0 ? clip.length / pitch : 0;
    // An inactive manager runs no routines; its sound must not leave the object behind.
    if (IsActiveAndEnabled())
        StartRoutine(DestroyAfter(source, seconds));
    else
        GetScene().Destroy(source);
}

Routine AudioManager::DestroyAfter(Ref<SceneObject> source, float seconds) {
    co_await Wait::Seconds(seconds);
    if (SceneObject* o = source.Get()) GetScene().Destroy(o);
}

}  // namespace outpost
