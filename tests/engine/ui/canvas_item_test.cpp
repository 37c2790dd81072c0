/*
 * Checks how canvas items are ordered, clipped, tinted, redrawn and versioned, mostly by building
 * a small node tree, running a tessellator over it and reading the vertices, indices and batches
 * back. Boxes carry their id in the red channel, so the output alone tells which box made a
 * vertex; the order and clip helpers both decode it that way. The table-driven tests use a new
 * root and tessellator for each case, so nothing kept from one case reaches the next. The last
 * tests ask the items directly about transforms, visibility and draw list versions.
 */
#include "engine/ui/canvas_item.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/node.h"
#include "engine/ui/canvas_layer.h"
#include "engine/ui/canvas_tessellator.h"

namespace {

using engine::CanvasBatch;
using engine::CanvasItem;
using engine::CanvasLayer;
using engine::CanvasTessellator;
using engine::Color;
using engine::DrawList;
using engine::Node;
using engine::Rect2;
using engine::Vec2;

constexpr float PI = std::numbers::pi_v<float>;

// Draws one filled rectangle over its own rect; its id goes into the red channel (id / 100).
struct Box : CanvasItem {
    // The default rect lets a test that cares only about ids write emplace_child<Box>(id); clip
    // tests pass their own rect.
    explicit Box(int id_, Rect2 r = {0, 0, 10, 10}) : id(id_), rect(r) {}
    Rect2 draw_rect() const override { return rect; }
    void _draw(DrawList& l) override {
        // Counts the calls to this override, which the redraw tests use to tell a new recording
        // from a kept one.
        ++draws;
        // Id 9 gives red 0.09. Green, blue and alpha stay 1, so in the modulate test those
        // channels show the product of the modulates directly.
        l.rect(rect, Color{static_cast<float>(id) / 100.0f, 1, 1, 1});
    }
    int id;
    Rect2 rect;
    int draws = 0;
};

// The parent owns the new box; the returned pointer is for further set-up and is valid only while
// the tree keeps the box.
Box* box(Node* parent, int id, int z = 0) {
    auto* b = parent->emplace_child<Box>(id);
    b->set_z_index(z);
    return b;
}

// The ids of the boxes in the order they were tessellated (each rect is 4 vertices).
std::vector<int> draw_order(CanvasTessellator& t) {
    std::vector<int> ids;
    // The step of 4 holds only while everything drawn is a plain rect and the red modulate is 1;
    // another shape or tint would shift or scale the ids. Rounding undoes the float error of
    // dividing by 100 and multiplying back.
    for (size_t i = 0; i < t.vertices().size(); i += 4)
        ids.push_back(static_cast<int>(std::lround(t.vertices()[i].color.r * 100)));
    return ids;
}

TEST(CanvasOrder, LayersThenZThenTreeOrder) {
    struct Case {
        std::string name;
        std::function<void(Node&)> build;
        std::vector<int> order;
    };
    const Case cases[] = {
        {"layers by number, not by tree position",
         [](Node& r) {
             box(r.emplace_child<CanvasLayer>("a", 5), 1);
             box(r.emplace_child<CanvasLayer>("b", 2), 2);
         },
         {2, 1}},
        {"equal layers in tree order",
         [](Node& r) {
             box(r.emplace_child<CanvasLayer>("a", 1), 1);
             box(r.emplace_child<CanvasLayer>("b", 1), 2);
         },
         {1, 2}},
        {"default canvas is layer 0, before layer 0 itself",
         [](Node& r) {
             // The layer numbered 0 is added before box 1, so plain tree order would give 2 before
             // 1; the expected 1 before 2 shows the default canvas going first.
             box(r.emplace_child<CanvasLayer>("zero", 0), 2);
             box(&r, 1);
             box(r.emplace_child<CanvasLayer>("under", -1), 3);
         },
         {3, 1, 2}},
        {"z within a layer, ties in tree order",
         [](Node& r) {
             // Box 1 comes first in the tree but has z 1, so the two boxes at z 0 go before it and
             // keep their own tree order: 2, 3, 1.
             box(&r, 1, 1);
             box(&r, 2, 0);
             box(&r, 3, 0);
         },
         {2, 3, 1}},
        {"relative z adds the parent's",
         [](Node& r) {
             Box* a = box(&r, 1, 2);
             box(a, 2, -1);  // effective 1
             box(&r, 3, 1);  // effective 1, later in the tree
         },
         {2, 3, 1}},
        {"absolute z ignores the parent's",
         [](Node& r) {
             Box* a = box(&r, 1, 5);
             // With its z absolute, box 2 sits at 0 instead of 5. The effective values are 5, 0
             // and 1 for boxes 1, 2 and 3, hence 2, 3, 1.
             box(a, 2, 0)->set_z_as_relative(false);
             box(&r, 3, 1);
         },
         {2, 3, 1}},
        {"parents before children, children in order",
         [](Node& r) {
             Box* a = box(&r, 1);
             box(a, 2);
             box(a, 3);
             box(&r, 4);
         },
         {1, 2, 3, 4}},
        {"plain nodes pass through",
         [](Node& r) {
             auto* layer = r.emplace_child<CanvasLayer>("l", 1);
             Box* a = box(layer, 1);
             box(a->emplace_child<Node>("plain"), 2)->set_z_index(-1);  // effective -1 under a's 0
             box(layer, 3);
         },
         {2, 1, 3}},
        {"hidden items, their children and hidden layers draw nothing",
         [](Node& r) {
             Box* a = box(&r, 1);
             a->hide();
             // Box 2 is itself visible and is left out only because its parent is hidden; box 4
             // likewise because of its layer.
             box(a, 2);
             box(&r, 3);
             auto* layer = r.emplace_child<CanvasLayer>("l", 4);
             box(layer, 4);
             layer->hide();
         },
         {3}},
    };
    for (const Case& c : cases) {
        Node root;
        c.build(root);
        CanvasTessellator t;
        t.build(root);
        EXPECT_EQ(draw_order(t), c.order) << c.name;
    }
}

// The batch that drew the box with this id, if any.
std::optional<CanvasBatch> batch_of(const CanvasTessellator& t, int id) {
    // Walks the indices instead of the vertices because batches are ranges of indices. The first
    // index whose vertex carries the id settles the answer; nothing is returned when no index
    // refers to such a vertex.
    for (size_t k = 0; k < t.indices().size(); ++k) {
        const auto& v = t.vertices()[t.indices()[k]];
        if (std::lround(v.color.r * 100) != id) continue;
        for (const CanvasBatch& b : t.batches())
            if (k >= b.first_index && k < b.first_index + b.index_count) return b;
    }
    return std::nullopt;
}

TEST(CanvasClip, ClipsIntersectInWindowSpace) {
    struct Case {
        std::string name;
        std::function<void(Node&)> build;  // the probe is the box with id 9
        std::optional<Rect2> clip;         // none: the probe is unclipped
        // False means the probe must leave no batch at all, which differs from a batch without a
        // clip.
        bool drawn = true;
    };
    const Case cases[] = {
        {"unclipped by default", [](Node& r) { box(box(&r, 1), 9); }, std::nullopt},
        {"child clipped to its parent's rect",
         [](Node& r) {
             auto* parent = r.emplace_child<Box>(1, Rect2{0, 0, 50, 40});
             parent->set_position({10, 20});
             parent->set_clip_children(true);
             // The probe covers 45 to 55 by 35 to 45 in the parent's space, so it crosses the
             // parent's 50 by 40 edge. The expected clip is the parent's rect moved to its window
             // position, not the probe's own rect.
             box(parent, 9)->set_position({45, 35});
         },
         Rect2{10, 20, 50, 40}},
        {"an item's own drawing is clipped too",
         [](Node& r) {
             auto* self = r.emplace_child<Box>(9, Rect2{0, 0, 30, 30});
             self->set_position({5, 5});
             self->set_clip_children(true);
         },
         Rect2{5, 5, 30, 30}},
        {"nested clips intersect",
         [](Node& r) {
             auto* outer = r.emplace_child<Box>(1, Rect2{0, 0, 100, 100});
             outer->set_clip_children(true);
             auto* inner = outer->emplace_child<Box>(2, Rect2{0, 0, 100, 100});
             // The inner rect runs from (50, 60) to (150, 160) and the outer one ends at (100,
             // 100), which leaves a clip of 50 by 40 at (50, 60).
             inner->set_position({50, 60});
             inner->set_clip_children(true);
             box(inner, 9);
         },
         Rect2{50, 60, 50, 40}},
        {"rotated item clips to its bounding box",
         [](Node& r) {
             auto* turned = r.emplace_child<Box>(9, Rect2{0, 0, 10, 10});
             turned->set_position({100, 100});
             // Turning the 10 by 10 square by 45 degrees about its top left corner puts the other
             // corners about 7.07 to either side and 14.14 below. The bounding box therefore
             // starts at x 100 - 7.07 and is 14.14 wide and high.
             turned->set_rotation(PI / 4);
             turned->set_clip_children(true);
         },
         Rect2{100 - 5 * std::sqrt(2.0f), 100, 10 * std::sqrt(2.0f), 10 * std::sqrt(2.0f)}},
        {"the layer's offset moves the clip",
         [](Node& r) {
             auto* layer = r.emplace_child<CanvasLayer>("l", 1);
             layer->set_offset({5, 7});
             auto* c = layer->emplace_child<Box>(9, Rect2{0, 0, 10, 10});
             c->set_clip_children(true);
         },
         Rect2{5, 7, 10, 10}},
        {"disjoint clips hide the child entirely",
         [](Node& r) {
             auto* outer = r.emplace_child<Box>(1, Rect2{0, 0, 10, 10});
             outer->set_clip_children(true);
             auto* inner = outer->emplace_child<Box>(2, Rect2{0, 0, 10, 10});
             // The outer clip ends at 10 and the inner one starts at 20, so the intersection is
             // empty and box 9 must produce no indices.
             inner->set_position({20, 20});
             inner->set_clip_children(true);
             box(inner, 9);
         },
         std::nullopt, false},
    };
    for (const Case& c : cases) {
        Node root;
        c.build(root);
        CanvasTessellator t;
        t.build(root);
        const std::optional<CanvasBatch> b = batch_of(t, 9);
        // Has to be an ASSERT: the lines below dereference the optional.
        ASSERT_EQ(b.has_value(), c.drawn) << c.name;
        if (!c.drawn) continue;
        ASSERT_EQ(b->clipped, c.clip.has_value()) << c.name;
        if (!c.clip) continue;
        // Compared with a tolerance because the rotated case goes through sine, cosine and a
        // square root.
        EXPECT_NEAR(b->clip.position.x, c.clip->position.x, 1e-3f) << c.name;
        EXPECT_NEAR(b->clip.position.y, c.clip->position.y, 1e-3f) << c.name;
        EXPECT_NEAR(b->clip.size.x, c.clip->size.x, 1e-3f) << c.name;
        EXPECT_NEAR(b->clip.size.y, c.clip->size.y, 1e-3f) << c.name;
    }
}

TEST(CanvasModulate, MultipliesDownTheTree) {
    Node root;
    auto* parent = root.emplace_child<Box>(1);
    parent->set_modulate({0.5f, 1, 1, 0.5f});
    // A green of 0 makes a leak obvious: if self modulate were passed down, the child's green
    // would be 0 instead of 0.5.
    parent->set_self_modulate({1, 0, 1, 1});  // this item only
    auto* child = parent->emplace_child<Box>(2);
    child->set_modulate({1, 0.5f, 1, 1});
    child->set_self_modulate({1, 1, 0.5f, 1});
    auto* grandchild = child->emplace_child<Box>(3);

    CanvasTessellator t;
    t.build(root);
    // Three boxes of 4 vertices each; the loop below reads up to index 8, so a shorter output must
    // stop the test here.
    ASSERT_EQ(t.vertices().size(), 12u);
    // Box draws (id/100, 1, 1, 1); the red channel keeps the id scaled by the modulates.
    const Color want[] = {
        {0.01f * 0.5f, 0, 1, 0.5f}, {0.02f * 0.5f, 0.5f, 0.5f, 0.5f}, {0.03f * 0.5f, 0.5f, 1, 0.5f}};
    for (size_t i = 0; i < 3; ++i) {
        // The first vertex of each rect stands for the box. Entry i belongs to box i + 1 because
        // parents are drawn before their children.
        const Color got = t.vertices()[i * 4].color;
        EXPECT_NEAR(got.r, want[i].r, 1e-6f) << i;
        EXPECT_NEAR(got.g, want[i].g, 1e-6f) << i;
        EXPECT_NEAR(got.b, want[i].b, 1e-6f) << i;
        EXPECT_NEAR(got.a, want[i].a, 1e-6f) << i;
    }
    // The grandchild sets no modulate, so it shows the product of its ancestors': green 1 * 0.5
    // and alpha 0.5 * 1. Halves are exact in a float, so plain equality works.
    EXPECT_EQ(grandchild->global_modulate(), (Color{0.5f, 0.5f, 1, 0.5f}));
}

TEST(CanvasRedraw, DrawsOnlyWhenAsked) {
    Node root;
    auto* a = root.emplace_child<Box>(1);
    auto* hidden = root.emplace_child<Box>(2);
    hidden->hide();
    int extra = 0;
    // The handler's rect has red 0.05, so the draw order helper reads it as id 5 and shows where
    // the signal's drawing lands.
    a->draw.connect([&](DrawList& l) {
        ++extra;
        l.rect({0, 0, 1, 1}, Color{0.05f, 1, 1, 1});
    });
    CanvasTessellator t;
    t.build(root);
    t.build(root);
    EXPECT_EQ(a->draws, 1);  // the first frame draws; the list is kept after that
    EXPECT_EQ(extra, 1);
    EXPECT_EQ(t.vertices().size(), 8u);  // kept geometry still shows, the signal's rect included
    EXPECT_EQ(hidden->draws, 0);         // hidden: not drawn until shown

    a->queue_redraw();
    t.build(root);
    EXPECT_EQ(a->draws, 2);
    hidden->show();
    t.build(root);
    EXPECT_EQ(hidden->draws, 1);
    // The signal's rect follows the item's own one, and both come before the next sibling.
    EXPECT_EQ(draw_order(t), (std::vector<int>{1, 5, 2}));

    // Asking again from inside the drawing waits for the next frame instead of looping.
    struct Restless : CanvasItem {
        int draws = 0;
        void _draw(DrawList& l) override {
            ++draws;
            l.rect({0, 0, 1, 1}, Color::white());
            // The request is made while the item is being recorded. It must survive until the next
            // build, or the second count below would stay at 1.
            queue_redraw();
        }
    };
    auto* r = root.emplace_child<Restless>();
    t.build(root);
    EXPECT_EQ(r->draws, 1);
    t.build(root);
    EXPECT_EQ(r->draws, 2);
}

TEST(CanvasItem, TreeQueriesStopAtTheLayer) {
    Node root;
    auto* outer = root.emplace_child<Box>(1);
    // If the walk up the tree went past the layer, b's global x would be 1015 instead of 10 + 5 =
    // 15.
    outer->set_position({1000, 0});  // above the layer: must not count
    auto* layer = outer->emplace_child<CanvasLayer>("l", 2);
    layer->set_offset({0, 100});
    auto* a = layer->emplace_child<Box>(2);
    a->set_position({10, 0});
    a->set_z_index(3);
    // A node that is no canvas item sits between a and b; position, z and visibility must still
    // pass through it.
    auto* plain = a->emplace_child<Node>("plain");
    auto* b = plain->emplace_child<Box>(3);
    b->set_position({5, 5});
    b->set_z_index(10000);  // clamped

    EXPECT_EQ(b->canvas_layer(), layer);
    EXPECT_EQ(b->global_transform().xform({0, 0}), (Vec2{15, 5}));
    // The screen transform adds the layer's offset to the global one: y is 5 + 100.
    EXPECT_EQ(b->screen_transform().xform({0, 0}), (Vec2{15, 105}));
    EXPECT_EQ(b->z_index(), CanvasItem::Z_MAX);
    // Adding a's z of 3 to an already clamped value must not go past the limit either.
    EXPECT_EQ(b->effective_z_index(), CanvasItem::Z_MAX);
    b->set_z_index(-2);
    // Relative z: -2 plus a's 3.
    EXPECT_EQ(b->effective_z_index(), 1);
    EXPECT_TRUE(b->is_visible_in_tree());
    a->hide();
    EXPECT_FALSE(b->is_visible_in_tree());
    a->show();
    layer->hide();
    EXPECT_FALSE(b->is_visible_in_tree());
    layer->show();
    outer->hide();  // hiding reaches through a nested layer, as drawing does
    EXPECT_FALSE(b->is_visible_in_tree());
}

// The draw list's version moves only when a redraw records something different, whoever adds
// the drawing (the item or a handler of its draw signal).
TEST(CanvasRedraw, VersionChangesOnlyWithTheDrawing) {
    Node root;
    auto* a = root.emplace_child<Box>(1);
    Color extra_color{0, 0, 0, 1};
    // The colour is captured by reference, so assigning to the local variable changes what the
    // handler records next time.
    a->draw.connect([&](DrawList& l) { l.rect({0, 0, 1, 1}, extra_color); });
    EXPECT_EQ(a->draw_list_version(), 0u);  // nothing recorded yet
    a->update_draw_list();
    const uint64_t first = a->draw_list_version();
    EXPECT_NE(first, 0u);

    a->queue_redraw();
    a->update_draw_list();
    // Shows that the drawing really ran again, so the equal version that follows comes from equal
    // content and not from a skipped redraw.
    EXPECT_EQ(a->draws, 2);
    EXPECT_EQ(a->draw_list_version(), first) << "the same drawing again";

    extra_color = Color{0, 0, 1, 1};
    a->queue_redraw();
    a->update_draw_list();
    EXPECT_NE(a->draw_list_version(), first) << "the signal's part changed";

    const uint64_t second = a->draw_list_version();
    // Writing the field tells the item nothing; without queue_redraw the old list would be kept.
    a->rect = Rect2{0, 0, 20, 10};
    a->queue_redraw();
    a->update_draw_list();
    EXPECT_NE(a->draw_list_version(), second) << "the item's own part changed";
    // One command from the item itself and one from the handler.
    EXPECT_EQ(a->draw_list().commands().size(), 2u);

    // Ids are never shared, even by an item built where a freed one lived.
    const uint64_t id = a->canvas_id();
    // The id was copied first because a dangles from here on.
    root.free_child(a);
    auto* b = root.emplace_child<Box>(1);
    EXPECT_NE(b->canvas_id(), id);
}

}  // namespace
