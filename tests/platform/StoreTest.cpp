/*
 * Runs one set of typed tests against the in-memory and the SQLite store, then tests what only a
 * file on disk can show. Dump turns a store into one string, so a test can compare the whole
 * content before and after a step. The file tests write a database, close it, change its bytes or
 * schema behind the store's back, and open it again to see which error comes and whether the file
 * stayed as it was. The last fixture covers the choice and creation of the data folder, and puts
 * back the environment variables it changes.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <memory>
#include <optional>
#include <sstream>

#include "TempDir.h"

#include "platform/KeyValueStore.h"

namespace outpost {
namespace {

using outpost::testing::TempDir;

namespace fs = std::filesystem;

// A file that cannot be opened reads as an empty string, not as an error.
std::string ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteBytes(const fs::path& path, const std::string& bytes) {
    // Opening this way empties an existing file first. The unnamed stream is closed at the end of
    // the statement, so the bytes are in the file when the function returns.
    std::ofstream(path, std::ios::binary) << bytes;
}

KeyValueStore::Entry Text(std::string key, std::string text) {
    return {std::move(key), false, 0, std::move(text)};
}

KeyValueStore::Entry Int(std::string key, int64_t value) {
    return {std::move(key), true, value, ""};
}

// What a store holds, as one comparable text.
std::string Dump(const KeyValueStore& store) {
    // The i: and t: marks keep the integer 42 apart from the text "42". The entries stand in the
    // order All() gives them, and the expected strings in the tests have them sorted by key, so a
    // store that lists them otherwise fails.
    std::ostringstream out;
    for (const auto& e : store.All()) {
        out << e.key << (e.isInt ? "=i:" + std::to_string(e.intValue) : "=t:" + e.text) << ";";
    }
    return out.str();
}

// --- Behaviour both stores share: the game runs on one and is tested on the other. ---

template <typename T>
std::unique_ptr<KeyValueStore> MakeStore(const TempDir& dir);

// The memory store needs no folder; the parameter is there so that the fixture can make both kinds
// with one call.
template <>
std::unique_ptr<KeyValueStore> MakeStore<MemoryStore>(const TempDir&) {
    return std::make_unique<MemoryStore>();
}

template <>
std::unique_ptr<KeyValueStore> MakeStore<SqliteStore>(const TempDir& dir) {
    return std::make_unique<SqliteStore>((dir.Path() / "store.db").string());
}

template <typename T>
class KeyValueStoreTest : public ::testing::Test {
protected:
    // Must stay above store: members are built in this order, so the folder exists when MakeStore
    // uses it, and the store is destroyed before the folder object.
    TempDir dir;
    std::unique_ptr<KeyValueStore> store = MakeStore<T>(dir);
};

// Gives the typed suites readable names, such as KeyValueStoreTest/Sqlite in place of
// KeyValueStoreTest/1.
struct StoreName {
    template <typename T>
    static std::string GetName(int) {
        return std::is_same_v<T, MemoryStore> ? "Memory" : "Sqlite";
    }
};

using StoreTypes = ::testing::Types<MemoryStore, SqliteStore>;
TYPED_TEST_SUITE(KeyValueStoreTest, StoreTypes, StoreName);

// In these typed tests the fixture is a template base class, so its members are found only through
// this->.
TYPED_TEST(KeyValueStoreTest, MissingKeyReadsAsDefaults) {
    EXPECT_FALSE(this->store->HasKey("sv3"));
    EXPECT_EQ(this->store->GetString("sv3"), "");
    EXPECT_EQ(this->store->GetInt("sv3", 7), 7);
    EXPECT_TRUE(this->store->All().empty());
}

// Reading an entry as the other kind acts as if the key were missing: GetInt gives the caller's
// fallback and GetString gives an empty text, with no conversion and no exception.
TYPED_TEST(KeyValueStoreTest, IntegersAndTextKeepTheirKind) {
    KeyValueStore& s = *this->store;
    s.SetString("sv3", R"({"level":3})");
    s.SetInt("rateUs", 1);
    s.SetString("digits", "42");  // text that looks like a number stays text
    // The two ends of the range would not survive a detour through double, which cannot hold
    // 9223372036854775807 exactly.
    s.SetInt("max", std::numeric_limits<int64_t>::max());
    s.SetInt("min", std::numeric_limits<int64_t>::min());

    EXPECT_EQ(s.GetInt("rateUs"), 1);
    EXPECT_EQ(s.GetString("rateUs"), "");
    EXPECT_EQ(s.GetInt("digits", -1), -1);
    EXPECT_EQ(s.GetString("digits"), "42");
    EXPECT_EQ(s.GetInt("sv3", -1), -1);
    EXPECT_EQ(s.GetInt("max"), std::numeric_limits<int64_t>::max());
    EXPECT_EQ(s.GetInt("min"), std::numeric_limits<int64_t>::min());
    EXPECT_EQ(Dump(s),
              "digits=t:42;max=i:9223372036854775807;min=i:-9223372036854775808;"
              "rateUs=i:1;sv3=t:{\"level\":3};");

    // Overwriting changes the kind as well as the value.
    s.SetString("rateUs", "yes");
    s.SetInt("digits", 43);
    EXPECT_EQ(s.GetString("rateUs"), "yes");
    EXPECT_EQ(s.GetInt("rateUs", -1), -1);
    EXPECT_EQ(s.GetInt("digits"), 43);
}

// The same odd bytes go through both the key and the value, so quoting, SQL text, UTF-8 and
// embedded NUL bytes are tested on both sides of an entry.
TYPED_TEST(KeyValueStoreTest, KeysAndTextsKeepEveryByte) {
    const std::string cases[] = {
        "",
        "plain",
        std::string("nul\0inside", 10),
        "quotes ' \" and ; -- ",
        "'); DROP TABLE entries; --",
        "\xc3\xa9t\xc3\xa9 \xe2\x9c\x93",
        std::string(5000, 'x'),
    };
    KeyValueStore& s = *this->store;
    int i = 0;
    for (const std::string& text : cases) {
        // The prefix makes each key unique and keeps it from being empty, which the store refuses:
        // the empty text gets the key "k0". The last text of 5000 letters is cut, giving "k6" and
        // 40 letters.
        std::string key = "k" + std::to_string(i++) + text.substr(0, 40);
        s.SetString(key, text);
        EXPECT_TRUE(s.HasKey(key));
        EXPECT_EQ(s.GetString(key), text) << "key " << key;
    }
    // A key cut short at a NUL or mixed up with another would show here as a wrong count.
    EXPECT_EQ(s.All().size(), std::size(cases));
}

TYPED_TEST(KeyValueStoreTest, DeleteRemovesOnlyThatKey) {
    KeyValueStore& s = *this->store;
    s.SetString("gs", "{}");
    s.SetInt("at", 5);
    s.DeleteKey("gs");
    // Deleting a key that does not exist is no error and changes nothing.
    s.DeleteKey("never-there");
    EXPECT_FALSE(s.HasKey("gs"));
    EXPECT_EQ(Dump(s), "at=i:5;");
}

TYPED_TEST(KeyValueStoreTest, WriteAllMergesOrReplaces) {
    KeyValueStore& s = *this->store;
    s.SetString("gs", "old");
    s.SetInt("rateUs", 1);

    // Merging replaces gs, adds at and leaves rateUs alone, as the batch does not name it.
    s.WriteAll({Text("gs", "new"), Int("at", 9)}, /*clearFirst=*/false);
    EXPECT_EQ(Dump(s), "at=i:9;gs=t:new;rateUs=i:1;");

    s.WriteAll({Text("sv3", "{}")}, /*clearFirst=*/true);
    EXPECT_EQ(Dump(s), "sv3=t:{};");

    // An empty batch still clears, so this is a way to empty the store.
    s.WriteAll({}, /*clearFirst=*/true);
    EXPECT_TRUE(s.All().empty());
}

