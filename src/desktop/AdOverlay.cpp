/*
 * Draws the desktop advertising with Dear ImGui: a banner strip, a rating dialog, a consent dialog
 * and an animated full-window video. DesktopAdPlatform decides what is open; this code asks it
 * each frame and reports the player's clicks by calling its close methods. The clip is computed
 * from the elapsed time alone, with no animation state kept between frames. Draw must run inside
 * an ImGui frame, and a font that is not set falls back to ImGui's current one.
 */
#include "desktop/AdOverlay.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "desktop/DesktopAdPlatform.h"

namespace outpost {

namespace {

constexpr float PI = 3.14159265f;
constexpr int STAR_COUNT = 48;
// The rocket of the clip climbs the window once in this many seconds.
constexpr float CLIMB_SECONDS = 4;

ImU32 Rgb(float r, float g, float b, float a = 1) {
    return ImGui::ColorConvertFloat4ToU32(ImVec4(r, g, b, a));
}

// A fixed scatter in 0..1, the same every frame, so the stars drift rather than flicker.
float Scatter(int i, int salt) {
    // The fractional part of a large sine product acts as a repeatable random number. Each salt
    // gives a separate series: 1 for x, 2 for speed, 3 for starting height, 4 for radius.
    const float v = std::sin(static_cast<float>(i * 127 + salt * 311) * 12.9898f) * 43758.5453f;
    return v - std::floor(v);
}

void CentredText(ImDrawList* draw, ImFont* font, float size, ImVec2 centre, ImU32 colour,
                 const char* text) {
    if (!font) font = ImGui::GetFont();
    // The huge width limit and the wrap width of 0 keep the text on one line, so half its extent
    // centres it: a 200 by 40 text at (500, 100) starts at (400, 80).
    const ImVec2 extent = font->CalcTextSizeA(size, 1e9f, 0, text);
    draw->AddText(font, size, ImVec2(centre.x - extent.x * 0.5f, centre.y - extent.y * 0.5f),
                  colour, text);
}

constexpr ImGuiWindowFlags DIALOG_FLAGS = ImGuiWindowFlags_NoCollapse |
                                          ImGuiWindowFlags_NoSavedSettings |
                                          ImGuiWindowFlags_AlwaysAutoResize;

}  // namespace

void AdOverlay::Draw(DesktopAdPlatform& ads, Vector2 screen) {
    // The banner is painted on the foreground list, above all windows, so it has to be left out
    // while a video plays.
    if (ads.BannerShown() && !ads.Playing()) DrawBanner(screen);
    if (ads.RatingOpen()) DrawRating(ads, screen);
    if (ads.ConsentOpen()) DrawConsent(ads, screen);
    if (ads.Playing()) DrawVideo(ads, screen);
}

void AdOverlay::DrawVideo(DesktopAdPlatform& ads, Vector2 screen) {
    const float w = screen.x, h = screen.y;
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::SetNextWindowSize(ImVec2(w, h));
    // Focus is taken again each frame, which keeps the video above dialogs that are open at the
    // same time.
    ImGui::SetNextWindowFocus();
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0);
    ImGui::Begin("##rewarded_video", nullptr,
                 ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove |
                     ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoBackground);
    ImDrawList* draw = ImGui::GetWindowDrawList();
    const float t = static_cast<float>(ads.Elapsed());

