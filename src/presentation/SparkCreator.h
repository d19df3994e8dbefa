#pragma once

// Sends power sparks along the path of its object at a rate that follows one structure: for
// a run panel, how well fed worker `num` is (starving: none; a quarter of full health or less:
// one a second at half pace; better: two a second); for any other structure, two a second
// once its level exceeds `num`. Its children are the sparks, sent in turn, cycling. The tuning
// record's spark switch disables every emitter; sparks on their way then finish their run.

#include "data/Enums.h"
#include "platform/Handle.h"
#include "platform/Scene.h"

namespace outpost {

class Spline;

class SparkCreator : public Component {
public:
    // Launches per second and spark pace of a working and of a weak emitter.
    static constexpr float FULL_RATE = 2;
    static constexpr float WEAK_RATE = 1;
    // Health value up to which a worker counts as weak.
    static constexpr float WEAK_HEALTH = 0.25f;

    // Scene: a worker number (run panels) or a level threshold, and the structure followed.
    int num = 0;
    BuildingType buildingType = BuildingType::runPanels;
    // The next spark to send, the launch clock and the pace of the sparks (0, 0.5 or 1).
    int currentSparkNum = 0;
    float t = 0;
    float speed = 0;

    void Start() override;
    void Tick() override;

    // The launch rate (per second) the followed structure's state gives now; sets `speed`.
    float UpdateRate();

private:
    Ref<Spline> spline_;
};

}  // namespace outpost
