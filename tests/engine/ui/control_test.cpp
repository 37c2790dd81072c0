/*
 * Checks the base behaviour of controls: how anchors, offsets, minimum sizes and pivots become
 * rectangles and transforms, when a layout pass does work, and in which order theme values are
 * looked up. Setters change a control's inputs, layout() turns them into rectangles, and the tests
 * compare those with numbers worked out from the fixture's 1280 by 720 viewport. Probe supplies a
 * settable minimum size and counts its layout passes. The viewport size is set through a free
 * function and not on a control, so tests may change it midway and the fixture restores it
 * afterwards.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "engine/ui/canvas_layer.h"
#include "engine/ui/containers.h"
#include "engine/ui/theme.h"
#include "tests/engine/ui/control_test_util.h"

namespace {

using namespace engine;
using ui_test::Probe;
using ui_test::UiFixture;

// Compares number by number with the small rounding tolerance of EXPECT_FLOAT_EQ, so a failure
// names the coordinate that differs.
void expect_rect(const Rect2& got, const Rect2& want) {
    EXPECT_FLOAT_EQ(got.position.x, want.position.x);
    EXPECT_FLOAT_EQ(got.position.y, want.position.y);
    EXPECT_FLOAT_EQ(got.size.x, want.size.x);
    EXPECT_FLOAT_EQ(got.size.y, want.size.y);
}

class ControlLayout : public UiFixture {};

TEST_F(ControlLayout, PresetsAndOffsetsAgainstTheViewportAndAParent) {
    struct Case {
        const char* what;
        bool in_parent;  // under a 400x200 parent at (100, 50) instead of the viewport
        LayoutPreset preset;
        LayoutPresetMode mode;
        float margin;
        Vec2 min;
        Vec2 size_before;  // set before the preset (KEEP_SIZE keeps it)
        Rect2 want;        // in the parent's coordinates
    };
    // The margin counts inwards from the edges the preset is attached to. The bottom-right case
    // gives x = 1280 - 120 - 8 = 1152 and y = 720 - 40 - 8 = 672. The last case centres its
    // minimum width, (400 - 60) / 2 = 170, and takes the full height less a margin at both ends,
    // 200 - 10 = 190.
    const Case cases[] = {
        {"full rect with margin",
         false,
         LayoutPreset::FULL_RECT,
         LayoutPresetMode::MINSIZE,
         10,
         {},
         {},
         {10, 10, 1260, 700}},
        {"centre at minimum size",
         false,
         LayoutPreset::CENTER,
         LayoutPresetMode::MINSIZE,
         0,
         {200, 100},
         {},
         {540, 310, 200, 100}},
        {"bottom right keeps its size",
         false,
         LayoutPreset::BOTTOM_RIGHT,
         LayoutPresetMode::KEEP_SIZE,
         8,
         {},
         {120, 40},
         {1152, 672, 120, 40}},
        {"top wide",
         false,
         LayoutPreset::TOP_WIDE,
         LayoutPresetMode::MINSIZE,
         0,
         {0, 30},
         {},
         {0, 0, 1280, 30}},
        {"right wide in parent",
         true,
         LayoutPreset::RIGHT_WIDE,
         LayoutPresetMode::MINSIZE,
         0,
         {50, 0},
         {},
         {350, 0, 50, 200}},
        {"centre in parent",
         true,
         LayoutPreset::CENTER,
         LayoutPresetMode::MINSIZE,
         0,
         {100, 40},
         {},
         {150, 80, 100, 40}},
        {"hcenter wide in parent",
         true,
         LayoutPreset::HCENTER_WIDE,
         LayoutPresetMode::MINSIZE,
         5,
         {60, 0},
         {},
         {170, 5, 60, 190}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Node* parent = tree.root();
        if (c.in_parent) parent = place(tree.root(), {100, 50, 400, 200}, "parent");
        auto* p = parent->emplace_child<Probe>("probe");
        p->min_size = c.min;
        if (c.size_before.x > 0) {
            p->set_size(c.size_before);
            // KEEP_SIZE takes over the control's current size, so that size is laid out before the
            // preset is applied. Cases with an empty size_before skip this step.
            layout();
        }
        p->set_anchors_and_offsets_preset(c.preset, c.mode, c.margin);
        layout();
        expect_rect(p->rect(), c.want);
        // Frees the topmost node of the case; the probe goes with its parent when there is one.
        tree.root()->free_child(c.in_parent ? parent : p);
    }
}

// The width must grow by 90 - 50 = 40. END keeps the left edge at 100, BEGIN keeps the right edge
// at 150 and so starts at 60, and BOTH adds 20 on each side and starts at 80.
TEST_F(ControlLayout, MinimumSizeGrowsTheRectInTheGrowDirection) {
    struct Case {
        GrowDirection dir;
        float want_x;
    };
    // Offsets give x 100..150; the minimum width is 90.
    for (const Case& c :
         {Case{GrowDirection::END, 100}, Case{GrowDirection::BEGIN, 60}, Case{GrowDirection::BOTH, 80}}) {
        auto* p = place(tree.root(), {100, 0, 50, 20}, "p");
        p->min_size = {90, 0};
        p->set_h_grow_direction(c.dir);
        layout();
        EXPECT_FLOAT_EQ(p->position().x, c.want_x);
        EXPECT_FLOAT_EQ(p->size().x, 90);
        tree.root()->free_child(p);
    }
}

TEST_F(ControlLayout, ViewportResizeRelaysOutOnlyWhenSomethingChanged) {
    auto* panel = add<Probe>("panel");
    panel->set_anchors_and_offsets_preset(LayoutPreset::FULL_RECT);
    auto* child = place(panel, {0, 0, 0, 0}, "child");
    child->set_anchors(0.5f, 0.5f, 1.0f, 1.0f);
    int resized = 0;
    child->resized.connect([&] { ++resized; });
    layout();
    expect_rect(child->rect(), {640, 360, 640, 360});
    EXPECT_EQ(resized, 1);

    // Compared with a count taken now rather than a fixed number, because the test does not depend
    // on how many passes the first layout needed.
    const int layouts = panel->layouts;
    layout();
    layout();
    EXPECT_EQ(panel->layouts, layouts) << "an unchanged tree is not laid out again";

    set_ui_viewport_size({800, 600});
    layout();
    expect_rect(panel->rect(), {0, 0, 800, 600});
    expect_rect(child->rect(), {400, 300, 400, 300});
    EXPECT_EQ(resized, 2);

    // Moving without resizing reports no resize.
    panel->set_offset(Side::LEFT, 0);
    // Adding 10 to both the left and right offsets shifts the child without changing its width, so
    // the resize count must stay at 2. The panel's left offset above is set to the value it
    // already has and moves nothing.
    child->set_offsets(10, 0, 10, 0);
    layout();
    expect_rect(child->rect(), {410, 300, 400, 300});
    EXPECT_EQ(resized, 2);
}

TEST_F(ControlLayout, SetPositionAndSizeRewriteOffsetsUnderAnyAnchors) {
    auto* p = add<Probe>("p");
    // All four sides are measured from the bottom-right corner, so setting a position has to
    // produce negative offsets: 1000 - 1280 = -280 on the left and 650 - 720 = -70 at the bottom.
    // A viewport larger by 100 both ways then moves the control by 100 both ways.
    p->set_anchors(1, 1, 1, 1);  // bottom-right anchored
    p->set_position({1000, 600});
    p->set_size({200, 50});
    layout();
    expect_rect(p->rect(), {1000, 600, 200, 50});
    EXPECT_FLOAT_EQ(p->offset(Side::LEFT), -280);
    EXPECT_FLOAT_EQ(p->offset(Side::BOTTOM), -70);
    // Follows its anchors when the viewport changes.
    set_ui_viewport_size({1380, 820});
    layout();
    expect_rect(p->rect(), {1100, 700, 200, 50});
}

TEST_F(ControlLayout, SetAnchorKeepsTheSideInPlaceUnlessAskedNotTo) {
    auto* p = place(tree.root(), {100, 100, 200, 100}, "p");
    layout();
    // By default the offset is rewritten so that the edge stays at 300, which gives 300 - 1280 =
    // -980. With keep_offset the -980 stays and the edge moves instead: the anchor lies at 0.9 *
    // 1280 = 1152, so the edge lands at 172.
    p->set_anchor(Side::RIGHT, 1.0f);
    layout();
    EXPECT_FLOAT_EQ(p->rect().end().x, 300);
    p->set_anchor(Side::RIGHT, 0.9f, /*keep_offset=*/true);
    layout();
    EXPECT_FLOAT_EQ(p->offset(Side::RIGHT), -980);
    EXPECT_FLOAT_EQ(p->rect().end().x, 1152 - 980);
}

