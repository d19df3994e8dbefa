// The autopilot's command line: what it refuses before anything is played or saved, and how it
// reports a game that gets nowhere.

#include <gtest/gtest.h>

#include <signal.h>
#include <stdio.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>

#include "RunBinary.h"
#include "TempDir.h"
#include "platform/KeyValueStore.h"
#include "scene/LevelBuilder.h"

namespace outpost::testing {
namespace {

class AutopilotCommand : public ::testing::Test {
protected:
    RunResult Run(const std::string& args) {
        return RunOutpost("--data-dir '" + dir.Path().string() + "' " + args);
    }
    bool Saved() const { return std::filesystem::exists(dir.Path() / "save.db"); }

    TempDir dir{"outpost-autopilot-cli"};
};

struct UsageCase {
    const char* args;
    const char* says;
};

TEST_F(AutopilotCommand, RefusesWhatDoesNotGoTogetherWithoutTouchingTheSave) {
    const UsageCase cases[] = {
        {"--autopilot", "--autopilot goes with --headless"},
        {"--headless --planets 2", "go with --autopilot"},
        {"--headless --cohort 1", "go with --autopilot"},
        {"--headless --watch-videos", "go with --autopilot"},
        {"--headless --autopilot --ad-video-seconds -1", "--ad-video-seconds"},
        {"--headless --autopilot --ad-fill maybe", "--ad-fill"},
        {"--headless --autopilot --cohort 6", "expected a cohort number 0-5"},
        {"--headless --autopilot --cohort control", "expected a cohort number 0-5"},
        {"--headless --autopilot --planets 0", "--planets"},
        {"--headless --autopilot --max-game-minutes 0", "--max-game-minutes"},
        {"--headless --autopilot --seconds 5", "--input and --seconds do not apply"},
        {"--headless --autopilot economy", "does not go with a subcommand"},
    };
    for (const UsageCase& c : cases) {
        RunResult r = Run(c.args);
        EXPECT_EQ(r.exitCode, 2) << c.args << "\n" << r.out;
        EXPECT_NE(r.out.find(c.says), std::string::npos) << c.args << "\n" << r.out;
    }
    EXPECT_FALSE(Saved());
}

TEST_F(AutopilotCommand, AGameThatGetsNowhereStopsWithItsOwnExitCode) {
    // Half a game second without progress is less than the opening walk: nothing can be
    // counted as progress that soon, so the run gives up.
    RunResult r = Run("--headless --autopilot --max-game-minutes 0.005");
    EXPECT_EQ(r.exitCode, 3) << r.out;
    EXPECT_NE(r.out.find("no progress for"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("planet 1"), std::string::npos) << r.out;
}

TEST_F(AutopilotCommand, StopsMidPlanetAfterTheGivenGameMinutesAndSaves) {
    RunResult r = Run("--headless --autopilot --stop-after-game-minutes 0.1");
    EXPECT_EQ(r.exitCode, 0) << r.out;
    EXPECT_NE(r.out.find("autopilot: stopped after 0.1 minutes of game time on planet 1"),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("0 planets in 6.0 s of game time"), std::string::npos) << r.out;
    EXPECT_TRUE(SqliteStore((dir.Path() / "save.db").string()).HasKey("sv3"));
}

// Ctrl-C once the run has said it started (its first line reaches the pipe at once): the game
// saves and the summary is printed before it exits with the shell's code for an interrupt.
TEST_F(AutopilotCommand, CtrlCSavesAndSumsUp) {
    const std::string cmd = "echo $$; exec '" + std::string(OUTPOST_BINARY) + "' --data-dir '" +
                            dir.Path().string() + "' --headless --autopilot --planets 1000 2>&1";
    // popen's shell prints its own pid, then becomes the game.
    FILE* pipe = popen(cmd.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    char line[4096];
    ASSERT_NE(fgets(line, sizeof line, pipe), nullptr);
    const pid_t pid = static_cast<pid_t>(std::stol(line));
    std::string out;
    while (fgets(line, sizeof line, pipe)) {
        out += line;
        if (out.find("autopilot: cohort CONTROL") != std::string::npos) break;
    }
    ASSERT_NE(out.find("starting on planet 1"), std::string::npos) << out;
    ASSERT_EQ(kill(pid, SIGINT), 0);
    while (fgets(line, sizeof line, pipe))
        out += line;
    const int status = pclose(pipe);
    ASSERT_TRUE(WIFEXITED(status)) << out;
    EXPECT_EQ(WEXITSTATUS(status), 130) << out;
    EXPECT_NE(out.find("autopilot: interrupted on planet 1 (Cindervale), 0 planets in"),
              std::string::npos)
        << out;
    EXPECT_TRUE(SqliteStore((dir.Path() / "save.db").string()).HasKey("sv3"));
}

TEST_F(AutopilotCommand, EachPlanetAndTheSummarySayHowLongWorkersSatHungry) {
    // The first planet is over before a full worker could starve (150 s), so nobody sits.
    RunResult r = Run("--headless --autopilot --planets 1");
    ASSERT_EQ(r.exitCode, 0) << r.out;
    EXPECT_TRUE(std::regex_search(
        r.out, std::regex("planet 1 done in .* items delivered, 0\\.0 % of [1-9][0-9]* "
                          "worker-seconds sat hungry\n")))
        << r.out;
    EXPECT_TRUE(std::regex_search(
        r.out, std::regex("1 planet in .* items delivered, 0\\.0 % of [1-9][0-9]* "
                          "worker-seconds sat hungry; now on planet 2")))
        << r.out;
}

TEST_F(AutopilotCommand, WorkersThatStarveInSecondsShowInTheHungerShare) {
    // The level content with a hunger that empties a full worker in 3 s: most of every
    // worker's time is spent sitting.
    const std::filesystem::path assets = dir.Path() / "assets";
    std::filesystem::copy(DefaultAssetsDir(), assets, std::filesystem::copy_options::recursive);
    std::string level;
    {
        std::ifstream in(assets / "level.json");
        level.assign(std::istreambuf_iterator<char>(in), {});
    }
    const std::string tuning = "\"food_damage_value\": 0.02";
    const size_t at = level.find(tuning);
    ASSERT_NE(at, std::string::npos);
    level.replace(at, tuning.size(), "\"food_damage_value\": 1");
    std::ofstream(assets / "level.json") << level;

    RunResult r = Run("--assets '" + assets.string() + "' --headless --autopilot --planets 1");
    ASSERT_EQ(r.exitCode, 0) << r.out;
    std::smatch m;
    ASSERT_TRUE(std::regex_search(
        r.out, m, std::regex("planet 1 done in .* items delivered, ([0-9.]+) % of [0-9]+ ")))
        << r.out;
    EXPECT_GT(std::stod(m[1].str()), 50) << r.out;
}

}  // namespace
}  // namespace outpost::testing
