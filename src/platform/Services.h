#pragma once

// The outside services the game talks to, each behind an interface with a headless
// implementation, and the bundle of engine services a scene hands to its components.

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/Math.h"

namespace outpost {

class KeyValueStore;
class Host;
class Input;
class Random;

// Advertising and publishing platform. Callbacks are delivered on the main loop: a headless
// provider queues them and delivers them from Pump(), which the app calls once per frame.
class AdPlatform {
public:
    virtual ~AdPlatform() = default;
    virtual bool IsRewardedVideoAvailable() = 0;
    // `onComplete` is called exactly once per request: true only for a video watched to the end.
    virtual void ShowRewardedVideo(std::function<void(bool completed)> onComplete) = 0;
    virtual void TryShowRatingPrompt() = 0;
    virtual void ShowBanner() = 0;
    virtual void HideBanner() = 0;
    virtual void RequestConsentApplicability(std::function<void(bool applies)> onAnswer) = 0;
    virtual void ShowConsentSettings() = 0;
    virtual std::string PlayerCohortLabel() = 0;
    // Delivers pending callbacks whose time has come. `unscaledTime` is real seconds.
    virtual void Pump(double unscaledTime) = 0;
};

// A platform that answers as the test or the simulator sets it. A requested video "plays" for
// `videoSeconds` of real time from the last Pump before the request, then reports
// `completeVideos`. A request while no video is available or another one plays is answered
// false. Consent questions are answered with `consentApplies` at the next Pump.
class ScriptedAdPlatform final : public AdPlatform {
public:
    bool IsRewardedVideoAvailable() override { return videoAvailable; }
    void ShowRewardedVideo(std::function<void(bool)> onComplete) override;
    void TryShowRatingPrompt() override { ++ratingPrompts; }
    void ShowBanner() override { bannerShown = true, ++bannerRequests; }
    void HideBanner() override { bannerShown = false; }
    void RequestConsentApplicability(std::function<void(bool)> onAnswer) override;
    void ShowConsentSettings() override { ++consentScreens; }
    std::string PlayerCohortLabel() override { return cohortLabel; }
    void Pump(double unscaledTime) override;

    // Completes the video playing now at once (tests that drive time themselves).
    void FinishVideo(bool completed);
    bool VideoPlaying() const { return static_cast<bool>(pendingVideo_); }

    bool videoAvailable = true;
    bool completeVideos = true;
    double videoSeconds = 0;
    bool consentApplies = false;
    std::string cohortLabel = "CONTROL";
    int ratingPrompts = 0, bannerRequests = 0, consentScreens = 0, videosShown = 0;
    bool bannerShown = false;

private:
    std::function<void(bool)> pendingVideo_;
    double videoStart_ = -1;
    // Requests refused (no video available, or one already playing): answered false at the
    // next Pump.
    std::vector<std::function<void(bool)>> refusedVideos_;
    std::vector<std::function<void(bool)>> pendingConsent_;
    double now_ = 0;
};

// Analytics: progression events with a status and a text.
class Analytics {
public:
    enum class Status { Start, Complete, Fail };
    virtual ~Analytics() = default;
    virtual void Initialize() = 0;
    virtual void ProgressionEvent(Status status, const std::string& text) = 0;
};

// Appends every event as one JSON line to a file (in the data directory). A file that cannot
// be written loses the event, never the game: the first failure prints one line on stderr,
// later ones nothing. Initialize writes its line once per instance, however often it is
// called. Each event opens, appends and closes the file.
class FileAnalytics final : public Analytics {
public:
    explicit FileAnalytics(std::string path) : path_(std::move(path)) {}
    void Initialize() override;
    void ProgressionEvent(Status status, const std::string& text) override;
    const std::string& Path() const { return path_; }

private:
    void Append(const std::string& line);

    std::string path_;
    bool initialized_ = false;
    bool failureReported_ = false;
};

// Keeps events in memory, for tests.
class MemoryAnalytics final : public Analytics {
public:
    struct Event {
        Status status;
        std::string text;
    };
    void Initialize() override { initialized = true; }
    void ProgressionEvent(Status status, const std::string& text) override {
        events.push_back({status, text});
    }
    bool initialized = false;
    std::vector<Event> events;
};

const char* StatusName(Analytics::Status status);

class Haptics {
public:
    virtual ~Haptics() = default;
    virtual void LightPulse() = 0;
};

// Counts pulses, and passes each on to `forward` when one is set (the desktop's game
// controller); headless, counting is all there is.
class CountingHaptics final : public Haptics {
public:
    void LightPulse() override {
        ++pulses;
        if (forward) forward->LightPulse();
    }
    int pulses = 0;
    // Not owned; whoever sets it clears it before it goes.
    Haptics* forward = nullptr;
};

// Localised texts from a table: key -> text. Missing keys return the key itself.
class Localisation {
public:
    Localisation() = default;
    explicit Localisation(std::map<std::string, std::string> table) : table_(std::move(table)) {}
    // Loads a JSON object of language -> { key: text } and picks `language` (falling back to
    // "en"). Returns false, keeping the table as it was, when the file is missing or broken.
    bool LoadFile(const std::string& path, const std::string& language = "en");
    std::string Get(const std::string& key) const;
    void Set(const std::string& key, std::string text) { table_[key] = std::move(text); }

private:
    std::map<std::string, std::string> table_;
};

// Sound clips, played at a pitch, and a quiet ambient loop under them. The headless player
// records the requests.
class AudioPlayer {
public:
    // The coin chime, then the game's short effects: an item into the backpack, an item handed
    // over, a structure built or upgraded, a research finished, the rocket's launch, a button.
    enum class Clip { Coin, PickUp, HandOver, LevelUp, Research, Launch, Click };
    virtual ~AudioPlayer() = default;
    virtual void Play(Clip clip, float pitch) = 0;
    // Starts or stops the ambient loop; cheap to call every frame with the same value.
    virtual void SetAmbient(bool playing) = 0;
};

class RecordingAudio final : public AudioPlayer {
public:
    struct Played {
        Clip clip;
        float pitch;
    };
    void Play(Clip clip, float pitch) override { played.push_back({clip, pitch}); }
    void SetAmbient(bool playing) override { ambient = playing; }
    std::vector<Played> played;
    bool ambient = false;
};

// Everything a scene's components may reach besides the scene itself. Not owned.
struct Services {
    KeyValueStore* store = nullptr;
    Host* host = nullptr;
    Input* input = nullptr;
    Random* random = nullptr;
    AdPlatform* ads = nullptr;
    Analytics* analytics = nullptr;
    Haptics* haptics = nullptr;
    Localisation* localisation = nullptr;
    AudioPlayer* audio = nullptr;
};

}  // namespace outpost