TYPED_TEST(KeyValueStoreTest, EmptyKeyIsRefused) {
    KeyValueStore& s = *this->store;
    EXPECT_THROW(s.SetString("", "x"), StoreError);
    EXPECT_THROW(s.SetInt("", 1), StoreError);
    // The refused writes must not leave an entry behind.
    EXPECT_TRUE(s.All().empty());
}

TYPED_TEST(KeyValueStoreTest, FailingBatchLeavesStoreUnchanged) {
    KeyValueStore& s = *this->store;
    s.SetString("sv3", "saved progress");
    s.SetInt("rateUs", 1);
    const std::string before = Dump(s);

    // The bad entry comes after a clear and good writes, so those must be undone.
    for (bool clearFirst : {true, false}) {
        // The entry with the empty key makes the batch throw. Both rounds use the same store, so
        // the second also relies on the first having put everything back. Without the clear, a
        // leftover at, or a gs that was not there before, would show in the dump.
        EXPECT_THROW(
            s.WriteAll({Text("gs", "replaced"), Int("at", 3), Text("", "bad")}, clearFirst),
            StoreError);
        EXPECT_EQ(Dump(s), before) << "clearFirst " << clearFirst;
    }
    // And the store still takes writes afterwards.
    s.WriteAll({Int("at", 4)}, false);
    EXPECT_EQ(s.GetInt("at"), 4);
}

