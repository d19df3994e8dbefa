// The records saved while playing are written as text straight from their fields. That text
// must be the one the JSON tree of the record dumps to, byte for byte, so that every save
// written before reads the same and the loader needs no second form; and it must load back
// to the record it was written from.

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <limits>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "data/Data_Internet.h"
#include "data/Data_Progress.h"
#include "data/Data_Settings.h"
#include "data/RecordIo.h"
#include "platform/Json.h"

namespace outpost::testing {
namespace {

// What a buffer kept from an earlier, longer save still holds: none of it may survive.
const std::string STALE = std::string(30000, 'x');

// Any float, from its bits; the exponents of the odd forms (tiny, huge, 1e-05) come up often.
float AnyFloat(std::mt19937& rng) {
    float f;
    do {
        f = std::bit_cast<float>(static_cast<uint32_t>(rng()));
    } while (!std::isfinite(f));
    return f;
}

Data_Progress Random(uint32_t seed) {
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> count(-1, 10000000);
    Data_Progress d = Data_Progress::Fresh(100);
    d.music = rng() & 1;
    d.vibro = rng() & 1;
    d.level = count(rng);
    d.backpack = count(rng);
    for (int& n : d.resources)
        n = count(rng);
    for (std::vector<int>* list : {&d.buildings, &d.buildingsData, &d.buildingsData2}) {
        for (int& n : *list)
            n = static_cast<int>(rng());
    }
    for (ItemResources& r : d.buildingResources) {
        for (int& n : r.resources)
            n = count(rng);
    }
    for (float& hp : d.humanHP)
        hp = rng() % 3 ? AnyFloat(rng) : 100.0f;
    for (size_t i = 0; i < d.itemShowed.size(); ++i)
        d.itemShowed[i] = rng() & 1;
    return d;
}

struct ProgressCase {
    const char* name;
    Data_Progress record;
    // Whether loading it gives the record back: a value out of the stored ranges is repaired
    // on load, so only the text is compared for those.
    bool inRange;
};

void PrintTo(const ProgressCase& c, std::ostream* os) {
    *os << c.name;
}

Data_Progress Played() {
    Data_Progress d = Data_Progress::Fresh(80);
    d.music = false;
    d.vibro = true;
    d.level = 12;
    d.backpack = 3;
    d.resources[7] = 500;
    d.buildings[0] = 40;
    d.buildings[3] = 5;
    d.buildingResources[0].resources[1] = 11;
    d.buildingResources[2].resources[29] = 5000000;
    d.buildingsData[12] = -1;
    d.buildingsData2[13] = 1000;
    d.humanHP[0] = 12.5f;
    d.humanHP[1] = 1 / 3.0f;
    d.humanHP[2] = 0.0f;
    d.humanHP[3] = 1e-5f;
    d.itemShowed[0] = true;
    return d;
}

std::vector<ProgressCase> ProgressCases() {
    Data_Progress odd = Played();
    odd.level = std::numeric_limits<int>::min();
    odd.buildings[1] = std::numeric_limits<int>::max();
    odd.humanHP[4] = -0.0f;
    odd.humanHP[5] = std::numeric_limits<float>::quiet_NaN();
    odd.humanHP[6] = std::numeric_limits<float>::infinity();
    Data_Progress resized = Played();
    resized.buildingResources[4].resources.assign(31, 2);
    resized.buildingResources[5].resources.clear();
    resized.resources.clear();
    resized.itemShowed.clear();
    return {
        {"fresh", Data_Progress::Fresh(100), true},
        {"fresh_fractional_health", Data_Progress::Fresh(0.92f), true},
        {"played", Played(), true},
        {"not_finite_and_out_of_range", odd, false},
        {"lists_of_other_lengths", resized, false},
        {"random_1", Random(1), false},
        {"random_2", Random(2), false},
    };
}

class ProgressTextTest : public ::testing::TestWithParam<ProgressCase> {};

TEST_P(ProgressTextTest, IsTheTreesTextAndLoadsBack) {
    const ProgressCase& c = GetParam();
    std::string text = STALE;
    c.record.WriteJson(text);
    ASSERT_EQ(text, DumpJson(c.record.ToJson()));

    std::optional<Json> json = ParseJson(text);
    ASSERT_TRUE(json);
    RecordCheck check;
    const Data_Progress loaded = Data_Progress::FromJson(*json, 100, check);
    if (c.inRange) {
        EXPECT_TRUE(check.Complete()) << check.Summary();
        EXPECT_EQ(loaded, c.record);
    }
}

INSTANTIATE_TEST_SUITE_P(Records, ProgressTextTest, ::testing::ValuesIn(ProgressCases()),
                         [](const auto& param) { return std::string(param.param.name); });

TEST(RecordText, ConnectivityIsTheTreesText) {
    for (bool connected : {true, false}) {
        Data_Internet record;
        record.hasInternetConnection = connected;
        std::string text = STALE;
        record.WriteJson(text);
        EXPECT_EQ(text, connected ? R"({"hasInternetConnection":true})"
                                  : R"({"hasInternetConnection":false})");
    }
}

TEST(RecordText, TuningIsTheTreesTextAndLoadsBack) {
    Data_Settings edited;
    edited.cohort = 3;
    edited.cohortCustom = -1;
    edited.custom_backpack_size = 100;
    edited.UI_sparks = false;
    edited.cam_delta_pos_z = -17.25f;
    edited.cam_size = 1 / 3.0f + 9;
    edited.color_ground = {0.1f, 0.2f, 0.3f, 0.4f};
    edited.color_level_3 = {1e-5f, -0.0f, 1, 0};
    edited.speed_hp_damage = 1e15f;
    for (const Data_Settings& record : {Data_Settings{}, edited}) {
        std::string text = STALE;
        record.WriteJson(text);
        ASSERT_EQ(text, DumpJson(record.ToJson()));
        std::optional<Json> json = ParseJson(text);
        ASSERT_TRUE(json);
        RecordCheck check;
        EXPECT_EQ(Data_Settings::FromJson(*json, check), record);
        EXPECT_TRUE(check.Complete()) << check.Summary();
    }
}

}  // namespace
}  // namespace outpost::testing
