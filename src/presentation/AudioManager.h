#pragma once

// One-shot sounds. Each sound lives on its own short-lived "AudioTmp" object for exactly as
// long as it plays at its pitch, so whatever lists the scene's objects sees what sounds now.
// Sounds play only while the progress record's sound switch (`music`) is on.
//
// The game's feedback effects (pick-up, hand-over, level-up, research, launch, a button) go
// through Effect: the same switch governs them, but they leave no object behind, so they can
// sound at every item without touching the scene. The ambient loop follows the switch too.

#include "data/Enums.h"
#include "platform/Handle.h"
#include "platform/Routine.h"
#include "platform/Scene.h"
#include "platform/Services.h"

namespace outpost {

class AudioManager : public Component {
public:
    // A sound the engine's player knows, with its length at pitch 1.
    struct SoundClip {
        AudioPlayer::Clip clip = AudioPlayer::Clip::Coin;
        float length = 0.42f;
    };
    static constexpr const char* TEMP_OBJECT_NAME = "AudioTmp";

    // Scene.
    SoundClip coinClip;
    static inline Ref<AudioManager> instance;

    void Wake() override;
    // Keeps the ambient loop playing exactly while sound is on.
    void Tick() override;

    // Plays one sound of kind `s` at `pitch` (playback rate: 2 plays an octave up in half the
    // time). Does nothing, creating nothing, while sound is switched off.
    void PlayClip(AudioType s, float pitch);
    // Plays one feedback effect at its own pitch, if sound is on.
    void PlayEffect(AudioPlayer::Clip clip);
    // The same through the level's manager; nothing when there is none. The one call the game
    // makes where an effect belongs.
    static void Effect(AudioPlayer::Clip clip);

private:
    static bool SoundOn();
    Routine DestroyAfter(Ref<SceneObject> source, float seconds);
};

}  // namespace outpost
