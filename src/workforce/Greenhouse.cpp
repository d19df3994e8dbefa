/*
 * Grows tomatoes on a fixed set of plants and keeps their count in the progress record. Start
 * sizes the per-plant lists and hangs either a first crop, which is counted, or the saved one,
 * which is not. After that, Tick runs one timer per plant and calls CreateTomato when it is full.
 * CreateTomato is the one place that applies the cap, so its callers may ask for more than fits.
 */
#include "workforce/Greenhouse.h"

#include <algorithm>

#include "data/DataManager.h"
#include "data/Enums.h"
#include "data/GameSettings.h"
#include "data/ProgressAccess.h"
#include "level/GameManager.h"
#include "logistics/Resource.h"
#include "platform/Random.h"
#include "platform/Services.h"

namespace outpost {

namespace {

constexpr auto GREENHOUSE = static_cast<size_t>(BuildingType::greenhouse);

}  // namespace

int Greenhouse::Cap() {
    const Data_Progress* data = Progress();
    const int level = data && GREENHOUSE < data->buildings.size() ? data->buildings[GREENHOUSE] : 0;
    // Level 3 allows 3 tomatoes a plant and level 7 only 5. Level 0 or a missing record gives 0,
    // and then nothing grows.
    return std::clamp(level, 0, MAX_TOMATOES_PER_PLANT);
}

int Greenhouse::TomatoCount(int num) const {
    // Also covers calls made before Start, while the list is still empty.
    if (num < 0 || num >= static_cast<int>(tomatoList.size())) return 0;
    const auto& plant = tomatoList[static_cast<size_t>(num)];
    // A tomato destroyed without going through the pick-up is no longer on the plant.
    return static_cast<int>(
        std::count_if(plant.begin(), plant.end(),
                      [](const Ref<SceneObject>& t) { return t && !t->IsDestroyed(); }));
}

float Greenhouse::DrawGrowTime() {
    const GameSettings* gs = GameSettings::instance.Get();
    const float lo = gs ? gs->Tomato_grow_time_min : 0;
    const float hi = gs ? gs->Tomato_grow_time_max : 0;
    Random* random = Svc().random;
    // Without a random source the shortest time is used; without settings both limits are 0.
    return random ? random->Range(lo, hi) : lo;
}

void Greenhouse::Start() {
    tomatoList.assign(PLANT_COUNT, {});
    grassFloatList.assign(PLANT_COUNT, 0);
    grassMaxTimeList.assign(PLANT_COUNT, 0);
    grassTransformList.clear();
    // Plants are numbered across both beds, so plant 5 is child 1 of the second row. A missing
    // plant still adds an empty entry, which keeps the later numbers in line with the other lists.
    for (size_t bed = 0; bed < 2; ++bed) {
        SceneObject* side = Object().Child(bed);
        SceneObject* row = side ? side->Child(0) : nullptr;
        for (size_t k = 0; k < PLANT_COUNT / 2; ++k)
            grassTransformList.emplace_back(row ? row->Child(k) : nullptr);
    }
    for (int i = 0; i < PLANT_COUNT; ++i)
        grassMaxTimeList[static_cast<size_t>(i)] = DrawGrowTime();

    if (justInit) {
        // The 16 attempts go round the 8 plants twice. At level 1 the first round fills them and
        // the second is refused, giving 8 tomatoes; from level 2 on all 16 can hang.
        for (int j = 0; j < FIRST_CROP_ATTEMPTS; ++j)
            CreateTomato(j % PLANT_COUNT, false);
    } else if (const Data_Progress* data = Progress()) {
        const int saved =
            GREENHOUSE < data->buildingsData.size() ? data->buildingsData[GREENHOUSE] : 0;
        // More than the plants can hold is restored up to the caps; the count stays as saved.
        const int attempts = std::min(saved, PLANT_COUNT * MAX_TOMATOES_PER_PLANT);
        // Spreads the crop evenly: with 10 saved and a cap of at least 2, plants 0 and 1 get two
        // tomatoes and the others one.
        for (int j = 0; j < attempts; ++j)
            CreateTomato(j % PLANT_COUNT, true);
    }
}

void Greenhouse::CreateTomato(int num, bool isStart) {
    if (num < 0 || num >= static_cast<int>(tomatoList.size()) ||
        num >= static_cast<int>(grassTransformList.size()))
        return;
    const int count = TomatoCount(num);
    if (count >= Cap()) return;
    SceneObject* plant = grassTransformList[static_cast<size_t>(num)].Get();
    // The number of tomatoes present is also the index of the next place: with two hanging, the
    // new one goes to child 2.
    SceneObject* place = plant ? plant->Child(static_cast<size_t>(count)) : nullptr;
    GameManager* gm = GameManager::instance.Get();
    // Leaves before anything is counted, so the record rises only for a tomato that really
    // appears.
    if (!place || !gm || !gm->TomatoPrefab) return;

    auto& list = tomatoList[static_cast<size_t>(num)];
    // Forget tomatoes that went without a pick-up, so the new one takes the right place.
    list.erase(std::remove_if(list.begin(), list.end(),
                              [](const Ref<SceneObject>& t) { return !t || t->IsDestroyed(); }),
               list.end());

    SceneObject* tomato = GetScene().Instantiate(*gm->TomatoPrefab, place);
    tomato->SetLocalPosition(Vector3::Zero());
    tomato->SetLocalScale(Vector3::One() * TOMATO_SCALE);
    // Stores the plant's number on the item, so that the tomato can be traced back to its plant.
    if (Resource* item = tomato->GetComponent<Resource>()) item->treeNum = num;
    list.emplace_back(tomato);
    if (!isStart) {
        if (Data_Progress* data = Progress(); data && GREENHOUSE < data->buildingsData.size())
            data->buildingsData[GREENHOUSE] += 1;
    }
}

void Greenhouse::Upgraded() {
    for (int num = 0; num < PLANT_COUNT; ++num)
        CreateTomato(num, false);
}

void Greenhouse::Tick() {
    const int cap = Cap();
    // A bigger greenhouse also grows faster, so the crop keeps up with the workers a later
    // planet has; a first-level greenhouse grows at the base rate.
    const float dt = GetScene().GetTime().deltaTime * static_cast<float>(std::max(cap, 1));
    for (int i = 0; i < static_cast<int>(grassFloatList.size()); ++i) {
        // A full plant's timer stands still and keeps its progress, so growth goes on from there
        // once a tomato is taken.
        if (TomatoCount(i) >= cap) continue;
        float& progress = grassFloatList[static_cast<size_t>(i)];
        // With a drawn time of 10, level 1 adds 0.5 a second and needs 20 seconds; level 3 adds
        // 1.5 and needs just under 7.
        if (progress < grassMaxTimeList[static_cast<size_t>(i)]) {
            progress += dt * GROWTH_RATE;
        } else {
            // The timer restarts from zero with a fresh time. Any progress beyond the drawn time
            // is dropped, so one tick ripens at most one tomato per plant.
            progress = 0;
            grassMaxTimeList[static_cast<size_t>(i)] = DrawGrowTime();
            CreateTomato(i, false);
        }
    }
}

}  // namespace outpost
