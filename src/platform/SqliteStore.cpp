#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <map>
#include <mutex>
#include <set>
#include <thread>

#include "platform/KeyValueStore.h"

namespace outpost {

namespace {

// Marks a database file as this game's store, so a file of another program is never taken
// for an empty store and written into.
constexpr int APPLICATION_ID = 0x4F505354;  // "OPST"
constexpr int SCHEMA_VERSION = 1;
constexpr int BUSY_TIMEOUT_MS = 2000;
constexpr const char* TABLE = "entries";

// The value column has no declared type, so SQLite keeps integers as integers and text as
// text; a TEXT column would turn every integer into text and All() could not tell them apart.
// Empty keys are refused here rather than in code so that a bad entry in the middle of a
// batch makes the whole transaction roll back.
constexpr const char* CREATE_SQL =
    "CREATE TABLE IF NOT EXISTS entries ("
    "key TEXT PRIMARY KEY NOT NULL CHECK (key <> ''), "
    "value)";

// Resets a statement when the call that used it ends, also when it throws.
class ResetOnExit {
public:
    explicit ResetOnExit(sqlite3_stmt* stmt) : stmt_(stmt) {}
    ~ResetOnExit() { sqlite3_reset(stmt_); }
    ResetOnExit(const ResetOnExit&) = delete;
    ResetOnExit& operator=(const ResetOnExit&) = delete;

private:
    sqlite3_stmt* stmt_;
};

// Owns a statement used once during setup.
class FinalizeOnExit {
public:
    explicit FinalizeOnExit(sqlite3_stmt* stmt) : stmt_(stmt) {}
    ~FinalizeOnExit() { sqlite3_finalize(stmt_); }
    FinalizeOnExit(const FinalizeOnExit&) = delete;
    FinalizeOnExit& operator=(const FinalizeOnExit&) = delete;

private:
    sqlite3_stmt* stmt_;
};

bool IsDamageCode(int code) {
    return code == SQLITE_CORRUPT || code == SQLITE_NOTADB;
}

// Copies the write-ahead log back into the database on a thread of its own, with a connection
// of its own, so that no save pays for it: with SQLite's automatic checkpoints, every few
// hundred writes one of them would copy the whole log and wait for the disk. A passive
// checkpoint never holds the writers up; what it has not copied yet stays in the log, which is
// just as safe, and closing the store copies the rest.
class Checkpointer {
public:
    explicit Checkpointer(std::string path) : path_(std::move(path)) {
        thread_ = std::thread([this] { Run(); });
    }
    ~Checkpointer() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stop_ = true;
        }
        wake_.notify_one();
        thread_.join();
    }
    Checkpointer(const Checkpointer&) = delete;
    Checkpointer& operator=(const Checkpointer&) = delete;

    // Called after each committed write; costs a lock and, now and then, a wake-up.
    void Wrote() {
        bool due;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            due = ++writes_ >= WRITES_PER_CHECKPOINT;
        }
        if (due) wake_.notify_one();
    }

private:
    // A progress record is a few pages of log; this keeps the log to a few hundred kilobytes.
    static constexpr int WRITES_PER_CHECKPOINT = 16;

    void Run() {
        sqlite3* db = nullptr;
        for (;;) {
            {
                std::unique_lock<std::mutex> lock(mutex_);
                wake_.wait(lock, [this] { return stop_ || writes_ >= WRITES_PER_CHECKPOINT; });
                if (stop_) break;
                writes_ = 0;
            }
            if (!db) {
                // Only ever an existing store: the game's connection made it.
                if (sqlite3_open_v2(
                        path_.c_str(), &db,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_NOFOLLOW,
                        nullptr) != SQLITE_OK) {
                    sqlite3_close(db);
                    db = nullptr;
                    continue;  // the log waits for the close
                }
                sqlite3_busy_timeout(db, BUSY_TIMEOUT_MS);
            }
            sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
        }
        if (db) sqlite3_close(db);
    }

    std::string path_;
    std::mutex mutex_;
    std::condition_variable wake_;
    int writes_ = 0;
    bool stop_ = false;
    std::thread thread_;
};

