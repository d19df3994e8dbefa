/*
 * Gathers frame time until at least one picture is due, then advances the index and hands the new
 * picture to the image.
 */
#include "presentation/SimpleImageAnimator.h"

#include <cmath>

#include "platform/Ui.h"

namespace outpost {

void SimpleImageAnimator::Start() {
    image = Object().GetComponent<UiImage>();
    // A rate of 0 or less never turns a page.
    frameTime = fps > 0 ? 1 / fps : INFINITY;
}

void SimpleImageAnimator::Tick() {
    currentTime += GetScene().GetTime().deltaTime;
    // At 10 fps, 0.25 s gives 2 pages; an infinite frame time gives 0.
    const float pages = std::floor(currentTime / frameTime);
    if (pages > 0) {
        // The cap keeps the cast within int.
        NextFrame(static_cast<int>(std::fmin(pages, 1e6f)));
        currentTime = 0;
    }
}

void SimpleImageAnimator::NextFrame(int _frames) {
    if (sprites.empty()) return;
    const int count = static_cast<int>(sprites.size());
    // The second modulo handles negative steps: -1 from 0 of 4 gives 3.
    currentFrame = ((currentFrame + _frames) % count + count) % count;
    if (UiImage* shown = image.Get()) shown->sprite = sprites[static_cast<size_t>(currentFrame)];
}

}  // namespace outpost
