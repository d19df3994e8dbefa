#include "ads/PrivacyPolicyButton.h"

#include "platform/Host.h"
#include "platform/Services.h"
#include "platform/Ui.h"

namespace outpost {

void PrivacyPolicyButton::Start() {
    Ref<PrivacyPolicyButton> self = this;
    if (AdPlatform* ads = Svc().ads) {
        // The answer may come after the HUD is gone with its scene.
        ads->RequestConsentApplicability([self](bool applies) {
            if (PrivacyPolicyButton* b = self.Get(); b && !b->IsDestroyed())
                b->isGDPRApplicable = applies;
        });
    }
    if (!button) button = Object().GetComponent<UiButton>();
    if (UiButton* b = button.Get()) {
        b->onClick = [self] {
            if (PrivacyPolicyButton* p = self.Get(); p && !p->IsDestroyed()) p->OnButtonClicked();
        };
    }
}

void PrivacyPolicyButton::OnButtonClicked() {
    if (isGDPRApplicable) {
        if (AdPlatform* ads = Svc().ads) ads->ShowConsentSettings();
    } else if (Host* host = Svc().host) {
        host->OpenUrl(PRIVACY_POLICY_URL);
    }
    // Copied: a listener may subscribe or leave while it runs.
    const auto listeners = buttonClicked;
    for (const auto& listener : listeners) {
        if (listener) listener();
    }
}

}  // namespace outpost