// A text column as stored, zero bytes inside it included; empty for NULL.
std::string ColumnText(sqlite3_stmt* stmt, int column) {
    const unsigned char* text = sqlite3_column_text(stmt, column);
    return text ? std::string(reinterpret_cast<const char*>(text),
                              static_cast<size_t>(sqlite3_column_bytes(stmt, column)))
                : std::string();
}

// A stored value as an entry holds it: an integer, or else its text.
void ReadValue(sqlite3_stmt* stmt, int column, KeyValueStore::Entry& e) {
    if (sqlite3_column_type(stmt, column) == SQLITE_INTEGER) {
        e.isInt = true;
        e.intValue = sqlite3_column_int64(stmt, column);
    } else {
        e.text = ColumnText(stmt, column);
    }
}

}  // namespace

// SQLite's page check answers in several lines; the message stays one.
std::string OneLine(std::string text) {
    for (char& c : text) {
        if (static_cast<unsigned char>(c) < 0x20) c = ' ';
    }
    return text;
}

StoreDamaged::StoreDamaged(const std::string& file, const std::string& why)
    : StoreError("save store '" + file + "' is damaged (" + OneLine(why) +
                 "); restore a backup with `outpost save import FILE` or start afresh with "
                 "`outpost save reset --all` (both keep the damaged file aside)"),
      path(file) {}

struct SqliteStore::Impl {
    std::string path;
    sqlite3* db = nullptr;
    sqlite3_stmt* has = nullptr;
    sqlite3_stmt* get = nullptr;
    sqlite3_stmt* set = nullptr;
    sqlite3_stmt* del = nullptr;
    sqlite3_stmt* all = nullptr;
    sqlite3_stmt* clear = nullptr;
    sqlite3_stmt* begin = nullptr;
    sqlite3_stmt* commit = nullptr;
    sqlite3_stmt* rollback = nullptr;
    // Only in WAL mode; stopped before the statements and the connection go.
    std::unique_ptr<Checkpointer> checkpointer;

    ~Impl() {
        checkpointer.reset();
        for (sqlite3_stmt* s : {has, get, set, del, all, clear, begin, commit, rollback}) {
            sqlite3_finalize(s);
        }
        if (db) sqlite3_close(db);
    }

    [[noreturn]] void Fail(const std::string& what) const {
        std::string reason = db ? sqlite3_errmsg(db) : "out of memory";
        if (db && IsDamageCode(sqlite3_errcode(db) & 0xff))
            throw StoreDamaged(path, what + ": " + reason);
        throw StoreError("save store '" + path + "': " + what + ": " + reason);
    }

    [[noreturn]] void Foreign(const std::string& why) const {
        throw StoreError("'" + path + "' is not a save store of this game (" + why +
                         "); the file was left untouched");
    }