// --- The database on disk ---

class SqliteStoreTest : public ::testing::Test {
protected:
    TempDir dir;
    fs::path path = dir.Path() / "save.db";

    // Builds a database of some other program at `path`.
    void MakeForeignDatabase(const std::string& sql) {
        // sqlite3_open creates the file if it is missing and otherwise opens what is there, so
        // this can also alter an existing store, as the newer-version test does.
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
        char* error = nullptr;
        int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error);
        // The message belongs to SQLite and has to be copied before sqlite3_free. The connection
        // is closed before the check below, since a failing ASSERT returns at once.
        std::string message = error ? error : "";
        sqlite3_free(error);
        sqlite3_close(db);
        ASSERT_EQ(rc, SQLITE_OK) << message;
    }

    // Opening must fail with a message naming the file, and leave the file as it was.
    void ExpectRefusedAndUntouched() {
        const std::string bytes = ReadBytes(path);
        // Stays empty if the constructor does not throw, which tells an accepted file apart from
        // an error with an empty message.
        std::optional<std::string> message;
        try {
            SqliteStore store(path.string());
        } catch (const StoreError& e) {
            message = e.what();
        }
        ASSERT_TRUE(message.has_value()) << "the file was taken for a store";
        EXPECT_NE(message->find(path.string()), std::string::npos) << *message;
        EXPECT_EQ(ReadBytes(path), bytes);
    }
};

TEST_F(SqliteStoreTest, WritesSurviveReopening) {
    {
        // The inner block closes this store, so the second one has to get its content from the
        // file.
        SqliteStore store(path.string());
        store.SetString("sv3", R"({"level":2,"money":[1,2]})");
        store.SetInt("rateUs", 1);
        store.SetString("gone", "x");
        store.DeleteKey("gone");
        store.WriteAll({Text("gs", "{}"), Int("at", -5)}, false);
    }
    SqliteStore reopened(path.string());
    EXPECT_EQ(Dump(reopened), "at=i:-5;gs=t:{};rateUs=i:1;sv3=t:{\"level\":2,\"money\":[1,2]};");
}

TEST_F(SqliteStoreTest, SecondConnectionSeesEachWrite) {
    // The save commands may read the store while the game has it open.
    SqliteStore game(path.string());
    // Both connections stay open throughout. Each read comes straight after a write through the
    // other one, so a write has to be committed by the time the setter returns, and a reader may
    // not answer from an old copy.
    SqliteStore tool(path.string());
    game.SetString("sv3", "one");
    EXPECT_EQ(tool.GetString("sv3"), "one");
    tool.SetInt("rateUs", 1);
    EXPECT_EQ(game.GetInt("rateUs"), 1);
}

