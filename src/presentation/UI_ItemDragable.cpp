/*
 * Hooks the UiElement on the same object so that each drag hands the pointer position to OnDrag,
 * which moves the node; without a UiElement nothing is hooked.
 */
#include "presentation/UI_ItemDragable.h"

#include "platform/Handle.h"
#include "platform/Ui.h"
#include "presentation/DebugMode_SizeUp.h"

namespace outpost {

void UI_ItemDragable::Start() {
    UiElement* element = Object().GetComponent<UiElement>();
    if (!element) return;
    Ref<UI_ItemDragable> self = this;
    // The handles let a drag that arrives after either component is gone do nothing.
    element->onDrag = [self, element = Ref<UiElement>(element)](Vector2) {
        UI_ItemDragable* item = self.Get();
        const UiElement* e = element.Get();
        if (item && e && !item->IsDestroyed()) item->OnDrag(e->pointerPosition);
    };
}

void UI_ItemDragable::OnDrag(Vector2 p) {
    Object().SetPosition(PointerToWorld(*this, p));
    const Vector3 local = Object().LocalPosition();
    Object().SetLocalPosition({local.x, local.y, 0});
}

}  // namespace outpost
