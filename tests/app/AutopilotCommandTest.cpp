// The autopilot's command line: what it refuses before anything is played or saved, and how it
// reports a game that gets nowhere.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "RunBinary.h"
#include "TempDir.h"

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

}  // namespace
}  // namespace outpost::testing
