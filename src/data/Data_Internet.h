#pragma once

// The last known connectivity, stored under "internet". While it reports no connection the
// avatar does not move.

#include <string>

#include "data/RecordIo.h"
#include "platform/Json.h"

namespace outpost {

struct Data_Internet {
    bool hasInternetConnection = true;

    Json ToJson() const;
    // The text of ToJson() into `out`, replacing what it held (see Data_Progress::WriteJson).
    void WriteJson(std::string& out) const;
    static Data_Internet FromJson(const Json& j, RecordCheck& check);

    bool operator==(const Data_Internet&) const = default;
};

}  // namespace outpost
