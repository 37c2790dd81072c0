/*
 * Checks the vertices, indices and batches that CanvasTessellator produces, and the polygon
 * triangulation used for filled outlines. Shapes are recorded into a DrawList and turned into
 * triangles by tessellate(), which runs begin() and add(). The tests for composed transforms,
 * large scenes and storage reuse create a node tree instead and call build(), which reaches the
 * items' _draw() overrides. Shapes are mainly judged by total area and bounding box, so their
 * triangle layout may change freely, while the stroke, transform and text tests pin vertex order
 * as well. BoxFont supplies glyph boxes of fixed size, so text positions can be worked out by
 * hand.
 */
#include "engine/ui/canvas_tessellator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "canvas_test_util.h"
#include "engine/core/node.h"
#include "engine/gfx/texture.h"
#include "engine/ui/canvas_item.h"
#include "engine/ui/canvas_layer.h"

namespace {

using canvas_test::alpha_area;
using canvas_test::BoxFont;
using canvas_test::covered_area;
using canvas_test::used_bounds;
using engine::BlendMode;
using engine::CanvasBatch;
using engine::CanvasItem;
using engine::CanvasLayer;
using engine::CanvasTessellator;
using engine::Color;
using engine::DrawList;
using engine::Node;
using engine::Rect2;
using engine::Transform2D;
using engine::Vec2;

constexpr float PI = std::numbers::pi_v<float>;
// Alpha is 1 in all three, so alpha_area() gives the plain area for a solid shape and any loss
// comes from feathered edges alone.
const Color RED{1, 0, 0, 1}, GREEN{0, 1, 0, 1}, BLUE{0, 0, 1, 1};

// Position and size are compared one by one, so a failure shows which side is off; `what` puts the
// case name in the message.
void expect_rect_near(const Rect2& got, const Rect2& want, float tol, const std::string& what) {
    EXPECT_NEAR(got.position.x, want.position.x, tol) << what;
    EXPECT_NEAR(got.position.y, want.position.y, tol) << what;
    EXPECT_NEAR(got.size.x, want.size.x, tol) << what;
    EXPECT_NEAR(got.size.y, want.size.y, tol) << what;
}

// begin() comes before add(), and the result can be read straight after add(). The tessellator is
// returned by value, so it outlives the local list it was filled from.
CanvasTessellator tessellate(const DrawList& list, const Transform2D& t = {}) {
    CanvasTessellator tess;
    tess.begin();
    tess.add(list, t);
    return tess;
}

// Every primitive covers the area it should (feathered edges counted by their alpha) and
// reaches exactly as far as it should; degenerate input draws nothing.
TEST(CanvasTessellator, PrimitivesCoverTheirAreaAndBounds) {
    const std::vector<Vec2> l_shape{{0, 0}, {20, 0}, {20, 10}, {10, 10}, {10, 20}, {0, 20}};
    // Stroked with width 2, the mitre puts the outer corner at (11, -1) and the inner one at (9,
    // 1). Each segment is then a trapezoid with sides 11 and 9 and width 2, which is 20, so the
    // two make 40.
    const std::vector<Vec2> corner{{0, 0}, {10, 0}, {10, 10}};
    const std::vector<Vec2> square{{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    auto tex = engine::Texture::create(engine::Image(4, 4, Color::white()));
    struct Case {
        std::string name;
        std::function<void(DrawList&)> record;
        double area;
        // The comparison adds 1e-6 to this, so a case may give 0 here and still allow for
        // rounding.
        double area_tol;
        Rect2 bounds;  // ignored when area is 0
        float bounds_tol = 1e-3f;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Case cases[] = {
        {"rect",
         [](DrawList& l) {
             l.rect({10, 20, 30, 40}, RED);
         },
         1200,
         1e-3,
         {10, 20, 30, 40}},
        {"rect with negative size",
         [](DrawList& l) {
             l.rect({40, 60, -30, -40}, RED);
         },
         1200,
         1e-3,
         {10, 20, 30, 40}},
        {"outline centred on the edges",
         [](DrawList& l) {
             // Half the width lies on either side of each edge: the 20 px square grows to 22
             // outside and shrinks to 18 inside, leaving 484 - 324 = 160.
             l.rect_outline({10, 10, 20, 20}, RED, 2);
         },
         22 * 22 - 18 * 18,
         1e-3,
         {9, 9, 22, 22}},
        {"outline wider than the rect fills it",
         [](DrawList& l) {
             // The inner size would be 4 - 6 = -2, so there is no hole. What remains is the outer
             // square, 4 + 6 = 10 on a side with area 100, and no part of it may be counted twice.
             l.rect_outline({0, 0, 4, 4}, RED, 6);
         },
         100,
         1e-3,
         {-3, -3, 10, 10}},
        {"line",
         [](DrawList& l) {
             l.line({0, 0}, {10, 0}, RED, 4);
         },
         40,
         1e-3,
         {0, -2, 10, 4}},
        {"thin line is one pixel",
         [](DrawList& l) {
             // The width of 0.25 is raised to 1, which gives an area of 10 rather than 2.5 and
             // reaches half a pixel to either side.
             l.line({0, 0}, {10, 0}, RED, 0.25f);
         },
         10,
         1e-3,
         {0, -0.5f, 10, 1}},
        {"antialiased line keeps its coverage",
         [](DrawList& l) {
             // The opaque core is 2 px wide and a 1 px feather lies on each side. That gives 10 *
             // 2 for the core plus 10 * 1 * 0.5 for each feather, 30 in all, as for a hard line of
             // width 3, while the bounds grow to 4 px.
             l.line({0, 0}, {10, 0}, RED, 3, true);
         },
         30,
         1e-3,
         {0, -2, 10, 4}},
        {"mitred corner", [&](DrawList& l) { l.polyline(corner, RED, 2); }, 40, 1e-3, {0, -1, 11, 11}},
        {"closed square",
         [&](DrawList& l) { l.polyline(square, RED, 2, true); },
         12 * 12 - 8 * 8,
         1e-3,
         {-1, -1, 12, 12}},
        {"circle",
         [](DrawList& l) {
             // A polygon inscribed in the circle falls short of its area; with equal sides it
             // needs at least 19 of them to stay within 2%. The bounds keep the tight default
             // tolerance, so there must be vertices at, or extremely near, the four axis points.
             l.circle({50, 50}, 10, RED);
         },
         PI * 100,
         PI * 100 * 0.02,
         {40, 40, 20, 20}},
        // The ends are cut square to the end chords, a little off the axes.
        {"quarter arc",
         [](DrawList& l) {
             l.arc({0, 0}, 10, 0, PI / 2, 16, RED, 2);
         },
         PI / 2 * 10 * 2,
         0.3,
         {0, 0, 11, 11},
         0.1f},
        {"concave polygon", [&](DrawList& l) { l.polygon(l_shape, RED); }, 300, 1e-3, {0, 0, 20, 20}},
        {"textured rect",
         [&](DrawList& l) {
             l.texture_rect(tex, {5, 5, 10, 10});
         },
         100,
         1e-3,
         {5, 5, 10, 10}},
        {"zero-size rect",
         [](DrawList& l) {
             l.rect({5, 5, 0, 10}, RED);
         },
         0,
         0,
         {}},
        {"NaN rect",
         [&](DrawList& l) {
             l.rect({nan, 0, 10, 10}, RED);
         },
         0,
         0,
         {}},
        {"line of one point",
         [](DrawList& l) {
             l.line({3, 3}, {3, 3}, RED, 2);
         },
         0,
         0,
         {}},
        {"arc of one point",
         [](DrawList& l) {
             l.arc({0, 0}, 10, 0, 1, 1, RED, 2);
         },
         0,
         0,
         {}},
        {"circle of radius 0",
         [](DrawList& l) {
             l.circle({0, 0}, 0, RED);
         },
         0,
         0,
         {}},
        {"circle outline of 2 points",
         [](DrawList& l) {
             l.circle_outline({0, 0}, 5, 2, RED);
         },
         0,
         0,
         {}},
        {"polygon of two points",
         [](DrawList& l) {
             l.polygon(std::vector<Vec2>{{0, 0}, {5, 5}}, RED);
         },
         0,
         0,
         {}},
        {"texture rect without texture",
         [](DrawList& l) {
             l.texture_rect(nullptr, {0, 0, 5, 5});
         },
         0,
         0,
         {}},
    };
    for (const Case& c : cases) {
        DrawList list;
        c.record(list);
        const CanvasTessellator t = tessellate(list);
        // Areas are added triangle by triangle, so overlapping triangles count twice and show up
        // as too much area, just as gaps show up as too little.
        EXPECT_NEAR(alpha_area(t), c.area, c.area_tol + 1e-6) << c.name;
        // Area alone would accept triangles that are flat or fully transparent. Degenerate input
        // must add no indices and no batch, and the bounds are not compared.
        if (c.area == 0) {
            EXPECT_TRUE(t.indices().empty()) << c.name;
            EXPECT_TRUE(t.batches().empty()) << c.name;
        } else {
            expect_rect_near(used_bounds(t), c.bounds, c.bounds_tol, c.name);
        }
    }
}

TEST(CanvasTessellator, StrokesFollowTheirPointsAndColours) {
    // Per-point colours: each point's pair of vertices carries its own colour.
    {
        DrawList list;
        list.polyline_colors(std::vector<Vec2>{{0, 0}, {10, 0}, {20, 0}},
                             std::vector<Color>{RED, GREEN, BLUE}, 2);
        const CanvasTessellator t = tessellate(list);
        // Two vertices for each of three points: neighbouring segments share the pair at their
        // joint. The count is asserted because the loop below indexes up to 5.
        ASSERT_EQ(t.vertices().size(), 6u);
        const Color want[] = {RED, RED, GREEN, GREEN, BLUE, BLUE};
        for (size_t i = 0; i < 6; ++i) EXPECT_EQ(t.vertices()[i].color, want[i]) << i;
        EXPECT_EQ(t.indices().size(), 12u);  // two segments
    }
    // An arc of n points: n pairs of vertices at radius r +- w/2, n - 1 segments.
    {
        DrawList list;
        list.arc({50, 50}, 10, 0, PI, 8, RED, 2);
        const CanvasTessellator t = tessellate(list);
        ASSERT_EQ(t.vertices().size(), 16u);
        EXPECT_EQ(t.indices().size(), 7u * 6u);
        for (size_t i = 0; i < 16; ++i) {
            const float r = t.vertices()[i].pos.distance_to({50, 50});
            // The pairs are not exactly at 9 and 11. Points are pi / 7 apart, so a joint's mitre
            // stretches the half width to 1 / cos(pi / 14), about 1.026, and the ends are cut
            // square to their chords.
            EXPECT_TRUE(std::abs(r - 11) < 0.2f || std::abs(r - 9) < 0.2f) << i << " at radius " << r;
        }
        // The first point lies at angle 0, the last at pi (through +y, clockwise on screen).
        EXPECT_NEAR(t.vertices()[0].pos.x + t.vertices()[1].pos.x, 2 * 60.0f, 1e-3f);
        // A point's two vertices are offset equally in opposite directions, so their sum is twice
        // the point whatever the angle of the cut. This holds without knowing which of them is the
        // outer one.
        EXPECT_NEAR(t.vertices()[14].pos.x + t.vertices()[15].pos.x, 2 * 40.0f, 1e-3f);
        // Vertex 8 belongs to point 4, at angle 4 * pi / 7, near the middle of the arc. A sweep in
        // the other direction would put it above the centre, at y below 50.
        EXPECT_GT(t.vertices()[8].pos.y, 50.0f);
    }
    // A circle outline of n points is closed: n segments.
    {
        DrawList list;
        list.circle_outline({0, 0}, 20, 12, BLUE, 1);
        const CanvasTessellator t = tessellate(list);
        // The closing segment goes back to the first pair of vertices instead of adding a copy of
        // it: 12 points give 24 vertices but 12 segments, where an open arc would have 11.
        EXPECT_EQ(t.vertices().size(), 24u);
        EXPECT_EQ(t.indices().size(), 12u * 6u);
    }
    // Antialiased: the outer vertices of each point are transparent, the core ones opaque.
    {
        DrawList list;
        list.line({0, 0}, {10, 0}, GREEN, 4, true);
        const CanvasTessellator t = tessellate(list);
        // Four vertices for each end of the line, ordered across the stroke: outer edge, core,
        // core, outer edge. Hence the pattern that repeats with i % 4.
        ASSERT_EQ(t.vertices().size(), 8u);
        const float alpha[] = {0, 1, 1, 0};
        for (size_t i = 0; i < 8; ++i) EXPECT_EQ(t.vertices()[i].color.a, alpha[i % 4]) << i;
        EXPECT_NEAR(std::abs(t.vertices()[0].pos.y), 2.5f, 1e-4f);  // core 1.5 + 1 px feather
        EXPECT_NEAR(std::abs(t.vertices()[1].pos.y), 1.5f, 1e-4f);
    }
    // Per-vertex polygon colours stay on their vertices.
    {
        DrawList list;
        list.polygon_colors(std::vector<Vec2>{{0, 0}, {10, 0}, {0, 10}},
                            std::vector<Color>{RED, GREEN, BLUE});
        const CanvasTessellator t = tessellate(list);
        ASSERT_EQ(t.vertices().size(), 3u);
        // The vertices keep the order in which the points were given; only the indices depend on
        // how the polygon is cut up.
        EXPECT_EQ(t.vertices()[1].color, GREEN);
        EXPECT_EQ(t.vertices()[2].pos, (Vec2{0, 10}));
        EXPECT_EQ(t.vertices()[2].color, BLUE);
    }
}

// Adds the cross products of neighbouring points, with the modulo closing the outline, and halves
// the total. A square of side 10 from the origin gives 0 + 100 + 100 + 0 = 200, so 100. The sign
// depends on the winding and is dropped, so both directions give the same area.
double shoelace(const std::vector<Vec2>& p) {
    double a = 0;
    for (size_t i = 0; i < p.size(); ++i) a += p[i].cross(p[(i + 1) % p.size()]);
    return std::abs(a) * 0.5;
}

std::vector<Vec2> reversed(std::vector<Vec2> p) {
    return {p.rbegin(), p.rend()};
}

TEST(TriangulatePolygon, ConcaveShapesAreCoveredExactly) {
    const std::vector<Vec2> l_shape{{0, 0}, {20, 0}, {20, 10}, {10, 10}, {10, 20}, {0, 20}};
    std::vector<Vec2> star;
    // Ten points 36 degrees apart take radius 10 at even and 4 at odd indices, which makes five
    // tips with a concave corner between each two.
    for (int i = 0; i < 10; ++i) star.push_back(Vec2::from_angle(2 * PI * i / 10) * (i % 2 ? 4.0f : 10.0f));
    const std::vector<Vec2> comb{{0, 0},   {30, 0},  {30, 20}, {25, 20}, {25, 5}, {20, 5},
                                 {20, 20}, {10, 20}, {10, 5},  {5, 5},   {5, 20}, {0, 20}};
    const std::vector<Vec2> with_collinear{{0, 0}, {5, 0}, {10, 0}, {10, 10}, {0, 10}};
    struct Case {
        std::string name;
        std::vector<Vec2> points;
        // A simple polygon of n corners splits into n - 2 triangles when no corner is dropped: 6
        // give 4 for the L shape and 10 give 8 for the star.
        size_t triangles;  // 0: do not check the count
    };
    const Case cases[] = {
        {"L shape", l_shape, 4},
        {"L shape, other winding", reversed(l_shape), 4},
        {"star", star, 8},
        {"comb", comb, 0},  // clipping may meet collinear runs and drop them      {"square with a collinear
                            // point", with_collinear, 0},
    };
    for (const Case& c : cases) {
        std::vector<uint32_t> tris;
        ASSERT_TRUE(engine::triangulate_polygon(c.points, tris)) << c.name;
        ASSERT_EQ(tris.size() % 3, 0u) << c.name;
        if (c.triangles) {
            EXPECT_EQ(tris.size() / 3, c.triangles) << c.name;
        }
        double sum = 0;
        for (size_t k = 0; k < tris.size(); k += 3) {
            ASSERT_LT(tris[k + 2], c.points.size()) << c.name;
            const float area =
                canvas_test::tri_area(c.points[tris[k]], c.points[tris[k + 1]], c.points[tris[k + 2]]);
            // tri_area() returns an absolute value, so this rejects flat triangles but says
            // nothing about their winding.
            EXPECT_GT(area, 0.0f) << c.name;
            sum += area;
        }
        // Triangles of positive area summing to the polygon's area cannot overlap or leave gaps.
        EXPECT_NEAR(sum, shoelace(c.points), 1e-3) << c.name;
    }
}

TEST(TriangulatePolygon, DegenerateInputsAreRefusedWithoutOutput) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        std::string name;
        std::vector<Vec2> points;
    };
    // The figure eight has enough distinct points and no three neighbours in a line. Its cross
    // products are 0, -100, 100 and 0, so the two halves cancel and the signed area is 0.
    const Case cases[] = {
        {"empty", {}},
        {"two points", {{0, 0}, {1, 1}}},
        {"collinear", {{0, 0}, {5, 0}, {10, 0}}},
        {"one point repeated", {{3, 3}, {3, 3}, {3, 3}, {3, 3}}},
        {"NaN", {{0, 0}, {10, 0}, {nan, 10}}},
        {"infinity", {{0, 0}, {inf, 0}, {0, 10}}},
        {"figure eight of zero area", {{0, 0}, {10, 10}, {10, 0}, {0, 10}}},
    };
    for (const Case& c : cases) {
        std::vector<uint32_t> tris{7, 7, 7};  // what was there stays untouched
        EXPECT_FALSE(engine::triangulate_polygon(c.points, tris)) << c.name;
        EXPECT_EQ(tris, (std::vector<uint32_t>{7, 7, 7})) << c.name;
        // The same points also go through the drawing path, where a refused polygon must leave
        // nothing to draw.
        DrawList list;
        list.polygon(c.points, RED);
        EXPECT_TRUE(tessellate(list).indices().empty()) << c.name;
    }
    // A self-intersecting outline with area either fails or yields well-formed triangles.
    const std::vector<Vec2> crossed{{0, 0}, {20, 0}, {0, 10}, {20, 20}, {0, 30}, {-5, 15}};
    std::vector<uint32_t> tris;
    // Either outcome is accepted, since the outline has no single correct filling. Only the form
    // of the result is fixed: whole triangles with indices in range, or an output that is still
    // empty.
    if (engine::triangulate_polygon(crossed, tris)) {
        EXPECT_EQ(tris.size() % 3, 0u);
        for (uint32_t i : tris) EXPECT_LT(i, crossed.size());
    } else {
        EXPECT_TRUE(tris.empty());
    }
}

TEST(CanvasTessellator, DrawTransformComposesWithItemAndLayerTransforms) {
    Node root;
    auto* layer = root.emplace_child<CanvasLayer>("hud", 1);
    layer->set_offset({100, 0});
    struct Probe : CanvasItem {
        void _draw(DrawList& l) override {
            l.set_transform(Transform2D::translation({10, 0}));
            l.rect({0, 0, 1, 1}, RED);
            // Replaces the draw transform; does not add to it.
            l.set_transform(Transform2D::translation({0, 5}));
            l.rect({0, 0, 1, 1}, GREEN);
        }
    };
    auto* item = layer->emplace_child<Probe>();
    item->set_position({50, 50});
    item->set_rotation(PI / 2);
    item->set_scale({2, 2});

    CanvasTessellator t;
    t.build(root);
    ASSERT_EQ(t.vertices().size(), 8u);
    // (0,0) -> draw (10,0) -> scaled (20,0) -> rotated (0,20) -> placed (50,70) -> layer (150,70).
    const Vec2 want[] = {{150, 70}, {150, 72}, {148, 72}, {148, 70},   // first rect
                         {140, 50}, {140, 52}, {138, 52}, {138, 50}};  // second: (0,5) -> (-10,0)
    // The corners run (0,0), (1,0), (1,1), (0,1) in the rect's own space. For (1,1) in the first
    // rect: draw (11,1), scaled (22,2), rotated (-2,22), placed (48,72), layer (148,72).
    for (size_t i = 0; i < 8; ++i) {
        EXPECT_NEAR(t.vertices()[i].pos.x, want[i].x, 1e-3f) << i;
        EXPECT_NEAR(t.vertices()[i].pos.y, want[i].y, 1e-3f) << i;
    }
    // The item reports the same transform that drawing used.
    EXPECT_NEAR(item->screen_transform().xform({10, 0}).x, 150, 1e-3f);
    // global_transform() stops short of the layer, so x lacks the layer's offset of 100 that
    // screen_transform() includes.
    EXPECT_NEAR(item->global_transform().xform({10, 0}).x, 50, 1e-3f);
}

TEST(CanvasTessellator, ThinLinesStayOnePixelUnderScaling) {
    DrawList list;
    list.line({0, 0}, {10, 0}, RED, 0.1f);
    // Scaled down by 2: the stroke is 1 screen pixel wide and 5 long.
    const CanvasTessellator t = tessellate(list, Transform2D::scaling({0.5f, 0.5f}));
    // The minimum width applies after the transform. If it were applied in local units, the stroke
    // would shrink to half a pixel and cover 2.5 instead of 5.
    EXPECT_NEAR(covered_area(t), 5.0, 1e-3);
}

TEST(CanvasBatching, TwoThousandSolidShapesInOneLayerAreOneBatch) {
    Node root;
    auto* layer = root.emplace_child<CanvasLayer>("ui", 3);
    // Mixes four kinds of solid shape, one of them antialiased. Feathering is carried by vertex
    // alpha, so it needs no state of its own and must not split the batch.
    struct Shapes : CanvasItem {
        int kind = 0;
        void _draw(DrawList& l) override {
            switch (kind % 4) {
                case 0:
                    l.rect({0, 0, 4, 4}, RED);
                    break;
                case 1:
                    l.line({0, 0}, {4, 4}, GREEN, 2, true);
                    break;
                case 2:
                    l.circle({2, 2}, 2, BLUE);
                    break;
                default:
                    l.rect_outline({0, 0, 4, 4}, RED, 1);
                    break;
            }
        }
    };
    for (int i = 0; i < 2000; ++i) {
        auto* s = layer->emplace_child<Shapes>();
        s->kind = i;
        // Lays the items out in 50 columns and 40 rows, 5 px apart. Item 123 is in column 23 of
        // row 2, at (115, 10); i / 50 is an integer division.
        s->set_position({static_cast<float>(i % 50) * 5, static_cast<float>(i / 50) * 5});
    }
    CanvasTessellator t;
    t.build(root);
    ASSERT_EQ(t.batches().size(), 1u);
    EXPECT_EQ(t.batches()[0].first_index, 0u);
    EXPECT_EQ(t.batches()[0].index_count, t.indices().size());
    EXPECT_EQ(t.batches()[0].texture, nullptr);
    // Only the canvas items are counted, not the root or the layer.
    EXPECT_EQ(t.items_drawn(), 2000);
}

TEST(CanvasBatching, StateChangesStartNewBatches) {
    // Both textures have the same size and pixels, so a batch that splits between them does so
    // because they are different objects.
    auto tex_a = engine::Texture::create(engine::Image(2, 2, Color::white()));
    auto tex_b = engine::Texture::create(engine::Image(2, 2, Color::white()));
    auto program = engine::ShaderProgram::from_text(
        "test/fill", "#stage vertex\nvoid main(){}\n#stage fragment\nvoid main(){}\n");
    auto font = std::make_shared<BoxFont>();
    struct Case {
        std::string name;
        std::function<void(DrawList&)> record;
        // The length is also the expected number of batches; nullptr stands for a batch without a
        // texture, solid or shader.
        std::vector<const engine::Texture*> textures;  // per batch
    };
    // One object handed to several rects, so that differing parameters cannot be what splits a
    // batch.
    const auto shared_params = std::make_shared<const engine::ShaderParams>();
    const engine::ShaderCache cached{0.5f, 15.0f};
    const Case cases[] = {
        {"solids join a textured run on either side",
         [&](DrawList& l) {
             // The batch opens without a texture and takes on tex_a when the textured rect
             // arrives. This works because solid vertices carry a UV marker of their own and can
             // be drawn with any texture bound.
             l.rect({0, 0, 1, 1}, RED);
             l.texture_rect(tex_a, {0, 0, 2, 2});
             l.line({0, 0}, {4, 4}, GREEN, 2, true);
             l.texture_rect(tex_a, {2, 0, 2, 2});
             l.rect({0, 0, 1, 1}, RED);
         },
         {tex_a.get()}},
        {"a second texture starts a batch; solids stay with the current one",
         [&](DrawList& l) {
             l.texture_rect(tex_a, {0, 0, 2, 2});
             l.rect({0, 0, 1, 1}, RED);
             l.texture_rect(tex_b, {0, 0, 2, 2});
             l.circle({5, 5}, 3, BLUE);
         },
         {tex_a.get(), tex_b.get()}},
        {"outlined text: outline atlas then fill atlas",
         [&](DrawList& l) {
             engine::TextStyle st;
             st.size_px = 10;
             st.outline_px = 2;
             l.text(font, {0, 20}, "abc", st);
         },
         {font->outline_atlas.get(), font->fill_atlas.get()}},
        {"shader rect between solids",
         [&](DrawList& l) {
             // A solid cannot join a shader batch, and the last rect cannot go back to the first
             // batch either, because that would change the drawing order.
             l.rect({0, 0, 1, 1}, RED);
             l.shader_rect(program, {0, 0, 8, 8});
             l.rect({0, 0, 1, 1}, RED);
         },
         {nullptr, nullptr, nullptr}},
        {"shader rects of one program and parameters share a batch",
         [&](DrawList& l) {
             l.shader_rect(program, {0, 0, 8, 8}, shared_params);
             l.shader_rect(program, {8, 0, 8, 8}, shared_params);
         },
         {nullptr}},
        {"a cached shader rect is alone in its batch, each drawn from its own picture",
         [&](DrawList& l) {
             l.shader_rect(program, {0, 0, 8, 8}, shared_params, Color::white(), cached);
             l.shader_rect(program, {8, 0, 8, 8}, shared_params, Color::white(), cached);
             // Same program and parameters as the two before it but no cache, so it may not join
             // the cached batch it follows.
             l.shader_rect(program, {16, 0, 8, 8}, shared_params);
         },
         {nullptr, nullptr, nullptr}},
    };
    for (const Case& c : cases) {
        DrawList list;
        c.record(list);
        const CanvasTessellator t = tessellate(list);
        ASSERT_EQ(t.batches().size(), c.textures.size()) << c.name;
        uint32_t next = 0;
        for (size_t i = 0; i < c.textures.size(); ++i) {
            EXPECT_EQ(t.batches()[i].texture, c.textures[i]) << c.name << " batch " << i;
            EXPECT_EQ(t.batches()[i].first_index, next) << c.name;  // contiguous, in order
            next += t.batches()[i].index_count;
        }
        // Together with the check on first_index, this shows that the batches cover the whole
        // index buffer with no gap or overlap.
        EXPECT_EQ(next, t.indices().size()) << c.name;
    }
    // Solid vertices are marked untextured; textured ones keep their coordinates.
    {
        DrawList list;
        list.rect({0, 0, 1, 1}, RED);
        list.texture_rect(tex_a, {0, 0, 2, 2}, Color::white(), Rect2{1, 0, 1, 2});
        const CanvasTessellator t = tessellate(list);
        EXPECT_EQ(t.vertices()[0].uv,
                  (Vec2{engine::CanvasVertex::UNTEXTURED, engine::CanvasVertex::UNTEXTURED}));
        // Vertices 0 to 3 belong to the solid rect, so the textured one starts at 4. Its source
        // region starts at x = 1 and is 1 by 2 texels in a 2 by 2 texture, so UVs run from (0.5,
        // 0) to (1, 1) at the opposite corner, vertex 6.
        EXPECT_EQ(t.vertices()[4].uv, (Vec2{0.5f, 0}));
        EXPECT_EQ(t.vertices()[6].uv, (Vec2{1, 1}));
    }
    // The material batch carries its program and parameters.
    DrawList list;
    engine::ShaderParams params;
    params.set("intensity", 0.4);
    list.shader_rect(program, {0, 0, 8, 8}, params);
    const CanvasTessellator t = tessellate(list);
    ASSERT_EQ(t.batches().size(), 1u);
    EXPECT_EQ(t.batches()[0].material, program.get());
    ASSERT_NE(t.batches()[0].params, nullptr);
    EXPECT_NE(t.batches()[0].params->get("intensity"), nullptr);
    // Without a source region, a shader rect's UVs span 0 to 1; vertex 2 is the corner opposite
    // the first.
    EXPECT_EQ(t.vertices()[2].uv, (Vec2{1, 1}));
    EXPECT_FALSE(t.batches()[0].cache.enabled());
    {
        DrawList cached_list;
        cached_list.shader_rect(program, {0, 0, 8, 8}, shared_params, Color::white(), cached);
        const CanvasTessellator c = tessellate(cached_list);
        ASSERT_EQ(c.batches().size(), 1u);
        EXPECT_EQ(c.batches()[0].cache, cached) << "the batch says how its picture is kept";
        EXPECT_EQ(c.batches()[0].index_count, 6u);
    }

    // Clip and blend are part of the batch state too.
    DrawList one;
    one.rect({0, 0, 4, 4}, RED);
    CanvasTessellator s;
    s.begin();
    // The same list is added four times, so the batches can differ only through the arguments: no
    // clip, a clip, the same clip again, and that clip with another blend mode. The second and
    // third adds merge into 2 * 6 = 12 indices, which leaves three batches.
    s.add(one, {});
    s.add(one, {}, Color::white(), Rect2{0, 0, 2, 2});
    s.add(one, {}, Color::white(), Rect2{0, 0, 2, 2});
    s.add(one, {}, Color::white(), Rect2{0, 0, 2, 2}, BlendMode::ADDITIVE);
    ASSERT_EQ(s.batches().size(), 3u);
    EXPECT_FALSE(s.batches()[0].clipped);
    EXPECT_TRUE(s.batches()[1].clipped);
    EXPECT_EQ(s.batches()[1].index_count, 12u);
    EXPECT_EQ(s.batches()[2].blend, BlendMode::ADDITIVE);
}

TEST(CanvasText, ShadowThenOutlineThenFillAroundTheBaseline) {
    const Color fill{1, 1, 0, 1}, outline{0, 0, 0, 1}, shadow{0, 0, 0, 0.5f};
    struct Case {
        std::string name;
        int outline_px;
        bool shadow;
        std::vector<Color> quad_colors;  // one per glyph quad, in drawing order
        // The shadow uses the same atlas as the shape it copies. With no outline that is the fill
        // atlas, so shadow and fill share a batch; with an outline, shadow and outline share the
        // outline atlas and the fill needs a second batch.
        size_t batches;
    };
    const Case cases[] = {
        {"fill only", 0, false, {fill, fill}, 1},
        {"outline", 2, false, {outline, outline, fill, fill}, 2},
        {"shadow", 0, true, {shadow, shadow, fill, fill}, 1},
        {"shadow and outline", 2, true, {shadow, shadow, outline, outline, fill, fill}, 2},
    };
    for (const Case& c : cases) {
        auto font = std::make_shared<BoxFont>();
        engine::TextStyle st;
        st.size_px = 10;
        st.color = fill;
        st.outline_px = c.outline_px;
        st.outline_color = outline;
        if (c.shadow) {
            st.shadow_offset = {1, 2};
            st.shadow_color = shadow;
        }
        DrawList list;
        list.text(font, {100, 50}, "ab", st);
        const CanvasTessellator t = tessellate(list);
        ASSERT_EQ(t.vertices().size(), c.quad_colors.size() * 4) << c.name;
        for (size_t q = 0; q < c.quad_colors.size(); ++q)
            EXPECT_EQ(t.vertices()[q * 4].color, c.quad_colors[q]) << c.name << " quad " << q;
        EXPECT_EQ(t.batches().size(), c.batches) << c.name;
        // The last quad is the second glyph's fill: 5 px wide, 10 px high, standing on the baseline.
        const size_t last = t.vertices().size() - 4;
        // At size 10 each box is 5 px wide, so the second glyph starts at 100 + 5 and spans y from
        // 50 - 10 up to the baseline at 50. The outline must not move or grow the fill.
        EXPECT_EQ(t.vertices()[last].pos, (Vec2{105, 40})) << c.name;
        EXPECT_EQ(t.vertices()[last + 2].pos, (Vec2{110, 50})) << c.name;
        if (c.shadow) {
            // The shadow takes the outlined shape when there is an outline, offset by (1, 2).
            const float grow = static_cast<float>(c.outline_px);
            // With an outline of 2, the first shadow box starts at 100 - 2 + 1 = 99 and 50 - 10 -
            // 2 + 2 = 40.
            EXPECT_EQ(t.vertices()[0].pos, (Vec2{101 - grow, 42 - grow})) << c.name;
        }
    }
}

TEST(CanvasTessellator, SteadyFramesReuseTheirStorage) {
    Node root;
    struct Busy : CanvasItem {
        // Kept in the item rather than made in _draw(), so each frame uses the same font and
        // atlases and the frames are alike.
        std::shared_ptr<BoxFont> font = std::make_shared<BoxFont>();
        void _draw(DrawList& l) override {
            for (int i = 0; i < 100; ++i) l.rect({static_cast<float>(i), 0, 1, 1}, RED);
            l.polygon(std::vector<Vec2>{{0, 0}, {20, 0}, {20, 10}, {10, 10}, {10, 20}, {0, 20}}, GREEN);
            l.arc({0, 0}, 5, 0, 3, 12, BLUE, 2, true);
            engine::TextStyle st;
            st.outline_px = 1;
            l.text(font, {0, 40}, "steady", st);
        }
    };
    root.emplace_child<Busy>();
    CanvasTessellator t;
    t.build(root);
    t.build(root);
    // The addresses are taken after two builds, so growth while the buffers find their size does
    // not count. From here on a changed address means that a buffer was allocated again.
    const auto* v = t.vertices().data();
    const auto* i = t.indices().data();
    const auto* b = t.batches().data();
    const size_t vertex_count = t.vertices().size();
    for (int frame = 0; frame < 3; ++frame) {
        t.build(root);
        EXPECT_EQ(t.vertices().data(), v);
        EXPECT_EQ(t.indices().data(), i);
        EXPECT_EQ(t.batches().data(), b);
        // Equal addresses prove little if a frame produced less, so the amount of geometry is
        // compared as well.
        EXPECT_EQ(t.vertices().size(), vertex_count);
    }
}

}  // namespace
