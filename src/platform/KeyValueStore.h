#pragma once

// The persistent key-value store the game keeps its records in. Every write is its own
// transaction: a crash between two writes never leaves half a record.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace outpost {

class KeyValueStore {
public:
    virtual ~KeyValueStore() = default;

    // Keys are non-empty: writing an empty key throws StoreError. Both stores throw StoreError
    // when a write (or a read) cannot be carried out; what was stored before stays.
    virtual bool HasKey(const std::string& key) const = 0;
    // The stored text, or "" when the key is missing or holds an integer.
    virtual std::string GetString(const std::string& key) const = 0;
    virtual void SetString(const std::string& key, const std::string& value) = 0;
    // The stored integer, or `fallback` when the key is missing or holds text.
    virtual int64_t GetInt(const std::string& key, int64_t fallback = 0) const = 0;
    virtual void SetInt(const std::string& key, int64_t value) = 0;
    virtual void DeleteKey(const std::string& key) = 0;

    // Whole-store access for the save commands.
    struct Entry {
        std::string key;
        bool isInt = false;
        int64_t intValue = 0;
        std::string text;
    };
    // Sorted by key (byte order).
    virtual std::vector<Entry> All() const = 0;
    // Replaces the given entries (and, with `clearFirst`, removes every other key) in one
    // transaction: either all of it is written or nothing.
    virtual void WriteAll(const std::vector<Entry>& entries, bool clearFirst) = 0;
};

// In-memory store for tests and tools.
class MemoryStore final : public KeyValueStore {
public:
    bool HasKey(const std::string& key) const override;
    std::string GetString(const std::string& key) const override;
    void SetString(const std::string& key, const std::string& value) override;
    int64_t GetInt(const std::string& key, int64_t fallback = 0) const override;
    void SetInt(const std::string& key, int64_t value) override;
    void DeleteKey(const std::string& key) override;
    std::vector<Entry> All() const override;
    void WriteAll(const std::vector<Entry>& entries, bool clearFirst) override;
    size_t WriteCount() const { return writes_; }

private:
    std::map<std::string, Entry> entries_;
    size_t writes_ = 0;
};

// SQLite-backed store: one table in `path`, WAL journal. Throws StoreError when the database
// cannot be opened or is not a store of this game; such a file is never written to. A write
// costs one small transaction (well under a millisecond for a progress record).
//
// The file is created readable and writable by its owner only, and a symbolic link in its place
// is refused rather than followed. A file that SQLite finds damaged throws StoreDamaged (when
// opening, or from whichever call reads the damaged part); opened with Access::Salvage it is
// only read, so that whatever is still readable can be backed up.
class SqliteStore final : public KeyValueStore {
public:
    enum class Access { Play, Salvage };
    explicit SqliteStore(const std::string& path, Access access = Access::Play);
    ~SqliteStore() override;
    SqliteStore(const SqliteStore&) = delete;
    SqliteStore& operator=(const SqliteStore&) = delete;

    bool HasKey(const std::string& key) const override;
    std::string GetString(const std::string& key) const override;
    void SetString(const std::string& key, const std::string& value) override;
    int64_t GetInt(const std::string& key, int64_t fallback = 0) const override;
    void SetInt(const std::string& key, int64_t value) override;
    void DeleteKey(const std::string& key) override;
    std::vector<Entry> All() const override;
    void WriteAll(const std::vector<Entry>& entries, bool clearFirst) override;

    // Every entry that can still be read, sorted by key; each part that cannot is named in
    // `skipped`. On a sound store the same as All() with nothing skipped. Reads only.
    std::vector<Entry> Readable(std::vector<std::string>& skipped) const;

    // Renames the store file at `path` (with its journal files) to `path`.damaged-<UTC time>,
    // so a fresh store can take its place while the damaged one stays for whoever wants to
    // look into it. Returns the new name; throws StoreError when it cannot be moved.
    static std::string MoveAside(const std::string& path);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

struct StoreError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The store file is this game's, but SQLite reads parts of it as damaged. The message is one
// line that names the file and the ways out.
struct StoreDamaged : StoreError {
    StoreDamaged(const std::string& file, const std::string& why);
    std::string path;
};

// The user's data directory: `override` when given, else $XDG_DATA_HOME/outpost, else
// ~/.local/share/outpost. Created when missing.
std::string DataDirectory(const std::string& override = "");

}  // namespace outpost
