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
            Vector3 point;
            Quaternion rotation;
            // Sent again from the start: searching on from the end would find nothing.
            if (animFloat < spanAt_) span_ = 0;
            spanAt_ = animFloat;
            spline->PoseAt(animFloat / dist, point, rotation, span_);
            Object().SetPositionAndRotation(point, rotation);
        }
        return;
    }
    Object().SetActive(false);
}

}  // namespace outpost
