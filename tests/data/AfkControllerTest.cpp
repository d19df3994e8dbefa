/*
 * Pins down how the time spent away from the game is recorded, measured and turned into stock. The
 * tests move the clock in `host.now`, start the scene with `Start()`, and then read the
 * controller's answer or the text under the store's "at" key. Leaving the game stamps the current
 * clock, and the absence is the clock at the time of asking minus that stamp. A stored record
 * therefore has to be in place before `Start()`. The storage cases skip the scene and hand the
 * static `RecalculateAFKTime` a progress record and a number of seconds.
 */
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "DataSceneFixture.h"

namespace outpost::testing {
namespace {

class AfkControllerTest : public DataSceneTest {};

// The result is an `int`, so a difference that does not fit is held at INT_MAX or INT_MIN instead
// of wrapping. A player who never left gets INT_MAX, the same answer as the longest absence, and a
// clock set back gives a negative number that callers must expect.
TEST_F(AfkControllerTest, AbsenceInWholeSeconds) {
    struct Case {
        const char* name;
        std::optional<LocalDateTime> left;  // none: never saved
        LocalDateTime now;
        int expected;
    };
    // The leap-day case is one second to midnight, the 86400 seconds of 29 February and one second
    // after it. From 1958-01-01 to 2026-01-19 there are 24855 days, or 2147472000 seconds; adding
    // 03:14:07, which is 11647 seconds, gives exactly INT_MAX.
    const Case cases[] = {
        {"never saved", std::nullopt, {2026, 5, 1, 12, 0, 0}, INT_MAX},
        {"90 seconds", LocalDateTime{2026, 5, 1, 11, 58, 30}, {2026, 5, 1, 12, 0, 0}, 90},
        {"same second", LocalDateTime{2026, 5, 1, 12, 0, 0}, {2026, 5, 1, 12, 0, 0}, 0},
        {"over midnight and a leap day",
         LocalDateTime{2028, 2, 28, 23, 59, 59},
         {2028, 3, 1, 0, 0, 1},
         86400 + 2},
        {"clock set back", LocalDateTime{2026, 5, 1, 12, 0, 10}, {2026, 5, 1, 12, 0, 0}, -10},
        {"just below the range",
         LocalDateTime{1958, 1, 1, 0, 0, 0},
         {2026, 1, 19, 3, 14, 5},
         INT_MAX - 2},
        {"the whole range", LocalDateTime{1958, 1, 1, 0, 0, 0}, {2026, 1, 19, 3, 14, 7}, INT_MAX},
        {"one second beyond", LocalDateTime{1958, 1, 1, 0, 0, 0}, {2026, 1, 19, 3, 14, 8}, INT_MAX},
        {"far future", LocalDateTime{9999, 12, 31, 23, 59, 59}, {2026, 1, 1, 0, 0, 0}, INT_MIN},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // An empty store for each case keeps a stamp from the case before from answering for
        // "never saved".
        store = MemoryStore{};
        if (c.left) store.SetString("at", DumpJson(AFKTime::FromLocal(*c.left).ToJson()));
        host.now = c.now;
        Start();
        EXPECT_EQ(afk->GetTotalAfkTimeInSeconds(), c.expected);
        if (!c.left) {
            EXPECT_FALSE(store.HasKey("at")) << "the never-saved record is not stored";
        }
    }
}

// Converting a `double` outside the range of `int` is undefined in C++, so the limits have to be
// handled apart from the plain conversion. Truncation also differs from rounding down below zero:
// -1.9 becomes -1, not -2.
TEST_F(AfkControllerTest, WholeSecondsTruncateTowardZeroAndSaturate) {
    struct Case {
        double seconds;
        int expected;
    };
    const Case cases[] = {
        {1.9, 1},
        {-1.9, -1},
        {0.5, 0},
        {2147483646.99, 2147483646},
        {2147483647.0, INT_MAX},
        {1e12, INT_MAX},
        {-2147483648.0, INT_MIN},
        {-1e12, INT_MIN},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(AfkController::ToWholeSeconds(c.seconds), c.expected) << c.seconds;
    }
}

TEST_F(AfkControllerTest, LeavingStoresTheLocalTimeOfThatMoment) {
    host.now = {2026, 7, 4, 9, 0, 0};
    Start();
    host.now = {2026, 7, 4, 9, 30, 15};
    // The stamp must come from the clock at this call, 09:30:15, and not from the start at
    // 09:00:00.
    scene->SendPause(true);
    EXPECT_EQ(store.GetString("at"), R"({"date":[2026,7,4,9,30,15]})");

    // Coming back stores nothing; a later start credits from the moment of leaving.
    host.now = {2026, 7, 4, 10, 0, 0};
    scene->SendPause(false);
    scene->SendFocus(true);
    EXPECT_EQ(store.GetString("at"), R"({"date":[2026,7,4,9,30,15]})");
    // The store is not emptied here, so this start finds the stamp of the pause: 09:30:15 to
    // 10:00:00 is 29 minutes and 45 seconds.
    Start();
    EXPECT_EQ(afk->GetTotalAfkTimeInSeconds(), 29 * 60 + 45);
}

TEST_F(AfkControllerTest, ReturningToARunningGameKeepsTheOldTime) {
    host.now = {2026, 7, 4, 9, 0, 0};
    Start();
    scene->SendFocus(false);
    host.now = {2026, 7, 4, 9, 0, 40};
    // Asked while running: measured from the last leaving, and the record stays.
    EXPECT_EQ(afk->GetTotalAfkTimeInSeconds(), 40);
    // Asking must not move the stamp to the present, or a second question would lose the 40
    // seconds.
    EXPECT_EQ(AFKTime::FromLocal({2026, 7, 4, 9, 0, 0}), afk->at);
}

// Oil and plastic fill up to 20 per level and tomatoes up to 8 per level, with levels above 5
// counted as 5. Level 7 oil thus stops at 5 * 20 = 100 and a level 9 greenhouse at 5 * 8 = 40.
// Plastic grows only while building 12 has a level, and zero or negative seconds leave the stocks
// as they were.
TEST_F(AfkControllerTest, CreditIsCappedByStorage) {
    struct Case {
        const char* name;
        int seconds;
        // buildings 3, 5, 6, 12 and the stocks of 3, 5, 6 before
        int oil, plastic, greenhouse, conveyor;
        int oilStock, plasticStock, tomatoes;
        // stocks after
        int oilAfter, plasticAfter, tomatoesAfter;
    };
    // Five seconds at oil level 2 take the stock from 10 to 15, while 90 seconds run into the cap
    // of 40. In the longest absence, adding INT_MAX to a stock of 19 in plain `int` arithmetic
    // would overflow, so the cap has to be applied without forming that sum.
    const Case cases[] = {
        {"90 s, oil level 2", 90, 2, 0, 0, 0, 10, 0, 0, 40, 0, 0},
        {"below the cap", 5, 2, 0, 0, 0, 10, 0, 0, 15, 0, 0},
        {"plastic without conveyor", 100, 1, 3, 0, 0, 0, 4, 0, 20, 4, 0},
        {"plastic with conveyor", 100, 1, 3, 0, 1, 0, 4, 0, 20, 60, 0},
        {"greenhouse level 3", 100, 0, 0, 3, 0, 0, 0, 3, 0, 0, 24},
        {"levels above 5 cap at 5", 1000, 7, 0, 9, 0, 0, 0, 0, 100, 0, 40},
        {"same second", 0, 2, 3, 3, 1, 10, 4, 3, 10, 4, 3},
        {"clock set back", -50, 2, 3, 3, 1, 10, 4, 3, 10, 4, 3},
        {"nothing built", 500, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0},
        {"longest absence", INT_MAX, 1, 1, 1, 1, 19, 19, 7, 20, 20, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Data_Progress d = Data_Progress::Fresh(HP_MAX);
        d.buildings[3] = c.oil;
        d.buildings[5] = c.plastic;
        d.buildings[6] = c.greenhouse;
        d.buildings[12] = c.conveyor;
        d.buildingsData[3] = c.oilStock;
        d.buildingsData[5] = c.plasticStock;
        d.buildingsData[6] = c.tomatoes;
        // Copied once the inputs are set, so the comparison of whole records also catches a change
        // to anything besides the three stocks.
        Data_Progress expected = d;
        expected.buildingsData[3] = c.oilAfter;
        expected.buildingsData[5] = c.plasticAfter;
        expected.buildingsData[6] = c.tomatoesAfter;

        AfkController::RecalculateAFKTime(d, c.seconds);
        EXPECT_EQ(d, expected);
    }
}

// Text that parses as JSON can still be no valid time: month 13, 30 February, five numbers instead
// of six, or a string in place of the list. All of them must end like a missing record, with the
// original text kept under "at.bad".
TEST_F(AfkControllerTest, BrokenStoredTimeIsKeptAndTreatedAsNeverSaved) {
    const std::string cases[] = {
        "not json",
        R"({"date":[2026,13,1,0,0,0]})",
        R"({"date":[2026,2,30,0,0,0]})",
        R"({"date":[2026,5,1,12,0]})",
        R"({"date":"yesterday"})",
    };
    for (const std::string& text : cases) {
        SCOPED_TRACE(text);
        store = MemoryStore{};
        store.SetString("at", text);
        ::testing::internal::CaptureStderr();
        Start();
        // Asked while stderr is still captured, because the record is loaded by the first question
        // and not by the start.
        const int seconds = afk->GetTotalAfkTimeInSeconds();
        const std::string err = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(seconds, INT_MAX);
        EXPECT_EQ(store.GetString("at.bad"), text);
        EXPECT_NE(err.find("\"at\""), std::string::npos) << err;
    }
}

TEST_F(AfkControllerTest, InstanceRegistersAtWake) {
    Start();
    EXPECT_EQ(AfkController::instance.Get(), afk);
    EXPECT_FALSE(afk->inited) << "the record loads on first use";
}

}  // namespace
}  // namespace outpost::testing
