// 3D labels: layout about the node, the quad's world bounds for each billboard mode and camera,
// and the draw list (what is drawn, in which order, where).
#include "engine/render/label3d.h"

#include <cmath>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/render/camera3d.h"
#include "engine/render/world3d.h"

namespace engine {
namespace {

// Each byte is a box half the size wide covering the whole line (ascent over descent); outline
// quads are grown by the outline and come from their own atlas, as a real font's do.
class BlockFont : public Font {
public:
    // Ascent and descent add up to the line height with no gap: at 20 px, 20 above the baseline
    // and 5 below make 25. The expected boxes below rely on that 1.25 factor.
    float ascent(int size_px) const override { return static_cast<float>(size_px); }
    float descent(int size_px) const override { return static_cast<float>(size_px) * 0.25f; }
    float line_height(int size_px) const override { return static_cast<float>(size_px) * 1.25f; }
    // Counts bytes, not code points, so the widths here hold for the ASCII texts the tests use.
    float string_width(std::string_view utf8, int size_px) const override {
        return static_cast<float>(utf8.size()) * static_cast<float>(size_px) * 0.5f;
    }
    // Appends one quad per byte to out without clearing it. The pen starts at 0 on the baseline
    // and y runs down, so the top of a glyph is negative. At 20 px with an outline of 4, the first
    // quad starts at (-4, -24) and measures 18 x 33.
    float layout_line(std::string_view utf8, int size_px, int outline_px,
                      std::vector<GlyphQuad>& out) override {
        // Lets a test see whether a label laid its text out again or reused its stored layout.
        ++layouts;
        const float s = static_cast<float>(size_px), o = static_cast<float>(outline_px);
        float pen = 0.0f;
        for (size_t i = 0; i < utf8.size(); ++i) {
            GlyphQuad q;
            q.rect = Rect2{pen - o, -s - o, s * 0.5f + 2 * o, s * 1.25f + 2 * o};
            q.uv = Rect2{0, 0, 1, 1};
            q.atlas = outline_px > 0 ? outline_atlas.get() : fill_atlas.get();
            out.push_back(q);
            pen += s * 0.5f;
        }
        // The advance leaves the outline out, so outline and fill glyphs keep the same spacing and
        // lie over each other.
        return pen;
    }
    std::string family() const override { return "Block"; }