TEST_F(ControlLayout, RotationAndScaleTurnAboutThePivot) {
    auto* p = place(tree.root(), {100, 100, 50, 40}, "p");
    layout();
    p->set_pivot_offset({25, 20});
    p->set_rotation(std::numbers::pi_v<float> / 2);
    // The pivot (25, 20) lies at (125, 120) and must not move. The top-left corner is (-25, -20)
    // away from it; a quarter turn with y pointing down makes that (20, -25), hence (145, 95). No
    // layout() runs in between, so the transform must follow the setter at once.
    const Vec2 centre = p->global_transform().xform({25, 20});
    EXPECT_NEAR(centre.x, 125, 1e-4);
    EXPECT_NEAR(centre.y, 120, 1e-4);
    const Vec2 corner = p->global_transform().xform({0, 0});  // top-left swings to the top-right
    EXPECT_NEAR(corner.x, 145, 1e-4);
    EXPECT_NEAR(corner.y, 95, 1e-4);

    p->set_rotation(0);
    p->set_scale({2, 2});
    const Vec2 c2 = p->global_transform().xform({25, 20});
    EXPECT_NEAR(c2.x, 125, 1e-4);
    EXPECT_NEAR(c2.y, 120, 1e-4);
    // Doubling about the pivot puts the left edge at 125 - 2 * 25 = 75 and the top edge at 120 - 2
    // * 20 = 80.
    expect_rect(p->global_rect(), {75, 80, 100, 80});
    // The layout keeps the pivot transform.
    p->set_offset(Side::LEFT, 90);
    layout();
    EXPECT_NEAR(p->global_transform().xform({30, 20}).x, 125, 1e-4);
}

