/*
 * Sends an object's child sparks along its path at a rate read from the progress record. Start
 * links the children to the path, and Tick builds up rate times frame time and restarts the next
 * child whenever the sum passes 1. The sparks read `speed` back from here every frame, so a change
 * of pace also reaches those already under way.
 */
#include "presentation/SparkCreator.h"

#include "data/DataManager.h"
#include "platform/Spline.h"
#include "presentation/Spark.h"

namespace outpost {

namespace {

bool IsRunPanel(BuildingType kind) {
    return kind == BuildingType::runPanels || kind == BuildingType::runPanels2 ||
           kind == BuildingType::runPanels3;
}

}  // namespace

void SparkCreator::Start() {
    spline_ = Object().GetComponent<Spline>();
    // Copied once to each spark. Without a path it is 0, and a spark then hides on its first tick.
    const float length = spline_ ? spline_->Length() : 0;
    for (SceneObject* child : Object().Children()) {
        if (Spark* spark = child->GetComponent<Spark>()) {
            spark->path = spline_;
            spark->dist = length;
            spark->sparkCreator = this;
        }
    }
}

// Returns sparks per second and sets `speed` as a side effect. Both start at 0, so a missing
// record stops new sparks.
float SparkCreator::UpdateRate() {
    const DataManager* dm = DataManager::instance.Get();
    float rate = 0;
    speed = 0;
    if (!dm) return rate;
    const Data_Progress& data = dm->data;
    if (IsRunPanel(buildingType)) {
        // A worker number the record does not hold counts as starving.
        const float h = num >= 0 && static_cast<size_t>(num) < data.humanHP.size()
                            ? data.humanHP[static_cast<size_t>(num)]
                            : 0;
        if (h > WEAK_HEALTH) {
            speed = 1, rate = FULL_RATE;
        } else if (h > 0) {
            speed = 0.5f, rate = WEAK_RATE;
        }
    } else {
        const auto kind = static_cast<size_t>(buildingType);
        // `num` counts from 0: an emitter with num = 2 runs once the record holds at least 3 of
        // its kind.
        if (kind < data.buildings.size() && num < data.buildings[kind]) speed = 1, rate = FULL_RATE;
    }
    return rate;
}

void SparkCreator::Tick() {
    t += UpdateRate() * GetScene().GetTime().deltaTime;
    if (t <= 1) return;
    // The excess is dropped, not carried over, so a long frame sends one spark at most.
    t = 0;
    const size_t count = Object().ChildCount();
    if (count == 0) return;
    // The number of children may have fallen since the last send.
    currentSparkNum %= static_cast<int>(count);
    if (SceneObject* child = Object().Child(static_cast<size_t>(currentSparkNum))) {
        child->SetActive(true);
        // A spark still on its way is sent back to the start as well.
        if (Spark* spark = child->GetComponent<Spark>()) spark->animFloat = 0;
    }
    currentSparkNum = (currentSparkNum + 1) % static_cast<int>(count);
}

}  // namespace outpost
