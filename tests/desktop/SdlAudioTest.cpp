// The window's sound on a machine without a sound card: SDL's dummy driver pulls samples in
// real time, so what the game plays reaches the mixer, and the sound switch decides whether
// anything does.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <thread>

#include "data/DataManager.h"
#include "desktop/SdlAudio.h"
#include "logistics/Backpack.h"
#include "scene/LevelBuilder.h"
#include "sim/Autopilot.h"
#include "session/GameSession.h"
#include "sim/HeadlessRun.h"

namespace outpost {
namespace {

// Plays the real level with the autopilot until the first item is in the backpack, then gives
// the device time to pull what was mixed. The effect samples the device got.
size_t EffectSamplesAfterFirstPickUp(bool soundOn) {
    auto owned = std::make_unique<SdlAudio>();
    SdlAudio* audio = owned.get();
    if (!audio->HasDevice()) return static_cast<size_t>(-1);
    SessionOptions options;
    options.persistentStore = false;
    options.assetsDir = DefaultAssetsDir();
    GameSession game(options, nullptr, std::move(owned));
    game.Start(LevelSceneBuilder(DefaultAssetsDir()));
    DataManager::instance->data.music = soundOn;
    Autopilot pilot(game.GetScene(), *game.Scripted(), 1, HEADLESS_FRAME);
    bool picked = false;
    for (int frame = 0; frame < 60 * 60 && !picked; ++frame) {
        pilot.Step();
        game.Frame(HEADLESS_FRAME);
        picked = Backpack::instance && Backpack::instance->RESOURCE_COUNT > 0;
    }
    EXPECT_TRUE(picked) << "the autopilot picked nothing up in a minute";
    // The pick-up blip lasts a tenth of a second; the device pulls it in real time.
    for (int i = 0; i < 50 && audio->EffectSamples() == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    return audio->EffectSamples();
}

TEST(SdlAudioTest, APickUpReachesTheMixerOnlyWhileSoundIsOn) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    const size_t on = EffectSamplesAfterFirstPickUp(true);
    if (on == static_cast<size_t>(-1)) GTEST_SKIP() << "no dummy audio driver in this SDL";
    EXPECT_GT(on, 0u);
    EXPECT_EQ(EffectSamplesAfterFirstPickUp(false), 0u);
}

}  // namespace
}  // namespace outpost
