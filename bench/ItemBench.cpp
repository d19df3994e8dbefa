// Making items from the level's templates, as the factories, the backpack and the depot do many
// times a minute in a late base: one item built per iteration (timed), taken away again at the
// frame's end (not timed).

#include <benchmark/benchmark.h>

#include <chrono>

#include "BenchGame.h"
#include "level/GameManager.h"

using namespace outpost;
using outpost::bench::BenchGame;

namespace {

void BM_ItemInstantiate(benchmark::State& state) {
    BenchGame game;
    game.Play(60);
    Scene& scene = game.session->GetScene();
    GameManager* gm = GameManager::instance.Get();
    if (!gm || gm->ResourcePrefabs.empty()) {
        state.SkipWithError("the level has no item templates");
        return;
    }
    size_t i = 0;
    for (auto _ : state) {
        const TemplateRef& prefab = gm->ResourcePrefabs[i++ % gm->ResourcePrefabs.size()];
        if (!prefab) continue;
        const auto start = std::chrono::steady_clock::now();
        SceneObject* item = scene.Instantiate(*prefab, Vector3{0, 5, 0}, Quaternion());
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        scene.Destroy(item);
        // The removal takes effect at the frame's end.
        game.session->Frame(HEADLESS_FRAME);
    }
}
BENCHMARK(BM_ItemInstantiate)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
