/*
 * Works a floor plate that the avatar steps on, either as the on/off switch of a conveyor or
 * carriage or as the button of a depot. Entering gives a haptic pulse, staying holds the plate
 * down and presses the depot, and leaving raises the plate and flips the switch. The switch state
 * is kept in the level data, where Start reads it back.
 */
#include "logistics/Button_F.h"

#include "ads/RV_Resources.h"
#include "data/DataManager.h"
#include "level/GameManager.h"
#include "logistics/Carriage.h"
#include "logistics/Conveyor.h"
#include "platform/MeshRenderer.h"
#include "platform/Physics.h"
#include "platform/Services.h"

namespace outpost {

namespace {

// The switch writes these fixed entries: one conveyor and one carriage per level.
constexpr int CONVEYOR_SWITCH = static_cast<int>(BuildingType::conveyor);
constexpr int CARRIAGE_SWITCH = static_cast<int>(BuildingType::carriage);
constexpr int RUNNING = 0;
// Start treats every value other than RUNNING as off, not just this one.
constexpr int STOPPED = -1;

// The pointer leads into the stored list, so use it at once; resizing the list would invalidate
// it.
int* SwitchEntry(int kind) {
    DataManager* dm = DataManager::instance.Get();
    if (!dm || kind >= static_cast<int>(dm->data.buildingsData.size())) return nullptr;
    return &dm->data.buildingsData[kind];
}

bool IsAvatar(const TriggerVolume& other) {
    return other.Object().CompareTag("Player");
}

}  // namespace

void Button_F::Start() {
    if (SceneObject* plate = Object().Child(0)) mesh = plate->GetComponent<MeshRenderer>();
    if (conveyor) {
        if (const int* state = SwitchEntry(CONVEYOR_SWITCH)) on = *state == RUNNING;
    }
    if (carriage) {
        if (const int* state = SwitchEntry(CARRIAGE_SWITCH)) on = *state == RUNNING;
    }
    ShowState();
}

void Button_F::OnContactEnter(TriggerVolume& other) {
    if (IsAvatar(other)) Tap();
}

void Button_F::OnContactStay(TriggerVolume& other) {
    if (!IsAvatar(other)) return;
    // Sets a fixed height, so repeated contact calls do not push the plate deeper.
    if (SceneObject* plate = Object().Child(0)) plate->SetLocalPosition({0, PLATE_DOWN, 0});
    if (RV_Resources* depot = rv_resources.Get()) depot->PressButton();
}

void Button_F::OnContactExit(TriggerVolume& other) {
    if (!IsAvatar(other)) return;
    if (SceneObject* plate = Object().Child(0)) plate->SetLocalPosition({0, PLATE_UP, 0});
    // Flipping on exit gives one change per visit, however long the avatar stands there.
    on = !on;
    if (conveyor) {
        if (int* state = SwitchEntry(CONVEYOR_SWITCH)) *state = on ? RUNNING : STOPPED;
    }
    if (carriage) {
        if (int* state = SwitchEntry(CARRIAGE_SWITCH)) *state = on ? RUNNING : STOPPED;
    }
    // Has to follow the flip, because the material is chosen from the new state.
    ShowState();
    Tap();
}

void Button_F::ShowState() {
    // Only a machine's switch shows its state; the depot colours its own plate.
    if (!conveyor && !carriage) return;
    MeshRenderer* renderer = mesh.Get();
    GameManager* gm = GameManager::instance.Get();
    if (!renderer || !gm) return;
    MaterialRef material = on ? gm->ButtonOnMaterial : gm->ButtonOffMaterial;
    if (material) renderer->SetSharedMaterial(std::move(material));
}

// The pulse depends on the player's vibration setting and is skipped where there is no haptics
// service.
void Button_F::Tap() {
    DataManager* dm = DataManager::instance.Get();
    if (!dm || !dm->data.vibro) return;
    if (Haptics* haptics = Svc().haptics) haptics->LightPulse();
}

}  // namespace outpost