    sqlite3_stmt* Prepare(const char* sql) {
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr) !=
            SQLITE_OK) {
            Fail(std::string("cannot prepare '") + sql + "'");
        }
        return stmt;
    }

    // Runs a statement that returns no rows of interest.
    void Run(sqlite3_stmt* stmt, const char* what) {
        ResetOnExit reset(stmt);
        int rc;
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        }
        if (rc != SQLITE_DONE) Fail(what);
    }

    // Runs constant SQL once, for setup only.
    void Exec(const std::string& sql, const char* what) {
        sqlite3_stmt* stmt = Prepare(sql.c_str());
        FinalizeOnExit finalize(stmt);
        Run(stmt, what);
    }

    int PragmaInt(const char* sql) {
        sqlite3_stmt* stmt = Prepare(sql);
        FinalizeOnExit finalize(stmt);
        int rc = sqlite3_step(stmt);
        if (rc != SQLITE_ROW) Fail(std::string("cannot read ") + sql);
        return sqlite3_column_int(stmt, 0);
    }

    void BindKey(sqlite3_stmt* stmt, const std::string& key) {
        // SQLITE_STATIC: the statement is stepped and reset before the key goes away.
        if (sqlite3_bind_text(stmt, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC) !=
            SQLITE_OK) {
            Fail("cannot bind key '" + key + "'");
        }
    }

    void Write(const std::string& key, const std::string* text, int64_t number) {
        ResetOnExit reset(set);
        BindKey(set, key);
        int rc = text ? sqlite3_bind_text(set, 2, text->data(), static_cast<int>(text->size()),
                                          SQLITE_STATIC)
                      : sqlite3_bind_int64(set, 2, number);
        if (rc != SQLITE_OK) Fail("cannot bind the value of '" + key + "'");
        if (sqlite3_step(set) != SQLITE_DONE) Fail("cannot write '" + key + "'");
        if (checkpointer && sqlite3_get_autocommit(db)) checkpointer->Wrote();
    }

    // The journal mode now in force ("wal", or "delete" where WAL is not possible).
    std::string JournalMode() {
        sqlite3_stmt* stmt = Prepare("PRAGMA journal_mode");
        FinalizeOnExit finalize(stmt);
        if (sqlite3_step(stmt) != SQLITE_ROW) return "";
        const unsigned char* t = sqlite3_column_text(stmt, 0);
        return t ? reinterpret_cast<const char*>(t) : "";
    }

    // Refuses anything that is not a database, or a database holding anything but this
    // game's single table. Only reads: a foreign file must come out byte for byte the same.
    // Returns whether the database is empty and still needs the table.
    bool CheckSchema() {
        sqlite3_stmt* stmt = nullptr;
        // Not Prepare(): on a file that is not a database the failure shows here already.
        int rc = sqlite3_prepare_v2(db, "SELECT type, name FROM sqlite_master", -1, &stmt, nullptr);
        FinalizeOnExit finalize(stmt);
        if (rc == SQLITE_OK) {
            bool ours = false;
            while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
                auto column = [&](int i) {
                    const unsigned char* t = sqlite3_column_text(stmt, i);
                    return t ? std::string(reinterpret_cast<const char*>(t)) : std::string();
                };
                std::string type = column(0), name = column(1);
                if (name.rfind("sqlite_", 0) == 0) continue;  // SQLite's own, e.g. the key index
                if (type == "table" && name == TABLE) {
                    ours = true;
                    continue;
                }
                Foreign("it holds the " + type + " '" + name + "'");
            }
            if (rc == SQLITE_DONE) {
                CheckHeader(ours);
                if (ours) CheckColumns();
                return !ours;
            }
        }
        // The header was checked before opening: the file is a SQLite database, so a file
        // SQLite cannot read now is a damaged one.
        Fail("cannot read the list of tables");
    }

    void CheckHeader(bool hasTable) {
        int appId = PragmaInt("PRAGMA application_id");
        if (appId != 0 && appId != APPLICATION_ID) {
            Foreign("it belongs to another application");
        }
        if (hasTable && PragmaInt("PRAGMA user_version") > SCHEMA_VERSION) {
            throw StoreError("save store '" + path +
                             "' was written by a newer version of the game; it was left "
                             "untouched");
        }
    }

    void CheckColumns() {
        sqlite3_stmt* stmt = Prepare("PRAGMA table_info(entries)");
        FinalizeOnExit finalize(stmt);
        std::set<std::string> columns;
        bool keyIsPrimary = false;
        int rc;
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
            const unsigned char* t = sqlite3_column_text(stmt, 1);
            std::string name = t ? reinterpret_cast<const char*>(t) : "";
            columns.insert(name);
            if (name == "key" && sqlite3_column_int(stmt, 5) == 1) keyIsPrimary = true;
        }
        if (rc != SQLITE_DONE) Fail("cannot read the table layout");
        if (columns != std::set<std::string>{"key", "value"} || !keyIsPrimary) {
            Foreign("its table 'entries' has other columns");
        }
    }

    // Refuses a symbolic link and tells a foreign file from a damaged store by the 100-byte
    // SQLite header, before SQLite opens it: SQLite itself opens a file whose file-format bytes
    // are damaged read-only and only fails at the first write, with a message about a read-only
    // database. Creates a missing file, owner-only, so its journal files get that mode too.
    void CheckFile(bool create) {
        struct stat st {};
        if (lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
            throw StoreError("save store '" + path +
                             "' is a symbolic link; the game only opens a real file there");
        }
        int flags = O_RDONLY | O_NOFOLLOW | O_CLOEXEC;
        if (create) flags = O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC;
        const int fd = open(path.c_str(), flags, 0600);
        if (fd < 0) {
            if (!create && errno == ENOENT) return;
            throw StoreError("save store '" + path + "': cannot open: " + std::strerror(errno));
        }
        unsigned char header[100] = {};
        ssize_t got = 0;
        for (ssize_t n; got < 100 && (n = read(fd, header + got, 100 - got)) > 0;)
            got += n;
        close(fd);
        if (got == 0) return;  // new or empty: SQLite writes the header
        static const char MAGIC[] = "SQLite format 3";
        if (got < 100 || std::memcmp(header, MAGIC, sizeof(MAGIC)) != 0)
            Foreign("it is not a SQLite database");
        const unsigned pageSize = header[16] << 8 | header[17];
        const bool pageSizeOk =
            pageSize == 1 || (pageSize >= 512 && (pageSize & (pageSize - 1)) == 0);
        auto formatOk = [](unsigned char v) { return v == 1 || v == 2; };
        if (!formatOk(header[18]) || !formatOk(header[19]))
            throw StoreDamaged(path, "the file-format bytes of its header are wrong");
        if (!pageSizeOk) throw StoreDamaged(path, "the page size in its header is wrong");
    }

    // Walks every page once; the store is small, so this costs a few milliseconds at start and
    // finds a damaged page now rather than in the middle of play.
    void CheckPages() {
        sqlite3_stmt* stmt = Prepare("PRAGMA quick_check(1)");
        FinalizeOnExit finalize(stmt);
        const int rc = sqlite3_step(stmt);
        if (rc != SQLITE_ROW) Fail("cannot check the pages");
        const unsigned char* t = sqlite3_column_text(stmt, 0);
        const std::string result = t ? reinterpret_cast<const char*>(t) : "";
        if (result != "ok") throw StoreDamaged(path, "the page check says: " + result);
    }

    void CreateSchema() {
        Exec("BEGIN IMMEDIATE", "cannot start creating the store");
        try {
            Exec(CREATE_SQL, "cannot create the table");
            // Constants only: pragmas take no bound parameters.
            Exec("PRAGMA application_id = " + std::to_string(APPLICATION_ID),
                 "cannot mark the store");
            Exec("PRAGMA user_version = " + std::to_string(SCHEMA_VERSION),
                 "cannot mark the store");
            Exec("COMMIT", "cannot create the store");
        } catch (...) {
            if (!sqlite3_get_autocommit(db))
                sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
            throw;
        }
    }
};