TEST_F(ControlLayout, ControlsUnderALayerOrAPlainNodeLayOutAgainstWhatIsAbove) {
    auto* layer = add<CanvasLayer>("layer", 5);
    auto* top = layer->emplace_child<Probe>("top");
    top->set_anchors_and_offsets_preset(LayoutPreset::FULL_RECT);
    auto* holder = top->emplace_child<Node>("plain");
    auto* inner = holder->emplace_child<Probe>("inner");
    inner->set_anchors_and_offsets_preset(LayoutPreset::BOTTOM_WIDE);
    // The preset leaves a strip of no height at the bottom, as the probe has no minimum size.
    // Raising its top by 20 gives y 700..720.
    inner->set_offset(Side::TOP, -20);
    layout();
    expect_rect(top->rect(), {0, 0, 1280, 720});
    EXPECT_EQ(inner->parent_control(), top) << "plain nodes pass the parent rect through";
    expect_rect(inner->rect(), {0, 700, 1280, 20});
}

TEST_F(ControlLayout, HidingAChildOfABoxFreesItsRoom) {
    auto* box = add<HBoxContainer>("box");
    box->set_separation(0);
    auto* a = box->emplace_child<Probe>("a");
    auto* b = box->emplace_child<Probe>("b");
    a->min_size = {30, 10};
    b->min_size = {40, 10};
    layout();
    EXPECT_FLOAT_EQ(b->position().x, 30);
    a->hide();
    layout();
    EXPECT_FLOAT_EQ(b->position().x, 0);
    EXPECT_FLOAT_EQ(box->size().x, 40);
    a->show();
    b->min_size = {50, 10};
    // Writing min_size alone notifies nobody, so the box learns of the new width only through this
    // call; hide() and show() need no such step. With both children visible the box is 30 + 50 =
    // 80 wide.
    b->update_minimum_size();
    layout();
    EXPECT_FLOAT_EQ(box->size().x, 80);
}