    // Two textures with equal pixels but different addresses: the draw list test tells outline
    // batches from fill batches by pointer.
    std::shared_ptr<Texture> fill_atlas = Texture::create(Image(4, 4, Color::white()));
    std::shared_ptr<Texture> outline_atlas = Texture::create(Image(4, 4, Color::white()));
    int layouts = 0;
};

bool near(const glm::vec3& a, const glm::vec3& b, float eps = 1e-4f) {
    return glm::length(a - b) <= eps;
}

std::string str(const glm::vec3& v) {
    return std::to_string(v.x) + " " + std::to_string(v.y) + " " + std::to_string(v.z);
}

TEST(Label3D, LayoutIsCentredOnTheNode) {
    auto font = std::make_shared<BlockFont>();
    struct Case {
        std::string text;
        int size;
        int outline;
    };
    for (const Case& c : {Case{"abcd", 20, 0}, Case{"ab", 48, 12}, Case{"x", 10, 3}}) {
        Label3D label("L", c.text);
        label.set_font(font);
        label.set_font_size(c.size);
        label.set_outline_size(c.outline);
        const Label3D::Layout& layout = label.layout();
        const float s = static_cast<float>(c.size), o = static_cast<float>(c.outline);
        const float w = static_cast<float>(c.text.size()) * s * 0.5f, h = s * 1.25f;
        // The text box is centred on the origin, then grown by the outline on all four sides. For
        // "ab" at 48 px with outline 12, w is 48 and h is 60, giving a corner at (-36, -42) and a
        // size of 72 x 84.
        const Rect2 want{-w * 0.5f - o, -h * 0.5f - o, w + 2 * o, h + 2 * o};
        EXPECT_EQ(layout.rect, want) << c.text;
        EXPECT_EQ(layout.fill.size(), c.text.size()) << c.text;
        EXPECT_EQ(layout.outline.size(), c.outline > 0 ? c.text.size() : 0u) << c.text;
        // Every glyph lies inside the box; the first starts at its left edge.
        for (const auto* quads : {&layout.fill, &layout.outline}) {
            for (const GlyphQuad& q : *quads) {
                EXPECT_GE(q.rect.position.x, want.position.x - 1e-4f) << c.text;
                EXPECT_GE(q.rect.position.y, want.position.y - 1e-4f) << c.text;
                EXPECT_LE(q.rect.end().x, want.end().x + 1e-4f) << c.text;
                EXPECT_LE(q.rect.end().y, want.end().y + 1e-4f) << c.text;
            }
        }
        // The fill starts at the edge of the text, inside the outline margin: for "ab", at -24
        // while the box starts at -36.
        EXPECT_NEAR(layout.fill.front().rect.position.x, -w * 0.5f, 1e-4f) << c.text;
    }
    // Laid out again only after a change.
    Label3D label("L", "abc");
    label.set_font(font);
    // Zeroed after the font is set, so that only the layout() calls below are counted.
    font->layouts = 0;
    label.layout();
    label.layout();
    EXPECT_EQ(font->layouts, 1);
    // A text change must discard the stored layout, or the three old glyphs would come back.
    label.set_text("abcdef");
    EXPECT_EQ(label.layout().fill.size(), 6u);
    label.set_text("");
    EXPECT_TRUE(label.layout().fill.empty());
    EXPECT_FALSE(label.layout().rect.has_area());
}

TEST(Label3D, WorldBoxFollowsTheCameraAndTheBillboardMode) {
    auto font = std::make_shared<BlockFont>();
    const glm::vec3 at{1, 2, 3};
    // "abcd" at 20 px: 40 x 25 pixels, at 0.01 units per pixel 0.4 x 0.25.
    struct Case {
        const char* name;
        BillboardMode mode;
        glm::vec3 eye;
        float node_yaw;
        float node_scale;
        glm::vec3 size;  // a negative component: only "less than its magnitude, more than 0"
    };
    const float pi = std::numbers::pi_v<float>;
    // Seen from 45 degrees above, a facing label leans back, and its 0.25 height spreads over y
    // and z as about 0.18 on both. The negative sizes ask only for a value strictly between
    // nothing and the full height.
    const Case cases[] = {
        {"facing, from the front", BillboardMode::ENABLED, at + glm::vec3(0, 0, 10), 0, 1, {0.4f, 0.25f, 0}},
        {"facing, from the side", BillboardMode::ENABLED, at + glm::vec3(10, 0, 0), 0, 1, {0, 0.25f, 0.4f}},
        {"facing, scaled", BillboardMode::ENABLED, at + glm::vec3(0, 0, 10), 0, 2, {0.8f, 0.5f, 0}},
        {"facing, from above: tilts",
         BillboardMode::ENABLED,
         at + glm::vec3(0, 10, 10),
         0,
         1,
         {0.4f, -0.25f, -0.25f}},
        {"upright, from above: stays upright",
         BillboardMode::FIXED_Y,
         at + glm::vec3(0, 10, 10),
         0,
         1,
         {0.4f, 0.25f, 0}},
        {"upright, from the side", BillboardMode::FIXED_Y, at + glm::vec3(-10, 3, 0), 0, 1, {0, 0.25f, 0.4f}},
        {"fixed, turned a quarter",
         BillboardMode::DISABLED,
         at + glm::vec3(0, 0, 10),
         pi / 2,
         1,
         {0, 0.25f, 0.4f}},
    };
    for (const Case& c : cases) {
        Node3D root("Root");
        auto* label = root.emplace_child<Label3D>("L", "abcd");
        label->set_font(font);
        label->set_font_size(20);
        label->set_pixel_size(0.01f);
        label->set_billboard(c.mode);
        label->set_position(at);
        // Only the DISABLED case has a yaw. Its quarter turn carries the width from x to z.
        label->set_rotation({0, c.node_yaw, 0});
        label->set_scale(c.node_scale);
        auto* camera = root.emplace_child<Camera3D>("C");
        camera->set_position(c.eye);
        camera->look_at(at);

        // The camera is passed in and is not made current, so the box has to follow the argument.
        const AABB box = label->world_aabb(*camera);
        EXPECT_TRUE(near(box.center(), at)) << c.name << ": " << str(box.center());
        for (int axis = 0; axis < 3; ++axis) {
            if (c.size[axis] >= 0.0f) {
                EXPECT_NEAR(box.size[axis], c.size[axis], 1e-4f) << c.name << " axis " << axis;
            } else {
                EXPECT_GT(box.size[axis], 1e-3f) << c.name << " axis " << axis;
                // The margin puts the limit at 0.249, so a label that stayed upright, with its
                // full 0.25 in y, fails here.
                EXPECT_LT(box.size[axis], -c.size[axis] - 1e-3f) << c.name << " axis " << axis;
            }
        }
    }
}

TEST(Label3D, WorldBoxWithoutACameraStandsUpright) {
    auto font = std::make_shared<BlockFont>();
    for (BillboardMode mode : {BillboardMode::ENABLED, BillboardMode::FIXED_Y, BillboardMode::DISABLED}) {
        Label3D label("L", "abcd");
        label.set_font(font);
        label.set_font_size(20);
        label.set_pixel_size(0.01f);
        label.set_billboard(mode);
        label.set_position({0, 2.55f, 0});
        // With no camera to face, the box has to cover the possible headings of a billboard. A
        // DISABLED label keeps the node's own orientation, so its box stays flat in z.
        const AABB box = label.world_aabb();
        EXPECT_TRUE(near(box.center(), {0, 2.55f, 0})) << static_cast<int>(mode);
        // A billboard may face any way about the vertical: its half width in x and in z.
        const glm::vec3 want =
            mode == BillboardMode::DISABLED ? glm::vec3(0.4f, 0.25f, 0) : glm::vec3(0.4f, 0.25f, 0.4f);
        EXPECT_TRUE(near(box.size, want)) << static_cast<int>(mode) << ": " << str(box.size);
    }
}

// Six labels go into the scene and two may come out. The others each fail for one reason: a hidden
// parent, a place behind the camera, an empty text or a place outside the view.
TEST(Label3DDrawList, DrawsWhatTheCameraSeesFarthestFirstOutlineUnderFill) {
    auto font = std::make_shared<BlockFont>();
    Node3D root("Root");
    auto* camera = root.emplace_child<Camera3D>("C");
    camera->set_position({0, 0, 10});
    camera->look_at({0, 0, 0});
    camera->make_current();
    const Color near_fill{1, 0, 0, 1}, near_outline{0, 0, 0, 0.9f}, far_fill{0, 1, 0, 1};
    auto add = [&](Node* parent, const char* text, glm::vec3 at, Color fill, int outline = 0) {
        auto* l = parent->emplace_child<Label3D>(text, text);
        l->set_font(font);
        l->set_font_size(20);
        l->set_pixel_size(0.01f);
        l->set_position(at);
        l->set_modulate(fill);
        l->set_outline_size(outline);
        l->set_outline_modulate(near_outline);
        return l;
    };
    // At depth 8 this label is nearer than "far" at depth 15, yet it comes first in the tree.
    // Drawing in tree order would therefore fail the checks on vertex order.
    Label3D* near_label = add(&root, "near", {1, 0.5f, 2}, near_fill, 4);  // tree order first
    add(&root, "far", {-2, 0, -5}, far_fill);
    auto* hidden = root.emplace_child<Node3D>("Hidden");
    hidden->hide();
    // The label itself is not hidden, only its parent, so visibility has to be taken from the
    // ancestors too.
    add(hidden, "hidden", {0, 0, 0}, far_fill);
    add(&root, "behind", {0, 0, 15}, far_fill);
    add(&root, "", {0, 0, 0}, far_fill);
    // With the camera's default 75 degree field of view, the view at depth 10 reaches about 10.2
    // units to either side, far short of 40.
    add(&root, "aside", {40, 0, 0}, far_fill);

    World3D world;
    world.root = &root;
    Label3DDrawList list;
    // The aspect matches the 400 x 300 screen used below. With another one, list.view_projection
    // and camera->project would disagree in x.
    build_label_draw_list(world, 4.0f / 3.0f, list);
    EXPECT_EQ(list.labels, 2u);
    // far: 3 glyphs; near: 4 outline + 4 fill glyphs; six vertices each.
    ASSERT_EQ(list.vertices.size(), (3u + 8u) * 6u);
    // The runs are far fill, near outline and near fill. The two fill runs share an atlas but
    // cannot be merged, since the near outline has to be drawn between them.
    ASSERT_EQ(list.batches.size(), 3u) << "one batch per run of one atlas";
    EXPECT_EQ(list.batches[0].atlas, font->fill_atlas.get());
    EXPECT_EQ(list.batches[1].atlas, font->outline_atlas.get());
    EXPECT_EQ(list.batches[2].atlas, font->fill_atlas.get());
    EXPECT_EQ(list.vertices.front().color, far_fill) << "the farther label first";
    // The far label takes 3 glyphs of 6 vertices, so vertex 18 is the first of the near label and
    // belongs to its outline.
    EXPECT_EQ(list.vertices[3 * 6].color, near_outline);
    EXPECT_EQ(list.vertices.back().color, near_fill) << "the fill over its outline";

    // The near label's fill lands on screen centred where its node projects.
    const Vec2 screen{400, 300};
    // The bounds start inside out, so the first vertex sets both corners.
    glm::vec2 lo(1e9f), hi(-1e9f);
    // The near fill is the last batch, so its vertices run to the end of the list.
    for (size_t i = list.batches[2].first_vertex; i < list.vertices.size(); ++i) {
        const glm::vec4 clip = list.view_projection * glm::vec4(list.vertices[i].position, 1.0f);
        const glm::vec2 ndc = glm::vec2(clip) / clip.w;
        // Clip space has y up and pixels have y down, hence the flipped sign: ndc y of 1 lands on
        // row 0, and ndc (0, 0) on pixel (200, 150).
        const glm::vec2 px{(ndc.x * 0.5f + 0.5f) * screen.x, (0.5f - ndc.y * 0.5f) * screen.y};
        lo = glm::min(lo, px);
        hi = glm::max(hi, px);
    }
    const Vec2 want = camera->project(near_label->global_position(), screen);
    EXPECT_NEAR((lo.x + hi.x) * 0.5f, want.x, 0.5f);
    EXPECT_NEAR((lo.y + hi.y) * 0.5f, want.y, 0.5f);

    // Without a camera nothing is drawn.
    Node3D bare("Bare");
    add(&bare, "lonely", {0, 0, 0}, far_fill);
    world.root = &bare;
    // The list still holds the vertices of the first build, so this also checks that a build with
    // no camera empties it.
    build_label_draw_list(world, 1.0f, list);
    EXPECT_TRUE(list.vertices.empty());
}

}  // namespace
}  // namespace engine
