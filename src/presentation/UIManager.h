#pragma once

#include "platform/Handle.h"
#include "platform/Scene.h"

namespace outpost {

class UiDropdown;

class UIManager : public Component {
public:
    static inline Ref<UIManager> instance;
    Ref<UiDropdown> Cohorts_dropdown;
    bool settingsOpened = false;

    void Wake() override;
};

}  // namespace outpost
