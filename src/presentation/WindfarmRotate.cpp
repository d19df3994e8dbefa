/*
 * Derives the angle from total game time, wrapped every ten turns to keep float precision.
 */
#include "presentation/WindfarmRotate.h"

#include <cmath>

namespace outpost {

void WindfarmRotate::Tick() {
    const double angle = std::fmod(GetScene().GetTime().time * DEGREES_PER_SECOND, 3600.0);
    Object().SetLocalEulerAngles({static_cast<float>(angle), -90, 0});
}

}  // namespace outpost
