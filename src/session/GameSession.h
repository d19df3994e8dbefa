#pragma once

// One running game: the engine services and the scene, assembled the same way for the window,
// the headless runner, the autopilot and the end-to-end tests. Front ends hand in what differs
// (the input device, the audio output, where the save store lives).

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/FeedbackGate.h"
#include "platform/Host.h"
#include "platform/Input.h"
#include "platform/KeyValueStore.h"
#include "platform/Random.h"
#include "platform/Scene.h"
#include "platform/Services.h"
#include "platform/StoreLock.h"
#include "platform/UiTouchInput.h"

namespace outpost {

// Longest simulated video accepted on the command line, in seconds (an hour).
inline constexpr double MAX_AD_VIDEO_SECONDS = 3600;

// How the simulated ad platform of a session without a window answers.
struct AdOptions {
    // A rewarded video can be shown.
    bool fill = true;
    // Wall-clock length of every video, in seconds.
    double videoSeconds = 30;
    // Videos are closed before their end (reported as not completed).
    bool skip = false;
};

struct SessionOptions {
    // Directory of the save store and the events file; empty = the user's data directory.
    std::string dataDir;
    // true: the SQLite save store in the data directory; false: an in-memory store.
    bool persistentStore = true;
    // Directory of the level content; empty = DefaultAssetsDir().
    std::string assetsDir;
    uint64_t seed = 1;
    // Cohort label the (simulated) publishing platform assigns.
    std::string cohortLabel = "CONTROL";
    AdOptions ads;
    // The host's clock follows the frames' real-time steps from the wall-clock second the
    // session began, rather than the wall clock itself: a run that plays faster than real time
    // still sees a video of N seconds take N seconds, and the same run always sees the same.
    bool simulatedClock = false;
};

class GameSession {
public:
    // `input`, `audio` and `ads` may be null: scripted input, a recording player and the
    // simulated ad platform set up by `options.ads` are used then. Throws StoreError when the
    // save store cannot be opened, or when another process uses it (the store is locked for
    // the session's lifetime).
    GameSession(const SessionOptions& options, std::unique_ptr<Input> input = nullptr,
                std::unique_ptr<AudioPlayer> audio = nullptr,
                std::unique_ptr<AdPlatform> ads = nullptr);
    ~GameSession();
    GameSession(const GameSession&) = delete;
    GameSession& operator=(const GameSession&) = delete;

    // Loads the level: `builder` runs now and again at every scene reload.
    void Start(std::function<void(Scene&)> builder);
    // One frame of `unscaledDelta` real seconds: platform callbacks first, then the scene.
    void Frame(float unscaledDelta);
    // The app's quit: components save as they do when the player closes the game.
    void Quit();

    Scene& GetScene() { return *scene_; }
    const Services& Svc() const { return services_; }
    // The devices behind the sound and vibration switches (what actually played or pulsed).
    AudioPlayer& AudioOutput() { return *audio_; }
    CountingHaptics& HapticsMotor() { return *haptics_; }
    Input& GetInput() { return *input_; }
    // The scripted input, when the session was made without a device (else nullptr).
    ScriptedInput* Scripted() { return scripted_; }
    AdPlatform& Ads() { return *ads_; }
    // The simulated ad platform, when the session was made without one (else nullptr).
    ScriptedAdPlatform* ScriptedAds() { return scriptedAds_; }
    SystemHost& GetHost() { return *host_; }
    KeyValueStore& Store() { return *store_; }
    const SessionOptions& Options() const { return options_; }

private:
    SessionOptions options_;
    // Declared before the store, so the lock is let go only after the store is closed.
    std::unique_ptr<StoreLock> lock_;
    std::unique_ptr<KeyValueStore> store_;
    std::unique_ptr<SystemHost> host_;
    std::unique_ptr<Input> input_;
    ScriptedInput* scripted_ = nullptr;
    std::unique_ptr<UiTouchInput> touch_;
    std::unique_ptr<Random> random_;
    std::unique_ptr<AdPlatform> ads_;
    ScriptedAdPlatform* scriptedAds_ = nullptr;
    LocalDateTime clockBase_;
    double clockSeconds_ = 0;
    std::unique_ptr<Analytics> analytics_;
    std::unique_ptr<CountingHaptics> haptics_;
    std::unique_ptr<Localisation> localisation_;
    std::unique_ptr<AudioPlayer> audio_;
    std::unique_ptr<GatedHaptics> gatedHaptics_;
    std::unique_ptr<GatedAudio> gatedAudio_;
    Services services_;
    std::unique_ptr<Scene> scene_;
};

}  // namespace outpost
