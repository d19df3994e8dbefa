/*
 * Runs the program with different command lines and checks its exit code and output. The fixture
 * sets SDL's environment variables before each run, so an attempt to open the window shows up as a
 * known message. The tests expect 2 for refused options or input, 1 when no window can be opened
 * and 0 for a run that needs none.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "TempDir.h"
#include "app/RunBinary.h"

using outpost::testing::RunOutpost;

namespace {

// SDL's dummy video driver has no OpenGL: a run that tries to open the window fails at once
// with a message, whatever display the machine has, and one that does not try is unaffected.
class PlayCommandTest : public testing::Test {
protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
    }
    void TearDown() override {
        unsetenv("SDL_VIDEODRIVER");
        unsetenv("SDL_AUDIODRIVER");
    }
    // The quotes keep a path with spaces in one piece, and the trailing space lets tests append
    // options directly.
    std::string DataDir() const { return "--data-dir '" + temp.Path().string() + "' "; }
    // Two test binaries (the plain and the sanitizer build) may run at once: each test gets a
    // folder no other process can be handed.
    outpost::testing::TempDir temp{"outpost-play"};
    // Members are initialised in the order they are declared, so this must stay below `temp`.
    const std::filesystem::path& dataDir = temp.Path();
};

TEST_F(PlayCommandTest, BadWindowOptionsAreUsageErrors) {
    for (const char* args :
         {"--window 10x10", "--window big", "--window 1280x", "--frames -1",
          "--benchmark-frames many", "--screenshot", "--tuning 4", "--tuning camera"}) {
        auto r = RunOutpost(DataDir() + args);
        EXPECT_EQ(r.exitCode, 2) << args << "\n" << r.out;
        // Shows that the options were refused before the window was tried.
        EXPECT_EQ(r.out.find("cannot open a window"), std::string::npos) << args;
    }
}

TEST_F(PlayCommandTest, WithoutASubcommandOrHeadlessTheWindowOpens) {
    auto r = RunOutpost(DataDir() + "--window 640x480 --frames 1");
    // Failure is the proof here: under the dummy driver, this message appears only if the program
    // tried to open the window.
    EXPECT_EQ(r.exitCode, 1) << r.out;
    EXPECT_NE(r.out.find("cannot open a window"), std::string::npos) << r.out;
}

TEST_F(PlayCommandTest, ABrokenTouchScriptStopsTheWindowBeforeItOpens) {
    std::filesystem::create_directories(dataDir);
    const std::filesystem::path script = dataDir / "touches.txt";
    {
        // The inner block closes the file, so its text is on disk before the program reads it.
        std::ofstream out(script);
        out << "1.0 down 640 360\n1.5 sideways 10 10\n";
    }
    auto r = RunOutpost(DataDir() + "--input '" + script.string() + "' --frames 1");
    EXPECT_EQ(r.exitCode, 2) << r.out;
    EXPECT_NE(r.out.find("line 2"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("cannot open a window"), std::string::npos) << r.out;
}

TEST_F(PlayCommandTest, SubcommandsAndTheHeadlessRunDoNotOpenTheWindow) {
    for (const char* args : {"--headless --seconds 0", "economy --table cost --planets 0-0"}) {
        auto r = RunOutpost(DataDir() + args);
        EXPECT_EQ(r.exitCode, 0) << args << "\n" << r.out;
        EXPECT_EQ(r.out.find("window"), std::string::npos) << args << "\n" << r.out;
    }
}

TEST_F(PlayCommandTest, WindowOptionsDoNotGoWithTheHeadlessRun) {
    for (const char* option : {"--screenshot shot.png", "--frames 10", "--fullscreen",
                               "--window 800x600", "--benchmark-frames 5"}) {
        auto r = RunOutpost(DataDir() + "--headless " + option);
        EXPECT_EQ(r.exitCode, 2) << option << "\n" << r.out;
        EXPECT_NE(r.out.find("does not go with --headless"), std::string::npos) << option << "\n"
                                                                                << r.out;
    }
    // The refusal must come before the run creates a save.
    EXPECT_FALSE(std::filesystem::exists(dataDir / "save.db"));
}

// Without a display SDL would pick a driver that draws nowhere and the game would play unseen
// until killed.
class NoDisplay : public PlayCommandTest {
protected:
    void SetUp() override {
        // The base class runs first because it sets the dummy video driver, which is then removed
        // again. The dummy audio driver stays.
        PlayCommandTest::SetUp();
        unsetenv("SDL_VIDEODRIVER");
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
            // Copied into strings before unsetenv, which may invalidate the pointer from getenv.
            if (const char* value = std::getenv(name)) saved.emplace_back(name, value);
            unsetenv(name);
        }
    }
    void TearDown() override {
        // Only variables that were set come back; one that was absent stays absent.
        for (const auto& [name, value] : saved)
            setenv(name.c_str(), value.c_str(), 1);
        PlayCommandTest::TearDown();
    }
    std::vector<std::pair<std::string, std::string>> saved;
};

TEST_F(NoDisplay, TheWindowIsRefusedWithAMessage) {
    auto r = RunOutpost(DataDir());
    EXPECT_EQ(r.exitCode, 1) << r.out;
    EXPECT_NE(r.out.find("no display to open a window on"), std::string::npos) << r.out;
}

TEST_F(NoDisplay, ThePlayScriptStopsBeforeItBuilds) {
    const std::filesystem::path script =
        std::filesystem::path(OUTPOST_SOURCE_ASSETS).parent_path() / "scripts" / "play";
    auto r = outpost::testing::RunBinary(script.string(), "");
    EXPECT_EQ(r.exitCode, 1) << r.out;
    EXPECT_NE(r.out.find("no display"), std::string::npos) << r.out;
    // The script must give up before it announces a build.
    EXPECT_EQ(r.out.find("building"), std::string::npos) << r.out;
}

}  // namespace
