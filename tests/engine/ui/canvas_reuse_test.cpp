// Kept tessellation: after any change to the tree, the output must be exactly what a fresh
// tessellator makes of the same tree, while only the items the change reaches are made again.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "canvas_test_util.h"
#include "engine/core/node.h"
#include "engine/gfx/texture.h"
#include "engine/ui/canvas_item.h"
#include "engine/ui/canvas_layer.h"
#include "engine/ui/canvas_tessellator.h"

namespace {

using canvas_test::BoxFont;
using engine::BlendMode;
using engine::CanvasBatch;
using engine::CanvasItem;
using engine::CanvasLayer;
using engine::CanvasRange;
using engine::CanvasTessellator;
using engine::CanvasVertex;
using engine::Color;
using engine::DrawList;
using engine::Image;
using engine::Node;
using engine::Rect2;
using engine::Texture;
using engine::Vec2;

// A filled rectangle, an antialiased line and a circle in one colour.
struct Shape : CanvasItem {
    Shape(Rect2 r, Color c) : rect(r), color(c) {}
    Rect2 draw_rect() const override { return rect; }
    // A separate clip lets a case change the clipping without touching the draw list; without one
    // the drawn rect is used.
    Rect2 clip_rect() const override { return clip.value_or(rect); }
    void _draw(DrawList& l) override {
        l.rect(rect, color);
        // Line and circle join the rect so that reuse is tested on geometry with differing vertex
        // counts, not just on quads.
        l.line(rect.position, rect.end(), color.darkened(0.5f), 1.5f, true);
        l.circle(rect.center(), 3, color.lightened(0.3f));
    }
    Rect2 rect;
    Color color;
    std::optional<Rect2> clip;
};

// One outlined, shadowed text run.
struct Words : CanvasItem {
    explicit Words(std::shared_ptr<BoxFont> f) : font(std::move(f)) {}
    void _draw(DrawList& l) override { l.text(font, {0, 12}, text, style); }
    std::shared_ptr<BoxFont> font;
    std::string text = "gold 12";
    // Outline and fill are laid out separately, which is why a changed text or size is expected to
    // cost two layouts in the table and a changed outline one.
    engine::TextStyle style = [] {
        engine::TextStyle st;
        st.size_px = 10;
        st.outline_px = 1;
        st.shadow_offset = {1, 1};
        st.shadow_color = Color{0, 0, 0, 0.5f};
        return st;
    }();
};

// A part of a texture, so its uv depends on the texture's size.
struct Picture : CanvasItem {
    explicit Picture(std::shared_ptr<Texture> t) : texture(std::move(t)) {}
    void _draw(DrawList& l) override {
        // The source region is given in pixels: on the 4 by 4 texture it spans uv 0.25 to 0.75, on
        // an 8 by 8 one 0.125 to 0.375. The triangles must be made again after a resize even
        // though the draw list is the same.
        l.texture_rect(texture, {0, 0, 16, 16}, Color::white(), Rect2{1, 1, 2, 2});
    }
    std::shared_ptr<Texture> texture;
};

// root
// ├─ bg                         (the default canvas)
// └─ layer (offset 5, 7)
//    ├─ panel ── a
//    │        └─ plain node ── b
//    ├─ clipper ── inside       (clips its child)
//    ├─ words                   (text)
//    └─ picture                 (part of a texture)
struct Scene {
    // Owns all the nodes below; the raw pointers are shortcuts into the tree and dangle once a
    // change frees their node.
    Node root;
    std::shared_ptr<BoxFont> font = std::make_shared<BoxFont>();
    std::shared_ptr<Texture> texture = Texture::create(Image(4, 4, Color{0.5f, 0.5f, 1, 1}));
    Shape* bg;
    CanvasLayer* layer;
    Shape* panel;
    Shape* a;
    Node* plain;
    Shape* b;
    Shape* clipper;
    Shape* inside;
    Words* words;
    Picture* picture;

