/*
 * Lets a UI element's drag move its own node: Start hooks the drag event, and OnDrag turns the
 * pointer's pixels into a world point, then drops everything but the height.
 */
#include "presentation/DebugMode_SizeUp.h"

#include "platform/Camera.h"
#include "platform/Input.h"
#include "platform/Services.h"
#include "platform/Ui.h"

namespace outpost {

Vector3 PointerToWorld(const Component& c, Vector2 p) {
    Camera* camera = nullptr;
    // The first active camera visited wins; later ones are passed over.
    c.GetScene().ForEachComponent<Camera>([&](Camera& each) {
        if (!camera && each.IsActiveAndEnabled()) camera = &each;
    });
    if (!camera) return c.Object().Position();
    Vector2 screen{1280, 720};
    if (const Input* input = c.Svc().input) screen = {input->ScreenWidth(), input->ScreenHeight()};
    return camera->ScreenToWorldPoint({p.x, p.y, 1}, screen);
}

void DebugMode_SizeUp::Start() {
    UiElement* element = Object().GetComponent<UiElement>();
    if (!element) return;
    Ref<DebugMode_SizeUp> self = this;
    // The callback holds Refs, not raw pointers, so a drag that outlives the handle does nothing.
    element->onDrag = [self, element = Ref<UiElement>(element)](Vector2) {
        DebugMode_SizeUp* handle = self.Get();
        const UiElement* e = element.Get();
        if (handle && e && !handle->IsDestroyed()) handle->OnDrag(e->pointerPosition);
    };
}

void DebugMode_SizeUp::OnDrag(Vector2 p) {
    Object().SetPosition(PointerToWorld(*this, p));
    // Read back after the world move, so the height is already in the parent's space.
    const Vector3 local = Object().LocalPosition();
    Object().SetLocalPosition({0, local.y, 0});
}

}  // namespace outpost
