#pragma once

// Draws the window's ad platform: the rewarded clip over the whole window (an animation made
// in code, a countdown and a close button), the banner strip along the bottom while it is
// shown, and the rating and consent dialogs. Call between ImGui::NewFrame and ImGui::Render,
// after the HUD, so that it lies on top; its windows take the pointer from the game while they
// are up.

#include <imgui.h>

#include "platform/Math.h"

namespace outpost {

class DesktopAdPlatform;

class AdOverlay {
public:
    // Share of the window's height the banner strip takes.
    static constexpr float BANNER_SHARE = 0.08f;

    void SetFonts(ImFont* small, ImFont* large) { small_ = small, large_ = large; }
    // `screen` is the window's size in ImGui's pixels.
    void Draw(DesktopAdPlatform& ads, Vector2 screen);

private:
    void DrawVideo(DesktopAdPlatform& ads, Vector2 screen);
    void DrawBanner(Vector2 screen);
    void DrawRating(DesktopAdPlatform& ads, Vector2 screen);
    void DrawConsent(DesktopAdPlatform& ads, Vector2 screen);

    ImFont* small_ = nullptr;
    ImFont* large_ = nullptr;
    int stars_ = 0;
};

}  // namespace outpost
