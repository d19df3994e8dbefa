/*
 * Lays out controls from a real scene and drives the overlay with pointer events, checking which
 * control takes a press, what its callbacks report and in which order pictures are drawn. A test
 * creates its objects, calls Layout(), which collects the scene and places the controls, and then
 * sends a press, moves and a release. The result of PointerDown matters throughout: true keeps the
 * press in the interface, false leaves it to the game.
 */
#include <gtest/gtest.h>

#include <vector>

#include "desktop/CameraView.h"
#include "desktop/SceneDrawList.h"
#include "desktop/UiOverlay.h"
#include "platform/Navigation.h"
#include "platform/Scene.h"
#include "platform/Services.h"
#include "platform/SpriteRenderer.h"
#include "platform/TextLabel.h"
#include "platform/Ui.h"

using namespace outpost;

namespace {

// A portrait screen of the reference width: one canvas unit is one pixel.
class UiOverlayTest : public testing::Test {
protected:
    // Declared before the scene, which is constructed with it and has to be destroyed first.
    Services services;
    Scene scene{services};
    SceneDrawList list;
    UiOverlay overlay;
    Vector2 screen{1080, 1920};
    // The view has the same 1080 by 1920 pixels as the screen, so projected world positions and
    // control rectangles share one coordinate system.
    CameraView view =
        CameraView::Orthographic({-10, 20, -17.4f}, Quaternion::Euler(CameraView::DEFAULT_EULER),
                                 CameraView::DEFAULT_ORTHOGRAPHIC_SIZE, 1080, 1920);
    int clicks = 0, downs = 0, ups = 0, exits = 0;

