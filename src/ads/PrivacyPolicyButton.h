#pragma once

// The privacy control of the settings panel: the platform's consent settings where consent
// rules apply to this player, the privacy-policy page in the browser otherwise.

#include <functional>
#include <string>
#include <vector>

#include "platform/Handle.h"
#include "platform/Scene.h"

namespace outpost {

class UiButton;

class PrivacyPolicyButton : public Component {
public:
    static constexpr const char* PRIVACY_POLICY_URL = "https://outpost-game.example.org/privacy";

    // Raised after every press. Class-wide; nothing in the game listens.
    static inline std::vector<std::function<void()>> buttonClicked;
    // The button this sits on; its own object's when the scene leaves it empty.
    Ref<UiButton> button;
    // The platform's answer whether consent rules apply; false until it arrives.
    bool isGDPRApplicable = false;

    void Start() override;
    void OnButtonClicked();
};

}  // namespace outpost
