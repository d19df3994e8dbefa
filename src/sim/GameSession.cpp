/*
 * Creates and owns the services a scene runs on, and drives that scene through start, frames and
 * quit. The constructor makes the services, gathers raw pointers to them in services_ and builds
 * the Scene from that last, so the services have to outlive it. Start must come before the first
 * Frame, since it installs the builder and does the first build. Sound and vibration pass through
 * gates that consult the player's switches in the progress record.
 */
#include "sim/GameSession.h"

#include <filesystem>
#include <iostream>

#include "data/DataManager.h"

namespace outpost {

GameSession::GameSession(const SessionOptions& options, std::unique_ptr<Input> input,
                         std::unique_ptr<AudioPlayer> audio)
    : options_(options) {
    std::string dataDir = DataDirectory(options.dataDir);
    if (options.persistentStore) {
        store_ =
            std::make_unique<SqliteStore>((std::filesystem::path(dataDir) / "save.db").string());
        analytics_ = std::make_unique<FileAnalytics>(
            (std::filesystem::path(dataDir) / "events.jsonl").string());
    } else {
        store_ = std::make_unique<MemoryStore>();
        analytics_ = std::make_unique<MemoryAnalytics>();
    }
    host_ = std::make_unique<SystemHost>();
    if (input) {
        input_ = std::move(input);
    } else {
        auto scripted = std::make_unique<ScriptedInput>();
        // The raw pointer is taken before ownership moves to input_. It stays unset when the
        // caller brings its own input, and that decides the touch routing further down.
        scripted_ = scripted.get();
        input_ = std::move(scripted);
    }
    random_ = std::make_unique<Random>(options.seed);
    ads_ = std::make_unique<ScriptedAdPlatform>();
    ads_->cohortLabel = options.cohortLabel;
    haptics_ = std::make_unique<CountingHaptics>();
    localisation_ = std::make_unique<Localisation>();
    std::string names = (std::filesystem::path(options.assetsDir) / "localisation.json").string();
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
        // Looked up at each call instead of captured, because the session sets up this gate before
        // its scene exists.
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
    // The touch input had to exist before the scene, which receives it through services_, so it
    // learns of the scene afterwards.
    if (touch_) touch_->SetScene(scene_.get());
}

GameSession::~GameSession() {
    // The scene goes first: its components still talk to the services while being destroyed.
    scene_.reset();
}

// The builder is kept for later loads as well, so whatever it captures must stay valid as long as
// the scene can load.
void GameSession::Start(std::function<void(Scene&)> builder) {
    scene_->SetBuilder(std::move(builder));
    scene_->Build();
}

void GameSession::Frame(float unscaledDelta) {
    // Ads are pumped before the scene, with the time this frame will reach: at 2 s with a step of
    // 0.5 s they get 2.5.
    ads_->Pump(scene_->GetTime().unscaledTime + unscaledDelta);
    scene_->Frame(unscaledDelta);
}

void GameSession::Quit() {
    scene_->SendQuit();
}

}  // namespace outpost
