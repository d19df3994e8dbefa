#pragma once

// The flags that hold hand-overs and steering back. Each reads its owner's class-wide instance;
// a scene without that owner holds nothing back.

#include "ads/AdManager.h"
#include "level/GameManager.h"
#include "presentation/CameraController.h"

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
    AdManager* ads = AdManager::instance.Get();
    return ads && ads->adShowingRightNow;
}

}  // namespace outpost::gates