SqliteStore::SqliteStore(const std::string& path, Access access) : impl_(std::make_unique<Impl>()) {
    Impl& s = *impl_;
    s.path = path;
    const bool play = access == Access::Play;
    s.CheckFile(play);
    int flags = SQLITE_OPEN_NOFOLLOW | SQLITE_OPEN_NOMUTEX;
    flags |= play ? SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE : SQLITE_OPEN_READONLY;
    if (sqlite3_open_v2(path.c_str(), &s.db, flags, nullptr) != SQLITE_OK) {
        s.Fail("cannot open");
    }
    sqlite3_extended_result_codes(s.db, 1);
    // Another process (an export command while the game runs) may hold the write lock briefly.
    sqlite3_busy_timeout(s.db, BUSY_TIMEOUT_MS);

    if (!play) {
        // Only what reading needs; a damaged list of tables leaves nothing to read.
        if (s.CheckSchema()) throw StoreError("save store '" + path + "' holds no entries table");
        s.all = s.Prepare("SELECT key, value FROM entries ORDER BY key");
        s.get = s.Prepare("SELECT value FROM entries WHERE key = ?1");
        return;
    }
    if (s.CheckSchema()) {
        s.CreateSchema();
    } else {
        s.CheckPages();
    }

    // WAL: a write appends to the log instead of rewriting pages in place, so a crash mid-write
    // leaves the last committed state. Filesystems without shared memory keep the default
    // journal, which is just as safe, only slower.
    s.Exec("PRAGMA journal_mode = WAL", "cannot choose the journal");
    // In WAL mode NORMAL still commits atomically; only the last writes before a power cut may
    // be lost, never half a record. It spares an fsync on every save.
    s.Exec("PRAGMA synchronous = NORMAL", "cannot choose the sync mode");
    if (s.JournalMode() == "wal") {
        // Checkpoints happen on the checkpointer's thread instead of inside a save.
        s.Exec("PRAGMA wal_autocheckpoint = 0", "cannot choose the checkpoints");
        s.checkpointer = std::make_unique<Checkpointer>(path);
    }

    s.has = s.Prepare("SELECT 1 FROM entries WHERE key = ?1");
    s.get = s.Prepare("SELECT value FROM entries WHERE key = ?1");
    s.set = s.Prepare(
        "INSERT INTO entries (key, value) VALUES (?1, ?2) "
        "ON CONFLICT (key) DO UPDATE SET value = excluded.value");
    s.del = s.Prepare("DELETE FROM entries WHERE key = ?1");
    s.all = s.Prepare("SELECT key, value FROM entries ORDER BY key");
    s.clear = s.Prepare("DELETE FROM entries");
    s.begin = s.Prepare("BEGIN IMMEDIATE");
    s.commit = s.Prepare("COMMIT");
    s.rollback = s.Prepare("ROLLBACK");
}

