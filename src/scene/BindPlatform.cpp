// Binders of the engine's own components: volumes, bodies, navigation, what renderers draw, and
// the UI model.

#include <map>

#include "platform/Animator.h"
#include "platform/MeshRenderer.h"
#include "platform/Navigation.h"
#include "platform/ParticleEffect.h"
#include "platform/Physics.h"
#include "platform/Spline.h"
#include "platform/SpriteRenderer.h"
#include "platform/TextLabel.h"
#include "platform/Ui.h"
#include "scene/ComponentBinders.h"
#include "scene/FieldReader.h"

namespace outpost {

namespace {

// Shape words of the content and the primitives they select. The lookup is exact, so "Box" is not
// found. The words are listed again in the message of the MeshRenderer binder, so a new shape
// needs both places changed.
const std::map<std::string, MeshRenderer::Primitive> PRIMITIVES = {
    {"box", MeshRenderer::Primitive::Box},       {"cylinder", MeshRenderer::Primitive::Cylinder},
    {"sphere", MeshRenderer::Primitive::Sphere}, {"cone", MeshRenderer::Primitive::Cone},
    {"plane", MeshRenderer::Primitive::Plane},   {"capsule", MeshRenderer::Primitive::Capsule}};

// Reads the fields shared by the UI components through their base class. Each UI binder calls it
// before reading its own fields, so a new common field is added once, here.
void ReadUiElement(UiElement& e, FieldReader& f) {
    f.Bool("interactable", e.interactable);
    f.Bool("worldSpace", e.worldSpace);
    f.Vec2("anchor", e.anchor);
    f.Vec2("offset", e.offset);
    f.Vec2("size", e.size);
}

}  // namespace

// Fields usually go straight from the reader into the member. A local stands in between where the
// member needs a setter, a conversion or a check before it is changed.
void BindPlatformComponents(ComponentBinders& binders) {
    binders.Add("BoxTrigger", [](SceneObject& o, FieldReader& f) -> Component* {
        auto* c = o.AddComponent<BoxTrigger>();
        f.Vec3("center", c->center);
        f.Vec3("size", c->size);
        return c;
    });
    binders.Add("SphereTrigger", [](SceneObject& o, FieldReader& f) -> Component* {
        auto* c = o.AddComponent<SphereTrigger>();
        f.Vec3("center", c->center);
        f.Float("radius", c->radius);
        return c;
    });
    binders.Add("PhysicsBody", [](SceneObject& o, FieldReader& f) -> Component* {
        auto* c = o.AddComponent<PhysicsBody>();
        f.Float("mass", c->mass);
        // These two wake the body when set, so they go through their setters.
        bool kinematic = c->isKinematic;
        // The local starts at the current value and is assigned only when the reader returns true,
        // so without a value from the content this line does not wake the body.
        if (f.Bool("isKinematic", kinematic)) c->isKinematic = kinematic;
        f.Bool("useGravity", c->useGravity);
        float restOffset = c->restOffset;
        if (f.Float("restOffset", restOffset)) c->restOffset = restOffset;
        return c;
    });
    binders.Add("NavAgent", [](SceneObject& o, FieldReader& f) -> Component* {
        auto* c = o.AddComponent<NavAgent>();
        f.Float("speed", c->speed);
        f.Float("acceleration", c->acceleration);
        f.Float("angularSpeed", c->angularSpeed);
        f.Float("radius", c->radius);
        f.Float("height", c->height);
        f.Float("stoppingDistance", c->stoppingDistance);
        f.Bool("updateRotation", c->updateRotation);
        f.Bool("isStopped", c->isStopped);
        return c;
    });
    binders.Add("NavObstacle", [](SceneObject& o, FieldReader& f) -> Component* {
        auto* c = o.AddComponent<NavObstacle>();
        f.Vec3("center", c->center);
        f.Vec3("size", c->size);
        return c;
    });

    binders.Add("MeshRenderer", [](SceneObject& o, FieldReader& f) -> Component* {
        auto* c = o.AddComponent<MeshRenderer>();
        std::string shape;
        if (f.Text("shape", shape)) {
            // A word outside the table leaves the primitive as it was: "cone" selects Cone, while
            // "cube" is reported together with the accepted words.
            auto it = PRIMITIVES.find(shape);
            if (it != PRIMITIVES.end()) {
                c->primitive = it->second;
            } else {
                f.Bad("shape", "box, cylinder, sphere, cone, plane or capsule");
            }
        }
        f.Vec3("size", c->size);
        f.Vec3("offset", c->offset);
        MaterialRef single;
        f.Material("material", single);
        // Shorthand for one material: "material" alone gives a list of one. The test keeps an
        // empty reference from replacing the list with a single empty entry. The list field is
        // read afterwards into the same member.
        if (single) c->materials = {single};
        f.MaterialList("materials", c->materials);
        f.Bool("castShadow", c->castShadow);
        return c;
    });
    binders.Add("SpriteRenderer", [](SceneObject& o, FieldReader& f) -> Component* {
        auto* c = o.AddComponent<SpriteRenderer>();
        f.Text("sprite", c->sprite);
        f.Colour("color", c->color);
        f.Vec2("size", c->size);
        f.Bool("flipX", c->flipX);
        return c;
    });
    binders.Add("Animator", [](SceneObject& o, FieldReader& f) -> Component* {
        auto* c = o.AddComponent<Animator>();
        f.Float("speed", c->speed);
        // Take hands over the raw JSON, since the parameter names are the content's own and cannot
        // be listed here.
        if (const Json* floats = f.Take("floats")) {
            if (floats->is_object()) {
                for (auto it = floats->begin(); it != floats->end(); ++it) {
                    // Entries are checked one by one: in {"a": 2, "b": true} a is set to 2.0,
                    // whole numbers being numbers too, and b is reported because a JSON boolean is
                    // not a number.
                    if (it->is_number()) {
                        c->SetFloat(it.key(), it->get<float>());
                    } else {
                        f.Bad("floats", "an object of parameter names and numbers");
                    }
                }
            } else {
                f.Bad("floats", "an object of parameter names and numbers");
            }
        }
        return c;
    });
    binders.Add("ParticleEffect", [](SceneObject& o, FieldReader& f) -> Component* {
        auto* c = o.AddComponent<ParticleEffect>();
        f.Float("emissionRate", c->emissionRate);
        f.Float("lifetime", c->lifetime);
        f.Float("startSpeed", c->startSpeed);
        f.Float("spread", c->spread);
        f.Float("startSize", c->startSize);
        f.Vec3("direction", c->direction);
        f.Vec3("gravity", c->gravity);
        f.Colour("startColor", c->startColor);
        f.Colour("endColor", c->endColor);
        f.Bool("loop", c->loop);
        f.Bool("playOnAwake", c->playOnAwake);
        int maxParticles = static_cast<int>(c->maxParticles);
        // The component's count is unsigned, so the value is read as an int and checked first.
        // Zero is accepted; -1 would become a huge count through the cast and is skipped instead.
        if (f.Int("maxParticles", maxParticles) && maxParticles >= 0)
            c->maxParticles = static_cast<size_t>(maxParticles);
        return c;
    });
    binders.Add("TextLabel", [](SceneObject& o, FieldReader& f) -> Component* {
        auto* c = o.AddComponent<TextLabel>();
        f.Text("text", c->text);
        f.Colour("color", c->color);
        f.Float("size", c->size);
        f.Bool("visible", c->visible);
        return c;
    });
    binders.Add("Spline", [](SceneObject& o, FieldReader& f) -> Component* {
        auto* c = o.AddComponent<Spline>();
        std::vector<Vector3> points;
        // The local list is not used again, so it is moved into SetPoints, which runs only when
        // the content gives points.
        if (f.Vec3List("points", points)) c->SetPoints(std::move(points));
        return c;
    });

    // No callback is read from the content here. Callbacks are set in code, as UIManager does for
    // its controls and UI_ItemDragable for onDrag.
    binders.Add("UiButton", [](SceneObject& o, FieldReader& f) -> Component* {
        auto* c = o.AddComponent<UiButton>();
        ReadUiElement(*c, f);
        f.Text("label", c->label);
        return c;
    });
    binders.Add("UiToggle", [](SceneObject& o, FieldReader& f) -> Component* {
        auto* c = o.AddComponent<UiToggle>();
        ReadUiElement(*c, f);
        f.Text("label", c->label);
        f.Bool("isOn", c->isOn);
        return c;
    });
    binders.Add("UiSlider", [](SceneObject& o, FieldReader& f) -> Component* {
        auto* c = o.AddComponent<UiSlider>();
        ReadUiElement(*c, f);
        f.Text("label", c->label);
        f.Float("minValue", c->minValue);
        f.Float("maxValue", c->maxValue);
        f.Bool("wholeNumbers", c->wholeNumbers);
        // The value is set after the limits and wholeNumbers, so the setter meets the content's
        // range and not the default one: with maxValue 100 and value 50, the maximum is already
        // 100. Setting without notifying keeps loading from running the change callback.
        float value = c->value;
        if (f.Float("value", value)) c->SetValueWithoutNotify(value);
        return c;
    });
    binders.Add("UiDropdown", [](SceneObject& o, FieldReader& f) -> Component* {
        auto* c = o.AddComponent<UiDropdown>();
        ReadUiElement(*c, f);
        // The options come before the value, which is an index into them, so the list is in place
        // when the index is set.
        f.TextList("options", c->options);
        int value = c->value;
        if (f.Int("value", value)) c->SetValueWithoutNotify(value);
        return c;
    });
    binders.Add("UiColorPicker", [](SceneObject& o, FieldReader& f) -> Component* {
        auto* c = o.AddComponent<UiColorPicker>();
        ReadUiElement(*c, f);
        f.Colour("color", c->color);
        return c;
    });
    binders.Add("UiImage", [](SceneObject& o, FieldReader& f) -> Component* {
        auto* c = o.AddComponent<UiImage>();
        ReadUiElement(*c, f);
        f.Text("sprite", c->sprite);
        f.Colour("color", c->color);
        f.Bool("fitChildren", c->fitChildren);
        f.Vec2("fitPadding", c->fitPadding);
        // The fill amount goes through its getter and setter; without a value from the content it
        // stays as it was.
        float fill = c->FillAmount();
        if (f.Float("fillAmount", fill)) c->SetFillAmount(fill);
        return c;
    });
    binders.Add("UiText", [](SceneObject& o, FieldReader& f) -> Component* {
        auto* c = o.AddComponent<UiText>();
        ReadUiElement(*c, f);
        f.Text("text", c->text);
        f.Colour("color", c->color);
        f.Float("fontSize", c->fontSize);
        return c;
    });
}

}  // namespace outpost
