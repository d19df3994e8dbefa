/*
 * Switches its object off at start, without testing the platform.
 */
#include "ads/DeactivateIfAndroid.h"

namespace outpost {

void DeactivateIfAndroid::Start() {
    Object().SetActive(false);
}

}  // namespace outpost
