#pragma once

// The flags that hold hand-overs and steering back. Each reads its owner's class-wide instance;
// a scene without that owner holds nothing back. The ad manager comes with a later part of the
// game, so its flag reads as off until its header exists.

#include "level/GameManager.h"
#include "presentation/CameraController.h"
#if __has_include("ads/AdManager.h")
#include "ads/AdManager.h"
#define OUTPOST_GATES_HAVE_AD_MANAGER 1
#else
#define OUTPOST_GATES_HAVE_AD_MANAGER 0
#endif

namespace outpost::gates {

// The launch has begun: no item moves any more.
inline bool GameEnded() {
    GameManager* gm = GameManager::instance.Get();
    return gm && gm->gameEnded;
}

// The opening walk is over and the player steers.
inline bool GameStarted() {
    GameManager* gm = GameManager::instance.Get();
    return gm && gm->gameStarted;
}

// A camera visit of a newly opened structure runs.
inline bool CameraBusy() {
    CameraController* cam = CameraController::instance.Get();
    return cam && cam->busy;
}

// A rewarded video plays.
inline bool AdShowing() {
#if OUTPOST_GATES_HAVE_AD_MANAGER
    AdManager* ads = AdManager::instance.Get();
    return ads && ads->adShowingRightNow;
#else
    return false;
#endif
}

}  // namespace outpost::gates
