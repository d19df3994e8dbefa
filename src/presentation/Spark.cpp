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
            SceneObject& self = Object();
            // The emitter's own sparks take their local facing from the path, which keeps it
            // per span, instead of working it out from the world facing every frame.
            if (self.Parent() == &spline->Object()) {
                spline->ChildPoseAt(animFloat / dist, point, rotation, span_);
                self.SetPositionAndLocalRotation(point, rotation);
            } else {
                spline->PoseAt(animFloat / dist, point, rotation, span_);
                self.SetPositionAndRotation(point, rotation);
            }
        }
        return;
    }
    Object().SetActive(false);
}

}  // namespace outpost
