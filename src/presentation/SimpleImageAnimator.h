#pragma once

// A flip-book for a UI image: shows its pictures in turn at `fps` frames per second of game
// time. A frame that takes longer than one picture skips ahead, dropping the remainder.

#include <string>
#include <vector>

#include "platform/Handle.h"
#include "platform/Scene.h"

namespace outpost {

class UiImage;

class SimpleImageAnimator : public Component {
public:
    // Scene.
    std::vector<std::string> sprites;
    float fps = 10;
    // The image on the same object, taken at start.
    Ref<UiImage> image;
    int currentFrame = 0;
    float currentTime = 0;
    float frameTime = 0;

    void Start() override;
    void Tick() override;
    // Moves `_frames` pictures on, wrapping; nothing without pictures.
    void NextFrame(int _frames);
};

}  // namespace outpost
