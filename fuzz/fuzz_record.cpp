// Stored records: whatever text sits under a record key, loading it must neither crash nor
// leave a value out of its range, and the repaired record must read back as itself.

#include <cstdint>
#include <cstdlib>
#include <string>

#include "data/AFKTime.h"
#include "data/Data_Internet.h"
#include "data/Data_Progress.h"
#include "data/Data_Settings.h"
#include "data/RecordIo.h"
#include "platform/KeyValueStore.h"

namespace {

using namespace outpost;

void Require(bool ok) {
    if (!ok) std::abort();
}

bool In(int v, IntRange r) {
    return v >= r.lo && v <= r.hi;
}

template <typename Record, typename Read>
Record LoadAndReread(const std::string& text, Record fresh, Read read) {
    MemoryStore store;
    store.SetString("rec", text);
    Record record = LoadRecord(store, "rec", fresh, read);
    // Text that is not an object gives the fresh record; rereading that would only cost time.
    if (std::optional<Json> json = ParseJson(text); !json || !json->is_object()) return record;
    // The repaired record, stored again, is read back whole and unchanged.
    MemoryStore again;
    again.SetString("rec", DumpJson(record.ToJson()));
    RecordCheck check;
    Record reread = read(*ParseJson(again.GetString("rec")), check);
    Require(check.Complete());
    Require(DumpJson(reread.ToJson()) == DumpJson(record.ToJson()));
    return record;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    constexpr float HP_MAX = 100.0f;
    const Data_Progress p = LoadAndReread(
        text, Data_Progress::Fresh(HP_MAX),
        [](const Json& j, RecordCheck& c) { return Data_Progress::FromJson(j, HP_MAX, c); });
    Require(In(p.level, Data_Progress::LEVEL_RANGE));
    Require(In(p.backpack, Data_Progress::BACKPACK_RANGE));
    Require(p.resources.size() == 30 && p.buildings.size() == 200 &&
            p.buildingResources.size() == 200 && p.humanHP.size() == 199 &&
            p.itemShowed.size() == 199);
    int carried = 0;
    for (int v : p.resources) {
        Require(In(v, Data_Progress::ITEMS_RANGE));
        carried += v;
    }
    Require(carried <= Data_Progress::ITEMS_RANGE.hi);
    for (size_t k = 1; k < p.buildings.size(); ++k)
        Require(In(p.buildings[k], Data_Progress::BUILDING_LEVEL_RANGE));
    for (const auto& r : p.buildingResources) {
        for (int v : r.resources)
            Require(In(v, Data_Progress::COUNT_RANGE));
    }
    int pile = 0;
    for (int v : p.buildingResources[18].resources)
        pile += v;
    Require(pile <= Data_Progress::PILE_RANGE.hi);
    for (float hp : p.humanHP)
        Require(hp >= 0.0f && hp <= HP_MAX);

    const Data_Settings s = LoadAndReread(text, Data_Settings{}, Data_Settings::FromJson);
    Require(In(s.custom_backpack_size, Data_Settings::CUSTOM_BACKPACK_SIZE_RANGE));
    Require(In(s.custom_backpack_column, Data_Settings::CUSTOM_BACKPACK_COLUMN_RANGE));
    LoadAndReread(text, Data_Internet{}, Data_Internet::FromJson);
    LoadAndReread(text, AFKTime{}, AFKTime::FromJson);
    return 0;
}
