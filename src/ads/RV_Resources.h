#pragma once

// The rewarded-video depot, as far as the rest of the base talks to it: its floor switch
// reports the avatar standing on it, its pick-up pile hears of items taken from it, and the
// level end sends it away. Its own cycle (the shuttle, the worker, the offer and the crate)
// runs from its start.

#include "data/Enums.h"
#include "platform/Handle.h"
#include "platform/Scene.h"

namespace outpost {

class RV_Resources : public Component {
public:
    static inline Ref<RV_Resources> instance;
    // Set by the floor switch while the avatar stands on it.
    bool buttonPressed = false;

    void Wake() override;

    // Called by the floor switch on every physics step while the avatar stands on it.
    void PressButton();
    // An item of the pick-up pile has been taken by the player.
    void MinusResource(ResourceType resourceType);
    // Level end: the depot's routines stop.
    void ToTheRocket();
};

}  // namespace outpost
