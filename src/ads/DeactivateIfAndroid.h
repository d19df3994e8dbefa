#pragma once

// Hides what only one phone system shows: the object it sits on is switched off at start.

#include "platform/Scene.h"

namespace outpost {

class DeactivateIfAndroid : public Component {
public:
    void Start() override;
};

}  // namespace outpost