    Scene() {
        // The order of creation is the tree order that the reuse tests count on: bg, panel, a, b,
        // clipper, inside, words, picture.
        bg = root.emplace_child<Shape>(Rect2{0, 0, 200, 150}, Color{0.1f, 0.1f, 0.1f, 1});
        layer = root.emplace_child<CanvasLayer>("layer", 1);
        layer->set_offset({5, 7});
        panel = layer->emplace_child<Shape>(Rect2{0, 0, 100, 60}, Color{0.2f, 0.3f, 0.4f, 1});
        panel->set_position({10, 10});
        a = panel->emplace_child<Shape>(Rect2{0, 0, 20, 10}, Color{1, 0, 0, 1});
        a->set_position({5, 5});
        plain = panel->emplace_child<Node>("plain");
        b = plain->emplace_child<Shape>(Rect2{0, 0, 20, 10}, Color{0, 1, 0, 1});
        b->set_position({30, 5});
        clipper = layer->emplace_child<Shape>(Rect2{0, 0, 40, 30}, Color{0.3f, 0.3f, 0.3f, 1});
        clipper->set_position({120, 10});
        clipper->set_clip_children(true);
        // Reaches past the clipper's 40 by 30 rect on all sides, so the parent's clip really cuts
        // it.
        inside = clipper->emplace_child<Shape>(Rect2{-10, -10, 80, 80}, Color{1, 0, 1, 1});
        words = layer->emplace_child<Words>(font);
        words->set_position({10, 90});
        picture = layer->emplace_child<Picture>(texture);
        picture->set_position({150, 90});
    }
};

// Copies the vectors, because the tessellator overwrites its own on the next build and the tests
// compare frames from before and after.
struct Output {
    std::vector<CanvasVertex> vertices;
    std::vector<uint32_t> indices;
    std::vector<CanvasBatch> batches;
    explicit Output(const CanvasTessellator& t)
        : vertices(t.vertices()), indices(t.indices()), batches(t.batches()) {}
};

bool same_vertices(const std::vector<CanvasVertex>& a, const std::vector<CanvasVertex>& b) {
    // Comparing bytes is stricter than comparing floats: 0.0 and -0.0 count as different. Sizes
    // are checked first so that neither buffer is read past its end.
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(CanvasVertex)) == 0;
}

// Bit for bit: vertices, indices and batches.
void expect_same_output(const Output& got, const Output& want, const std::string& what) {
    EXPECT_TRUE(same_vertices(got.vertices, want.vertices))
        << what << ": vertex data (" << got.vertices.size() << " vs " << want.vertices.size() << ")";
    EXPECT_EQ(got.indices, want.indices) << what;

    EXPECT_EQ(got.batches, want.batches) << what;
}

bool differs(const Output& x, const Output& y) {
    return !same_vertices(x.vertices, y.vertices) || x.indices != y.indices || x.batches != y.batches;
}

// Only the tessellator is new; the nodes keep their recorded draw lists. The result thus shows
// what the same tree gives with no tessellation kept. Any counter on the font has to be read
// before this call.
Output fresh_output(Node& root) {
    CanvasTessellator fresh;
    fresh.build(root);
    return Output(fresh);
}

// One row of the table that two tests share: a change to the scene and what it may cost. Hiding,
// reordering or freeing reuses the remaining items, so such rows expect 0 items made again.
struct Change {
    std::string name;
    std::function<void(Scene&)> change;
    int tessellated;  // items made again by the change
    int layouts;      // text layouts the change costs
    // False for changes that end in identical triangles, whether or not an item was made again on
    // the way.
    bool changes_output = true;
    std::function<void(Scene&)> before = nullptr;  // set-up before the first frame
};

