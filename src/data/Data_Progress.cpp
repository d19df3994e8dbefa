/*
 * Creates, writes and reads the progress record. Reading takes two passes: stored members are laid
 * over a fresh record, then the numbers are limited to what the game can handle, with problems
 * collected in the caller's check. A new member has to be added to both writers, at the same place
 * in each, and to the reader. The per-kind lists change meaning with the structure, so their
 * limits are chosen by index.
 */
#include "data/Data_Progress.h"

#include <string>

#include "data/Enums.h"

namespace outpost {

// Sets the list lengths the rest relies on: FromJson measures a stored `buildingResources` against
// them, and DataManager::ResetLevel indexes entry 0 without a check.
Data_Progress Data_Progress::Fresh(float hpMax) {
    Data_Progress d;
    d.music = true;
    d.vibro = false;
    d.level = 0;
    d.backpack = 0;
    d.itemShowed.assign(ITEM_SHOWED_SLOTS, false);
    d.humanHP.assign(HUMAN_SLOTS, hpMax);
    d.resources.assign(RESOURCE_SLOTS, 0);
    d.buildings.assign(BUILDING_SLOTS, 0);
    d.buildingsData.assign(BUILDING_SLOTS, 0);
    d.buildingsData2.assign(BUILDING_SLOTS, 0);
    d.buildingResources.assign(BUILDING_SLOTS, ItemResources{});
    return d;
}

Json Data_Progress::ToJson() const {
    Json j = Json::object();
    j["music"] = music;
    j["vibro"] = vibro;
    j["level"] = level;
    j["backpack"] = backpack;
    j["resources"] = resources;
    j["buildings"] = buildings;
    Json list = Json::array();
    for (const auto& r : buildingResources)
        list.push_back(r.ToJson());
    j["buildingResources"] = std::move(list);
    j["buildingsData"] = buildingsData;
    j["buildingsData2"] = buildingsData2;
    Json hp = Json::array();
    for (float v : humanHP)
        hp.push_back(FloatJson(v));
    j["humanHP"] = std::move(hp);
    Json showed = Json::array();
    // Taken as plain bool because std::vector<bool> yields proxy objects rather than real
    // elements.
    for (bool v : itemShowed)
        showed.push_back(v);
    j["itemShowed"] = std::move(showed);
    return j;
}

// Must follow ToJson member by member, in the same order, for the two texts to stay identical.
// Clearing first lets a caller pass the same string for save after save.
void Data_Progress::WriteJson(std::string& out) const {
    out.clear();
    JsonWriter w(out);
    w.BeginObject();
    w.Key("music");
    w.Bool(music);
    w.Key("vibro");
    w.Bool(vibro);
    w.Key("level");
    w.Int(level);
    w.Key("backpack");
    w.Int(backpack);
    w.IntList("resources", resources);
    w.IntList("buildings", buildings);
    w.Key("buildingResources");
    w.BeginArray();
    for (const auto& r : buildingResources)
        r.WriteJson(w);
    w.EndArray();
    w.IntList("buildingsData", buildingsData);
    w.IntList("buildingsData2", buildingsData2);
    w.FloatList("humanHP", humanHP);
    w.BoolList("itemShowed", itemShowed);
    w.EndObject();
}

Data_Progress Data_Progress::FromJson(const Json& j, float hpMax, RecordCheck& check) {
    // Starting from the fresh record gives members that are absent from the stored object a usable
    // value.
    Data_Progress d = Fresh(hpMax);
    ReadBool(j, "music", d.music, check);
    ReadBool(j, "vibro", d.vibro, check);
    ReadInt(j, "level", d.level, check);
    ReadInt(j, "backpack", d.backpack, check);
    ReadIntList(j, "resources", d.resources, check);
    ReadIntList(j, "buildings", d.buildings, check);

    // The entries are objects, so this list is walked here, with a missing member, a wrong type
    // and a wrong length reported separately.
    if (auto it = j.find("buildingResources"); it == j.end()) {
        check.missing.push_back("buildingResources");
    } else if (!it->is_array()) {
        check.damaged.push_back("buildingResources: not a list");
    } else {
        if (it->size() != d.buildingResources.size()) {
            check.damaged.push_back("buildingResources: " + std::to_string(it->size()) +
                                    " entries instead of " +
                                    std::to_string(d.buildingResources.size()));
        }
        // Stops at the shorter list. With 150 stored entries the last 50 stay fresh; with 250 the
        // surplus is ignored.
        for (size_t i = 0; i < d.buildingResources.size() && i < it->size(); ++i) {
            d.buildingResources[i] = ItemResources::FromJson(
                (*it)[i], "buildingResources[" + std::to_string(i) + "]", check);
        }
    }

    ReadIntList(j, "buildingsData", d.buildingsData, check);
    ReadIntList(j, "buildingsData2", d.buildingsData2, check);
    ReadFloatList(j, "humanHP", d.humanHP, check);
    ReadBoolList(j, "itemShowed", d.itemShowed, check);

    ClampInt("level", d.level, LEVEL_RANGE, check);
    ClampInt("backpack", d.backpack, BACKPACK_RANGE, check);
    ClampIntList(
        "resources", d.resources, [](size_t) { return ITEMS_RANGE; }, check);
    // Thirty kinds at 1000 each would pass the limit per entry and still add up to 30000 items, so
    // the sum has its own limit.
    ClampTotal("resources", d.resources, ITEMS_RANGE.hi, check);
    // Entry 0 is the research counter and may reach 100000, while a structure level ends at 1000.
    ClampIntList(
        "buildings", d.buildings,
        [](size_t k) { return k == 0 ? RESEARCH_COUNTER_RANGE : BUILDING_LEVEL_RANGE; }, check);
    // Captures nothing, so the limit functions below can hold their own copy.
    auto is = [](size_t k, std::initializer_list<BuildingType> kinds) {
        for (BuildingType t : kinds) {
            if (k == static_cast<size_t>(t)) return true;
        }
        return false;
    };
    for (size_t k = 0; k < d.buildingResources.size(); ++k) {
        // What a courier or the harvester carries is on board, one object an item.
        const bool courier = is(k, {BuildingType::courierFood1, BuildingType::courierFood2,
                                    BuildingType::courierFood3, BuildingType::harvester});
        const bool pile = k == static_cast<size_t>(BuildingType::rv_resources);
        // Carried goods may reach 1000 and the depot's pile 5000, as both stand for objects in the
        // scene. The remaining kinds hold plain counts of up to 10000000.
        const IntRange range = courier ? ITEMS_RANGE : pile ? PILE_RANGE : COUNT_RANGE;
        const std::string name = "buildingResources[" + std::to_string(k) + "].resources";
        std::vector<int>& counts = d.buildingResources[k].resources;
        ClampIntList(
            name, counts, [range](size_t) { return range; }, check);
        // The sum matters only where the kinds together become objects; elsewhere they are
        // separate counters.
        if (pile || courier) ClampTotal(name, counts, range.hi, check);
    }
    // One list holds three sorts of value: a switch of -1 or 0 for the conveyor and carriage, a
    // stock for the factories and greenhouse, and a counter for the rest.
    ClampIntList(
        "buildingsData", d.buildingsData,
        [is](size_t k) {
            if (is(k, {BuildingType::conveyor, BuildingType::carriage})) return SWITCH_RANGE;
            if (is(k, {BuildingType::oil_factory, BuildingType::plastic_factory,
                       BuildingType::greenhouse}))
                return ITEMS_RANGE;
            return COUNT_RANGE;
        },
        check);
    // The conveyor and carriage use their first entry as the switch, so the items lying on them
    // are counted in this second list.
    ClampIntList(
        "buildingsData2", d.buildingsData2,
        [is](size_t k) {
            return is(k, {BuildingType::conveyor, BuildingType::carriage}) ? ITEMS_RANGE
                                                                           : COUNT_RANGE;
        },
        check);
    // Each worker is checked against a throwaway RecordCheck and only the number of hits is kept,
    // so up to 199 bad values make one message, such as "humanHP: 3 entries out of range". Health
    // saved under a higher `hpMax` than today's counts as out of range too.
    size_t hpOutside = 0;
    for (float& hp : d.humanHP) {
        RecordCheck one;
        ClampFloat("humanHP", hp, 0.0f, hpMax, one);
        hpOutside += one.damaged.size();
    }
    if (hpOutside > 0)
        check.damaged.push_back("humanHP: " + std::to_string(hpOutside) + " entries out of range");
    return d;
}

}  // namespace outpost
