#pragma once

// A throwaway assets directory for builder tests: write level.json (and friends) as text, build
// it into a scene, look at the report.

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include "scene/BuildReport.h"

namespace outpost::testing {

class TempAssets {
public:
    TempAssets() {
        static std::atomic<int> counter{0};
        dir_ = std::filesystem::temp_directory_path() /
               ("outpost-assets-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
        std::filesystem::create_directories(dir_);
    }
    ~TempAssets() {
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    TempAssets(const TempAssets&) = delete;
    TempAssets& operator=(const TempAssets&) = delete;

    void Write(const std::string& file, const std::string& text) const {
        std::ofstream(dir_ / file, std::ios::binary | std::ios::trunc) << text;
    }
    std::string Dir() const { return dir_.string(); }
    std::string Path(const std::string& file) const { return (dir_ / file).string(); }

private:
    std::filesystem::path dir_;
};

// Whether some warning contains every one of `parts`.
inline bool Warned(const BuildReport& report, std::initializer_list<std::string> parts) {
    for (const std::string& w : report.warnings) {
        bool all = true;
        for (const std::string& p : parts)
            all = all && w.find(p) != std::string::npos;
        if (all) return true;
    }
    return false;
}

inline std::string AllWarnings(const BuildReport& report) {
    std::string text;
    for (const std::string& w : report.warnings)
        text += w + "\n";
    return text;
}

}  // namespace outpost::testing