TEST_F(SqliteStoreTest, FileThatIsNotADatabaseIsRefusedAndUntouched) {
    // The explicit length of 16 keeps the NUL that ends SQLite's header string. That file starts
    // like a real database and goes wrong only after it, so looking at the first 16 bytes is not
    // enough to refuse it.
    const std::string contents[] = {
        R"({"level":3,"note":"a JSON export, not a database"})", std::string(8192, '\x5a'),
        std::string("SQLite format 3\0", 16) + std::string(200, '\x01'),  // damaged header
    };
    for (const std::string& bytes : contents) {
        WriteBytes(path, bytes);
        ExpectRefusedAndUntouched();
        // Nothing was created beside it either (no journal or log files).
        EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path()), fs::directory_iterator()), 1);
    }
}

TEST_F(SqliteStoreTest, DatabaseOfAnotherProgramIsRefusedAndUntouched) {
    const char* schemas[] = {
        "CREATE TABLE contacts (name TEXT, phone TEXT); INSERT INTO contacts VALUES ('a', '1');",
        "CREATE TABLE entries (key TEXT PRIMARY KEY, value); CREATE TABLE other (x);",
        "CREATE TABLE entries (id INTEGER PRIMARY KEY, payload BLOB);",
        "CREATE TABLE entries (key TEXT, value);",  // right names, no primary key
        "PRAGMA application_id = 1234; CREATE TABLE entries (key TEXT PRIMARY KEY, value);",
        "PRAGMA application_id = 1234;",  // empty, but marked as another program's
    };
    for (const char* sql : schemas) {
        SCOPED_TRACE(sql);
        // Each schema needs a new file. Otherwise the third would fail on CREATE TABLE entries,
        // because the second has already made that table. On the first round there is nothing to
        // remove, which is no error.
        fs::remove(path);
        MakeForeignDatabase(sql);
        ExpectRefusedAndUntouched();
    }
}

TEST_F(SqliteStoreTest, StoreOfANewerVersionIsRefused) {
    { SqliteStore store(path.string()); }
    // The file is a proper store made just above, and only its version number changes, so nothing
    // else can be the cause of the refusal.
    MakeForeignDatabase("PRAGMA user_version = 99;");
    ExpectRefusedAndUntouched();
}

TEST_F(SqliteStoreTest, UnopenablePathNamesTheFile) {
    // The store does not create missing folders; that is the work of DataDirectory.
    std::string missing = (dir.Path() / "no-such-dir" / "save.db").string();
    try {
        SqliteStore store(missing);
        FAIL() << "opened a store in a missing directory";
    } catch (const StoreError& e) {
        EXPECT_NE(std::string(e.what()).find(missing), std::string::npos) << e.what();
    }
}

// --- Damaged stores ---

class DamagedStoreTest : public SqliteStoreTest {
protected:
    // Has to equal the page size of the files the store writes, because the helpers below turn
    // page numbers into byte offsets with it.
    static constexpr int PAGE = 4096;
    static constexpr int ENTRIES = 40;

    // Enough entries that the table, its key index and the rows sit on pages of their own.
    void SetUp() override {
        SqliteStore store(path.string());
        for (int i = 0; i < ENTRIES; ++i)
            store.SetString(Key(i), Value(i));
    }
    // Starting at 100 gives every key three digits, key100 to key139, so that sorting by text and
    // by number agree and entry 17 of a sorted list is Key(17).
    static std::string Key(int i) { return "key" + std::to_string(100 + i); }
    // The leading number makes each value unique, though the letters repeat after 26 rows.
    // Value(17) is "17" and 300 times 'r', easy to find in the raw file.
    static std::string Value(int i) { return std::to_string(i) + std::string(300, 'a' + i % 26); }

