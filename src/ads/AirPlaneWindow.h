#pragma once

// The no-connection window: its child 0 is the visible panel, shown while the connectivity
// check finds no connection. The window removes itself when it starts, so as the game stands
// it is never seen; the ad manager still talks to it through the HUD's reference, which then
// reads as none.

#include "platform/Scene.h"

namespace outpost {

class AirPlaneWindow : public Component {
public:
    void Start() override;

    void Show();
    void Close();
    // The window's retry button.
    void OnButtonClicked();
};

}  // namespace outpost
