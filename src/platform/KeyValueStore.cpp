#include "platform/KeyValueStore.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace outpost {

namespace {

// The SQLite store refuses empty keys through its schema; the memory store must refuse them
// too, or a test on it would pass where the game on disk fails.
void CheckKey(const std::string& key) {
    if (key.empty()) throw StoreError("key-value store: empty keys are not allowed");
}

KeyValueStore::Entry TextEntry(const std::string& key, const std::string& value) {
    KeyValueStore::Entry e;
    e.key = key;
    e.text = value;
    return e;
}

KeyValueStore::Entry IntEntry(const std::string& key, int64_t value) {
    KeyValueStore::Entry e;
    e.key = key;
    e.isInt = true;
    e.intValue = value;
    return e;
}

std::string HomeDirectory() {
    if (const char* home = std::getenv("HOME"); home && *home) return home;
    // A service started without HOME still has a password entry.
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    std::string buffer(size > 0 ? static_cast<size_t>(size) : 16384, '\0');
    passwd pw{};
    passwd* found = nullptr;
    if (getpwuid_r(getuid(), &pw, buffer.data(), buffer.size(), &found) == 0 && found &&
        found->pw_dir && *found->pw_dir) {
        return found->pw_dir;
    }
    return "";
}

}  // namespace

bool MemoryStore::HasKey(const std::string& key) const {
    return entries_.count(key) > 0;
}

std::string MemoryStore::GetString(const std::string& key) const {
    auto it = entries_.find(key);
    return it == entries_.end() || it->second.isInt ? std::string() : it->second.text;
}

void MemoryStore::SetString(const std::string& key, const std::string& value) {
    CheckKey(key);
    entries_[key] = TextEntry(key, value);
    ++writes_;
}

int64_t MemoryStore::GetInt(const std::string& key, int64_t fallback) const {
    auto it = entries_.find(key);
    return it == entries_.end() || !it->second.isInt ? fallback : it->second.intValue;
}

void MemoryStore::SetInt(const std::string& key, int64_t value) {
    CheckKey(key);
    entries_[key] = IntEntry(key, value);
    ++writes_;
}

void MemoryStore::DeleteKey(const std::string& key) {
    entries_.erase(key);
    ++writes_;
}

std::vector<KeyValueStore::Entry> MemoryStore::All() const {
    std::vector<Entry> all;
    all.reserve(entries_.size());
    for (const auto& [key, entry] : entries_)
        all.push_back(entry);
    return all;
}

void MemoryStore::WriteAll(const std::vector<Entry>& entries, bool clearFirst) {
    // Validate the whole batch before touching anything: all or nothing.
    for (const auto& e : entries)
        CheckKey(e.key);
    std::map<std::string, Entry> next = clearFirst ? std::map<std::string, Entry>{} : entries_;
    for (const auto& e : entries) {
        next[e.key] = e.isInt ? IntEntry(e.key, e.intValue) : TextEntry(e.key, e.text);
    }
    entries_ = std::move(next);
    ++writes_;
}

std::string DataDirectory(const std::string& override) {
    namespace fs = std::filesystem;
    fs::path dir;
    if (!override.empty()) {
        dir = override;
    } else if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg && xdg[0] == '/') {
        // Relative values are invalid for XDG_DATA_HOME and are ignored, as the standard asks.
        dir = fs::path(xdg) / "outpost";
    } else {
        std::string home = HomeDirectory();
        if (home.empty()) {
            throw StoreError(
                "cannot find a data directory: neither XDG_DATA_HOME nor HOME is set; "
                "pass --data-dir");
        }
        dir = fs::path(home) / ".local" / "share" / "outpost";
    }
    std::error_code ec;
    // The folders made here hold the player's saves and nothing anyone else needs: only the
    // owner may enter them, whatever the umask says. Folders that exist keep their mode.
    std::vector<fs::path> missing;
    for (fs::path p = dir; !p.empty() && !fs::exists(p, ec); p = p.parent_path()) {
        missing.push_back(p);
        if (p == p.parent_path()) break;
    }
    for (auto it = missing.rbegin(); it != missing.rend() && !ec; ++it) {
        if (fs::create_directory(*it, ec)) fs::permissions(*it, fs::perms::owner_all, ec);
    }
    if (ec || !fs::is_directory(dir)) {
        throw StoreError("cannot create the data directory '" + dir.string() +
                         "': " + (ec ? ec.message() : "it exists and is not a directory"));
    }
    return dir.string();
}

}  // namespace outpost