const std::vector<Change>& changes() {
    // Built once and shared; the functions take the scene as a parameter, so each run applies them
    // to a scene of its own.
    static const std::vector<Change> table = {
        {"move an item",
         [](Scene& s) {
             // Only a itself has moved, and it has no children.
             s.a->set_position({6, 5});
         },
         1, 0},
        {"move its parent",
         [](Scene& s) {
             // Panel, a and b: b counts although a plain node lies between, and the plain node
             // itself draws nothing.
             s.panel->set_position({12, 10});
         },
         3, 0},
        {"rotate its parent", [](Scene& s) { s.panel->set_rotation(0.3f); }, 3, 0},
        {"scroll the layer (the text moves, its layout stays)",
         [](Scene& s) {
             // All seven items under the layer move; bg is on the default canvas and stays. The
             // text's triangles are made again from its kept layout, hence 0 layouts.
             s.layer->set_offset({5, 2});
         },
         7, 0},
        {"change the parent's modulate",
         [](Scene& s) {
             s.panel->set_modulate({1, 1, 1, 0.5f});
         },
         3, 0},
        {"change an item's self modulate",
         [](Scene& s) {
             // Unlike modulate in the row above, this tints the panel alone, so a and b are kept.
             s.panel->set_self_modulate({1, 0.5f, 1, 1});
         },
         1, 0},
        {"hide an item", [](Scene& s) { s.a->hide(); }, 0, 0},
        {"hide a parent", [](Scene& s) { s.panel->hide(); }, 0, 0},
        {"hide the layer", [](Scene& s) { s.layer->hide(); }, 0, 0},
        {"show a hidden item", [](Scene& s) { s.a->show(); }, 1, 0, true, [](Scene& s) { s.a->hide(); }},
        {"reorder siblings",
         [](Scene& s) {
             // remove_child hands over ownership, so the node must be held until it is added back.
             // It returns as the last child, behind the plain node, so a is now drawn after b with
             // its old triangles.
             std::unique_ptr<Node> a = s.panel->remove_child(s.a);
             s.panel->add_child(std::move(a));
         },
         0, 0},
        {"raise an item's z", [](Scene& s) { s.b->set_z_index(5); }, 0, 0},
        {"raise a parent's z (its children follow)", [](Scene& s) { s.panel->set_z_index(2); }, 0, 0},
        {"make a z absolute", [](Scene& s) { s.b->set_z_as_relative(false); }, 0, 0, true,
         [](Scene& s) { s.panel->set_z_index(3); }},
        {"shrink a clip",
         [](Scene& s) {
             // Reaches the clipper and the item inside it. No redraw is queued because the clip is
             // no part of the recorded drawing.
             s.clipper->clip = Rect2{0, 0, 20, 30};
         },
         2, 0},
        {"start clipping", [](Scene& s) { s.panel->set_clip_children(true); }, 3, 0},
        {"edit a label's text, same length (box glyphs all look alike)",
         [](Scene& s) {
             // The text differs, so the run is laid out and tessellated again, yet the box glyphs
             // give the same triangles. This row is the one where work is done and the output
             // still stays equal.
             s.words->text = "gold 13";
             s.words->queue_redraw();
         },
         1, 2, false},
        {"edit a label's text, longer",
         [](Scene& s) {
             s.words->text = "gold 1300";
             s.words->queue_redraw();
         },
         1, 2},
        {"recolour a label (same layout)",
         [](Scene& s) {
             // The colour is applied to the triangles, not to the layout, so one item is made
             // again without laying out text.
             s.words->style.color = Color{1, 1, 0, 1};
             s.words->queue_redraw();
         },
         1, 0},
        {"change a label's size",
         [](Scene& s) {
             s.words->style.size_px = 12;
             s.words->queue_redraw();
         },
         1, 2},
        {"change a label's outline (the fill keeps its layout)",
         [](Scene& s) {
             // The outline's layout depends on its width and the fill's does not, so one of the
             // two is kept.
             s.words->style.outline_px = 2;
             s.words->queue_redraw();
         },
         1, 1},
        {"change a draw list",
         [](Scene& s) {
             s.a->color = Color{0, 0, 1, 1};
             s.a->queue_redraw();
         },
         1, 0},
        {"change two draw lists",
         [](Scene& s) {
             s.a->color = Color{0, 0, 1, 1};
             s.a->queue_redraw();
             // The two items lie under different parents, so two separate places in the output
             // change within one build.
             s.inside->rect = Rect2{-5, -5, 30, 30};
             s.inside->queue_redraw();
         },
         2, 0},
        {"redraw the same drawing", [](Scene& s) { s.a->queue_redraw(); }, 0, 0, false},
        {"set the same position again",
         [](Scene& s) {
             // Equals the position set by the scene, so nothing may be made again.
             s.a->set_position({5, 5});
         },
         0, 0, false},
        {"free an item", [](Scene& s) { s.panel->free_child(s.a); }, 0, 0},
        {"free a parent with its children", [](Scene& s) { s.layer->free_child(s.panel); }, 0, 0},
        {"replace an item by a new one",
         [](Scene& s) {
             // The new item matches the freed one in place and size but not in colour. If kept
             // triangles were taken over by address or position, the old red would show. s.a must
             // not be used after this.
             s.panel->free_child(s.a);
             s.panel->emplace_child<Shape>(Rect2{0, 0, 20, 10}, Color{1, 1, 0, 1})->set_position({5, 5});
         },
         1, 0},
        {"add an item",
         [](Scene& s) {
             s.layer->emplace_child<Shape>(Rect2{0, 0, 5, 5}, Color::white());
         },
         1, 0},
        {"move an item under another parent",
         [](Scene& s) {
             // The item keeps its own position and drawing but gets another parent transform and a
             // clip, so its triangles must be made again.
             std::unique_ptr<Node> a = s.panel->remove_child(s.a);
             s.clipper->add_child(std::move(a));
         },
         1, 0},
        {"change a blend mode", [](Scene& s) { s.picture->set_blend_mode(BlendMode::ADDITIVE); }, 1, 0},
        {"resize a texture in place (its uv change)",
         [](Scene& s) { s.texture->replace(Image(8, 8, Color::white())); }, 1, 0},
        {"repaint a texture in place (the triangles stay)",
         [](Scene& s) {
             // Same 4 by 4 size, so the uv are unchanged and only the pixels differ; the
             // tessellated output holds no pixels.
             s.texture->replace(Image(4, 4, Color{1, 0, 0, 1}));
         },
         0, 0, false},
    };
    return table;
}

