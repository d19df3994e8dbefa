/*
 * Loops for as long as the routine runs, showing children by index and skipping missing ones.
 */
#include "presentation/Shkala_TEST.h"

namespace outpost {

void Shkala_TEST::Start() {
    StartRoutine(Anim());
}

Routine Shkala_TEST::Anim() {
    int i = 0;
    for (;;) {
        for (int k = 0; k < SEGMENTS; ++k) {
            // With i = 2, children 0, 1 and 2 show; i = 0 shows the first alone.
            if (SceneObject* segment = Object().Child(static_cast<size_t>(k)))
                segment->SetActive(i >= k);
        }
        co_await Wait::Seconds(STEP_SECONDS);
        i = (i + 1) % SEGMENTS;
    }
}

}  // namespace outpost
