/*
 * Starts the built executable as a child process and judges it by its exit code and by the merged
 * text of standard output and standard error. Status 0 means success; status 2 is expected for a
 * refused command line and for content that cannot be parsed. Tests in which a store could appear
 * point --data-dir into a TempDir of their own, so they share no state and the presence of save.db
 * becomes evidence too.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "RunBinary.h"
#include "TempDir.h"

using outpost::testing::RunBinary;
using outpost::testing::RunOutpost;
using outpost::testing::TempDir;

namespace {

TEST(CliTest, HelpAndVersionSucceed) {
    auto help = RunOutpost("--help");
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_NE(help.out.find("--data-dir"), std::string::npos);
    auto version = RunOutpost("--version");
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_NE(version.out.find(OUTPOST_VERSION), std::string::npos);
}

TEST(CliTest, UnknownArgumentsAreUsageErrors) {
    // The last entry is a known option without its value, which has to fail in the same way as an
    // unknown name.
    for (const char* args : {"--no-such-flag", "no-such-command", "--data-dir"}) {
        auto r = RunOutpost(args);
        EXPECT_EQ(r.exitCode, 2) << args << "\n" << r.out;
        EXPECT_FALSE(r.out.empty()) << args;
    }
}

struct RefusedCase {
    const char* args;
    const char* says;
};

TEST(CliTest, OptionsThatDoNotGoTogetherOrAreNotNumbersAreRefused) {
    TempDir dir("outpost-cli");
    // `says` is a fragment of the message, not the whole of it. The upper limit in the seed
    // message, 18446744073709551615, is 2^64 - 1, the largest unsigned 64-bit number.
    const RefusedCase cases[] = {
        {"--headless economy", "--headless does not go with a subcommand (`economy`)"},
        {"economy --headless", "--headless does not go with a subcommand (`economy`)"},
        {"save export --seed 3", "--seed does not go with a subcommand (`save`)"},
        {"--seconds 5", "--seconds goes with --headless"},
        {"--headless --seed -3", "expected a whole number from 0 to 18446744073709551615"},
        {"--headless --seed 1.5", "expected a whole number"},
        {"--headless --seconds abc", "--seconds: expected a number, got \"abc\""},
        {"--headless --seconds -3", "--seconds: must be from 0 to"},
        {"--headless --autopilot --planets two", "--planets: expected a whole number"},
        {"--headless --autopilot --stop-after-game-minutes x", "expected a number"},
        {"--headless --stop-after-game-minutes 3", "go with --autopilot"},
    };
    for (const RefusedCase& c : cases) {
        // The arguments reach a shell as written, so the path is put in single quotes here while
        // c.args stays bare and splits into words.
        auto r = RunOutpost("--data-dir '" + dir.Path().string() + "' " + c.args);
        EXPECT_EQ(r.exitCode, 2) << c.args << "\n" << r.out;
        EXPECT_NE(r.out.find(c.says), std::string::npos) << c.args << "\n" << r.out;
    }
    // Checked once after all eleven runs: a refusal has to come before the store is created.
    EXPECT_FALSE(std::filesystem::exists(dir.Path() / "save.db"));
}

TEST(CliTest, GlobalOptionsGoAfterTheSubcommandToo) {
    TempDir dir("outpost-cli");
    const std::string data = (dir.Path() / "data").string();
    // The test does not create `data` itself, so the command has to make the directory as well as
    // the store in it.
    auto r = RunOutpost("save reset --all --data-dir '" + data + "'");
    EXPECT_EQ(r.exitCode, 0) << r.out;
    EXPECT_TRUE(std::filesystem::exists(dir.Path() / "data" / "save.db")) << r.out;
    r = RunOutpost("economy --table cost --planets 0-0 --data-dir '" + data + "'");
    EXPECT_EQ(r.exitCode, 0) << r.out;
}

// The content is looked for beside the executable, then in the prefix it is installed in,
// then in the source tree: a broken copy in the first place found is the one reported.
TEST(CliTest, TheContentIsFoundBesideTheExecutableThenInItsPrefixThenInTheSourceTree) {
    namespace fs = std::filesystem;
    TempDir dir("outpost-install");
    const fs::path bin = dir.Path() / "bin";
    fs::create_directories(bin);
    // The executable is copied because the search starts from its own location; there the test
    // decides what lies beside it.
    fs::copy_file(OUTPOST_BINARY, bin / "outpost");
    const fs::path beside = bin / "assets";
    const fs::path shared = dir.Path() / "share" / "outpost" / "assets";
    fs::create_directories(beside);
    fs::create_directories(shared);
    // Neither word is valid JSON, so the copy that is read first gives itself away by the path in
    // the error.
    std::ofstream(beside / "level.json") << "beside";
    std::ofstream(shared / "level.json") << "shared";
    const std::string run =
        "--data-dir '" + (dir.Path() / "data").string() + "' --headless --seconds 0";

    auto r = RunBinary((bin / "outpost").string(), run);
    EXPECT_EQ(r.exitCode, 2) << r.out;
    EXPECT_NE(r.out.find((beside / "level.json").string() + ": not valid JSON"), std::string::npos)
        << r.out;

    fs::remove_all(beside);
    r = RunBinary((bin / "outpost").string(), run);
    EXPECT_EQ(r.exitCode, 2) << r.out;
    EXPECT_NE(r.out.find((shared / "level.json").string() + ": not valid JSON"), std::string::npos)
        << r.out;

    // With both broken copies gone the source tree is the last place left, and its content has to
    // load.
    fs::remove_all(dir.Path() / "share");
    r = RunBinary((bin / "outpost").string(), run);
    EXPECT_EQ(r.exitCode, 0) << r.out;
}

}  // namespace