TEST(CanvasReuse, EveryChangeMatchesAFreshTessellation) {
    for (const Change& c : changes()) {
        Scene s;
        if (c.before) c.before(s);
        CanvasTessellator t;
        t.build(s.root);
        // The first build makes everything; the second must find all of it kept, which gives a
        // settled state to measure the change from.
        t.build(s.root);
        ASSERT_EQ(t.items_tessellated(), 0) << c.name << ": a second frame reuses everything";
        // A copy, since the next build changes the vectors it was taken from.
        const Output before(t);
        const uint64_t revision = t.revision();
        const int layouts = s.font->layouts;

        c.change(s);
        t.build(s.root);
        EXPECT_EQ(t.items_tessellated(), c.tessellated) << c.name;
        // Checked before the fresh build below, which could lay text out through the same font and
        // add to the count.
        EXPECT_EQ(s.font->layouts - layouts, c.layouts) << c.name;
        const Output after(t);
        // The main check: the kept output has to match one built from nothing, whatever was
        // reused.
        expect_same_output(after, fresh_output(s.root), c.name);
        EXPECT_EQ(differs(after, before), c.changes_output) << c.name;
        if (c.changes_output) {
            // A new output needs a new revision, or a renderer comparing revisions would keep
            // showing the old one. When an item was made again but came out equal, either result
            // is accepted and nothing is checked.
            EXPECT_NE(t.revision(), revision) << c.name;
        } else if (c.tessellated == 0) {
            EXPECT_EQ(t.revision(), revision) << c.name;
        }

        // And the frame after it reuses everything again.
        const uint64_t settled = t.revision();
        t.build(s.root);
        EXPECT_EQ(t.items_tessellated(), 0) << c.name;
        EXPECT_EQ(t.revision(), settled) << c.name;
    }
}

// A copy of the output kept up to date from the revisions and patched ranges alone, as the GL
// renderer keeps its buffers, always ends up equal to the output: after each change, and after a
// small change that follows it.
TEST(CanvasReuse, PatchedRangesBringAnEarlierCopyUpToDate) {
    // Counts how often the patch path ran, so the test can't pass by copying everything each time.
    int patches = 0;
    for (const Change& c : changes()) {
        Scene s;
        if (c.before) c.before(s);
        CanvasTessellator t;
        t.build(s.root);
        // These copies play the part of the renderer's buffers; the revision says which output
        // they hold.
        std::vector<CanvasVertex> gpu_vertices = t.vertices();
        std::vector<uint32_t> gpu_indices = t.indices();
        uint64_t gpu_revision = t.revision();
        // Builds, then updates the copies by the cheapest route on offer: nothing if the revision
        // is unchanged, the patched ranges if they start from the revision held, and otherwise a
        // full copy.
        auto sync = [&](const std::string& what) {
            t.build(s.root);
            if (t.revision() == gpu_revision) return;
            // Ranges describe the difference from one particular revision. Applied to copies of
            // any other revision they would leave stale data; a base of 0 means there is no patch.
            if (t.patch_base() != 0 && t.patch_base() == gpu_revision) {
                ++patches;
                // Patching can't grow or shrink the copies, so equal sizes are a condition for it.
                // The ASSERT leaves the lambda only, not the test.
                ASSERT_EQ(gpu_vertices.size(), t.vertices().size()) << what;
                ASSERT_EQ(gpu_indices.size(), t.indices().size()) << what;
                for (const CanvasRange& r : t.patched_vertices())
                    std::copy_n(t.vertices().begin() + r.first, r.count, gpu_vertices.begin() + r.first);
                for (const CanvasRange& r : t.patched_indices())
                    std::copy_n(t.indices().begin() + r.first, r.count, gpu_indices.begin() + r.first);
            } else {
                gpu_vertices = t.vertices();
                gpu_indices = t.indices();
            }
            // Has to follow the copying, so that the next call compares against what the copies
            // now hold.
            gpu_revision = t.revision();
            EXPECT_TRUE(same_vertices(gpu_vertices, t.vertices())) << what;
            EXPECT_EQ(gpu_indices, t.indices()) << what;
        };
        c.change(s);
        sync(c.name);
        // The background is used for the second change because no row of the table frees or alters
        // it, while other pointers may already dangle.
        s.bg->color = Color{0.2f, 0.1f, 0.1f, 1};
        s.bg->queue_redraw();
        sync(c.name + ", then a recoloured background");
    }
    EXPECT_GT(patches, 10) << "small same-size changes are patched in place";
}

