/*
 * Sets solar and wind engines to full output at start.
 */
#include "workforce/Engine.h"

namespace outpost {

void Engine::Start() {
    if (engineType == EngineType::solar || engineType == EngineType::wind) speed = 1;
}

}  // namespace outpost
