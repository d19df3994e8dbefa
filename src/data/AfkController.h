#pragma once

// The offline timer: remembers when the player left, so that the next start can credit the
// factories and the greenhouse with what they made meanwhile, one item per second away.

#include "data/AFKTime.h"
#include "platform/Handle.h"
#include "platform/Scene.h"

namespace outpost {

struct Data_Progress;

class AfkController : public Component {
public:
    static constexpr const char* AT_KEY = "at";
    // The greenhouse has this many plants, each holding up to its level (at most 5) tomatoes.
    static constexpr int GREENHOUSE_PLANTS = 8;

    static inline Ref<AfkController> instance;
    AFKTime at;
    bool inited = false;

    void Wake() override;
    // Leaving (focus lost, pause, quit) stores the time; coming back stores nothing.
    void OnFocus(bool focused) override;
    void OnPause(bool paused) override;
    void OnQuit() override;

    // Loads the stored time once; without one, the never-saved record (not stored yet).
    void Init();
    // Whole seconds from the stored local time to now, truncated toward zero and saturated at
    // the 32-bit range: never-saved gives the maximum, a stored time in the future a negative
    // number.
    int GetTotalAfkTimeInSeconds();
    void Save();

    // The level controller's start credit: `a` seconds away, added to the oil factory's, the
    // plastic factory's (only while the conveyor feeding it stands) and the greenhouse's stock,
    // each capped by its storage. Nothing for a < 1.
    static void RecalculateAFKTime(Data_Progress& data, int a);
    // Truncation toward zero, saturating at the 32-bit range.
    static int ToWholeSeconds(double seconds);

private:
    void Leave();
};

}  // namespace outpost