class ControlTheme : public UiFixture {};

TEST_F(ControlTheme, OverridesWinThenAncestorThemesThenTheDefault) {
    auto* outer = add<Probe>("outer");
    auto* inner = outer->emplace_child<Probe>("inner");
    auto theme = std::make_shared<Theme>();
    theme->set_color("Control", "font_color", Color{1, 0, 0});
    theme->set_constant("", "separation", 9);
    auto typed = std::make_shared<StyleBoxFlat>(Color{0, 1, 0});
    // The entry is filed under "Probe", but a control is not looked up by its C++ class name: the
    // inner probe finds it only once its type variation is set to that name.
    theme->set_stylebox("Probe", "normal", typed);
    outer->set_theme(theme);

    // Read from the default theme rather than written out, so the test holds whatever colour that
    // theme uses.
    const Color default_text = *default_theme().color("", "font_color");
    EXPECT_EQ(inner->get_color("font_color"), (Color{1, 0, 0})) << "the ancestor's theme";
    EXPECT_EQ(inner->get_constant("separation"), 9) << "a theme's untyped entry";
    EXPECT_EQ(inner->get_stylebox("normal")->minimum_size(), Vec2{}) << "typed for another type: empty";
    inner->set_theme_type_variation("Probe");
    EXPECT_EQ(inner->get_stylebox("normal"), typed) << "the variation's entry";
    EXPECT_EQ(inner->get_color("font_color"), default_text) << "entries of the plain type no longer apply";
    inner->set_theme_type_variation("");

    inner->add_color_override("font_color", Color{0, 0, 1});
    EXPECT_EQ(inner->get_color("font_color"), (Color{0, 0, 1}));
    inner->remove_color_override("font_color");
    EXPECT_EQ(inner->get_color("font_color"), (Color{1, 0, 0}));
    // With the ancestor's theme gone, lookups fall through to the default theme. Names found
    // nowhere give a fallback value, white or 0, rather than an error.
    outer->set_theme(nullptr);
    EXPECT_EQ(inner->get_color("font_color"), default_text);
    EXPECT_EQ(inner->get_color("no_such_colour"), Color::white());
    EXPECT_EQ(inner->get_font_size(), 16);
    EXPECT_EQ(inner->get_constant("no_such_constant"), 0);

    auto box = std::make_shared<StyleBoxEmpty>(7);
    inner->add_style_override("panel", box);
    EXPECT_TRUE(inner->has_style_override("panel"));
    EXPECT_EQ(inner->get_stylebox("panel"), box);
    inner->add_font_size_override("font_size", 22);
    EXPECT_EQ(inner->get_font_size(), 22);
}

TEST_F(ControlTheme, AStyleOverrideReLaysOutTheContainerThatUsesIt) {
    auto* panel = add<PanelContainer>("panel");
    auto* child = panel->emplace_child<Probe>("child");
    child->min_size = {10, 10};
    panel->set_panel_style(std::make_shared<StyleBoxEmpty>(5));
    layout();
    expect_rect(child->rect(), {5, 5, 10, 10});
    // An unchanged tree is not laid out again, so the style change itself must request the new
    // pass. The panel has no size of its own and ends up at 12 + 10 + 12 = 34.
    panel->set_panel_style(std::make_shared<StyleBoxEmpty>(12));
    layout();
    expect_rect(child->rect(), {12, 12, 10, 10});
    EXPECT_FLOAT_EQ(panel->size().x, 34);
}

}  // namespace
