#pragma once

// Facilities of the device the game runs on.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace outpost {

// A local date and time without a zone, as the device's clock shows it. `fraction` is the part
// of a second past `second` (0 to below 1); records that keep whole seconds leave it out.
struct LocalDateTime {
    int year = 1, month = 1, day = 1, hour = 0, minute = 0, second = 0;
    double fraction = 0;
    bool operator==(const LocalDateTime&) const = default;
};

// Seconds from `from` to `to`, both read as local civil times (no zone arithmetic), fractions
// included.
double SecondsBetween(const LocalDateTime& from, const LocalDateTime& to);
// `t` moved by `seconds` (either sign) along the civil calendar.
LocalDateTime AddSeconds(const LocalDateTime& t, double seconds);

// The directory of the running executable, or "" when the system does not say. Reads
// /proc/self/exe once per call; meant for start-up, not for every frame.
std::string ExecutableDirectory();

class Host {
public:
    virtual ~Host() = default;
    virtual std::string AppVersion() const = 0;
    virtual LocalDateTime Now() const = 0;
    virtual bool IsNetworkReachable() const = 0;
    // Opens `url` in the system's browser. The address is handed over as one argument, never
    // through a shell. Returns whether an opener was started; only http:// and https://
    // addresses without control characters are accepted.
    virtual bool OpenUrl(const std::string& url) = 0;
    virtual void SetKeepScreenAwake(bool awake) = 0;
    virtual void SetTargetFrameRate(int fps) = 0;
};

// The host of the desktop and the headless runner: the real clock, network reachability from
// the system's routes, xdg-open for web pages. Any of it can be overridden, for tests and the
// simulator.
class SystemHost : public Host {
public:
    std::string AppVersion() const override;
    LocalDateTime Now() const override;
    bool IsNetworkReachable() const override;
    bool OpenUrl(const std::string& url) override;
    void SetKeepScreenAwake(bool awake) override { keepAwake = awake; }
    void SetTargetFrameRate(int fps) override { targetFrameRate = fps; }

    // Overrides (unset: the real value).
    std::string versionOverride;
    std::function<LocalDateTime()> clockOverride;
    int reachableOverride = -1;  // -1 real, 0 offline, 1 online
    bool keepAwake = false;
    int targetFrameRate = -1;
    std::vector<std::string> openedUrls;  // every accepted address, launched or not
    bool launchBrowser = true;            // false: only record the address (OpenUrl says true)
};

// A host that does only what the test says.
class FakeHost : public Host {
public:
    std::string AppVersion() const override { return version; }
    LocalDateTime Now() const override { return now; }
    bool IsNetworkReachable() const override { return reachable; }
    bool OpenUrl(const std::string& url) override {
        openedUrls.push_back(url);
        return true;
    }
    void SetKeepScreenAwake(bool awake) override { keepAwake = awake; }
    void SetTargetFrameRate(int fps) override { targetFrameRate = fps; }

    std::string version = "1.0.0";
    LocalDateTime now{2026, 1, 1, 12, 0, 0};
    bool reachable = true;
    bool keepAwake = false;
    int targetFrameRate = -1;
    std::vector<std::string> openedUrls;
};

}  // namespace outpost