    // Run again after a change to the scene or the screen that the placed rectangles should show;
    // some tests skip this on purpose to press on an old layout.
    void Layout() {
        list.Collect(scene);
        overlay.Layout(list, view, screen);
    }
    template <typename T>
    T* Add(const char* name, Vector2 anchor, Vector2 size, SceneObject* parent = nullptr) {
        T* e = scene.CreateObject(name, parent)->template AddComponent<T>();
        e->anchor = anchor;
        e->size = size;
        return e;
    }
    // The counters belong to the fixture, so buttons made here share them; a test that must tell
    // two buttons apart needs a counter of its own.
    UiButton* CountedButton(const char* name, Vector2 anchor) {
        UiButton* b = Add<UiButton>(name, anchor, {200, 100});
        b->onClick = [this] { ++clicks; };
        b->onPointerDown = [this] { ++downs; };
        b->onPointerUp = [this] { ++ups; };
        b->onPointerExit = [this] { ++exits; };
        return b;
    }
    // Uses the element's own rectangle, which matches the overlay's at portrait shapes. On a wide
    // screen the two differ, so a press there has to be aimed with UiOverlay::ScreenRect.
    Vector2 Centre(const UiElement* e) const { return e->ScreenRect(screen).Center(); }
};

TEST_F(UiOverlayTest, AButtonClicksWhenReleasedOverItOnly) {
    UiButton* b = CountedButton("b", {0.5f, 0.5f});
    Layout();
    Vector2 c = Centre(b);
    ASSERT_TRUE(overlay.PointerDown(c));
    EXPECT_TRUE(overlay.Captured());
    // The button reaches 100 to each side and 50 up and down, so this small drag stays over it.
    overlay.PointerMove(c + Vector2{20, 10});
    overlay.PointerUp(c + Vector2{20, 10});
    EXPECT_EQ(downs, 1);
    EXPECT_EQ(ups, 1);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(exits, 0);
    EXPECT_FALSE(overlay.Captured());

    // Dragged off before the release: an exit, the release, no click.
    ASSERT_TRUE(overlay.PointerDown(c));
    overlay.PointerMove(c + Vector2{400, 0});
    // Already outside after the first move; the second one checks that the exit is reported once
    // and not per move.
    overlay.PointerMove(c + Vector2{500, 0});
    overlay.PointerUp(c + Vector2{500, 0});
    EXPECT_EQ(exits, 1);
    EXPECT_EQ(ups, 2);
    EXPECT_EQ(clicks, 1);
}

TEST_F(UiOverlayTest, OnlyVisibleControlsTakeThePress) {
    UiImage* picture = Add<UiImage>("picture", {0.2f, 0.2f}, {200, 200});
    UiImage* touchy = Add<UiImage>("touchy", {0.8f, 0.2f}, {200, 200});
    // The handler is what sets this image apart from the one above: a plain picture lets the press
    // through.
    touchy->onPointerDown = [this] { ++downs; };
    UiButton* hidden = CountedButton("hidden", {0.2f, 0.8f});
    hidden->Object().SetActive(false);
    UiButton* disabled = CountedButton("disabled", {0.8f, 0.8f});
    disabled->SetEnabled(false);
    UiButton* locked = CountedButton("locked", {0.5f, 0.5f});
    locked->interactable = false;
    Layout();

    EXPECT_FALSE(overlay.PointerDown({5, 5}));  // nothing there: the game steers
    EXPECT_FALSE(overlay.PointerDown(Centre(picture)));
    EXPECT_FALSE(overlay.PointerDown(Centre(hidden)));
    EXPECT_FALSE(overlay.PointerDown(Centre(disabled)));
    EXPECT_TRUE(overlay.PointerDown(Centre(touchy)));
    overlay.PointerUp(Centre(touchy));
    EXPECT_EQ(downs, 1);
    // A control that does not react still keeps the press from the game.
    EXPECT_TRUE(overlay.PointerDown(Centre(locked)));
    overlay.PointerUp(Centre(locked));
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(downs, 1);

    // Hidden after the layout, before the press: the press goes to the game.
    locked->Object().SetActive(false);
    // There is no new Layout() after the object was hidden, so the press has to look at the
    // object's present state and not just at the placed rectangle.
    EXPECT_FALSE(overlay.PointerDown(Centre(locked)));
}

TEST_F(UiOverlayTest, TheTopmostOfOverlappingControlsGetsThePress) {
    UiButton* below = CountedButton("below", {0.5f, 0.5f});
    int top = 0;
    // Created later at the same anchor. It reaches 50 from the centre and the lower button 100, so
    // a point 80 to the side belongs to the lower one alone.
    UiButton* above = Add<UiButton>("above", {0.5f, 0.5f}, {100, 100});
    above->onClick = [&] { ++top; };
    Layout();
    EXPECT_EQ(overlay.HitTest(Centre(below)), above);
    overlay.PointerDown(Centre(below));
    overlay.PointerUp(Centre(below));
    EXPECT_EQ(top, 1);
    // This counter belongs to the button below, which must not hear of a press that the upper one
    // took.
    EXPECT_EQ(clicks, 0);
    // Outside the small one, the big one below is hit.
    EXPECT_EQ(overlay.HitTest(Centre(below) + Vector2{80, 0}), below);
}

TEST_F(UiOverlayTest, TogglesSlidersAndDropdownsChangeTheirValues) {
    UiToggle* toggle = Add<UiToggle>("toggle", {0.5f, 0.9f}, {300, 80});
    std::vector<bool> toggled;
    toggle->onValueChanged = [&](bool on) { toggled.push_back(on); };
    UiSlider* slider = Add<UiSlider>("slider", {0.5f, 0.7f}, {500, 80});
    slider->minValue = 10;
    slider->maxValue = 20;
    // Rounding to whole numbers lets the values be compared exactly, although the pointer is
    // placed one pixel inside each end.
    slider->wholeNumbers = true;
    UiDropdown* dropdown = Add<UiDropdown>("dropdown", {0.5f, 0.5f}, {400, 80});
    dropdown->AddOptions({"zero", "one", "two"});
    std::vector<int> picked;
    dropdown->onValueChanged = [&](int v) { picked.push_back(v); };
    Layout();

    overlay.PointerDown(Centre(toggle));
    overlay.PointerUp(Centre(toggle));
    overlay.PointerDown(Centre(toggle));
    overlay.PointerUp(Centre(toggle));
    // The toggle starts off, and each full click flips it and reports the new state once.
    EXPECT_EQ(toggled, (std::vector<bool>{true, false}));

    UiRect r = slider->ScreenRect(screen);
    overlay.PointerDown({r.x + 1, r.Center().y});
    EXPECT_EQ(slider->value, 10);
    overlay.PointerMove({r.x + r.width - 1, r.Center().y});
    EXPECT_EQ(slider->value, 20);
    overlay.PointerMove({r.Center().x, r.Center().y + 300});  // off the slider, still held
    // Only x counts while the slider is held: the middle of the track gives 10 + 0.5 * (20 - 10) =
    // 15.
    EXPECT_EQ(slider->value, 15);
    overlay.PointerUp({r.Center().x, r.Center().y + 300});

    // The first click opens the list (below the box); the next press picks a row.
    UiRect box = dropdown->ScreenRect(screen);
    overlay.PointerDown(box.Center());
    overlay.PointerUp(box.Center());
    EXPECT_TRUE(picked.empty());
    // The rows are as high as the box and hang below its lower edge, with y pointing up. The
    // middle of row i lies i + 0.5 heights down, so row 2 is at 2.5 * 80 = 200 units.
    Vector2 rowTwo{box.Center().x, box.y - box.height * 2.5f};
    EXPECT_TRUE(overlay.PointerDown(rowTwo));
    overlay.PointerUp(rowTwo);
    EXPECT_EQ(picked, (std::vector<int>{2}));
    EXPECT_EQ(dropdown->value, 2);
    // Open again, press elsewhere: it closes, nothing changes, and the press is swallowed.
    overlay.PointerDown(box.Center());
    overlay.PointerUp(box.Center());
    EXPECT_TRUE(overlay.PointerDown({5, 5}));
    overlay.PointerUp({5, 5});
    EXPECT_EQ(picked.size(), 1u);
    // The same point that was swallowed a moment ago now goes to the game, which shows that the
    // list is closed.
    EXPECT_FALSE(overlay.PointerDown({5, 5}));
}

TEST_F(UiOverlayTest, WorldSpaceControlsSitAtTheirProjectedObjects) {
    SceneObject* site = scene.CreateObject("site");
    site->SetPosition({4, 3, 2});
    UiButton* b = site->AddComponent<UiButton>();
    b->worldSpace = true;
    b->size = {120, 60};
    b->onClick = [this] { ++clicks; };
    Layout();
    UiRect r;
    ASSERT_TRUE(overlay.RectOf(b, r));
    Vector3 s = view.WorldToScreen({4, 3, 2});
    EXPECT_NEAR(r.Center().x, s.x, 1e-3);
    EXPECT_NEAR(r.Center().y, s.y, 1e-3);
    // The size is in canvas units, and on this screen a unit is a pixel, so the width stays 120
    // whatever the distance to the camera.
    EXPECT_NEAR(r.width, 120, 1e-3);
    // The object's scale sizes it, as the game pops panels open by scaling them.
    site->SetLocalScale({0.5f, 0.5f, 0.5f});
    Layout();
    ASSERT_TRUE(overlay.RectOf(b, r));
    EXPECT_NEAR(r.width, 60, 1e-3);
    // The point projected earlier still holds: scaling the object does not move its position.
    overlay.PointerDown({s.x, s.y});
    overlay.PointerUp({s.x, s.y});
    EXPECT_EQ(clicks, 1);
}

TEST_F(UiOverlayTest, AControlDestroyedWhilePressedIsLetGo) {
    UiButton* b = CountedButton("b", {0.5f, 0.5f});
    Layout();
    Vector2 c = Centre(b);
    ASSERT_TRUE(overlay.PointerDown(c));
    scene.Destroy(&b->Object());
    // After this frame b points to a destroyed component and must not be used; the centre was
    // stored in c beforehand for that reason.
    scene.Frame(1.0f / 60);  // removed at the end of the frame
    overlay.PointerMove(c + Vector2{1, 1});
    overlay.PointerUp(c);
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(ups, 0);
    // The press ends without any callback, and the overlay must not stay captured by a control
    // that is gone.
    EXPECT_FALSE(overlay.Captured());
    // Nothing of it is left to hit before the next layout either.
    EXPECT_EQ(overlay.HitTest(c), nullptr);
}

TEST_F(UiOverlayTest, PanelPicturesStackByGroupThenByLocalDepth) {
    // Two panels like the content's cost panels: a plate with a count and an icon 0.01 in
    // front, the second panel further from the camera.
    auto panel = [&](const char* name, Vector3 at) {
        SceneObject* structure = scene.CreateObject(name);
        structure->SetPosition(at);
        SceneObject* root = scene.CreateObject("root", structure);
        SceneObject* plate = scene.CreateObject("plate", root);
        plate->SetLocalPosition({0, 0.6f, 0});
        auto* plateSprite = plate->AddComponent<SpriteRenderer>();
        plateSprite->sprite = "panel_plate";
        SceneObject* row = scene.CreateObject("row", root);
        row->SetLocalPosition({0, 0.6f, 0});
        SceneObject* count = scene.CreateObject("count", row);
        count->SetLocalPosition({0.35f, 0, -0.01f});
        auto* label = count->AddComponent<TextLabel>();
        SceneObject* icon = scene.CreateObject("icon", row);
        // The icon has the same depth as the count, so depth cannot order these two; the expected
        // list keeps them in the order of creation.
        icon->SetLocalPosition({-0.5f, 0, -0.01f});
        auto* iconSprite = icon->AddComponent<SpriteRenderer>();
        // Returned in the order they should be drawn, back to front: the plate first, then what
        // lies on it.
        return std::vector<const Component*>{plateSprite, label, iconSprite};
    };
    // The near panel is created first but expected last, so drawing in order of creation would
    // fail the test.
    std::vector<const Component*> near = panel("near", {0, 0, 0});
    std::vector<const Component*> far = panel("far", {0, 0, 3});
    Layout();
    std::vector<const Component*> order = overlay.DrawOrder();
    ASSERT_EQ(order.size(), 6u);
    std::vector<const Component*> expected{far[0], far[1], far[2], near[0], near[1], near[2]};
    EXPECT_EQ(order, expected);
}

TEST_F(UiOverlayTest, WideScreensKeepStackedElementsApart) {
    // The anchors are 0.12 of the height apart: 230 units at 1920, ample for a height of 100. At
    // 1280 by 720 that is only 86 pixels, while scaling by the width would make each button about
    // 119 high.
    UiButton* upper = Add<UiButton>("upper", {0.5f, 0.58f}, {420, 100});
    UiButton* lower = Add<UiButton>("lower", {0.5f, 0.46f}, {420, 100});
    upper->offset = lower->offset = {10, 0};
    // At the layout's own shape, and narrower, the model's rule holds exactly.
    for (Vector2 portrait : {Vector2{1080, 1920}, Vector2{720, 1600}}) {
        UiRect mine = UiOverlay::ScreenRect(*upper, portrait);
        UiRect model = upper->ScreenRect(portrait);
        EXPECT_FLOAT_EQ(mine.x, model.x);
        EXPECT_FLOAT_EQ(mine.y, model.y);
        EXPECT_FLOAT_EQ(mine.width, model.width);
        EXPECT_FLOAT_EQ(mine.height, model.height);
    }
    // A landscape window: scaled by the width alone they would overlap.
    Vector2 wide{1280, 720};
    EXPECT_GT(upper->ScreenRect(wide).y, 0);
    EXPECT_LT(upper->ScreenRect(wide).y,
              lower->ScreenRect(wide).y + lower->ScreenRect(wide).height);
    UiRect a = UiOverlay::ScreenRect(*upper, wide), b = UiOverlay::ScreenRect(*lower, wide);
    EXPECT_GE(a.y, b.y + b.height);
    // The offset is scaled like the sizes, while the anchor stays at half the window's width, 1280
    // / 2 = 640.
    EXPECT_NEAR(a.Center().x, 640 + 10 * UiOverlay::CanvasScale(wide), 1e-3);
    // Still readable: not shrunk to the height ratio alone.
    EXPECT_GT(UiOverlay::CanvasScale(wide), 720 / UiOverlay::REFERENCE_HEIGHT * 1.5f);

    // Layout() passes this field on, so it has to change first. The placed rectangle and the hit
    // test must then follow the same rule as the static ScreenRect.
    screen = wide;
    Layout();
    UiRect placed;
    ASSERT_TRUE(overlay.RectOf(upper, placed));
    EXPECT_FLOAT_EQ(placed.y, a.y);
    EXPECT_EQ(overlay.HitTest(b.Center()), lower);
}

TEST_F(UiOverlayTest, TheJoystickPictureOnlySaysTheJoystickIsOn) {
    UiImage* stick = Add<UiImage>("joystick", {0.5f, 0.15f}, {220, 220});
    stick->sprite = "joystick";
    Layout();
    EXPECT_TRUE(overlay.JoystickShown());
    stick->Object().SetActive(false);
    // The flag has to fall again with the next layout and must not stay set once a joystick has
    // been seen.
    Layout();
    EXPECT_FALSE(overlay.JoystickShown());
}

}  // namespace
