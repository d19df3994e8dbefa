// The base as late as the game gets: planet 12 of the cohort with iron and wind, at the moment
// the autopilot had built the most of it, its workers and machines running, the 500 iron-ore
// rocks lying about.
// The benchmark makes that base itself: the autopilot plays a fresh game up to it once and the
// save is kept in the build tree, so later runs start from the save in a second. Frames are
// timed one by one while the autopilot goes on playing between them (its looking and touching
// is left out), and reported as median, p99, p99.9 and max; the same again with twice and four
// times the items lying about, for the scaling. The save benchmark writes the real record of
// that base.

#include <benchmark/benchmark.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <system_error>
#include <vector>

#include "BenchGame.h"
#include "construction/Building.h"
#include "data/AFKTime.h"
#include "data/AfkController.h"
#include "data/CohortManager.h"
#include "data/DataManager.h"
#include "data/Data_Internet.h"
#include "data/Data_Progress.h"
#include "data/Enums.h"
#include "data/GameSettings.h"
#include "data/ProgressAccess.h"
#include "data/RecordIo.h"
#include "level/GameManager.h"
#include "logistics/Resource.h"
#include "platform/Host.h"
#include "platform/Json.h"
#include "platform/KeyValueStore.h"
#include "platform/Physics.h"
#include "scene/LevelBuilder.h"
#include "session/GameSession.h"
#include "sim/Autopilot.h"
#include "sim/HeadlessRun.h"

using namespace outpost;
using outpost::bench::BenchGame;
using outpost::bench::CurrentPlanet;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// The first planet counted as late (0-based, as the record stores it).
constexpr int kLatePlanet = 12;
// Items of the base at 1x.
constexpr int kItems = 300;
// Bump when the way the save is made changes, so old saves are made again.
constexpr const char* kSaveName = "late-game-v1";

