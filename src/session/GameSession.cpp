/*
 * Assembles the services of one game, hands them to the scene as raw pointers in services_, and
 * drives the scene frame by frame. Devices passed in are taken over; a missing one is replaced by
 * a scripted or recording one. The constructor makes the scene last, once services_ is filled.
 * Start gives the scene its level builder before frames are run, and Quit only sends the scene its
 * quit, leaving teardown to the destructor.
 */
#include "session/GameSession.h"

#include <filesystem>
#include <iostream>

#include "data/DataManager.h"
#include "scene/LevelBuilder.h"

namespace outpost {

GameSession::GameSession(const SessionOptions& options, std::unique_ptr<Input> input,
                         std::unique_ptr<AudioPlayer> audio, std::unique_ptr<AdPlatform> ads)
    : options_(options) {
    // Only the member copy gets the default, so Options() reports the directory in use and later
    // code must read options_ for it.
    if (options_.assetsDir.empty()) options_.assetsDir = DefaultAssetsDir();
    std::string dataDir = DataDirectory(options.dataDir);
    if (options.persistentStore) {
        const std::string storePath = (std::filesystem::path(dataDir) / "save.db").string();
        // The lock comes before the store, so a second process on the same data directory fails
        // here without opening the database.
        lock_ = std::make_unique<StoreLock>(storePath);
        store_ = std::make_unique<SqliteStore>(storePath);
        analytics_ = std::make_unique<FileAnalytics>(
            (std::filesystem::path(dataDir) / "events.jsonl").string());
    } else {
        store_ = std::make_unique<MemoryStore>();
        analytics_ = std::make_unique<MemoryAnalytics>();
    }
    host_ = std::make_unique<SystemHost>();
    if (options.simulatedClock) {
        clockBase_ = host_->Now();
        clockBase_.fraction = 0;
        // Computed at each call: a session begun at 12:00:00.7 counts from 12:00:00, and after 30
        // seconds of frames reports 12:00:30.
        host_->clockOverride = [this] { return AddSeconds(clockBase_, clockSeconds_); };
    }
    if (input) {
        input_ = std::move(input);
    } else {
        auto scripted = std::make_unique<ScriptedInput>();
        scripted_ = scripted.get();
        input_ = std::move(scripted);
    }
    random_ = std::make_unique<Random>(options.seed);
    if (ads) {
        ads_ = std::move(ads);
    } else {
        auto scripted = std::make_unique<ScriptedAdPlatform>();
        scripted->cohortLabel = options.cohortLabel;
        scripted->videoAvailable = options.ads.fill;
        scripted->videoSeconds = options.ads.videoSeconds;
        scripted->completeVideos = !options.ads.skip;
        scriptedAds_ = scripted.get();
        ads_ = std::move(scripted);
    }
    haptics_ = std::make_unique<CountingHaptics>();
    localisation_ = std::make_unique<Localisation>();
    std::string names = (std::filesystem::path(options_.assetsDir) / "localisation.json").string();
    if (!localisation_->LoadFile(names)) {
        std::cerr << "outpost: could not read " << names << "; planet names stay untranslated\n";
    }
    audio_ = audio ? std::move(audio) : std::make_unique<RecordingAudio>();

    services_.store = store_.get();
    services_.host = host_.get();
    services_.input = input_.get();
    if (scripted_) {
        // Scripted touches reach the HUD as a finger does; the window routes its own pointer.
        touch_ = std::make_unique<UiTouchInput>(*input_);
        services_.input = touch_.get();
    }
    services_.random = random_.get();
    services_.ads = ads_.get();
    services_.analytics = analytics_.get();
    // The switches live in the progress record; without one nothing sounds or pulses.
    gatedHaptics_ = std::make_unique<GatedHaptics>(*haptics_, [] {
        const DataManager* dm = DataManager::instance.Get();
        return dm && dm->data.vibro;
    });
    services_.haptics = gatedHaptics_.get();
    services_.localisation = localisation_.get();
    gatedAudio_ = std::make_unique<GatedAudio>(*audio_, [] {
        const DataManager* dm = DataManager::instance.Get();
        return dm && dm->data.music;
    });
    services_.audio = gatedAudio_.get();
    scene_ = std::make_unique<Scene>(services_);
    // touch_ had to exist before the scene, since services_ points at it, so it learns of the
    // scene only now.
    if (touch_) touch_->SetScene(scene_.get());
}

GameSession::~GameSession() {
    // The scene goes first: its components still talk to the services while being destroyed.
    scene_.reset();
}

void GameSession::Start(std::function<void(Scene&)> builder) {
    scene_->SetBuilder(std::move(builder));
    scene_->Build();
}

void GameSession::Frame(float unscaledDelta) {
    // The clock moves first, so that a report the platform delivers now reads the frame's time.
    clockSeconds_ = scene_->GetTime().unscaledTime + unscaledDelta;
    ads_->Pump(clockSeconds_);
    scene_->Frame(unscaledDelta);
}

void GameSession::Quit() {
    scene_->SendQuit();
}

}  // namespace outpost
