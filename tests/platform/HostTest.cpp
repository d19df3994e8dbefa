/*
 * Checks the calendar arithmetic on local date-times and the host's version, clock, network state
 * and address opening. The arithmetic and the address filter are driven by tables of cases.
 * Opening an address for real is tested with a shell script in place of the desktop opener: it is
 * found through PATH and leaves a file that the test waits for. PATH belongs to the whole process,
 * so the fixture saves it before a test and restores it afterwards.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <thread>

#include "platform/Host.h"

namespace outpost {
namespace {

namespace fs = std::filesystem;

TEST(SecondsBetween, CountsCivilSeconds) {
    struct Case {
        const char* name;
        LocalDateTime from, to;
        double expected;
    };
    // February 28 to March 1 spans two days in 2024 and 2000 but one in 2023 and 1900, which takes
    // the 4, 100 and 400 year rules together. The last row starts at 01:01:01 on the first day of
    // year 1: 739616 days make 63902822400 s, less 3661 s for the time of day.
    const Case cases[] = {
        {"same second", {2026, 3, 4, 5, 6, 7}, {2026, 3, 4, 5, 6, 7}, 0},
        {"one second", {2026, 3, 4, 5, 6, 7}, {2026, 3, 4, 5, 6, 8}, 1},
        {"90 seconds", {2026, 3, 4, 5, 59, 30}, {2026, 3, 4, 6, 1, 0}, 90},
        {"midnight", {2026, 3, 4, 23, 59, 59}, {2026, 3, 5, 0, 0, 0}, 1},
        {"month end", {2026, 1, 31, 12, 0, 0}, {2026, 2, 1, 12, 0, 0}, 86400},
        {"year end", {2025, 12, 31, 23, 59, 59}, {2026, 1, 1, 0, 0, 0}, 1},
        {"leap day", {2024, 2, 28, 0, 0, 0}, {2024, 3, 1, 0, 0, 0}, 2 * 86400},
        {"no leap day", {2023, 2, 28, 0, 0, 0}, {2023, 3, 1, 0, 0, 0}, 86400},
        {"century, no leap day", {1900, 2, 28, 0, 0, 0}, {1900, 3, 1, 0, 0, 0}, 86400},
        {"400 years, leap day", {2000, 2, 28, 0, 0, 0}, {2000, 3, 1, 0, 0, 0}, 2 * 86400},
        {"leap year", {2024, 1, 1, 0, 0, 0}, {2025, 1, 1, 0, 0, 0}, 366 * 86400},
        {"reversed", {2026, 1, 2, 0, 0, 0}, {2026, 1, 1, 0, 0, 0}, -86400},
        {"reversed across a year", {2026, 1, 1, 0, 0, 1}, {2025, 12, 31, 23, 59, 59}, -2},
        {"never saved to 2026", {1, 1, 1, 1, 1, 1}, {2026, 1, 1, 0, 0, 0}, 63902818739.0},
    };
    for (const Case& c : cases) {
        // Comparing doubles exactly works here because the expected values are whole numbers far
        // below 2^53.
        EXPECT_EQ(SecondsBetween(c.from, c.to), c.expected) << c.name;
    }
}

TEST(AddSeconds, MovesAlongTheCalendarKeepingTheFraction) {
    struct Case {
        const char* name;
        LocalDateTime from;
        double seconds;
        LocalDateTime expected;
    };
    // The fraction is kept apart from the whole seconds, so a sum has to carry: 59 + 0.5 + 0.75 is
    // 60.25, which rolls the date over into the next year and leaves 0.25. A negative step borrows
    // in the same way.
    const Case cases[] = {
        {"within a minute", {2026, 3, 4, 5, 6, 7}, 30, {2026, 3, 4, 5, 6, 37}},
        {"into the next year", {2026, 12, 31, 23, 59, 59, 0.5}, 0.75, {2027, 1, 1, 0, 0, 0, 0.25}},
        {"onto a leap day", {2028, 2, 28, 23, 59, 59}, 1, {2028, 2, 29, 0, 0, 0}},
        {"back over a month end", {2026, 3, 1, 0, 0, 0}, -1, {2026, 2, 28, 23, 59, 59}},
        {"back within a second", {2026, 3, 1, 0, 0, 0, 0.5}, -0.25, {2026, 3, 1, 0, 0, 0, 0.25}},
    };
    for (const Case& c : cases) {
        const LocalDateTime got = AddSeconds(c.from, c.seconds);
        EXPECT_EQ(got.year, c.expected.year) << c.name;
        EXPECT_EQ(got.month, c.expected.month) << c.name;
        EXPECT_EQ(got.day, c.expected.day) << c.name;
        EXPECT_EQ(got.hour, c.expected.hour) << c.name;
        EXPECT_EQ(got.minute, c.expected.minute) << c.name;
        EXPECT_EQ(got.second, c.expected.second) << c.name;
        EXPECT_NEAR(got.fraction, c.expected.fraction, 1e-9) << c.name;
        // The round trip ties both functions together: the distance from start to result must be
        // the step asked for, fraction and sign included.
        EXPECT_NEAR(SecondsBetween(c.from, got), c.seconds, 1e-9) << c.name;
    }
}

TEST(SystemHost, OverridesReplaceTheRealValues) {
    SystemHost host;
    // Read before the override is set, so the default is checked too.
    EXPECT_EQ(host.AppVersion(), OUTPOST_VERSION);
    host.versionOverride = "9.9.9";
    EXPECT_EQ(host.AppVersion(), "9.9.9");

    host.clockOverride = [] { return LocalDateTime{2030, 5, 6, 7, 8, 9}; };
    EXPECT_EQ(host.Now(), (LocalDateTime{2030, 5, 6, 7, 8, 9}));

    // Zero is a forced answer of no network, not the absence of an override.
    host.reachableOverride = 0;
    EXPECT_FALSE(host.IsNetworkReachable());
    host.reachableOverride = 1;
    EXPECT_TRUE(host.IsNetworkReachable());
}

TEST(SystemHost, RealClockGivesAValidDate) {
    SystemHost host;
    LocalDateTime a = host.Now();
    EXPECT_GE(a.year, 2024);
    EXPECT_TRUE(a.month >= 1 && a.month <= 12 && a.day >= 1 && a.day <= 31);
    // A second of 60 is accepted because the C library's calendar time leaves room for a leap
    // second.
    EXPECT_TRUE(a.hour <= 23 && a.minute <= 59 && a.second <= 60);
    // The reading in `a` is the older one, so the difference must not be negative; two seconds
    // allow for a slow machine.
    double elapsed = SecondsBetween(a, host.Now());
    EXPECT_TRUE(elapsed >= 0 && elapsed <= 2) << elapsed;
}

TEST(SystemHost, OpensOnlyWebAddresses) {
    struct Case {
        std::string url;
        bool accepted;
    };
    // The scheme must stand at the very start, so a leading space or option fails, and something
    // must follow it. A newline, a tab or the delete character is refused even when the rest would
    // be accepted.
    const Case cases[] = {
        {"https://example.org/privacy?a=1&b=2", true},
        {"http://example.org", true},
        {"", false},
        {"https://", false},
        {"ftp://example.org/file", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"--help https://example.org", false},
        {" https://example.org", false},
        {"https://example.org/\n--new-window", false},
        {"https://example.org/\t", false},
        {"https://example.org/\x7f", false},
    };
    SystemHost host;
    // With launching off no browser is started, yet accepted addresses are still recorded in call
    // order; refused ones must leave no entry.
    host.launchBrowser = false;
    std::vector<std::string> expected;
    for (const Case& c : cases) {
        EXPECT_EQ(host.OpenUrl(c.url), c.accepted) << c.url;
        if (c.accepted) expected.push_back(c.url);
    }
    EXPECT_EQ(host.openedUrls, expected);
}

// Puts a stand-in opener first on PATH for the test's length.
class OpenerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the X characters in place, so the pattern has to be a writable string
        // and holds the real directory name afterwards.
        std::string pattern = (fs::temp_directory_path() / "outpost-host-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
        // The value is copied because a later setenv may invalidate the pointer from getenv. An
        // unset PATH is kept apart from an empty one, so that the teardown can unset it again.
        const char* path = std::getenv("PATH");
        savedPath_ = path ? std::optional<std::string>(path) : std::nullopt;
    }
    void TearDown() override {
        if (savedPath_) {
            setenv("PATH", savedPath_->c_str(), 1);
        } else {
            unsetenv("PATH");
        }
        // The overload with an error code keeps a failed clean-up from throwing out of the
        // teardown.
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }

    // An opener that writes its argument count and first argument to `record`.
    void InstallRecordingOpener() {
        fs::path script = dir_ / "xdg-open";
        // The script writes under a temporary name and then renames the file, so the record
        // appears with its full content and a polling reader cannot find half of it. The stream is
        // a temporary that closes at the end of this statement, before the script can be run.
        std::ofstream(script) << "#!/bin/sh\n"
                              << "printf '%s\\n%s' \"$#\" \"$1\" > '" << Record().string()
                              << ".tmp'\n"
                              << "mv '" << Record().string() << ".tmp' '" << Record().string()
                              << "'\n";
        fs::permissions(script, fs::perms::owner_all);
        // The test's directory comes first so that its opener wins the search; the system
        // directories stay for the commands the script calls, such as mv.
        setenv("PATH", (dir_.string() + ":/usr/bin:/bin").c_str(), 1);
    }

    fs::path Record() const { return dir_ / "record"; }

    // Polls every 20 ms for up to about 10 s, since the opener is a process of its own and may
    // finish after OpenUrl has returned. A timeout gives no value, which differs from an empty
    // record.
    std::optional<std::string> WaitForRecord() const {
        for (int i = 0; i < 500; ++i) {
            if (fs::exists(Record())) {
                std::ifstream in(Record(), std::ios::binary);
                return std::string(std::istreambuf_iterator<char>(in), {});
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return std::nullopt;
    }

    fs::path dir_;
    std::optional<std::string> savedPath_;
};

TEST_F(OpenerTest, AddressReachesTheOpenerAsOneArgument) {
    InstallRecordingOpener();
    // Every character here means something to a shell.
    const std::string url = "https://example.org/a b;c&d|e$(touch pwned)`id`'q\"*?~#";
    SystemHost host;
    EXPECT_TRUE(host.OpenUrl(url));
    auto record = WaitForRecord();
    ASSERT_TRUE(record.has_value()) << "the opener did not run";
    // The leading 1 is the script's argument count. A shell in between would split the text at the
    // space or expand parts of it, changing the count or the text.
    EXPECT_EQ(*record, "1\n" + url);
    EXPECT_EQ(host.openedUrls, std::vector<std::string>{url});
}

TEST_F(OpenerTest, MissingOpenerIsReportedNotFatal) {
    setenv("PATH", dir_.c_str(), 1);  // an empty directory: no opener anywhere
    SystemHost host;
    EXPECT_FALSE(host.OpenUrl("https://example.org"));
    // The list holds accepted addresses, not successful launches, so the entry is there although
    // the call failed.
    EXPECT_EQ(host.openedUrls.size(), 1u);
}

}  // namespace
}  // namespace outpost
