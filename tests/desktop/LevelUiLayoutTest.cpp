// The real level's boards and HUD as the window lays them out: rows that never overlap, text
// large enough to read, a resource panel around its counters on every window shape, the
// level badge clear of warnings, and the hint toward the first site.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "construction/CostPanel.h"
#include "construction/UpgradePanel.h"
#include "desktop/CameraView.h"
#include "desktop/IconPainter.h"
#include "desktop/SceneDrawList.h"
#include "desktop/SiteHint.h"
#include "desktop/UiOverlay.h"
#include "platform/SpriteRenderer.h"
#include "platform/TextLabel.h"
#include "platform/Ui.h"
#include "presentation/UIManager.h"
#include "sim/PlayFixture.h"

namespace outpost::testing {
namespace {

struct Screen {
    float width, height;
};

std::string SizeName(Screen s) {
    // The casts drop the fraction: to_string of a float gives "1280.000000", and a dot is not
    // allowed in a test name.
    return std::to_string(static_cast<int>(s.width)) + "x" +
           std::to_string(static_cast<int>(s.height));
}

// The comparisons are strict, so boxes that merely touch do not overlap: with one ending at x = 10
// and the next starting there, 10 < 10 is false.
bool Overlap(const UiRect& a, const UiRect& b) {
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height &&
           b.y < a.y + a.height;
}

// The slack forgives rounding: with the default, an inner box may stick out by half a pixel on
// each side and still count as inside.
bool Inside(const UiRect& inner, const UiRect& outer, float slack = 0.5f) {
    return inner.x >= outer.x - slack && inner.y >= outer.y - slack &&
           inner.x + inner.width <= outer.x + outer.width + slack &&
           inner.y + inner.height <= outer.y + outer.height + slack;
}

// Starts the real level for each test. A test first changes scene objects, then calls Layout, then
// asks the overlay for rectangles. Those rectangles belong to the latest Layout call, so a changed
// object, camera or window size needs another one before it is measured.
class LevelUi : public ::testing::Test {
protected:
    void SetUp() override {
        play.Start();
        play.Frames(2);
    }

    // The default camera's view, looking at `target`.
    static CameraView ViewAt(Vector3 target, Screen s) {
        return CameraView::Orthographic(target + Vector3{-10, 20, -17.4f},
                                        Quaternion::Euler(CameraView::DEFAULT_EULER),
                                        CameraView::DEFAULT_ORTHOGRAPHIC_SIZE, s.width, s.height);
    }
    void Layout(const CameraView& view, Screen s) {
        // The overlay works from the draw list, so the list has to be collected from the scene
        // first.
        list.Collect(play.GetScene());
        overlay.Layout(list, view, {s.width, s.height});
    }
    // An object counts as active only if its ancestors are too, and Visit skips inactive ones, so
    // the whole chain up to the root is switched on.
    static void ShowWithParents(SceneObject& o) {
        for (SceneObject* p = &o; p; p = p->Parent())
            p->SetActive(true);
    }

    // `what` names the picture in failure messages: a label's text in quotes, or the bare sprite
    // name. `text` marks labels, which alone must meet the minimum height.
    struct Picture {
        std::string what;
        UiRect rect;
        bool text;
    };
    // The texts and icons (not plates) of a board, as laid out.
    std::vector<Picture> Pictures(SceneObject& board) {
        std::vector<Picture> out;
        Visit(board, out);
        return out;
    }
    void Visit(SceneObject& o, std::vector<Picture>& out) {
        // Returning here leaves out the object's whole subtree, so rows that a board has switched
        // off are not counted.
        if (!o.ActiveInHierarchy()) return;
        UiRect r;
        if (auto* label = o.GetComponent<TextLabel>();
            label && label->visible && !label->text.empty() && overlay.RectOfComponent(label, r))
            out.push_back({"\"" + label->text + "\"", r, true});
        // Not an alternative to the label check: an object with both a label and a sprite adds two
        // pictures.
        if (auto* sprite = o.GetComponent<SpriteRenderer>();
            sprite && sprite->Enabled() && overlay.RectOfComponent(sprite, r)) {
            IconPainter::Glyph g = IconPainter::Classify(sprite->sprite);
            // Plates and panels are backgrounds that lie behind the texts and icons, so keeping
            // them would report overlaps that are intended.
            if (g != IconPainter::Glyph::Plate && g != IconPainter::Glyph::Panel)
                out.push_back({sprite->sprite, r, false});
        }
        for (SceneObject* c : o.Children())
            Visit(*c, out);
    }
    // Checks the number of pictures first, because a board with nothing laid out would pass the
    // loops below without a single comparison. The ASSERT leaves only this helper; the calling
    // test goes on to its next board.
    void ExpectApartAndLegible(SceneObject& board, size_t pictures, const std::string& what) {
        std::vector<Picture> seen = Pictures(board);
        ASSERT_EQ(seen.size(), pictures) << what;
        for (size_t i = 0; i < seen.size(); ++i) {
            // Dividing by 1.1 turns the box height back into glyph height, so a label needs a box
            // of at least 15.4 pixels to reach 14.
            if (seen[i].text) {
                // A label's box is 1.1 times its glyph height.
                EXPECT_GE(seen[i].rect.height / 1.1f, 14.0f) << what << " " << seen[i].what;
            }
            // Starting at i + 1 compares each pair once and never a picture with itself: eight
            // pictures make 28 pairs.
            for (size_t j = i + 1; j < seen.size(); ++j)
                EXPECT_FALSE(Overlap(seen[i].rect, seen[j].rect))
                    << what << ": " << seen[i].what << " overlaps " << seen[j].what;
        }
    }

