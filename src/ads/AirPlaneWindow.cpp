/*
 * Switches the panel under its object on or off, and passes a button press to the ad manager as a
 * new connectivity check.
 */
#include "ads/AirPlaneWindow.h"

#include "ads/AdManager.h"

namespace outpost {

void AirPlaneWindow::Start() {
    GetScene().Destroy(&Object());
}

void AirPlaneWindow::Show() {
    if (SceneObject* panel = Object().Child(0)) panel->SetActive(true);
}

void AirPlaneWindow::Close() {
    if (SceneObject* panel = Object().Child(0)) panel->SetActive(false);
}

void AirPlaneWindow::OnButtonClicked() {
    if (AdManager* ads = AdManager::instance.Get()) ads->CheckInternetConnection();
}

}  // namespace outpost