SqliteStore::~SqliteStore() = default;

bool SqliteStore::HasKey(const std::string& key) const {
    ResetOnExit reset(impl_->has);
    impl_->BindKey(impl_->has, key);
    int rc = sqlite3_step(impl_->has);
    if (rc == SQLITE_ROW) return true;
    if (rc != SQLITE_DONE) impl_->Fail("cannot look up '" + key + "'");
    return false;
}

std::string SqliteStore::GetString(const std::string& key) const {
    sqlite3_stmt* get = impl_->get;
    ResetOnExit reset(get);
    impl_->BindKey(get, key);
    int rc = sqlite3_step(get);
    if (rc == SQLITE_DONE) return "";
    if (rc != SQLITE_ROW) impl_->Fail("cannot read '" + key + "'");
    if (sqlite3_column_type(get, 0) == SQLITE_INTEGER) return "";
    return ColumnText(get, 0);
}

void SqliteStore::SetString(const std::string& key, const std::string& value) {
    impl_->Write(key, &value, 0);
}

int64_t SqliteStore::GetInt(const std::string& key, int64_t fallback) const {
    sqlite3_stmt* get = impl_->get;
    ResetOnExit reset(get);
    impl_->BindKey(get, key);
    int rc = sqlite3_step(get);
    if (rc == SQLITE_DONE) return fallback;
    if (rc != SQLITE_ROW) impl_->Fail("cannot read '" + key + "'");
    if (sqlite3_column_type(get, 0) != SQLITE_INTEGER) return fallback;
    return sqlite3_column_int64(get, 0);
}

void SqliteStore::SetInt(const std::string& key, int64_t value) {
    impl_->Write(key, nullptr, value);
}

void SqliteStore::DeleteKey(const std::string& key) {
    ResetOnExit reset(impl_->del);
    impl_->BindKey(impl_->del, key);
    if (sqlite3_step(impl_->del) != SQLITE_DONE) impl_->Fail("cannot delete '" + key + "'");
}

std::vector<KeyValueStore::Entry> SqliteStore::All() const {
    sqlite3_stmt* all = impl_->all;
    ResetOnExit reset(all);
    std::vector<Entry> entries;
    int rc;
    while ((rc = sqlite3_step(all)) == SQLITE_ROW) {
        Entry e;
        e.key = ColumnText(all, 0);
        ReadValue(all, 1, e);
        entries.push_back(std::move(e));
    }
    if (rc != SQLITE_DONE) impl_->Fail("cannot list the entries");
    return entries;
}