    Play play;
    SceneDrawList list;
    UiOverlay overlay;
};

// Rows of a board, from one kind to all four, with the longest numbers the game shows.
struct RowsCase {
    int rows;
    Screen screen;
};

class BoardRows : public LevelUi, public ::testing::WithParamInterface<RowsCase> {};

TEST_P(BoardRows, EveryNumberSitsBesideItsIconAndNothingOverlaps) {
    const RowsCase c = GetParam();
    const std::vector<int> big = {2700, 700, 40, 70};
    // Kinds beyond the case's row count stay at zero and should show no row. With rows = 2 the
    // counts are {2700, 700, 0, 0}.
    std::vector<int> counts(4, 0);
    for (int k = 0; k < c.rows; ++k)
        counts[k] = big[k];

    int boards = 0;
    // All boards are filled in this first pass and measured in a second one, because Layout takes
    // in the whole scene, not just the board under test.
    play.GetScene().ForEachComponent<CostPanel>([&](CostPanel& panel) {
        if (panel.isRV) return;  // the depot grants at most two kinds
        ShowWithParents(panel.Object());
        if (panel.isFactory)
            panel.Recalculate({9999, 9999, 9999, 9999}, counts);
        else
            panel.Recalculate(counts);
        ++boards;
    });
    // Without this the test would pass in a level where no board was found, as no expectation
    // would run.
    ASSERT_GT(boards, 0);
    play.GetScene().ForEachComponent<CostPanel>([&](CostPanel& panel) {
        if (panel.isRV) return;
        Layout(ViewAt(panel.Object().Position(), c.screen), c.screen);
        // Each row is one icon and one number, so three rows must give six pictures.
        ExpectApartAndLegible(panel.Object(), static_cast<size_t>(2 * c.rows),
                              panel.Object().Name() + (panel.isFactory ? " (factory)" : ""));
    });
}

INSTANTIATE_TEST_SUITE_P(Boards, BoardRows,
                         ::testing::Values(RowsCase{1, {1280, 720}}, RowsCase{2, {1280, 720}},
                                           RowsCase{3, {1280, 720}}, RowsCase{4, {1280, 720}},
                                           RowsCase{1, {720, 1280}}, RowsCase{2, {720, 1280}},
                                           RowsCase{3, {720, 1280}}, RowsCase{4, {720, 1280}}),
                         [](const ::testing::TestParamInfo<RowsCase>& param_info) {
                             return std::to_string(param_info.param.rows) + "Rows" +
                                    SizeName(param_info.param.screen);
                         });

TEST_F(LevelUi, UpgradeBoardsShowTheirBadgeClearOfWarnings) {
    // Every store full, every board open with all four kinds: the worst crowding there is.
    GameManager& level = Play::Level();
    for (const Ref<SceneObject>& w : level.StorageWarnings) {
        // A reference in the list may be empty, so it is tested before use.
        if (SceneObject* o = w.Get()) {
            ShowWithParents(*o);
            // Activating the object is not enough, since a sprite also has its own enabled flag.
            if (auto* sprite = o->GetComponent<SpriteRenderer>()) sprite->SetEnabled(true);
        }
    }
    int boards = 0;
    play.GetScene().ForEachComponent<UpgradePanel>([&](UpgradePanel& panel) {
        ShowWithParents(panel.Object());
        panel.SetOpen(true);
        panel.ResetLevel(12);
        panel.Recalculate({2700, 700, 40, 70});
        ++boards;
    });
    ASSERT_GT(boards, 0);
    int warningsNearBoards = 0;
    // Each board is laid out in the middle of the view, once in a wide and once in a tall window,
    // because the crowding differs with the shape.
    for (Screen s : {Screen{1280, 720}, Screen{720, 1280}}) {
        play.GetScene().ForEachComponent<UpgradePanel>([&](UpgradePanel& panel) {
            Layout(ViewAt(panel.Object().Position(), s), s);
            std::vector<Picture> board = Pictures(panel.Object());
            bool badge = false;
            // The badge is recognised by its text. A search is used rather than equality because
            // `what` holds the whole label in quotes.
            for (const Picture& p : board)
                badge = badge || p.what.find("LEVEL") != std::string::npos;
            EXPECT_TRUE(badge) << panel.Object().Name();
            for (const Ref<SceneObject>& w : level.StorageWarnings) {
                SceneObject* o = w.Get();
                UiRect r;
                // A warning with no rectangle in this layout cannot cover anything, so it is
                // passed over.
                if (!o || !overlay.RectOfComponent(o->GetComponent<SpriteRenderer>(), r)) continue;
                ++warningsNearBoards;
                for (const Picture& p : board)
                    EXPECT_FALSE(Overlap(r, p.rect))
                        << "a warning covers " << p.what << " of " << panel.Object().Name()
                        << " at " << SizeName(s);
            }
        });
    }
    // Guards the overlap check above: had every warning been passed over, no comparison would have
    // been made and the test would still look green.
    EXPECT_GT(warningsNearBoards, 0);
}

class HudShapes : public LevelUi, public ::testing::WithParamInterface<Screen> {};

TEST_P(HudShapes, TheResourcePanelHoldsEveryCounterOnScreen) {
    const Screen s = GetParam();
    // Every kind held, in numbers as long as a late game's.
    std::vector<int>& held = Play::Progress().resources;
    for (int& n : held)
        n = 12345;
    UIManager& ui = *UIManager::instance;
    ui.RenderResources();
    Layout(ViewAt({0, 0, 0}, s), s);

    SceneObject* counters = ui.ResourcesTransform.Get();
    ASSERT_NE(counters, nullptr);
    UiRect panel;
    // The panel's rectangle comes from the image on the object that is also the parent of the
    // counters.
    ASSERT_TRUE(overlay.RectOf(counters->GetComponent<UiImage>(), panel));
    const UiRect screen{0, 0, s.width, s.height};
    EXPECT_TRUE(Inside(panel, screen))
        << "panel " << panel.x << "," << panel.y << " " << panel.width << "x" << panel.height;
    ASSERT_EQ(counters->ChildCount(), 4u);
    for (SceneObject* counter : counters->Children()) {
        ASSERT_TRUE(counter->ActiveInHierarchy()) << counter->Name();
        for (SceneObject* part : counter->Children()) {
            UiRect r;
            auto* element = part->GetComponent<UiElement>();
            ASSERT_TRUE(element && overlay.RectOf(element, r)) << counter->Name();
            if (auto* text = dynamic_cast<UiText*>(element)) {
                // The number's own width, which may be wider than its box.
                float w = overlay.TextWidth(
                    text->text, text->fontSize * UiOverlay::CanvasScale({s.width, s.height}));
                // Widens the box about its centre and never narrows it. A box of width 40 centred
                // at x = 100 with text 60 wide becomes x = 70, width 60.
                r = {r.Center().x - std::max(w, r.width) / 2, r.y, std::max(w, r.width), r.height};
            }
            // Measured against the panel, not the screen. As the panel was found to be inside the
            // screen, the counters are then on screen too, give or take the slack.
            EXPECT_TRUE(Inside(r, panel)) << counter->Name() << "/" << part->Name();
        }
    }
    // The other HUD controls stay on the screen too.
    for (SceneObject* o :
         {ui.SettingsButton.Get(), ui.LevelText.Get() ? &ui.LevelText->Object() : nullptr}) {
        // A missing level text arrives here as a null pointer, so it fails with a message instead
        // of being dereferenced in the list above.
        ASSERT_NE(o, nullptr);
        UiRect r;
        ASSERT_TRUE(overlay.RectOf(o->GetComponent<UiElement>(), r)) << o->Name();
        EXPECT_TRUE(Inside(r, screen)) << o->Name();
    }
}

// Every landscape size is paired with its portrait twin, from a very small window to a large one.
INSTANTIATE_TEST_SUITE_P(Windows, HudShapes,
                         ::testing::Values(Screen{400, 300}, Screen{300, 400}, Screen{1280, 720},
                                           Screen{720, 1280}, Screen{1920, 1080},
                                           Screen{1080, 1920}, Screen{2560, 1440},
                                           Screen{1440, 2560}),
                         [](const ::testing::TestParamInfo<Screen>& param_info) {
                             return SizeName(param_info.param);
                         });

TEST_F(LevelUi, TheHintPointsAtTheFirstSiteUntilItIsBuilt) {
    std::optional<Vector3> site = SiteHint::Target(play.GetScene());
    ASSERT_TRUE(site.has_value());
    // The oil factory's site, where the first board stands.
    bool atABoard = false;
    // The hint gives only a position, so the test looks for an active board less than 6 units away
    // from it.
    play.GetScene().ForEachComponent<CostPanel>([&](CostPanel& panel) {
        if (panel.Object().ActiveInHierarchy() &&
            Vector3::Distance(panel.Object().Position(), *site) < 6)
            atABoard = true;
    });
    EXPECT_TRUE(atABoard);
    // Written straight into the progress with no frame run afterwards, so Target has to read the
    // current progress each time it is called.
    Play::Progress().buildings[3] = 1;
    EXPECT_FALSE(SiteHint::Target(play.GetScene()).has_value());
}

}  // namespace
}  // namespace outpost::testing
