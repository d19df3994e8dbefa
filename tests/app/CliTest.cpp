#include <gtest/gtest.h>

#include "RunBinary.h"

using outpost::testing::RunOutpost;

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
    for (const char* args : {"--no-such-flag", "no-such-command", "--data-dir"}) {
        auto r = RunOutpost(args);
        EXPECT_EQ(r.exitCode, 2) << args << "\n" << r.out;
        EXPECT_FALSE(r.out.empty()) << args;
    }
}

}  // namespace
