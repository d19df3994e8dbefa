/*
 * Seeds a random source from the launcher's position, then runs the burst as one routine: wait,
 * turn, create the pieces, hide the flash. Each piece gets its scale and a seed of its own here
 * and animates itself from then on.
 */
#include "presentation/Salut.h"

#include <cmath>

#include "presentation/SalutCloud.h"
#include "presentation/SalutPart.h"

namespace outpost {

void Salut::Start() {
    // Derived from where the launcher stands, so every run bursts the same way.
    const Vector3 p = Object().Position();
    // Coordinates count in thousandths, so 1.2341 and 1.2339 both round to 1234 and seed alike.
    random_.Seed(static_cast<uint64_t>(std::llround(p.x * 1000)) * 73856093u ^
                 static_cast<uint64_t>(std::llround(p.y * 1000)) * 19349663u ^
                 static_cast<uint64_t>(std::llround(p.z * 1000)) * 83492791u);
    StartRoutine(Anim());
}

Routine Salut::Anim() {
    // Without a delay the burst comes in the launcher's first frame, not the one after.
    if (delay > 0) co_await Wait::Seconds(delay);

    // Turned before the burst because the puffs drift in the launcher's local x and y; the sparks
    // move in world space.
    if (SceneObject* target = cam.Get()) Object().LookAt(target->Position());

    Scene& scene = GetScene();
    if (const ObjectTemplate* part = PartPrefab.get()) {
        for (int i = 0; i < SPARKS; ++i) {
            SceneObject* spark = scene.Instantiate(*part, &Object());
            // The spark's Start reads these fields, so they must be set before it runs.
            if (SalutPart* p = spark->GetComponent<SalutPart>()) {
                p->startPos = Object().Position();
                // An empty list leaves the spark's default white and skips a draw, which shifts
                // the random values that follow.
                if (!colors.empty())
                    p->color = colors[static_cast<size_t>(
                        random_.RangeInt(0, static_cast<int>(colors.size())))];
                p->main_scale = main_scale;
                // The added 1 keeps a draw of 0 from giving seed 0.
                p->randomSeed = static_cast<uint64_t>(random_.Unit() * 9007199254740992.0) + 1;
            }
        }
    }
    if (const ObjectTemplate* cloud = CloudPrefab.get()) {
        for (int i = 0; i < CLOUDS; ++i) {
            SceneObject* puff = scene.Instantiate(*cloud, &Object());
            if (SalutCloud* c = puff->GetComponent<SalutCloud>()) {
                c->main_scale = main_scale;
                c->randomSeed = static_cast<uint64_t>(random_.Unit() * 9007199254740992.0) + 1;
            }
        }
    }

    co_await Wait::EndOfFrame();
    co_await Wait::EndOfFrame();
    if (SceneObject* flash = Object().Child(0)) flash->SetActive(false);
}

}  // namespace outpost
