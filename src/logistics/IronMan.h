#pragma once

// Marks the parts of the avatar's iron suit. It has no behaviour of its own: the avatar shows
// and hides the parts as it changes vehicles.

#include "platform/Scene.h"

namespace outpost {

class IronMan : public Component {};

}  // namespace outpost
