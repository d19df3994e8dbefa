#pragma once

// A floor switch. The player toggles the machine it serves by stepping on it and off again:
// the plate goes down while the avatar stands on it, and the machine flips between running
// and stopped when the avatar steps off, once per visit. The state lives in the progress
// record (`buildingsData[12]` for the conveyor, `buildingsData[13]` for the carriage: 0 runs,
// -1 stands), so it survives restarts; one conveyor and one carriage per level are assumed.
// A switch serving the depot instead reports every physics step the avatar stands on it.
//
// Scene layout: child 0 is the plate. Reacts to the contacts of objects tagged "Player".

#include "platform/Handle.h"
#include "platform/Scene.h"

namespace outpost {

class Carriage;
class Conveyor;
class MeshRenderer;
class RV_Resources;

class Button_F : public Component {
public:
    // Local height of the plate when released and while pressed.
    static constexpr float PLATE_UP = 1.2f;
    static constexpr float PLATE_DOWN = -0.3f;

    Ref<Conveyor> conveyor;
    Ref<Carriage> carriage;
    Ref<RV_Resources> rv_resources;

    void Start() override;
    void OnContactEnter(TriggerVolume& other) override;
    void OnContactStay(TriggerVolume& other) override;
    void OnContactExit(TriggerVolume& other) override;

    // The machine runs.
    bool On() const { return on; }

private:
    void ShowState();
    void Tap();

    Ref<MeshRenderer> mesh;
    bool on = true;
};

}  // namespace outpost
