/*
 * Times single writes of a progress-sized JSON text into the SQLite-backed store. Both records are
 * built before the timed loop, which hands them in turn to SetString under one key, so building
 * them is not measured. The database lives in a fresh temp directory that is deleted at the end.
 */
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "platform/Json.h"
#include "platform/KeyValueStore.h"

namespace outpost {
namespace {

namespace fs = std::filesystem;

// A progress record of realistic shape and size: per-kind lists and counters, ~4 KB.
std::string ProgressRecord(int variant) {
    Json record = Json::object();
    record["level"] = 7 + variant % 2;
    record["music"] = true;
    record["vibro"] = true;
    for (const char* list : {"buildings", "buildingsData", "buildingsData2", "itemShowed"}) {
        Json values = Json::array();
        for (int i = 0; i < 22; ++i)
            values.push_back((i * 37 + variant) % 1000);
        record[list] = values;
    }
    // Resource count lists of 30 slots: per structure, carried, and promised.
    Json resources = Json::array();
    // The remainder keeps counts to three digits: the last slot of the last structure is 21 * 31 +
    // 29 * 17 = 1144, stored as 144 for variant 0.
    for (int b = 0; b < 22; ++b) {
        Json slots = Json::array();
        for (int r = 0; r < 30; ++r)
            slots.push_back((b * 31 + r * 17 + variant) % 1000);
        resources.push_back(slots);
    }
    record["buildingResources"] = resources;
    for (const char* list : {"resources", "resourcesDelta", "backpack", "delivered", "spent"}) {
        Json slots = Json::array();
        for (int r = 0; r < 30; ++r)
            slots.push_back((r * 131 + variant) % 1000);
        record[list] = slots;
    }
    Json hp = Json::array();
    for (int i = 0; i < 12; ++i)
        hp.push_back(0.75 + i * 0.0123457);
    record["humanHP"] = hp;
    return DumpJson(record);
}

void BM_SqliteStoreSetProgress(benchmark::State& state) {
    std::string pattern = (fs::temp_directory_path() / "outpost-bench-XXXXXX").string();
    // mkdtemp fills in the X characters in place, so pattern holds the real directory path from
    // here on.
    if (!mkdtemp(pattern.data())) {
        state.SkipWithError("cannot create a temp directory");
        return;
    }
    {
        // The inner block destroys the store before its directory is removed below.
        SqliteStore store(pattern + "/store.db");
        // Two alternating records, so every write really changes the stored value.
        const std::string records[] = {ProgressRecord(0), ProgressRecord(1)};
        size_t i = 0;
        for (auto _ : state) {
            store.SetString("sv3", records[i++ & 1]);
            benchmark::ClobberMemory();
        }
        state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * records[0].size()));
        state.counters["record_bytes"] = static_cast<double>(records[0].size());
        benchmark::DoNotOptimize(store.HasKey("sv3"));
    }
    // With an error code, a failed removal is ignored instead of throwing.
    std::error_code ec;
    fs::remove_all(pattern, ec);
}
BENCHMARK(BM_SqliteStoreSetProgress)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

}  // namespace
}  // namespace outpost
