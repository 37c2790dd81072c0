// Transform3D, Euler order, Node3D transforms and visibility, look_at, and bounds of subtrees.
#include "engine/render/node3d.h"

#include <cmath>
#include <ostream>

#include <gtest/gtest.h>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/render/mesh_instance.h"
#include "engine/render/multimesh.h"
#include "engine/render/primitives.h"
#include "tests/engine/render/mesh_checks.h"

namespace engine {
namespace {

// Takes the upper 3x3 of glm's own rotation, with the angle in radians, so the Euler tests have a
// reference that does not pass through basis_from_euler.
glm::mat3 rot(float angle, const glm::vec3& axis) {
    return glm::mat3(glm::rotate(glm::mat4(1.0f), angle, axis));
}

// Looks at all nine basis entries and the origin, because a single NaN or infinity in one entry
// spoils every point transformed later.
bool finite(const Transform3D& t) {
    for (int c = 0; c < 3; ++c) {
        for (int r = 0; r < 3; ++r) {
            if (!std::isfinite(t.basis[c][r])) return false;
        }
    }
    return std::isfinite(t.origin.x) && std::isfinite(t.origin.y) && std::isfinite(t.origin.z);
}

TEST(Euler, YawTurnsZAndXAsTheMapsExpect) {
    // At 1.5707964 the expected images are +z to (1, 0, 0) and +x to (0, 0, -1). The angles 0.5
    // and -1 tell a sign slip apart from a sine and cosine swap.
    for (float psi : {0.0f, 0.5f, 1.5707964f, 2.5f, -1.0f, 3.14159265f}) {
        const glm::mat3 b = basis_from_euler({0.0f, psi, 0.0f});
        EXPECT_TRUE(approx_equal(b * glm::vec3(0, 0, 1), {std::sin(psi), 0, std::cos(psi)})) << psi;
        EXPECT_TRUE(approx_equal(b * glm::vec3(1, 0, 0), {std::cos(psi), 0, -std::sin(psi)})) << psi;
    }
}

TEST(Euler, ComposesYThenXThenZAndRoundTrips) {
    const glm::vec3 X(1, 0, 0), Y(0, 1, 0), Z(0, 0, 1);
    // The last two cases pitch by a quarter turn either way. There the Y and Z turns share one
    // axis, so only a combination of the two angles can be recovered and the angles themselves
    // cannot be compared.
    const glm::vec3 cases[] = {{0.3f, 0.0f, 0.0f},   {0.0f, 0.0f, -0.7f},      {0.4f, 1.2f, -0.9f},
                               {-1.2f, 2.9f, 0.25f}, {1.5707964f, 0.6f, 0.0f}, {-1.5707964f, -2.0f, 0.0f}};
    for (const glm::vec3& r : cases) {
        // Matrix products act from the right, so a vector is turned about Z first, then X, then Y.
        // Any other order gives a different matrix as soon as two angles are non-zero.
        const glm::mat3 want = rot(r.y, Y) * rot(r.x, X) * rot(r.z, Z);
        const glm::mat3 got = basis_from_euler(r);
        EXPECT_TRUE(approx_equal(got, want)) << test::str(r);
        // Angles read back may differ (poles, whole turns) but rebuild the same rotation.
        EXPECT_TRUE(approx_equal(basis_from_euler(euler_from_basis(got)), got, 1e-4f)) << test::str(r);
    }
}

TEST(Transform3D, InverseNormalsAndDegenerateBases) {
    glm::mat3 shear(1.0f);
    // glm indexes by column, so this is the image of +z. The determinant stays 1, which keeps the
    // basis invertible although its axes are no longer perpendicular.
    shear[2] = {0.5f, -0.25f, 1.0f};
    const Transform3D cases[] = {
        Transform3D::from_components({1, 2, 3}, {0.2f, -0.4f, 1.0f}, {2, 3, 0.5f}),
        Transform3D(shear, {-4, 0, 1}),
        Transform3D::from_scale({-1, 2, 1}).translated({0, 5, 0}),
        Transform3D::from_scale({1e-3f, 1e-3f, 1e-3f}),
    };
    for (const Transform3D& t : cases) {
        // Both products are checked because the origin is handled differently in each: an inverse
        // that forgets to carry the translation through the inverted basis leaves an offset.
        EXPECT_TRUE(approx_equal(t * t.inverse(), Transform3D(), 1e-4f));
        EXPECT_TRUE(approx_equal(t.inverse() * t, Transform3D(), 1e-4f));
        // A normal stays perpendicular to every transformed tangent of its plane.
        const glm::vec3 n = glm::normalize(glm::vec3(1, 2, -1));
        // For n along (1, 2, -1) the cross product runs along (2, -1, 0), which is perpendicular
        // to n. Under shear or uneven scale a normal moved like an ordinary vector would lose that
        // right angle.
        const glm::vec3 tangent = glm::cross(n, glm::vec3(0, 0, 1));
        EXPECT_NEAR(glm::dot(t.xform_normal(n), t.xform_vector(tangent)), 0.0f, 1e-4f);
        // Decomposition rebuilds any shear-free basis.
        if (&t != &cases[1]) {
            // A rotation times three axis scales has perpendicular columns, so it cannot reproduce
            // the sheared case, which is left out by address. In the mirrored case the minus sign
            // must survive in the product of the two parts.
            glm::mat3 rebuilt = t.orthonormalized_basis();
            const glm::vec3 s = t.scale();
            rebuilt[0] *= s.x;
            rebuilt[1] *= s.y;
            rebuilt[2] *= s.z;
            EXPECT_TRUE(approx_equal(rebuilt, t.basis, 1e-4f));
        }
    }
    // One flattened axis, an all-zero basis and two parallel columns: three ways to reach a zero
    // determinant.
    const Transform3D degenerate[] = {
        Transform3D::from_scale({0, 1, 1}).translated({1, 2, 3}), Transform3D(glm::mat3(0.0f), {1, 1, 1}),
        Transform3D(glm::mat3(glm::vec3(1, 0, 0), glm::vec3(2, 0, 0), glm::vec3(0, 0, 1)), {0, 0, 0})};
    for (const Transform3D& t : degenerate) {
        EXPECT_FALSE(t.is_invertible());
        // The fallback is the complete identity, so the origin is dropped too: (1, 2, 3) in the
        // first case does not come back negated.
        EXPECT_EQ(t.inverse(), Transform3D());
        EXPECT_EQ(t.normal_matrix(), glm::mat3(1.0f));
        const glm::mat3 o = t.orthonormalized_basis();
        // This product is the identity only when the columns have unit length and are mutually
        // perpendicular. The determinant of +1 below also rules out a mirrored frame.
        EXPECT_TRUE(approx_equal(glm::transpose(o) * o, glm::mat3(1.0f)));
        EXPECT_NEAR(glm::determinant(o), 1.0f, 1e-5f);
    }
    EXPECT_EQ(safe_normalize(glm::vec3(0.0f)), glm::vec3(0.0f));
    // NaN makes every ordering comparison false, so a check of the form "length below a limit"
    // would not catch it.
    EXPECT_EQ(safe_normalize(glm::vec3(NAN, 0, 0)), glm::vec3(0.0f));
    // The square of 1e-30 underflows to zero in a float, so a length taken from the plain sum of
    // squares would treat this valid direction as the zero vector.
    EXPECT_TRUE(approx_equal(safe_normalize(glm::vec3(1e-30f, 0, 0)), glm::vec3(1, 0, 0)));
}

// root (Node3D) -> plain Node -> arm (Node3D) -> hand (Node3D)
struct Rig : ::testing::Test {
    Node3D root{"root"};
    // These three point into the tree under root. The fixture never deletes them.
    Node* between = nullptr;
    Node3D* arm = nullptr;
    Node3D* hand = nullptr;
    void SetUp() override {
        // The plain Node has no transform or visibility of its own, so both chains have to be
        // followed through it to reach root.
        between = root.emplace_child<Node>("between");
        arm = between->emplace_child<Node3D>("arm");
        hand = arm->emplace_child<Node3D>("hand");
    }
};

TEST_F(Rig, GlobalTransformFollowsEveryChangeAbove) {
    root.set_position({10, 0, 0});
    arm->set_rotation({0, 1.5707964f, 0});  // +z turns to +x
    hand->set_position({0, 0, 2});
    // The local offset (0, 0, 2) turns to (2, 0, 0) and root adds 10. Reading the value here also
    // matters for the next steps, which must not get this result back.
    EXPECT_TRUE(approx_equal(hand->global_position(), {12, 0, 0}, 1e-5f));

    // Changes above invalidate the cached result.
    root.set_position({0, 5, 0});
    EXPECT_TRUE(approx_equal(hand->global_position(), {2, 5, 0}, 1e-5f));
    arm->set_scale(3.0f);
    // The offset of 2 under arm is stretched to 6, while root's (0, 5, 0) lies above the scale and
    // stays as it is.
    EXPECT_TRUE(approx_equal(hand->global_position(), {6, 5, 0}, 1e-4f));

    // Moved under another parent: the new chain counts.
    Node3D other("other");
    other.set_position({0, 0, -100});
    // hand keeps its local (0, 0, 2) through the move. With arm's turn and its scale of 3 gone
    // from the chain, that gives -100 + 2 = -98 on z.
    other.add_child(arm->remove_child(hand));
    EXPECT_TRUE(approx_equal(hand->global_position(), {0, 0, -98}, 1e-5f));

    // Setting the global transform lands exactly where asked, through scaled parents.
    arm->set_global_transform(Transform3D::from_translation({1, 1, 1}));
    // The whole transform is compared, so arm's earlier turn and scale must be gone as well. Under
    // root at (0, 5, 0) its local origin works out as (1, -4, 1).
    EXPECT_TRUE(approx_equal(arm->global_transform(), Transform3D::from_translation({1, 1, 1}), 1e-5f));
    hand->set_global_position({7, 8, 9});
    EXPECT_TRUE(approx_equal(hand->global_position(), {7, 8, 9}, 1e-4f));
    // Neither hand nor its new parent is turned or scaled, so going to local space is a
    // subtraction: (7, 8, 10) - (7, 8, 9).
    EXPECT_TRUE(approx_equal(hand->to_local({7, 8, 10}), {0, 0, 1}, 1e-4f));
}

TEST_F(Rig, DirectTransformKeepsShearAndComponentsReadBack) {
    glm::mat3 b = basis_from_euler({0.2f, -0.8f, 0.1f});
    b[0] *= 2.0f;
    // Scaling a column scales along the node's own axis. A mirrored basis can be split into
    // rotation and signs in several ways; the checks below pin the one with the minus on z and the
    // angles unchanged.
    b[2] *= -0.5f;  // mirrored
    arm->set_transform(Transform3D(b, {1, 2, 3}));
    EXPECT_TRUE(approx_equal(arm->rotation(), {0.2f, -0.8f, 0.1f}, 1e-4f)) << test::str(arm->rotation());
    EXPECT_TRUE(approx_equal(arm->scale(), {2.0f, 1.0f, -0.5f}, 1e-4f)) << test::str(arm->scale());
    EXPECT_TRUE(approx_equal(Transform3D::from_components(arm->position(), arm->rotation(), arm->scale()),
                             arm->transform(), 1e-4f));

    glm::mat3 shear(1.0f);
    shear[1] = {0.5f, 1.0f, 0.0f};
    hand->set_transform(Transform3D(shear, {0, 1, 0}));
    // The match is exact, so the matrix must be stored as given. Rebuilding it from position,
    // rotation and scale would lose the lean of the y axis.
    EXPECT_EQ(hand->transform().basis, shear);
    hand->set_position({0, 2, 0});  // the position alone keeps the shear
    EXPECT_EQ(hand->transform().basis, shear);
}

TEST_F(Rig, VisibilityPassesThroughPlainNodes) {
    EXPECT_TRUE(hand->is_visible_in_tree());
    root.hide();
    EXPECT_FALSE(hand->is_visible_in_tree());
    // visible() reports the node's own flag, which hiding an ancestor leaves alone. Only
    // is_visible_in_tree() takes the parents into account.
    EXPECT_TRUE(hand->visible());
    root.show();
    arm->set_visible(false);
    EXPECT_FALSE(hand->is_visible_in_tree());
    // Hiding works downwards only: arm is hidden, yet root above it still counts as visible.
    EXPECT_TRUE(root.is_visible_in_tree());
}

struct LookCase {
    const char* name;
    Transform3D parent;
    glm::vec3 position;  // local, under the parent
    glm::vec3 target;    // world
    glm::vec3 scale;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// LookCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const LookCase& c, std::ostream* os) {
    *os << c.name;
}

class LookAt : public ::testing::TestWithParam<LookCase> {};

TEST_P(LookAt, FacesTheTargetUprightAndKeepsScale) {
    const LookCase& c = GetParam();
    Node3D parent("parent");
    parent.set_transform(c.parent);
    auto* n = parent.emplace_child<Node3D>("n");
    n->set_position(c.position);
    n->set_scale(c.scale);
    // The position is taken before the call, because look_at may turn the node but must not move
    // it.
    const glm::vec3 eye = n->global_position();
    n->look_at(c.target);

    const Transform3D g = n->global_transform();
    EXPECT_TRUE(approx_equal(g.origin, eye, 1e-4f));
    const glm::mat3 r = g.orthonormalized_basis();
    const glm::vec3 toward = glm::normalize(c.target - eye);
    // Forward is local -z, so the negated third column has to point at the target. Scale was
    // stripped first, as otherwise the column would not have unit length.
    EXPECT_TRUE(approx_equal(-r[2], toward, 1e-4f)) << test::str(-r[2]) << " vs " << test::str(toward);
    // Within about 2.6 degrees of vertical a level right axis is no longer well defined, so
    // straight_up and straight_down are checked for direction only.
    if (std::fabs(toward.y) < 0.999f) {
        EXPECT_NEAR(r[0].y, 0.0f, 1e-4f);  // right stays level
        EXPECT_GT(r[1].y, 0.0f);           // up stays up
    }
    // The local scale is compared in each case except under_turned_parent, the one whose parent is
    // not the identity.
    if (c.parent.basis == glm::mat3(1.0f)) {
        EXPECT_TRUE(approx_equal(n->scale(), c.scale, 1e-4f));
    }
}

// Position is local to the parent but target is in world space, which only makes a difference in
// the last case. GoogleTest needs the names to be unique and made of letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, LookAt,
    ::testing::Values(LookCase{"along_minus_z", {}, {0, 0, 0}, {0, 0, -5}, {1, 1, 1}},
                      LookCase{"camera_offset", {}, {10, 12, 10}, {0, 0, 0}, {1, 1, 1}},
                      LookCase{"behind_and_scaled", {}, {1, 0, 1}, {1, 0, 9}, {2, 2, 2}},
                      LookCase{"non_uniform_scale", {}, {0, 1, 0}, {3, 1, -4}, {1, 2, 0.5f}},
                      LookCase{"straight_up", {}, {0, 0, 0}, {0, 10, 0}, {1, 1, 1}},
                      LookCase{"straight_down", {}, {0, 5, 0}, {0, 0, 0}, {1, 1, 1}},
                      LookCase{"under_turned_parent",
                               Transform3D::from_components({5, 0, 0}, {0.3f, 2.0f, 0.1f}, {1, 1, 1}),
                               {1, 2, 3},
                               {-4, 1, 7},
                               {1, 1, 1}}),
    [](const ::testing::TestParamInfo<LookCase>& info) { return std::string(info.param.name); });

TEST(LookAtEdge, OwnPositionChangesNothing) {
    Node3D n;
    n.set_transform(Transform3D::from_components({1, 2, 3}, {0.1f, 0.2f, 0.3f}, {1, 2, 1}));
    const Transform3D before = n.transform();
    // The direction to the target has zero length here, and normalising it would put NaN in the
    // basis. The node has no parent, so its local position is its world position.
    n.look_at({1, 2, 3});
    EXPECT_EQ(n.transform(), before);
    EXPECT_TRUE(finite(n.transform()));
}

// model (placed far away and turned) holding a rotated box, a hidden part and a multimesh.
struct Model : ::testing::Test {
    Node3D world{"world"};
    Node3D* model = nullptr;
    MeshInstance3D* body = nullptr;
    MeshInstance3D* hidden = nullptr;
    MultiMeshInstance3D* studs = nullptr;
    void SetUp() override {
        model = world.emplace_child<Node3D>("model");
        // Far off, turned and doubled in size, so that bounds meant for the model's own space are
        // visibly wrong if this transform leaks into them.
        model->set_transform(Transform3D::from_components({100, 0, 50}, {0, 0.9f, 0}, {2, 2, 2}));
        auto* holder = model->emplace_child<Node>("plain");
        body = holder->emplace_child<MeshInstance3D>("body", primitives::box({2, 2, 2}));
        // The 2-unit box is centred at height 1, so it stands on y = 0 and reaches y = 2.
        body->set_transform(Transform3D::from_components({0, 1, 0}, {0, 0.78539816f, 0}));
        hidden = model->emplace_child<MeshInstance3D>("hidden", primitives::box({1, 1, 1}));
        hidden->set_position({0, 50, 0});
        hidden->hide();
        auto mm = MultiMesh::create(primitives::box({0.2f, 0.2f, 0.2f}));
        // Each stud reaches 0.1 beyond its centre, so together they end at y = 3.1 and z = 4.1.
        mm->set_transforms(
            {Transform3D::from_translation({0, 3, 0}), Transform3D::from_translation({0, 2, 4})});
        studs = model->emplace_child<MultiMeshInstance3D>("studs", mm);
    }
};

TEST_F(Model, RotatedBoxBoundsInTheModelsOwnSpaceSkipHiddenParts) {
    const std::optional<AABB> body_only = subtree_aabb(body, model);
    ASSERT_TRUE(body_only);
    // The footprint becomes its diagonal, about 2.83 wide, from -1.414 to 1.414 on x and z. Height
    // is untouched by a turn about y.
    const float d = 2.0f * std::sqrt(2.0f);  // a 2-unit box turned 45 degrees
    EXPECT_TRUE(approx_equal(body_only->position, {-d / 2, 0, -d / 2}, 1e-4f))
        << test::str(body_only->position);
    EXPECT_TRUE(approx_equal(body_only->size, {d, 2, d}, 1e-4f));

    const std::optional<AABB> all = subtree_aabb(model, model);
    // Dereferencing an empty optional is undefined, so the test has to stop here if there are no
    // bounds.
    ASSERT_TRUE(all);
    EXPECT_NEAR(all->end().y, 3.1f, 1e-4f);  // the top stud, not the hidden part at 50
    EXPECT_NEAR(all->end().z, 4.1f, 1e-4f);
    EXPECT_NEAR(all->position.y, 0.0f, 1e-4f);

    // Every mesh node, hidden ones too, when asked.
    EXPECT_NEAR(subtree_aabb(model, model, false)->end().y, 50.5f, 1e-4f);
    // Nothing visible with bounds: empty.
    EXPECT_FALSE(subtree_aabb(hidden, model));
}

TEST_F(Model, BoundsCarriedIntoWorldAndIntoUnrelatedNodes) {
    // Each part's box goes to world space on its own (tighter than carrying the merged box).
    AABB want_world = body->local_aabb()->transformed(body->global_transform());
    want_world = want_world.merged(studs->local_aabb()->transformed(studs->global_transform()));
    const std::optional<AABB> world_box = subtree_aabb(model);
    ASSERT_TRUE(world_box);
    // The tolerance is wider than in model space because the coordinates are near 100, where
    // neighbouring floats are already about 8e-6 apart.
    EXPECT_TRUE(approx_equal(world_box->position, want_world.position, 1e-3f));
    EXPECT_TRUE(approx_equal(world_box->size, want_world.size, 1e-3f));

    // Into a node that is not an ancestor: through world space.
    auto* observer = world.emplace_child<Node3D>("observer");
    observer->set_position({100, 0, 50});
    const std::optional<AABB> seen = subtree_aabb(body, observer);
    ASSERT_TRUE(seen);
    // Read from the right: the body's own space to world, then world to observer. The box is
    // transformed once with the combined matrix.
    const AABB want =
        body->local_aabb()->transformed(observer->global_transform().inverse() * body->global_transform());
    EXPECT_TRUE(approx_equal(seen->position, want.position, 1e-3f));
    EXPECT_TRUE(approx_equal(seen->size, want.size, 1e-3f));
}

TEST(AABBMath, TransformedIsTheTightBoxOfTheCorners) {
    const AABB box({-1, -2, -3}, {2, 4, 6});
    const Transform3D t = Transform3D::from_components({5, 0, 0}, {0, 1.5707964f, 0}, {1, 1, 1});
    const AABB out = box.transformed(t);
    // The quarter turn sends z to x and x to -z, so x covers 5 - 3 to 5 + 3 and z covers -1 to 1.
    EXPECT_TRUE(approx_equal(out.position, {2, -2, -1}, 1e-5f));
    EXPECT_TRUE(approx_equal(out.size, {6, 4, 2}, 1e-5f));
    const AABB mirrored = box.transformed(Transform3D::from_scale({-1, 1, 1}));
    // Mirroring swaps the two x limits. Multiplying the size by the scale instead would give a
    // width of -2.
    EXPECT_EQ(mirrored, AABB({-1, -2, -3}, {2, 4, 6}));
    // The second box ends at x = 5, so the union runs from -1 to 5, a width of 6. Its y and z
    // already lie inside the first box.
    EXPECT_EQ(box.merged(AABB({4, 0, 0}, {1, 1, 1})), AABB({-1, -2, -3}, {6, 4, 6}));
    // The corners may come in any order. Each axis is sorted separately: x 0 to 1, y 1 to 2, z -1
    // to 1.
    EXPECT_EQ(AABB::from_corners({1, 1, 1}, {0, 2, -1}), AABB({0, 1, -1}, {1, 1, 2}));
}

}  // namespace
}  // namespace engine
