#pragma once

// Resources delivered toward one structure kind, one count per resource slot. Stored as an
// object with the single member "resources".

#include <vector>

#include "data/RecordIo.h"
#include "platform/Json.h"

namespace outpost {

struct ItemResources {
    static constexpr int RESOURCE_SLOTS = 30;

    std::vector<int> resources = std::vector<int>(RESOURCE_SLOTS, 0);

    Json ToJson() const;
    // The same object as ToJson, written as text (see Data_Progress::WriteJson).
    void WriteJson(JsonWriter& out) const;
    // `name` labels the damage notes (the list entry this record sits in).
    static ItemResources FromJson(const Json& j, const std::string& name, RecordCheck& check);

    bool operator==(const ItemResources&) const = default;
};

}  // namespace outpost