    // Asks SQLite's own schema table where a table or index starts. The file is opened read-only
    // so that looking does not change it. An unknown name gives 0, which DamagePage rejects.
    int RootPage(const char* name) const {
        sqlite3* db = nullptr;
        sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
        sqlite3_stmt* stmt = nullptr;
        sqlite3_prepare_v2(db, "SELECT rootpage FROM sqlite_master WHERE name = ?1", -1, &stmt,
                           nullptr);
        sqlite3_bind_text(stmt, 1, name, -1, SQLITE_STATIC);
        const int page = sqlite3_step(stmt) == SQLITE_ROW ? sqlite3_column_int(stmt, 0) : 0;
        sqlite3_finalize(stmt);
        sqlite3_close(db);
        return page;
    }
    // The page that holds row `i`.
    int PageOf(int i) const {
        // Searches the raw bytes, which works because a value of about 300 bytes fits on one page
        // in one piece. SQLite counts pages from 1, so a hit at offset 9000 is 9000 / 4096 + 1 =
        // page 3. A value that is not found gives 0.
        const size_t at = ReadBytes(path).find(Value(i));
        return at == std::string::npos ? 0 : static_cast<int>(at / PAGE) + 1;
    }
    void Overwrite(size_t offset, const std::string& bytes) const {
        // Opening for both reading and writing keeps the rest of the file; with out alone it would
        // be emptied.
        std::fstream f(path, std::ios::binary | std::ios::in | std::ios::out);
        f.seekp(static_cast<std::streamoff>(offset));
        f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    void DamagePage(int page) const {
        // Page 1 starts with the header of the whole database, whose loss would make the file no
        // database at all. The check also stops a 0 from a failed lookup, which would give a wrong
        // offset.
        ASSERT_GT(page, 1);
        // Page 3, for example, starts at byte 8192. The 64 bytes cover the page's own header,
        // without which SQLite cannot read its cells.
        Overwrite(static_cast<size_t>(page - 1) * PAGE, std::string(64, '\xff'));
    }
};

TEST_F(DamagedStoreTest, OpeningNamesTheFileAndTheWaysOut) {
    const struct {
        const char* name;
        std::function<void()> damage;
    } cases[] = {
        {"the table's root page", [this] { DamagePage(RootPage("entries")); }},
        {"the key index", [this] { DamagePage(RootPage("sqlite_autoindex_entries_1")); }},
        {"a page of rows", [this] { DamagePage(PageOf(17)); }},
        // SQLite opens these read-only and fails only at the first write.
        {"the file-format write byte", [this] { Overwrite(18, "\x07"); }},
        {"the file-format read byte", [this] { Overwrite(19, "\x07"); }},
    };
    const std::string sound = ReadBytes(path);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Puts the sound file back so that damage does not add up over the cases. It has to come
        // before c.damage(), which looks up its page in the file at that moment.
        WriteBytes(path, sound);
        c.damage();
        const std::string damaged = ReadBytes(path);
        std::string message;
        try {
            SqliteStore store(path.string());
            // Belongs inside the try, as some kinds of damage come out only here. An exception
            // that is not a StoreDamaged is not caught and fails the test.
            store.SetString("sv3", "{}");
            ADD_FAILURE() << "a damaged store was opened and written";
        } catch (const StoreDamaged& e) {
            message = e.what();
        }
        EXPECT_NE(message.find("'" + path.string() + "' is damaged"), std::string::npos) << message;
        EXPECT_NE(message.find("outpost save import FILE"), std::string::npos) << message;
        EXPECT_NE(message.find("outpost save reset --all"), std::string::npos) << message;
        // The message has to fit on one line.
        EXPECT_EQ(message.find('\n'), std::string::npos) << message;
        // Neither opening the file nor the failed write may change it, or there would be less left
        // to salvage.
        EXPECT_EQ(ReadBytes(path), damaged);
    }
}

