/*
 * Stamps the moment of leaving and turns the time since then into stock. Focus loss, pause and
 * quit all end in Leave, which replaces the stored time with the current one, so the seconds away
 * have to be asked for before the next Leave moves the starting point. The credit itself is a
 * static step that works on whatever record it is given.
 */
#include "data/AfkController.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "data/Data_Progress.h"
#include "data/PriceManager.h"
#include "data/ProgressAccess.h"
#include "platform/KeyValueStore.h"
#include "platform/Services.h"

namespace outpost {

namespace {

// clamp(stock + a, 0, cap) in 64 bits: a long absence must end at the cap, not wrap around.
void Credit(std::vector<int>& list, BuildingType kind, int a, int cap) {
    const size_t i = static_cast<size_t>(kind);
    if (i >= list.size()) return;
    const int64_t sum = int64_t{list[i]} + a;
    // A stock of 30 with 3600 seconds away and a cap of 50 becomes 50, and a stock of 60 is
    // lowered to 50 as well. A negative cap counts as 0, since std::clamp needs its upper bound
    // not to lie below the lower one.
    list[i] = static_cast<int>(std::clamp<int64_t>(sum, 0, std::max(cap, 0)));
}

}  // namespace

void AfkController::Wake() {
    if (!instance) instance = this;
}

void AfkController::OnFocus(bool focused) {
    if (!focused) Leave();
}

void AfkController::OnPause(bool paused) {
    if (paused) Leave();
}

void AfkController::OnQuit() {
    Leave();
}

void AfkController::Init() {
    if (inited) return;
    at = AFKTime{};
    KeyValueStore* store = Svc().store;
    if (store && store->HasKey(AT_KEY))
        at = LoadRecord(*store, AT_KEY, AFKTime{}, AFKTime::FromJson);
    inited = true;
}

int AfkController::GetTotalAfkTimeInSeconds() {
    Init();
    if (!Svc().host) return 0;
    return ToWholeSeconds(SecondsBetween(at.ToLocal(), Svc().host->Now()));
}

void AfkController::Save() {
    if (KeyValueStore* store = Svc().store) store->SetString(AT_KEY, DumpJson(at.ToJson()));
}

void AfkController::Leave() {
    // Loading first sets `inited`, so a later Init cannot overwrite the time stamped here.
    Init();
    if (!Svc().host) return;
    at = AFKTime::FromLocal(Svc().host->Now());
    Save();
}

int AfkController::ToWholeSeconds(double seconds) {
    constexpr double MAX = std::numeric_limits<int>::max();
    constexpr double MIN = std::numeric_limits<int>::min();
    // NaN has to go first: it fails both comparisons below and would reach the cast, which is
    // undefined for it.
    if (std::isnan(seconds)) return 0;
    if (seconds >= MAX) return std::numeric_limits<int>::max();
    if (seconds <= MIN) return std::numeric_limits<int>::min();
    return static_cast<int>(std::trunc(seconds));
}

void AfkController::RecalculateAFKTime(Data_Progress& data, int a) {
    // Also covers a clock that was set back, which gives a negative absence.
    if (a < 1) return;
    const int oil = ListEntry(data.buildings, BuildingType::oil_factory);
    if (oil >= 1) {
        Credit(data.buildingsData, BuildingType::oil_factory, a,
               PriceManager::GetStorageMaxValue(oil));
    }
    const int plastic = ListEntry(data.buildings, BuildingType::plastic_factory);
    if (plastic >= 1 && ListEntry(data.buildings, BuildingType::conveyor) >= 1) {
        Credit(data.buildingsData, BuildingType::plastic_factory, a,
               PriceManager::GetStorageMaxValue(plastic));
    }
    const int greenhouse = ListEntry(data.buildings, BuildingType::greenhouse);
    if (greenhouse >= 1) {
        Credit(data.buildingsData, BuildingType::greenhouse, a,
               GREENHOUSE_PLANTS * std::clamp(greenhouse, 0, 5));
    }
}

}  // namespace outpost
