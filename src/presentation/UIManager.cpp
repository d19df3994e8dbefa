#include "presentation/UIManager.h"

namespace outpost {

void UIManager::Wake() {
    if (!instance) instance = this;
}

}  // namespace outpost
