/*
 * Checks three services through their public calls: a scripted ad platform, an analytics log
 * written as JSON lines, and a table of localised texts. The ad tests drive time by hand: a
 * request is made, Pump is given the time in seconds, and the callback's answers are collected in
 * a vector, so both their number and their order can be compared. The analytics and localisation
 * tests work on real files in a temporary directory, apart from the last one, which reads the
 * game's own table.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>

#include <string>
#include <vector>
#include "TempDir.h"

#include "platform/Json.h"
#include "platform/Services.h"

namespace outpost {
namespace {

using outpost::testing::TempDir;

namespace fs = std::filesystem;

// --- Ad platform ---

class AdPlatformTest : public ::testing::Test {
protected:
    // Pumps frames of 1/60 s from `from` up to `to`.
    void RunFrames(double from, double to) {
        // The small slack keeps the last frame: adding 1/60 repeatedly rounds, so t may land just
        // above `to`. From 10 to 11.9 that is 114 steps after the first frame.
        for (double t = from; t <= to + 1e-9; t += 1.0 / 60)
            ads.Pump(t);
    }

    // The callback holds `this`, so it may only run while the fixture is alive.
    std::function<void(bool)> Record() {
        return [this](bool completed) { results.push_back(completed); };
    }

    ScriptedAdPlatform ads;
    std::vector<bool> results;
};

TEST_F(AdPlatformTest, VideoCompletesOnceAfterItsLength) {
    for (bool complete : {true, false}) {
        SCOPED_TRACE(complete);
        results.clear();
        ads.completeVideos = complete;
        ads.videoSeconds = 2;
        // Sets the clock before the request, because the length counts from the time last pumped.
        // Here 2 seconds from 10 fall due at 12: no answer by 11.9, exactly one by 14.
        ads.Pump(10);
        ads.ShowRewardedVideo(Record());
        EXPECT_TRUE(ads.VideoPlaying());
        RunFrames(10, 11.9);
        EXPECT_TRUE(results.empty()) << "finished early";
        RunFrames(11.95, 14);
        EXPECT_EQ(results, std::vector<bool>{complete});
        EXPECT_FALSE(ads.VideoPlaying());
    }
    // Only `results` is cleared between the passes, so the count covers both, including the video
    // that was not completed.
    EXPECT_EQ(ads.videosShown, 2);
}

TEST_F(AdPlatformTest, InstantVideoAnswersAtTheNextPumpNotDuringTheRequest) {
    ads.ShowRewardedVideo(Record());
    EXPECT_TRUE(results.empty());
    ads.Pump(0.1);
    EXPECT_EQ(results, std::vector<bool>{true});
}

TEST_F(AdPlatformTest, FinishVideoCompletesNowAndOnlyOnce) {
    ads.videoSeconds = 30;
    ads.ShowRewardedVideo(Record());
    // Answers inside the call, without a pump, and passes its argument on as the result.
    ads.FinishVideo(false);
    EXPECT_EQ(results, std::vector<bool>{false});
    ads.FinishVideo(true);  // nothing plays any more
    // Runs past the 30 second length, so a timer left over from the finished video would show up
    // as a second answer.
    RunFrames(0, 40);
    EXPECT_EQ(results, std::vector<bool>{false});
}

TEST_F(AdPlatformTest, RefusedRequestsAnswerFalseAndLeaveThePlayingVideo) {
    ads.videoSeconds = 1;
    ads.ShowRewardedVideo(Record());
    std::vector<bool> second;
    // A separate vector tells the two requests apart. The refused one gets its false at the next
    // pump, while the first video plays on until 1.0.
    ads.ShowRewardedVideo([&](bool c) { second.push_back(c); });
    EXPECT_TRUE(second.empty());
    ads.Pump(0.1);
    EXPECT_EQ(second, std::vector<bool>{false});
    EXPECT_TRUE(results.empty());
    ads.Pump(1.0);
    EXPECT_EQ(results, std::vector<bool>{true});

    ads.videoAvailable = false;
    ads.ShowRewardedVideo(Record());
    EXPECT_FALSE(ads.VideoPlaying());
    ads.Pump(1.1);
    EXPECT_EQ(results, (std::vector<bool>{true, false}));
    // Three requests were made, but the two refused ones do not count as shown.
    EXPECT_EQ(ads.videosShown, 1);
}

TEST_F(AdPlatformTest, CallbackMayRequestTheNextVideo) {
    int chained = 0;
    // Held in a named std::function because the lambda passes itself on by reference; it must
    // therefore outlive the pumping below.
    std::function<void(bool)> again = [&](bool) {
        if (++chained < 3) ads.ShowRewardedVideo(again);
    };
    ads.ShowRewardedVideo(again);
    RunFrames(0, 0.2);
    EXPECT_EQ(chained, 3);
    // Needed beside `chained`: a refused request calls back too, so the chain could reach 3
    // without three videos having been shown.
    EXPECT_EQ(ads.videosShown, 3);
}

TEST_F(AdPlatformTest, ConsentIsAnsweredAtTheNextPump) {
    ads.consentApplies = true;
    std::vector<bool> answers;
    ads.RequestConsentApplicability([&](bool applies) { answers.push_back(applies); });
    EXPECT_TRUE(answers.empty());
    ads.Pump(0);
    // A second pump shows that the answer is not repeated.
    ads.Pump(0.1);
    EXPECT_EQ(answers, std::vector<bool>{true});
}

// --- Analytics ---

TEST(FileAnalytics, AppendsOneJsonLinePerEvent) {
    TempDir dir;
    const std::string path = (dir.Path() / "events.jsonl").string();
    {
        // The temporary stream closes at the end of the statement, so the line is on disk before
        // the analytics opens the file. It must survive as the first line, which proves appending.
        std::ofstream(path) << R"({"event":"from an earlier run"})"
                            << "\n";
    }
    FileAnalytics analytics(path);
    analytics.Initialize();
    analytics.Initialize();  // the level start calls it on every planet
    analytics.ProgressionEvent(Analytics::Status::Start, "Level 1");
    analytics.ProgressionEvent(Analytics::Status::Complete, "Level 2");
    analytics.ProgressionEvent(Analytics::Status::Fail, "quote \" and \\ in text");

    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    // One earlier line, one for the two Initialize calls together, and three events. This has to
    // be an ASSERT, since the code below indexes up to lines[4].
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[0], R"({"event":"from an earlier run"})");

    const std::regex time(R"(\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2})");
    struct Expected {
        const char* status;
        const char* text;
    };
    const Expected expected[] = {
        {"start", "Level 1"}, {"complete", "Level 2"}, {"fail", "quote \" and \\ in text"}};

    auto init = ParseJson(lines[1]);
    ASSERT_TRUE(init.has_value()) << lines[1];
    EXPECT_EQ((*init)["event"], "initialize");
    EXPECT_TRUE(std::regex_match((*init)["time"].get<std::string>(), time)) << lines[1];

    for (size_t i = 0; i < std::size(expected); ++i) {
        auto event = ParseJson(lines[i + 2]);
        ASSERT_TRUE(event.has_value()) << lines[i + 2];
        std::vector<std::string> members;
        for (const auto& [key, value] : event->items())
            members.push_back(key);
        // Comparing the whole list of names makes an extra member fail as well as a missing one.
        EXPECT_EQ(members, (std::vector<std::string>{"event", "status", "text", "time"}));
        EXPECT_EQ((*event)["event"], "progression");
        EXPECT_EQ((*event)["status"], expected[i].status);
        EXPECT_EQ((*event)["text"], expected[i].text);
        EXPECT_TRUE(std::regex_match((*event)["time"].get<std::string>(), time));
    }
}

TEST(FileAnalytics, UnwritableFileLosesEventsQuietly) {
    TempDir dir;
    FileAnalytics analytics(dir.Path().string());  // a directory cannot be appended to
    ::testing::internal::CaptureStderr();
    analytics.Initialize();
    analytics.ProgressionEvent(Analytics::Status::Start, "Level 1");
    analytics.ProgressionEvent(Analytics::Status::Complete, "Level 2");
    std::string err = ::testing::internal::GetCapturedStderr();
    // Three events are lost, yet only one line may reach stderr, so a bad path does not flood the
    // output.
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_NE(err.find(dir.Path().string()), std::string::npos) << err;
}

// --- Localisation ---

class LocalisationTest : public ::testing::Test {
protected:
    // The running number gives each table its own file, so one test can write several. The stream
    // is closed before the path is returned, so the text can be read back at once.
    std::string Write(const std::string& text) {
        std::string path = (dir.Path() / ("table" + std::to_string(files++) + ".json")).string();
        std::ofstream(path) << text;
        return path;
    }
    TempDir dir;
    int files = 0;
};

TEST_F(LocalisationTest, PicksTheLanguageAndFallsBackToEnglish) {
    const std::string path = Write(R"({
        "en": {"planet_0": "Planet", "planet_1": "Cindervale", "only_en": "English"},
        "de": {"planet_0": "Planet DE", "planet_1": "Aschental", "bad": 5}
    })");
    struct Case {
        const char* language;
        const char* key;
        const char* expected;
    };
    // The fallback works per key: "de" lacks only_en and takes the English text, while "fr" has no
    // table and takes everything from English. A value that is not a string counts as absent, and
    // a key found nowhere comes back as itself.
    const Case cases[] = {
        {"en", "planet_1", "Cindervale"},
        {"de", "planet_1", "Aschental"},
        {"de", "only_en", "English"},
        {"fr", "planet_1", "Cindervale"},
        {"de", "bad", "bad"},
        {"en", "missing_key", "missing_key"},
    };
    for (const Case& c : cases) {
        Localisation loc;
        ASSERT_TRUE(loc.LoadFile(path, c.language));
        EXPECT_EQ(loc.Get(c.key), c.expected) << c.language << " " << c.key;
    }
}

TEST_F(LocalisationTest, BadFileKeepsTheTable) {
    const std::string cases[] = {
        (dir.Path() / "missing.json").string(),     Write("{ not json"), Write(R"(["en"])"),
        Write(R"({"de": {"planet_0": "Planet"}})"),  // neither the language asked for nor en
        Write(R"({"en": "not a table"})"),
    };
    for (const std::string& path : cases) {
        // Built afresh with a known entry for each file, so "Kept" can only come from the table
        // held before the failed load.
        Localisation loc(std::map<std::string, std::string>{{"planet_0", "Kept"}});
        EXPECT_FALSE(loc.LoadFile(path, "fr")) << path;
        EXPECT_EQ(loc.Get("planet_0"), "Kept") << path;
    }
}

TEST(LocalisationAsset, HasThirteenDistinctPlanetNames) {
    Localisation loc;
    ASSERT_TRUE(loc.LoadFile(std::string(OUTPOST_SOURCE_ASSETS) + "/localisation.json"));
    std::set<std::string> names;
    for (int i = 0; i <= 12; ++i) {
        std::string key = "planet_" + std::to_string(i);
        std::string name = loc.Get(key);
        // Get returns the key itself when there is no text, so equality here means a missing
        // entry.
        EXPECT_NE(name, key) << "missing " << key;
        EXPECT_FALSE(name.empty()) << key;
        names.insert(name);
    }
    // The set drops duplicates, so two planets sharing a name would leave fewer than the 13 from
    // planet_0 to planet_12.
    EXPECT_EQ(names.size(), 13u);
    EXPECT_EQ(loc.Get("planet_0"), "Planet");
}

}  // namespace
}  // namespace outpost
