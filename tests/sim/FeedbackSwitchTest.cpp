// The sound and vibration switches sit in front of the devices: whoever asks for a sound or
// a pulse, nothing reaches the device while the player has switched it off.

#include <gtest/gtest.h>

#include "data/DataManager.h"
#include "platform/Services.h"
#include "sim/PlayFixture.h"

using namespace outpost;
using outpost::testing::Play;

namespace {

TEST(FeedbackSwitches, GovernEverySoundAndPulseAtTheDevice) {
    Play play;
    play.Start();
    play.Frames(1);
    auto& output = dynamic_cast<RecordingAudio&>(play.game->AudioOutput());
    CountingHaptics& motor = play.game->HapticsMotor();
    const Services& svc = play.game->Svc();
    struct Case {
        bool music, vibro;
    };
    for (Case c : {Case{true, false}, Case{false, true}, Case{false, false}, Case{true, true}}) {
        play.Progress().music = c.music;
        play.Progress().vibro = c.vibro;
        const size_t played = output.played.size();
        const int pulses = motor.pulses;
        // A caller that does not look at the switches itself.
        svc.audio->Play(AudioPlayer::Clip::Coin, 1);
        svc.haptics->LightPulse();
        EXPECT_EQ(output.played.size() - played, c.music ? 1u : 0u) << c.music << c.vibro;
        EXPECT_EQ(motor.pulses - pulses, c.vibro ? 1 : 0) << c.music << c.vibro;
    }
}

}  // namespace