    // The sky of the clip slowly changes its hue.
    const float hue = 0.5f + 0.5f * std::sin(t * 0.4f);
    // The corner colours run clockwise from the top left, so the first two are the top edge and
    // the last two the bottom: a vertical gradient.
    draw->AddRectFilledMultiColor(ImVec2(0, 0), ImVec2(w, h), Rgb(0.05f, 0.04f, 0.18f + 0.1f * hue),
                                  Rgb(0.05f, 0.04f, 0.18f + 0.1f * hue),
                                  Rgb(0.35f + 0.3f * hue, 0.12f, 0.30f),
                                  Rgb(0.35f + 0.3f * hue, 0.12f, 0.30f));
    // Stars drift down past the climbing rocket.
    for (int i = 0; i < STAR_COUNT; ++i) {
        const float x = Scatter(i, 1) * w;
        const float speed = 40 + 120 * Scatter(i, 2);
        // fmod brings a star back in at the top. In a window 720 high, a star starting at 700 with
        // speed 100 stands at 80 after one second.
        const float y = std::fmod(Scatter(i, 3) * h + t * speed, h);
        const float twinkle = 0.6f + 0.4f * std::sin(t * 3 + static_cast<float>(i));
        draw->AddCircleFilled(ImVec2(x, y), 1.5f + 2 * Scatter(i, 4), Rgb(1, 1, 0.9f, twinkle));
    }
    // A planet turning at the bottom.
    const ImVec2 planet(w * 0.5f, h * 1.35f);
    // The centre lies below the window and the radius is 0.6 h, so only the cap from 0.75 h down
    // shows.
    draw->AddCircleFilled(planet, h * 0.6f, Rgb(0.85f, 0.45f, 0.25f), 96);
    for (int k = 0; k < 5; ++k) {
        const float a = t * 0.3f + static_cast<float>(k) * 1.3f;
        const ImVec2 crater(planet.x + std::cos(a) * h * 0.4f,
                            planet.y - h * 0.45f + std::sin(a) * h * 0.05f);
        draw->AddCircleFilled(crater, h * 0.025f, Rgb(0.65f, 0.3f, 0.18f));
    }
    // The rocket climbs, sways and flickers.
    const float climb = std::fmod(t, CLIMB_SECONDS) / CLIMB_SECONDS;
    const float size = h * 0.12f;
    // The nose goes from 1.1 h, below the window, to -0.2 h, above it, so the jump back to the
    // start of the climb happens with the body out of sight. Halfway, at 2 seconds, it is at 0.45
    // h.
    const ImVec2 nose(w * 0.5f + std::sin(t * 2) * w * 0.08f, h * (1.1f - 1.3f * climb));
    const ImVec2 bodyMin(nose.x - size * 0.25f, nose.y + size * 0.4f);
    const ImVec2 bodyMax(nose.x + size * 0.25f, nose.y + size * 1.4f);
    const float flame = size * (0.5f + 0.25f * std::sin(t * 25));
    draw->AddTriangleFilled(ImVec2(bodyMin.x + size * 0.05f, bodyMax.y),
                            ImVec2(bodyMax.x - size * 0.05f, bodyMax.y),
                            ImVec2(nose.x, bodyMax.y + flame), Rgb(1, 0.65f, 0.1f));
    draw->AddRectFilled(bodyMin, bodyMax, Rgb(0.92f, 0.92f, 0.95f), size * 0.1f);
    draw->AddTriangleFilled(ImVec2(bodyMin.x, bodyMin.y), ImVec2(bodyMax.x, bodyMin.y), nose,
                            Rgb(0.85f, 0.2f, 0.2f));
    draw->AddCircleFilled(ImVec2(nose.x, bodyMin.y + size * 0.35f), size * 0.1f,
                          Rgb(0.3f, 0.6f, 0.95f));

    // Title, countdown and progress.
    const float big = std::max(24.0f, h * 0.08f);
    const float small = std::max(14.0f, h * 0.035f);
    CentredText(draw, large_, big, ImVec2(w * 0.5f, h * 0.16f), Rgb(1, 1, 1), "OUTPOST");
    CentredText(draw, small_, small, ImVec2(w * 0.5f, h * 0.25f), Rgb(1, 0.9f, 0.6f),
                "Build faster: supplies are on their way");
    char line[64];
    // Rounded up, so the last 0.2 seconds still read 1 and 0 appears only at the end.
    const int left = static_cast<int>(std::ceil(ads.Remaining()));
    std::snprintf(line, sizeof line, "Reward in %d s", left);
    CentredText(draw, large_, big * 0.7f, ImVec2(w * 0.5f, h * 0.84f), Rgb(1, 1, 1), line);
    const float progress = ads.VideoSeconds() > 0
                               ? std::clamp(t / static_cast<float>(ads.VideoSeconds()), 0.0f, 1.0f)
                               : 1;
    draw->AddRectFilled(ImVec2(0, h - h * 0.015f), ImVec2(w, h), Rgb(0, 0, 0, 0.5f));
    draw->AddRectFilled(ImVec2(0, h - h * 0.015f), ImVec2(w * progress, h), Rgb(1, 0.8f, 0.2f));
    CentredText(draw, small_, small * 0.8f, ImVec2(w * 0.08f, h * 0.05f), Rgb(1, 1, 1, 0.8f),
                "Rewarded video");