TEST_F(DamagedStoreTest, SalvageReadsEverythingOffTheDamagedPages) {
    {
        // The index is only a way in: every entry is still there.
        const std::string sound = ReadBytes(path);
        DamagePage(RootPage("sqlite_autoindex_entries_1"));
        SqliteStore store(path.string(), SqliteStore::Access::Salvage);
        std::vector<std::string> skipped;
        const auto entries = store.Readable(skipped);
        // The text after << is evaluated only when the check fails, so front() is not called on an
        // empty list.
        EXPECT_TRUE(skipped.empty()) << skipped.front();
        // An ASSERT, because the lines below index into the list and must not run if it is short.
        ASSERT_EQ(entries.size(), static_cast<size_t>(ENTRIES));
        EXPECT_EQ(entries[17].key, Key(17));
        EXPECT_EQ(entries[17].text, Value(17));
        // Brings back the sound file, so that the damaged row page is the only fault in the second
        // half.
        WriteBytes(path, sound);
    }
    // A page of rows costs the rows on it, each named, and nothing else.
    DamagePage(PageOf(17));
    SqliteStore store(path.string(), SqliteStore::Access::Salvage);
    std::vector<std::string> skipped;
    const auto entries = store.Readable(skipped);
    EXPECT_FALSE(entries.empty());
    // Each of the 40 rows has to turn up exactly once in the total, either read or reported as
    // skipped, so none is lost in silence.
    EXPECT_EQ(entries.size() + skipped.size(), static_cast<size_t>(ENTRIES));
    bool named = false;
    for (const std::string& s : skipped)
        named = named || s.find(Key(17)) != std::string::npos;
    EXPECT_TRUE(named);
    // Rows that were read must also be right. The key gives the row number back: key117 is 117 -
    // 100 = 17, whose text must be Value(17).
    for (const auto& e : entries)
        EXPECT_EQ(e.text, Value(std::stoi(e.key.substr(3)) - 100)) << e.key;
}

TEST_F(SqliteStoreTest, MoveAsideKeepsTheFileAndItsLogUnderANewName) {
    { SqliteStore store(path.string()); }
    // The store is closed, so a made-up file stands in for the log.
    WriteBytes(path.string() + "-wal", "log");
    const std::string bytes = ReadBytes(path);
    const std::string first = SqliteStore::MoveAside(path.string());
    // rfind with position 0 looks only at the start, so this checks that the new name begins with
    // the old path.
    EXPECT_EQ(first.rfind(path.string() + ".damaged-", 0), 0u) << first;
    EXPECT_FALSE(fs::exists(path));
    EXPECT_FALSE(fs::exists(path.string() + "-wal"));
    EXPECT_EQ(ReadBytes(first), bytes);
    // The log has to move under the matching name, since SQLite looks for it at the database's
    // name plus "-wal".
    EXPECT_EQ(ReadBytes(first + "-wal"), "log");
    // A second one in the same second keeps the first.
    { SqliteStore store(path.string()); }
    // The old path is free after the first move, so the store opened above is a new file there.
    const std::string second = SqliteStore::MoveAside(path.string());
    EXPECT_NE(second, first);
    EXPECT_TRUE(fs::exists(first));
    EXPECT_TRUE(fs::exists(second));
}

TEST_F(SqliteStoreTest, TheFileIsTheOwnersAloneAndNeverALink) {
    {
        SqliteStore store(path.string());
        store.SetString("sv3", "{}");
        // The mask leaves the read, write and execute bits for owner, group and others; the result
        // has to be exactly 0600.
        EXPECT_EQ(fs::status(path).permissions() & fs::perms::all,
                  fs::perms::owner_read | fs::perms::owner_write);
    }
    const fs::path elsewhere = dir.Path() / "elsewhere.db";
    fs::rename(path, elsewhere);
    // The link leads to a sound store, so the link itself is the only reason to refuse it.
    fs::create_symlink(elsewhere, path);
    const std::string bytes = ReadBytes(elsewhere);
    try {
        SqliteStore store(path.string());
        FAIL() << "the store followed a symbolic link";
    } catch (const StoreError& e) {
        EXPECT_NE(std::string(e.what()).find("symbolic link"), std::string::npos) << e.what();
    }
    EXPECT_EQ(ReadBytes(elsewhere), bytes);
}

