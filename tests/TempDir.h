/*
 * Ties a uniquely named directory under the system's temp path to the lifetime of one object.
 */
#pragma once

// A fresh directory for one test, removed with its contents.

#include <stdlib.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <system_error>

namespace outpost::testing {

class TempDir {
public:
    explicit TempDir(const std::string& prefix = "outpost-test") {
        namespace fs = std::filesystem;
        // mkdtemp overwrites the six X characters in place, so it needs a writable string.
        std::string pattern = (fs::temp_directory_path() / (prefix + "-XXXXXX")).string();
        if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot create a temp directory");
        path_ = pattern;
    }
    ~TempDir() {
        // With an error code, a failed removal does not throw out of the destructor.
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    // A copy would remove the same directory twice.
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& Path() const { return path_; }

private:
    std::filesystem::path path_;
};

}  // namespace outpost::testing