    // Closing early forfeits the reward.
    const ImVec2 button(std::max(120.0f, w * 0.12f), std::max(40.0f, h * 0.07f));
    ImGui::SetCursorPos(ImVec2(w - button.x - w * 0.02f, h * 0.03f));
    if (small_) ImGui::PushFont(small_);
    if (ImGui::Button("X  Close", button)) ads.Close();
    if (small_) ImGui::PopFont();
    ImGui::End();
    // Must match the two pushes above; a missing pop would leave the zero padding and border on
    // later windows.
    ImGui::PopStyleVar(2);
}

void AdOverlay::DrawBanner(Vector2 screen) {
    const float w = screen.x, h = screen.y;
    const float top = h * (1 - BANNER_SHARE);
    ImDrawList* draw = ImGui::GetForegroundDrawList();
    draw->AddRectFilled(ImVec2(0, top), ImVec2(w, h), Rgb(0.1f, 0.12f, 0.2f, 0.95f));
    draw->AddRectFilled(ImVec2(0, top), ImVec2(w, top + 2), Rgb(1, 0.8f, 0.2f));
    const float size = std::max(14.0f, h * BANNER_SHARE * 0.45f);
    CentredText(draw, small_, size, ImVec2(w * 0.5f, top + h * BANNER_SHARE * 0.5f), Rgb(1, 1, 1),
                "Advertisement  -  Outpost: new planets every week");
}

void AdOverlay::DrawRating(DesktopAdPlatform& ads, Vector2 screen) {
    ImGui::SetNextWindowPos(ImVec2(screen.x * 0.5f, screen.y * 0.4f), ImGuiCond_Appearing,
                            ImVec2(0.5f, 0.5f));
    if (small_) ImGui::PushFont(small_);
    bool open = true;
    // ImGui wants End after every Begin, even when Begin returns false, so End stays outside this
    // block.
    if (ImGui::Begin("Enjoying Outpost?", &open, DIALOG_FLAGS)) {
        ImGui::TextUnformatted("How many stars would you give it?");
        for (int s = 1; s <= 5; ++s) {
            if (s > 1) ImGui::SameLine();
            // ImGui derives a button's identity from its label, and the stars share two labels, so
            // each needs its own ID.
            ImGui::PushID(s);
            if (ImGui::Button(s <= stars_ ? "*" : "o", ImVec2(44, 44))) stars_ = s;
            ImGui::PopID();
        }
        // The button is tested first because that call also draws it; with the order swapped it
        // would be hidden until a star is chosen.
        if (ImGui::Button("Rate") && stars_ > 0) ads.CloseRating();
        ImGui::SameLine();
        if (ImGui::Button("Not now")) ads.CloseRating();
    }
    ImGui::End();
    if (!open) ads.CloseRating();
    if (small_) ImGui::PopFont();
}

void AdOverlay::DrawConsent(DesktopAdPlatform& ads, Vector2 screen) {
    ImGui::SetNextWindowPos(ImVec2(screen.x * 0.5f, screen.y * 0.45f), ImGuiCond_Appearing,
                            ImVec2(0.5f, 0.5f));
    if (small_) ImGui::PushFont(small_);
    bool open = true;
    if (ImGui::Begin("Privacy settings", &open, DIALOG_FLAGS)) {
        ImGui::TextUnformatted("Choose what the game may do with your data.");
        // The boxes edit the platform's fields directly, so a change is stored there at once,
        // before Save is pressed.
        ImGui::Checkbox("Personalised ads", &ads.personalisedAds);
        ImGui::Checkbox("Share usage statistics", &ads.shareAnalytics);
        if (ImGui::Button("Save")) ads.CloseConsent();
    }
    ImGui::End();
    if (!open) ads.CloseConsent();
    if (small_) ImGui::PopFont();
}

}  // namespace outpost
