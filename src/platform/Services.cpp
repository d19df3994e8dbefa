/*
 * Runs scripted ad requests, appends analytics events to a file and looks up localised texts. Ad
 * requests only store their callbacks; Pump sets the clock, then answers consent questions,
 * refused videos and the playing video, in that order. Analytics events become JSON lines that
 * pass through Append, while LoadFile builds the table that Get reads.
 */
#include "platform/Services.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <ctime>
#include <fstream>
#include <sstream>

#include "platform/Json.h"

namespace outpost {

namespace {

std::string LocalIsoTime() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char buffer[32];
    std::strftime(buffer, sizeof(buffer), "%Y-%m-%dT%H:%M:%S", &local);
    return buffer;
}

}  // namespace

// --- ScriptedAdPlatform ---

void ScriptedAdPlatform::ShowRewardedVideo(std::function<void(bool)> onComplete) {
    if (!onComplete) return;
    if (!videoAvailable || pendingVideo_) {
        // Queued rather than answered here, so the callback never runs inside the caller's own
        // request.
        refusedVideos_.push_back(std::move(onComplete));
        return;
    }
    ++videosShown;
    pendingVideo_ = std::move(onComplete);
    // With the last Pump at 10 and videoSeconds at 5, the video ends on the first Pump at 15 or
    // later.
    videoStart_ = now_;
}

void ScriptedAdPlatform::RequestConsentApplicability(std::function<void(bool)> onAnswer) {
    if (onAnswer) pendingConsent_.push_back(std::move(onAnswer));
}

void ScriptedAdPlatform::Pump(double unscaledTime) {
    now_ = unscaledTime;
    // Every callback is taken out of its queue before it runs: it may well ask again.
    auto consent = std::move(pendingConsent_);
    // A moved-from vector has no guaranteed content, so it is emptied explicitly; questions asked
    // by the callbacks below then wait for the next Pump.
    pendingConsent_.clear();
    for (auto& answer : consent)
        answer(consentApplies);

    auto refused = std::move(refusedVideos_);
    refusedVideos_.clear();
    for (auto& done : refused)
        done(false);

    // Checked last: with videoSeconds at 0, a video requested by one of the callbacks above
    // finishes within this same Pump.
    if (pendingVideo_ && now_ - videoStart_ >= videoSeconds) FinishVideo(completeVideos);
}

void ScriptedAdPlatform::FinishVideo(bool completed) {
    if (!pendingVideo_) return;
    auto done = std::move(pendingVideo_);
    // Cleared before the callback runs, so that it can request the next video without being
    // refused as already playing.
    pendingVideo_ = nullptr;
    videoStart_ = -1;
    done(completed);
}

// --- FileAnalytics ---

void FileAnalytics::Initialize() {
    if (initialized_) return;
    // Set before writing, so a failed write is not retried by a later call.
    initialized_ = true;
    Json line = Json::object();
    line["event"] = "initialize";
    line["time"] = LocalIsoTime();
    Append(DumpJson(line));
}

void FileAnalytics::ProgressionEvent(Status status, const std::string& text) {
    Json line = Json::object();
    line["event"] = "progression";
    line["status"] = StatusName(status);
    line["text"] = text;
    line["time"] = LocalIsoTime();
    Append(DumpJson(line));
}

void FileAnalytics::Append(const std::string& line) {
    // Owner-only like the rest of the data folder, and never through a symbolic link.
    const int fd =
        open(path_.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    std::FILE* file = fd >= 0 ? fdopen(fd, "a") : nullptr;
    // A successful fdopen hands the descriptor to the stream, and fclose closes it; only after a
    // failed one must it be closed here.
    if (fd >= 0 && !file) close(fd);
    bool ok = file != nullptr;
    if (file) {
        ok = std::fputs(line.c_str(), file) >= 0 && std::fputc('\n', file) != EOF;
        // Buffered output may fail only when flushed here. fclose stands first in the condition so
        // that it runs even after a failed write.
        ok = std::fclose(file) == 0 && ok;
    }
    if (!ok && !failureReported_) {
        failureReported_ = true;
        std::fprintf(stderr, "analytics: cannot write to %s; events are dropped\n", path_.c_str());
    }
}

const char* StatusName(Analytics::Status status) {
    switch (status) {
        case Analytics::Status::Start:
            return "start";
        case Analytics::Status::Complete:
            return "complete";
        case Analytics::Status::Fail:
            return "fail";
    }
    return "unknown";
}

// --- Localisation ---

bool Localisation::LoadFile(const std::string& path, const std::string& language) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream text;
    text << in.rdbuf();
    auto root = ParseJson(text.str());
    if (!root || !root->is_object()) return false;

    // The returned pointers refer into root and stay valid only while it lives, hence the copying
    // of texts below.
    auto tableOf = [&](const std::string& name) -> const Json* {
        auto it = root->find(name);
        return it != root->end() && it->is_object() ? &*it : nullptr;
    };
    const Json* english = tableOf("en");
    const Json* chosen = tableOf(language);
    if (!english && !chosen) return false;

    // English first, the chosen language over it: a text not yet translated shows in English
    // rather than as its key.
    std::map<std::string, std::string> table;
    for (const Json* t : {english, chosen}) {
        if (!t) continue;
        for (const auto& [key, value] : t->items()) {
            // Values that are not strings are skipped, so an English text survives a malformed
            // translation.
            if (value.is_string()) table[key] = value.get<std::string>();
        }
    }
    // Replaces the whole table, including texts added earlier through Set.
    table_ = std::move(table);
    return true;
}

std::string Localisation::Get(const std::string& key) const {
    auto it = table_.find(key);
    return it == table_.end() ? key : it->second;
}

}  // namespace outpost
