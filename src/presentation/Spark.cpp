#include "presentation/Spark.h"

#include "platform/Spline.h"
#include "presentation/SparkCreator.h"

namespace outpost {

void Spark::Tick() {
    if (animFloat < dist) {
        const SparkCreator* emitter = sparkCreator.Get();
        const float pace = emitter && emitter->speed > 0.5f ? 1.0f : 0.5f;
        animFloat += GetScene().GetTime().deltaTime * RUN_SPEED * pace;
        if (const Spline* spline = path.Get()) {
            const float fraction = animFloat / dist;
            Object().SetPosition(spline->PointAt(fraction));
            Object().SetRotation(spline->RotationAt(fraction));
        }
        return;
    }
    Object().SetActive(false);
}

}  // namespace outpost
