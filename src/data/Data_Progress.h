#pragma once

// The saved progress, stored as JSON under "sv3". The members of the JSON object are the
// fields below, by these names and in this order. Per-kind lists are indexed by BuildingType
// value, resource lists by ResourceType value, humanHP by a worker's hunger slot.
//
// The list lengths are part of the stored format and every reader relies on them: note 199
// (not 200) entries for humanHP and itemShowed.

#include <string>
#include <vector>

#include "data/ItemResources.h"
#include "data/RecordIo.h"
#include "platform/Json.h"

namespace outpost {

struct Data_Progress {
    static constexpr int RESOURCE_SLOTS = 30;
    static constexpr int BUILDING_SLOTS = 200;
    static constexpr int HUMAN_SLOTS = 199;
    static constexpr int ITEM_SHOWED_SLOTS = 199;

    // What a stored number may be. Each limit is far above anything play reaches and low
    // enough that the game can add to the value, multiply it into a price and build the
    // objects it stands for without overflow or a start that never ends. A stored value
    // outside is damage: it is clamped and the stored text kept (see RecordIo.h).
    static constexpr IntRange LEVEL_RANGE{0, 9999};
    // Index into the backpack capacities (at most four entries).
    static constexpr IntRange BACKPACK_RANGE{0, 3};
    // Structure levels; entry 0, the research counter, carries over from planet to planet.
    static constexpr IntRange BUILDING_LEVEL_RANGE{0, 1000};
    static constexpr IntRange RESEARCH_COUNTER_RANGE{0, 100000};
    // Counts that stand for objects in the scene: items carried in the backpack (in all, too:
    // the largest backpack holds 500), by a courier or the harvester (in all, too), lying on a
    // conveyor or carriage, waiting in a factory's storage, tomatoes on the greenhouse plants.
    static constexpr IntRange ITEMS_RANGE{0, 1000};
    // The items on the rewarded-video depot's pile, in all; each offer adds about twenty more
    // a planet.
    static constexpr IntRange PILE_RANGE{0, 5000};
    // Plain counters: delivered toward a price (the rocket of planet 9999 asks for five
    // million), mined pieces, seconds of cooldown, videos watched, fuel.
    static constexpr IntRange COUNT_RANGE{0, 10000000};
    // A floor switch: 0 running, -1 stopped.
    static constexpr IntRange SWITCH_RANGE{-1, 0};

    bool music = true;
    bool vibro = false;
    // Planet number, 0-based.
    int level = 0;
    // Backpack level.
    int backpack = 0;
    // Items carried in the backpack.
    std::vector<int> resources = std::vector<int>(RESOURCE_SLOTS, 0);
    // Level of each structure kind; entry 0 is the research counter.
    std::vector<int> buildings = std::vector<int>(BUILDING_SLOTS, 0);
    std::vector<ItemResources> buildingResources = std::vector<ItemResources>(BUILDING_SLOTS);
    std::vector<int> buildingsData = std::vector<int>(BUILDING_SLOTS, 0);
    std::vector<int> buildingsData2 = std::vector<int>(BUILDING_SLOTS, 0);
    // Starts at 0 here; Fresh() fills in the full health.
    std::vector<float> humanHP = std::vector<float>(HUMAN_SLOTS, 0.0f);
    std::vector<bool> itemShowed = std::vector<bool>(ITEM_SHOWED_SLOTS, false);

    // The record of a first start: every list at its stored length, workers at `hpMax`.
    static Data_Progress Fresh(float hpMax);

    Json ToJson() const;
    // The text of ToJson(), as DumpJson writes it, byte for byte, into `out` (whatever it held
    // before is replaced), without building the tree: the save that runs in the frame of a
    // level-up pays for the text only, and nothing once `out` has grown to the record's size.
    void WriteJson(std::string& out) const;
    // Reads a stored object over Fresh(hpMax); see RecordIo.h for what happens to bad members.
    static Data_Progress FromJson(const Json& j, float hpMax, RecordCheck& check);

    bool operator==(const Data_Progress&) const = default;
};

}  // namespace outpost
