#pragma once

// The parameters of the player's cohort (A/B test group). Prices, needs, rewards and the depot
// cooldown read it on every use, so a change of cohort takes effect at once for them.

namespace outpost {

struct CohortInfo {
    int cohortNum = 0;
    // Depot cooldown after a watched video, in seconds.
    int RVInterval = 180;
    bool CHEAP = false;
    bool MORE_REWARD = false;
    bool IRON_AND_WIND = false;
    bool BOARD = false;

    bool operator==(const CohortInfo&) const = default;
};

}  // namespace outpost