// --- The data directory ---

class DataDirectoryTest : public ::testing::Test {
protected:
    // The environment belongs to the whole process, so changes would reach later tests. An unset
    // variable is kept as nullopt, apart from one set to an empty text, and TearDown puts back the
    // same state.
    void SetUp() override {
        for (const char* name : {"HOME", "XDG_DATA_HOME"}) {
            const char* value = std::getenv(name);
            saved_.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
        }
    }
    void TearDown() override {
        for (const auto& [name, value] : saved_) {
            if (value) {
                setenv(name.c_str(), value->c_str(), 1);
            } else {
                unsetenv(name.c_str());
            }
        }
    }
    // nullopt removes the variable, while an empty string sets it to empty. The cases below need
    // both.
    static void Set(const char* name, const std::optional<std::string>& value) {
        if (value) {
            setenv(name, value->c_str(), 1);
        } else {
            unsetenv(name);
        }
    }

    TempDir dir;

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

TEST_F(DataDirectoryTest, PicksOverrideThenXdgThenHome) {
    const std::string root = dir.Path().string();
    struct Case {
        const char* name;
        // The word is special to C++ only in certain places, so it can name a field. Empty means
        // that no override is given.
        std::string override;
        std::optional<std::string> xdg;
        std::string expected;
    };
    // An override is used exactly as given, while the other two get a folder of their own added:
    // "outpost" below XDG_DATA_HOME, and ".local/share/outpost" below HOME. An XDG value that is
    // empty or relative counts as unset.
    const Case cases[] = {
        {"override wins", root + "/custom/deep", root + "/xdg", root + "/custom/deep"},
        {"xdg", "", root + "/xdg", root + "/xdg/outpost"},
        {"empty xdg", "", "", root + "/home/.local/share/outpost"},
        {"relative xdg is ignored", "", "relative/dir", root + "/home/.local/share/outpost"},
        {"no xdg", "", std::nullopt, root + "/home/.local/share/outpost"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Set("HOME", root + "/home");
        Set("XDG_DATA_HOME", c.xdg);
        EXPECT_EQ(DataDirectory(c.override), c.expected);
        // The test makes none of these folders, so DataDirectory has to create the whole chain.
        EXPECT_TRUE(fs::is_directory(c.expected));
    }
}

TEST_F(DataDirectoryTest, FoldersItCreatesAreTheOwnersAlone) {
    fs::create_directories(dir.Path() / "shared");
    // Sets mode 0775, wider than the 0700 expected of new folders, so that tightening the existing
    // folder would show.
    fs::permissions(dir.Path() / "shared", fs::perms::all & ~fs::perms::others_write);
    const fs::perms before = fs::status(dir.Path() / "shared").permissions();
    DataDirectory((dir.Path() / "shared" / "made" / "outpost").string());
    // Both new levels are checked, not just the last, as the one in between could otherwise be
    // left open to others.
    for (const char* made : {"shared/made", "shared/made/outpost"}) {
        SCOPED_TRACE(made);
        EXPECT_EQ(fs::status(dir.Path() / made).permissions() & fs::perms::all,
                  fs::perms::owner_all);
    }
    // One that was there already keeps its mode.
    EXPECT_EQ(fs::status(dir.Path() / "shared").permissions(), before);
}

TEST_F(DataDirectoryTest, FileInTheWayGivesStoreError) {
    WriteBytes(dir.Path() / "blocked", "a file, not a directory");
    // First the file is the wanted folder itself, then a parent of it. Both have to come out as
    // StoreError, not as an exception of the filesystem library.
    EXPECT_THROW(DataDirectory((dir.Path() / "blocked").string()), StoreError);
    EXPECT_THROW(DataDirectory((dir.Path() / "blocked" / "below").string()), StoreError);
    EXPECT_EQ(ReadBytes(dir.Path() / "blocked"), "a file, not a directory");
}

}  // namespace
}  // namespace outpost
