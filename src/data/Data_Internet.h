#pragma once

// The last known connectivity, stored under "internet". While it reports no connection the
// avatar does not move.

#include "data/RecordIo.h"
#include "platform/Json.h"

namespace outpost {

struct Data_Internet {
    bool hasInternetConnection = true;

    Json ToJson() const;
    static Data_Internet FromJson(const Json& j, RecordCheck& check);

    bool operator==(const Data_Internet&) const = default;
};

}  // namespace outpost
