#pragma once

// The names designers write in the level content for the game's enumerations. Every
// enumeration can also be written as its number; the names are the game's own value names.

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "data/Enums.h"

namespace outpost {

inline constexpr std::array<std::string_view, 22> BUILDING_TYPE_NAMES = {
    "lab",
    "rocket",
    "rocket_storeage",
    "oil_factory",
    "runPanels",
    "plastic_factory",
    "greenhouse",
    "runPanels2",
    "solarPanels",
    "courierFood1",
    "courierFood2",
    "courierFood3",
    "conveyor",
    "carriage",
    "rails",
    "plastic_factory_resources",
    "runPanels3",
    "windFarm",
    "rv_resources",
    "harvester",
    "iron_factory_resources",
    "iron_ore"};

inline constexpr std::array<std::string_view, 4> RESOURCE_TYPE_NAMES = {"oil", "plastic", "food",
                                                                        "iron"};

inline constexpr std::array<std::string_view, LAB_ITEMS_COUNT> LAB_ITEM_NAMES = {
    "oil", "plastic", "greenhouse", "backpack", "conveyor",
    "bot", "rails",   "iron",       "solar",    "windfarm"};

inline constexpr std::array<std::string_view, 3> ENGINE_TYPE_NAMES = {"human", "solar", "wind"};

// The value of `name` in `names`, or nullopt.
template <size_t N>
std::optional<int> IndexOfName(const std::array<std::string_view, N>& names,
                               std::string_view name) {
    for (size_t i = 0; i < N; ++i) {
        if (names[i] == name) return static_cast<int>(i);
    }
    return std::nullopt;
}

template <typename E>
struct EnumNames;
template <>
struct EnumNames<BuildingType> {
    static constexpr const auto& names = BUILDING_TYPE_NAMES;
};
template <>
struct EnumNames<ResourceType> {
    static constexpr const auto& names = RESOURCE_TYPE_NAMES;
};
template <>
struct EnumNames<LabItems> {
    static constexpr const auto& names = LAB_ITEM_NAMES;
};
template <>
struct EnumNames<EngineType> {
    static constexpr const auto& names = ENGINE_TYPE_NAMES;
};

}  // namespace outpost
