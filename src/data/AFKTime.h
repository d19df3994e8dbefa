#pragma once

// The local date and time at which the player last left the game, stored under "at" as
// {"date": [year, month, day, hour, minute, second]}.

#include <array>

#include "data/RecordIo.h"
#include "platform/Host.h"
#include "platform/Json.h"

namespace outpost {

struct AFKTime {
    static constexpr int FIELDS = 6;

    // Year, month (1-12), day (1-31), hour (0-23), minute, second, in the device's local time.
    // A record that was never saved holds 1 January of year 1, 01:01:01.
    std::array<int, FIELDS> date{1, 1, 1, 1, 1, 1};

    LocalDateTime ToLocal() const;
    static AFKTime FromLocal(const LocalDateTime& t);

    Json ToJson() const;
    // A date that is not six integers forming a calendar date and time is damage and keeps
    // the never-saved value: a partly repaired date would credit an arbitrary absence.
    static AFKTime FromJson(const Json& j, RecordCheck& check);

    bool operator==(const AFKTime&) const = default;
};

}  // namespace outpost
