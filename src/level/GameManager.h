#pragma once

#include "data/LevelInfo.h"
#include "platform/Handle.h"
#include "platform/Scene.h"

namespace outpost {

class GameManager : public Component {
public:
    LevelInfo levelInfo;
    static inline Ref<GameManager> instance;
};

}  // namespace outpost
