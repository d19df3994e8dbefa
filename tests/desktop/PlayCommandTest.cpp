#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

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
        dataDir =
            std::filesystem::path(testing::TempDir()) /
            ("play-" + std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
        std::filesystem::remove_all(dataDir);
    }
    void TearDown() override {
        unsetenv("SDL_VIDEODRIVER");
        unsetenv("SDL_AUDIODRIVER");
        std::filesystem::remove_all(dataDir);
    }
    std::string DataDir() const { return "--data-dir '" + dataDir.string() + "' "; }
    std::filesystem::path dataDir;
};

TEST_F(PlayCommandTest, BadWindowOptionsAreUsageErrors) {
    for (const char* args :
         {"--window 10x10", "--window big", "--window 1280x", "--frames -1",
          "--benchmark-frames many", "--screenshot", "--tuning 4", "--tuning camera"}) {
        auto r = RunOutpost(DataDir() + args);
        EXPECT_EQ(r.exitCode, 2) << args << "\n" << r.out;
        EXPECT_EQ(r.out.find("cannot open a window"), std::string::npos) << args;
    }
}

TEST_F(PlayCommandTest, WithoutASubcommandOrHeadlessTheWindowOpens) {
    auto r = RunOutpost(DataDir() + "--window 640x480 --frames 1");
    EXPECT_EQ(r.exitCode, 1) << r.out;
    EXPECT_NE(r.out.find("cannot open a window"), std::string::npos) << r.out;
}

TEST_F(PlayCommandTest, ABrokenTouchScriptStopsTheWindowBeforeItOpens) {
    std::filesystem::create_directories(dataDir);
    const std::filesystem::path script = dataDir / "touches.txt";
    {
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

}  // namespace