// A change that keeps one item's sizes rewrites just that item's ranges.
TEST(CanvasReuse, ASameSizeChangeRewritesOnlyItsItem) {
    Scene s;
    CanvasTessellator t;
    t.build(s.root);
    const Output before(t);
    const uint64_t revision = t.revision();

    // A new colour alters vertex values but no counts, which is the condition for rewriting in
    // place.
    s.a->color = Color{0, 0, 1, 1};
    s.a->queue_redraw();
    t.build(s.root);
    ASSERT_EQ(t.patch_base(), revision);
    // These must be ASSERTs, as the first range is read right after.
    ASSERT_EQ(t.patched_vertices().size(), 1u);
    ASSERT_EQ(t.patched_indices().size(), 1u);
    const CanvasRange vr = t.patched_vertices()[0];
    // Exactly a's vertices changed: its colours, and nothing outside its range.
    for (uint32_t i = 0; i < t.vertices().size(); ++i) {
        // The range is half open: first is part of it, first + count is not.
        const bool inside = i >= vr.first && i < vr.first + vr.count;
        const bool changed = std::memcmp(&t.vertices()[i], &before.vertices[i], sizeof(CanvasVertex)) != 0;
        // One direction only: vertices inside the range may stay equal, but one that changed
        // outside it would be missed by a renderer that copies just the range.
        EXPECT_TRUE(inside || !changed) << "vertex " << i;
    }
    // a is drawn third: bg and panel come first, each with the same number of vertices as a.
    EXPECT_EQ(vr.first, 2 * vr.count);
    // The triangles join the same vertices as before, although the index range is reported as
    // patched as well.
    EXPECT_EQ(t.indices(), before.indices);

    // Longer text changes the sizes: the whole output is new.
    s.words->text = "gold 12345";
    // Going from 7 to 10 characters adds glyphs, so what follows the text moves and the old
    // buffers can't be patched.
    s.words->queue_redraw();
    t.build(s.root);
    EXPECT_EQ(t.patch_base(), 0u);
    expect_same_output(Output(t), fresh_output(s.root), "after a longer text");
}

// Lists tessellated by hand replace the output; the next build must not take them for kept items.
TEST(CanvasReuse, ABuildAfterHandTessellationStartsOver) {
    Scene s;
    CanvasTessellator t;
    t.build(s.root);
    DrawList list;
    list.rect({0, 0, 7, 7}, Color::white());
    list.rect({10, 0, 7, 7}, Color::white());
    // begin empties the output the tessellator had built from the tree, and add then fills it with
    // the list: two rects of 4 vertices, hence 8.
    t.begin();
    t.add(list, {});
    EXPECT_EQ(t.vertices().size(), 8u);
    t.build(s.root);
    expect_same_output(Output(t), fresh_output(s.root), "build after begin/add");
    // Every item drawn was made again, so none of the earlier tessellation was taken over.
    EXPECT_EQ(t.items_tessellated(), t.items_drawn());
    t.begin();  // an emptied output, nothing added
    // The output is empty here rather than replaced, a separate way for the record of kept items
    // to stop matching the vectors.
    t.build(s.root);
    expect_same_output(Output(t), fresh_output(s.root), "build after begin alone");

    // Two tessellators of the same tree never share a revision, so a renderer can tell them apart.
    CanvasTessellator other;
    other.build(s.root);
    // Equal content isn't enough for equal revisions: a renderer that switches from one
    // tessellator to the other must see a difference and upload again.
    EXPECT_NE(other.revision(), t.revision());
}

}  // namespace
