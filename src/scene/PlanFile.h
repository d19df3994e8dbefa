#pragma once

// The research plans of the level content, one per cohort, in a file such as plans.json:
//
//   {"plans": [{"cohort": "CONTROL", "lists": [["oil"], ["plastic", "bot"], ...]}, ...]}
//
// Plan n is cohort n (the "cohort" label is checked against that number). Each plan has up to
// ten lists of research item names (or numbers); list 1 holds the single starting item.

#include <optional>
#include <string>
#include <vector>

#include "data/LevelInfo.h"
#include "platform/Json.h"

namespace outpost {

// The plans of `file`'s JSON, or nullopt when it cannot be read as plans; every problem found
// goes into `problems`, one line each, naming `file`.
std::optional<std::vector<LevelInfo>> ParsePlans(const Json& json, const std::string& file,
                                                 std::vector<std::string>& problems);

// What makes `plan` unplayable for cohort `cohort`: a starting list without exactly one item,
// a structure the unlock rule needs but the plan never opens (plastic, greenhouse, solar,
// conveyor, rails, three bots), fewer than two backpacks, or iron and wind-farm items outside
// the cohort that has iron and wind. Empty when the plan is sound.
std::vector<std::string> PlanRuleProblems(const LevelInfo& plan, int cohort);

// The cohort whose flags bring iron and wind.
inline constexpr int IRON_AND_WIND_COHORT = 1;

}  // namespace outpost
