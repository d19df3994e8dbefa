#pragma once

// The shared vocabulary of the game. The numeric values are written into the saved records and
// used directly as list indices, so they are part of the stored format and must never change.

#include <cstdint>

namespace outpost {

// Kind of a structure; indexes the per-kind lists of the progress record.
enum class BuildingType : int32_t {
    // Its `buildings` entry is the research counter, not a construction level.
    lab = 0,
    rocket = 1,
    rocket_storeage = 2,
    // Level 0 exactly while a planet is new.
    oil_factory = 3,
    runPanels = 4,
    plastic_factory = 5,
    greenhouse = 6,
    runPanels2 = 7,
    solarPanels = 8,
    courierFood1 = 9,
    courierFood2 = 10,
    courierFood3 = 11,
    conveyor = 12,
    carriage = 13,
    rails = 14,
    plastic_factory_resources = 15,
    runPanels3 = 16,
    windFarm = 17,
    rv_resources = 18,
    harvester = 19,
    iron_factory_resources = 20,
    iron_ore = 21,
};

// Kind of a resource item; indexes every resource count list.
enum class ResourceType : int32_t {
    oil = 0,
    plastic = 1,
    food = 2,
    iron = 3,
};

// Kind of a research item of the lab.
enum class LabItems : int32_t {
    oil = 0,
    plastic = 1,
    greenhouse = 2,
    backpack = 3,
    conveyor = 4,
    bot = 5,
    rails = 6,
    iron = 7,
    solar = 8,
    windfarm = 9,
};

// Number of LabItems values: the length of the per-kind research counters.
inline constexpr int LAB_ITEMS_COUNT = 10;

// Power source of a factory; indexes GameSettings::engine_sppeds.
enum class EngineType : int32_t {
    human = 0,
    solar = 1,
    wind = 2,
};

enum class AudioType : int32_t {
    coin = 0,
};

}  // namespace outpost