void SqliteStore::WriteAll(const std::vector<Entry>& entries, bool clearFirst) {
    Impl& s = *impl_;
    s.Run(s.begin, "cannot start the batch");
    try {
        if (clearFirst) s.Run(s.clear, "cannot clear the store");
        for (const Entry& e : entries) {
            s.Write(e.key, e.isInt ? nullptr : &e.text, e.intValue);
        }
        s.Run(s.commit, "cannot commit the batch");
        if (s.checkpointer) s.checkpointer->Wrote();
    } catch (...) {
        // A failed COMMIT (busy) leaves the transaction open; any other failure too.
        if (!sqlite3_get_autocommit(s.db)) {
            ResetOnExit reset(s.rollback);
            sqlite3_step(s.rollback);
        }
        throw;
    }
}

std::vector<KeyValueStore::Entry> SqliteStore::Readable(std::vector<std::string>& skipped) const {
    Impl& s = *impl_;
    try {
        return All();
    } catch (const StoreDamaged&) {
        // Read around the damage below.
    }
    // The keys through the key index first, then through the table itself: a damaged page of
    // one still leaves the keys the other holds. Then each value on its own, so one damaged
    // page costs only the entries on it.
    std::map<int64_t, std::string> keys;  // by rowid
    bool keysComplete = false;
    for (const char* sql : {"SELECT rowid, key FROM entries INDEXED BY sqlite_autoindex_entries_1",
                            "SELECT rowid, key FROM entries NOT INDEXED"}) {
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(s.db, sql, -1, &stmt, nullptr) != SQLITE_OK) {
            sqlite3_finalize(stmt);
            continue;
        }
        FinalizeOnExit finalize(stmt);
        int rc;
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
            if (sqlite3_column_type(stmt, 1) != SQLITE_NULL)
                keys[sqlite3_column_int64(stmt, 0)] = ColumnText(stmt, 1);
        }
        if (rc == SQLITE_DONE) keysComplete = true;
    }
    if (!keysComplete)
        skipped.push_back("the entries on damaged pages (their keys are unreadable)");

    // By rowid through the table, not through the key index, which may be what is damaged.
    sqlite3_stmt* get = nullptr;
    if (sqlite3_prepare_v2(s.db, "SELECT value FROM entries NOT INDEXED WHERE rowid = ?1", -1, &get,
                           nullptr) != SQLITE_OK) {
        sqlite3_finalize(get);
        s.Fail("cannot prepare reading by row");
    }
    FinalizeOnExit finalize(get);
    std::vector<Entry> entries;
    for (const auto& [rowid, key] : keys) {
        ResetOnExit reset(get);
        sqlite3_bind_int64(get, 1, rowid);
        const int rc = sqlite3_step(get);
        if (rc != SQLITE_ROW) {
            skipped.push_back("\"" + key + "\" (" + sqlite3_errmsg(s.db) + ")");
            continue;
        }
        Entry e;
        e.key = key;
        ReadValue(get, 0, e);
        entries.push_back(std::move(e));
    }
    std::sort(entries.begin(), entries.end(),
              [](const Entry& a, const Entry& b) { return a.key < b.key; });
    return entries;
}

std::string SqliteStore::MoveAside(const std::string& path) {
    char stamp[32];
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    std::strftime(stamp, sizeof(stamp), "%Y%m%dT%H%M%SZ", &utc);
    std::string aside = path + ".damaged-" + stamp;
    // Never over an earlier one: each damaged file is kept.
    for (int n = 2; access(aside.c_str(), F_OK) == 0; ++n)
        aside = path + ".damaged-" + stamp + "-" + std::to_string(n);
    if (std::rename(path.c_str(), aside.c_str()) != 0) {
        throw StoreError("cannot move the damaged save store '" + path + "' aside to '" + aside +
                         "': " + std::strerror(errno));
    }
    // The journals belong to the damaged file; left in place they would be read into the new
    // store. Under the new name they stay with it.
    for (const char* suffix : {"-wal", "-shm", "-journal"}) {
        const std::string journal = path + suffix;
        if (access(journal.c_str(), F_OK) == 0)
            std::rename(journal.c_str(), (aside + suffix).c_str());
    }
    return aside;
}

}  // namespace outpost
