// One process per save store: the lock refuses a second user and names the first, and goes
// with its holder.

#include <gtest/gtest.h>
#include <unistd.h>

#include <memory>
#include <string>

#include "TempDir.h"
#include "platform/KeyValueStore.h"
#include "platform/StoreLock.h"

namespace outpost::testing {
namespace {

class StoreLockTest : public ::testing::Test {
protected:
    std::string StorePath() const { return (dir.Path() / "save.db").string(); }
    TempDir dir{"outpost-lock"};
};

// Both locks are taken in one process, so the holder the message has to name is this test process
// itself.
TEST_F(StoreLockTest, ASecondUserIsRefusedWithTheFirstOnesPidAndCommand) {
    StoreLock first(StorePath());
    try {
        StoreLock second(StorePath());
        FAIL() << "a second lock on one store was granted";
    } catch (const StoreError& e) {
        const std::string message = e.what();
        EXPECT_NE(message.find(StorePath()), std::string::npos) << message;
        // The closing " (" ends the number: without it, pid 12 would also be found in a message
        // about pid 123.
        EXPECT_NE(message.find("in use by pid " + std::to_string(::getpid()) + " ("),
                  std::string::npos)
            << message;
        // Ties the test to the name of the test binary, which has to contain this text.
        EXPECT_NE(message.find("outpost_tests"), std::string::npos) << message;
    }
}

TEST_F(StoreLockTest, TheLockGoesWithItsHolder) {
    auto first = std::make_unique<StoreLock>(StorePath());
    // Destroys the first lock before the second is asked for, with the process still running.
    first.reset();
    EXPECT_NO_THROW(StoreLock again(StorePath()));
}

TEST_F(StoreLockTest, AnotherStoreIsNotLocked) {
    StoreLock first(StorePath());
    EXPECT_NO_THROW(StoreLock other((dir.Path() / "other.db").string()));
}

TEST_F(StoreLockTest, ALockFileThatCannotBeMadeIsAnError) {
    // The parent folder is missing, and the lock neither creates it nor carries on unlocked.
    EXPECT_THROW(StoreLock((dir.Path() / "no-such-dir" / "save.db").string()), StoreError);
}

}  // namespace
}  // namespace outpost::testing
