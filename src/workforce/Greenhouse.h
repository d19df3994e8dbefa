#pragma once

// The greenhouse: eight plants that grow the base's only food. Each plant carries up to as many
// ripe tomatoes as the greenhouse level (at most 5), hanging on its tomato places in the order
// they grew, and a plant below that cap ripens a new tomato after a random growth time. The
// number of ripe tomatoes lives in the progress record (`buildingsData[6]`), so the crop is
// grown again from it at every start. The avatar and the couriers take the tomatoes off the
// plants (the item's own pick-up finds this component five levels above the tomato).
//
// Layout (children by index): child 0 → its child 0 → plants 0-3; child 1 → its child 0 →
// plants 4-7; each plant has one child per tomato place, at least five.
//
// The component sits inside the greenhouse site's built piece, so its start runs only once the
// site has shown the piece, after the site has set `justInit` at its first level.

#include <vector>

#include "platform/Handle.h"
#include "platform/Scene.h"

namespace outpost {

class Greenhouse : public Component {
public:
    static constexpr int PLANT_COUNT = 8;
    // Tomatoes per plant never exceed this, whatever the level.
    static constexpr int MAX_TOMATOES_PER_PLANT = 5;
    // Growth progress per second of game time and greenhouse level; at level 1 a plant ripens
    // after twice its drawn time.
    static constexpr float GROWTH_RATE = 0.5f;
    // Size of a tomato hanging on its plant, relative to the template.
    static constexpr float TOMATO_SCALE = 1.3f;
    // The first crop: two passes over the plants.
    static constexpr int FIRST_CROP_ATTEMPTS = 16;

    // Read by nothing; part of the level content.
    float HP = 0;
    // Per plant: its ripe tomatoes, oldest first.
    std::vector<std::vector<Ref<SceneObject>>> tomatoList;
    // Set by the greenhouse site when it reaches level 1: the next start grows the first crop.
    bool justInit = false;

    void Start() override;
    // Growth.
    void Tick() override;

    // Grows one tomato on plant `num` unless it holds its cap already. `isStart`: the tomato
    // is restored from the saved count and is not counted again.
    void CreateTomato(int num, bool isStart);
    // One new tomato on every plant below the cap; the site calls it at each later level.
    void Upgraded();

    // Tomatoes a plant may hold at the current greenhouse level.
    static int Cap();
    // The 8 plants in plant order (after start).
    const std::vector<Ref<SceneObject>>& Plants() const { return grassTransformList; }
    // How many tomatoes plant `num` carries now.
    int TomatoCount(int num) const;

private:
    float DrawGrowTime();

    std::vector<float> grassFloatList;
    std::vector<float> grassMaxTimeList;
    std::vector<Ref<SceneObject>> grassTransformList;
};

}  // namespace outpost