double Since(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// The frame's own CPU time: on a shared machine the wall clock also counts the time the
// thread waited for a core. The frame does no I/O but the saves, which are timed apart.
double ThreadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// How far the base of this planet has got: the levels of its structures, summed.
int BuiltLevels() {
    DataManager* dm = DataManager::instance.Get();
    if (!dm) return 0;
    int sum = 0;
    // Lab (its research counter), rocket and rocket storage are there from the start.
    for (size_t k = static_cast<size_t>(BuildingType::oil_factory); k < dm->data.buildings.size();
         ++k)
        sum += std::max(dm->data.buildings[k], 0);
    return sum;
}

// The directory holding the late save, made by autopilot play when it is not there yet:
// the progress of the late planet at the moment its base was furthest built, as the game
// saves it when the player leaves. Empty when the autopilot did not get there.
// The kept save belongs to one build of the game and one level content: a rebuilt benchmark
// (new game code) or a changed level plays it anew.
std::string BuildKey() {
    std::error_code ec;
    const auto built = fs::last_write_time("/proc/self/exe", ec).time_since_epoch().count();
    std::ifstream level(fs::path(DefaultAssetsDir()) / "level.json", std::ios::binary);
    const std::string content((std::istreambuf_iterator<char>(level)),
                              std::istreambuf_iterator<char>());
    return std::to_string(std::hash<std::string>{}(content) ^
                          std::hash<long long>{}(static_cast<long long>(built)));
}

std::string MakeLateSave(int cohort) {
    const fs::path dir =
        fs::path(OUTPOST_BENCH_CACHE_DIR) /
        (kSaveName + std::string("-cohort") + std::to_string(cohort) + "-" + BuildKey());
    if (fs::exists(dir / "done")) return dir.string();
    std::error_code ec;
    // Saves of earlier builds go.
    const std::string stem = kSaveName + std::string("-cohort") + std::to_string(cohort) + "-";
    for (const auto& old : fs::directory_iterator(OUTPOST_BENCH_CACHE_DIR, ec)) {
        if (old.path().filename().string().rfind(stem, 0) == 0) fs::remove_all(old.path(), ec);
    }
    fs::create_directories(dir, ec);
    const Clock::time_point start = Clock::now();
    std::string best, internet;
    int bestLevels = -1;
    bool finished = false;
    {
        BenchGame game(dir.string(), cohort);
        const Scene& scene = game.session->GetScene();
        // Two hours of game time per planet are far more than any planet takes.
        const long long limit = 60LL * 60 * 60 * 2 * (kLatePlanet + 1);
        for (long long f = 0; f < limit && CurrentPlanet() <= kLatePlanet; f += 60) {
            game.Play(60);
            // An hour of game time without progress: this build cannot play the cohort.
            if (scene.GetTime().time - game.pilot->LastProgressTime() > 3600) break;
            if (CurrentPlanet() != kLatePlanet) continue;
            GameManager* gm = GameManager::instance.Get();
            if (!gm || gm->gameEnded) continue;
            if (const int levels = BuiltLevels(); levels > bestLevels) {
                DataManager* dm = DataManager::instance.Get();
                bestLevels = levels;
                best = DumpJson(dm->data.ToJson());
                internet = DumpJson(dm->internet.ToJson());
            }
        }
        finished = CurrentPlanet() > kLatePlanet;
        game.session->Quit();
    }
    if (!finished || best.empty()) return "";
    {
        SqliteStore store((dir / "save.db").string());
        store.SetString(DataManager::progresss_string, best);
        store.SetString(DataManager::INTERNET_KEY, internet);
    }
    std::fprintf(stderr,
                 "late-game save (cohort %d, planet %d, structure levels %d) made in %.0f s\n",
                 cohort, kLatePlanet, bestLevels, Since(start));
    std::ofstream(dir / "done") << "planet " << kLatePlanet << ", structure levels " << bestLevels
                                << "\n";
    return dir.string();
}

// The cohort with iron and wind: the ore field, the wind and the machines give it the most to
// run late. No other cohort stands in for it: a base without the ore field would time a
// lighter frame under the same name.
constexpr int kLateCohort = 1;

struct LateBase {
    std::string dir;
    int cohort = kLateCohort;
};

const LateBase& LateSave() {
    static const LateBase base = [] {
        std::string dir = MakeLateSave(kLateCohort);
        if (dir.empty())
            std::fprintf(stderr,
                         "late-game save: FAILED, the autopilot did not get through planet %d "
                         "of cohort %d (iron and wind)\n",
                         kLatePlanet, kLateCohort);
        return LateBase{dir, kLateCohort};
    }();
    return base;
}

// Said when the late base could not be made.
const char* NoLateBase() {
    static const std::string text = "the autopilot did not get through planet " +
                                    std::to_string(kLatePlanet) + " of cohort " +
                                    std::to_string(kLateCohort) + " (iron and wind)";
    return text.c_str();
}

// A working copy of the late save, so a run never changes the kept one.
class SaveCopy {
public:
    SaveCopy() {
        const std::string& source = LateSave().dir;
        if (source.empty()) return;
        std::string pattern = (fs::temp_directory_path() / "outpost-late-XXXXXX").string();
        if (!mkdtemp(pattern.data())) return;
        dir_ = pattern;
        std::error_code ec;
        fs::copy(source, dir_, fs::copy_options::recursive | fs::copy_options::overwrite_existing,
                 ec);
        if (ec) {
            dir_.clear();
            return;
        }
        // The game credits the time since the save was made as time away, so a copy loaded an
        // hour after the save was made would start from a base an hour further on. Leaving it
        // just now makes every run time the same base.
        SqliteStore store((fs::path(dir_) / "save.db").string());
        store.SetString(AfkController::AT_KEY,
                        DumpJson(AFKTime::FromLocal(SystemHost().Now()).ToJson()));
    }
    ~SaveCopy() {
        std::error_code ec;
        if (!dir_.empty()) fs::remove_all(dir_, ec);
    }
    const std::string& Dir() const { return dir_; }

private:
    std::string dir_;
};

int CountItems(const Scene& scene) {
    int n = 0;
    scene.ForEachComponent<Resource>([&n](Resource&) { ++n; });
    return n;
}

int CountBodies(const Scene& scene) {
    int n = 0;
    scene.ForEachComponent<PhysicsBody>([&n](PhysicsBody&) { ++n; });
    return n;
}

// Drops `count` more items around the start pile, where they fall, settle and lie about.
void AddItems(Scene& scene, int count) {
    GameManager* gm = GameManager::instance.Get();
    if (!gm || gm->ResourcePrefabs.empty()) return;
    SceneObject* pile = gm->StartResources.Get();
    const Vector3 centre = pile ? pile->Position() : Vector3{};
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> spread(-8, 8), height(0.5f, 3);
    for (int i = 0; i < count; ++i) {
        const TemplateRef& prefab = gm->ResourcePrefabs[i % gm->ResourcePrefabs.size()];
        if (!prefab) continue;
        scene.Instantiate(*prefab, centre + Vector3{spread(rng), height(rng), spread(rng)},
                          Quaternion());
    }
}

void Percentiles(benchmark::State& state, std::vector<double>& seconds) {
    if (seconds.empty()) return;
    std::sort(seconds.begin(), seconds.end());
    auto at = [&](double q) {
        return seconds[std::min(seconds.size() - 1, static_cast<size_t>(q * seconds.size()))] *
               1000;
    };
    state.counters["median_ms"] = at(0.5);
    state.counters["p99_ms"] = at(0.99);
    state.counters["p99.9_ms"] = at(0.999);
    state.counters["max_ms"] = seconds.back() * 1000;
}

// One frame of the late base, with 1x, 2x or 4x the items it has of itself.
void BM_LateGameFrame(benchmark::State& state) {
    SaveCopy save;
    if (save.Dir().empty()) {
        state.SkipWithError(NoLateBase());
        return;
    }
    auto game = std::make_unique<BenchGame>(save.Dir(), LateSave().cohort);
    const int planet = CurrentPlanet();
    // Half a minute for the base to get going again after loading.
    game->Play(30 * 60);
    // A late base has about 300 items lying, flying and carried about; the autopilot's base
    // is topped up to that (and to twice and four times that), as items dropped by the pile.
    const int wanted = kItems * static_cast<int>(state.range(0));
    const int own = CountItems(game->session->GetScene());
    AddItems(game->session->GetScene(), std::max(wanted - own, 0));
    game->Play(5 * 60);

    std::vector<double> frames;
    frames.reserve(static_cast<size_t>(state.max_iterations));
    int reloads = 0;
    for (auto _ : state) {
        if (CurrentPlanet() != planet) {
            // The autopilot launched the rocket: the base starts over from the save.
            state.PauseTiming();
            game.reset();
            game = std::make_unique<BenchGame>(save.Dir(), LateSave().cohort);
            game->Play(30 * 60);
            AddItems(game->session->GetScene(),
                     std::max(wanted - CountItems(game->session->GetScene()), 0));
            game->Play(5 * 60);
            ++reloads;
            state.ResumeTiming();
        }
        game->pilot->Step();
        const double start = ThreadSeconds();
        game->session->Frame(HEADLESS_FRAME);
        const double seconds = ThreadSeconds() - start;
        state.SetIterationTime(seconds);
        frames.push_back(seconds);
    }
    Percentiles(state, frames);
    Scene& scene = game->session->GetScene();
    state.counters["planet"] = planet;
    state.counters["cohort"] = LateSave().cohort;
    if (GameManager* gm = GameManager::instance.Get()) {
        SceneObject* ore = gm->IronOreTransform.Get();
        int rocks = 0;
        if (ore) {
            for (SceneObject* rock : ore->Children())
                rocks += rock->IsDestroyed() ? 0 : 1;
        }
        state.counters["ore_rocks"] = rocks;
        // The field of the planet and what the harvester had taken of it when the save was
        // made: ore_rocks should be their difference.
        state.counters["ore_field"] = GameManager::IronOreCount(planet);
        if (DataManager* dm = DataManager::instance.Get())
            state.counters["ore_mined"] = ListEntry(dm->data.buildingsData, BuildingType::iron_ore);
        if (rocks == 0)
            state.SkipWithError(
                "the late base has no iron-ore field: not the iron-and-wind cohort");
    }
    state.counters["items"] = CountItems(scene);
    state.counters["bodies"] = CountBodies(scene);
    state.counters["objects"] = static_cast<double>(scene.ObjectCount());
    state.counters["volumes"] = static_cast<double>(scene.Physics().VolumeCount());
    state.counters["reloads"] = reloads;
}
BENCHMARK(BM_LateGameFrame)
    ->ArgName("items_x")
    ->Arg(1)
    ->Arg(2)
    ->Arg(4)
    ->UseManualTime()
    ->Iterations(20000)
    ->Unit(benchmark::kMicrosecond);

// The real record of the late base, written as DataManager writes it: both records written as
// text into the buffers the progress store keeps, then stored in one transaction.
// Every write changes a counter, so every one really changes the stored text.
void BM_LateGameSave(benchmark::State& state) {
    SaveCopy save;
    if (save.Dir().empty()) {
        state.SkipWithError(NoLateBase());
        return;
    }
    // The record as the game stored it.
    std::string stored;
    {
        SqliteStore store(save.Dir() + "/save.db");
        stored = store.GetString(DataManager::progresss_string);
    }
    std::optional<Json> json = ParseJson(stored);
    if (!json) {
        state.SkipWithError("the late save holds no progress record");
        return;
    }
    RecordCheck check;
    Data_Progress progress = Data_Progress::FromJson(*json, GameSettings::DEFAULT_HP_MAX, check);

    std::string pattern = (fs::temp_directory_path() / "outpost-save-XXXXXX").string();
    if (!mkdtemp(pattern.data())) {
        state.SkipWithError("cannot create a temp directory");
        return;
    }
    const Data_Internet internet;
    std::vector<double> saves;
    saves.reserve(static_cast<size_t>(state.max_iterations));
    size_t bytes = 0;
    {
        SqliteStore store(pattern + "/store.db");
        std::vector<KeyValueStore::Entry> entries;
        for (auto _ : state) {
            progress.resources[0] = (progress.resources[0] + 1) % 1000;
            const Clock::time_point start = Clock::now();
            DataManager::WriteRecords(store, progress, internet, entries);
            const double seconds = Since(start);
            state.SetIterationTime(seconds);
            saves.push_back(seconds);
        }
        if (!entries.empty()) bytes = entries[0].text.size();
    }
    // How much of a save is the text, the part that is not the database's: the progress
    // record written alone, as often, into the same kept buffer.
    std::vector<double> texts;
    texts.reserve(saves.size());
    std::string text;
    for (size_t i = 0; i < saves.size(); ++i) {
        progress.resources[0] = (progress.resources[0] + 1) % 1000;
        const Clock::time_point start = Clock::now();
        progress.WriteJson(text);
        texts.push_back(Since(start));
        benchmark::DoNotOptimize(text.data());
    }
    std::sort(texts.begin(), texts.end());
    if (!texts.empty()) state.counters["text_median_ms"] = texts[texts.size() / 2] * 1000;
    Percentiles(state, saves);
    state.counters["record_bytes"] = static_cast<double>(bytes);
    std::error_code ec;
    fs::remove_all(pattern, ec);
}
BENCHMARK(BM_LateGameSave)->UseManualTime()->Iterations(20000)->Unit(benchmark::kMicrosecond);

}  // namespace
