// The generated assets as the game loads them from the build's resource folder: every packaged
// path the game names exists and loads; the characters carry their clips, bones and materials,
// and their clips move what they should; the catalogue's boxes are the files' own.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "engine/io/resources.h"
#include "engine/render/animation_player.h"
#include "engine/gfx/image.h"
#include "engine/render/model.h"
#include "engine/render/skeleton.h"
#include "game/assets/catalog.h"
#include "game/assets/model_library.h"
#include "game/assets/pack_material.h"
#include "game/world/meshes.h"

namespace {

// The prop-pack models in the catalogue's order.
const std::vector<std::string> PROP_NAMES = {"BPP_PLA_Church_1",
                                             "BPP_PLA_House01",
                                             "BPP_PLA_House02",
                                             "BPP_PLA_House03",
                                             "BPP_PLA_House04",
                                             "BPP_PLA_House05",
                                             "BPP_PLA_House05_Var",
                                             "BPP_PLA_House08",
                                             "BPP_PLA_House09",
                                             "BPP_PLA_House10",
                                             "SM_Axe",
                                             "SM_Bone01",
                                             "SM_Bone02",
                                             "SM_Bone03",
                                             "SM_Bone04",
                                             "SM_Bowl01",
                                             "SM_Bowl02",
                                             "SM_Box01",
                                             "SM_Box02",
                                             "SM_Bucket",
                                             "SM_Cage01",
                                             "SM_Cage02",
                                             "SM_Cage03",
                                             "SM_Candle01",
                                             "SM_Cemetery01",
                                             "SM_Cemetery02",
                                             "SM_Cemetery03",
                                             "SM_Cemetery04",
                                             "SM_Cemetery05",
                                             "SM_Cemetery06",
                                             "SM_Cemetery07",
                                             "SM_Cemetery08",
                                             "SM_Cemetery09",
                                             "SM_Cemetery10",
                                             "SM_Grass01",
                                             "SM_Grass02",
                                             "SM_Grass03",
                                             "SM_Grass04",
                                             "SM_Hangman",
                                             "SM_Hangman02",
                                             "SM_Hangman_Masked",
                                             "SM_Hay01",
                                             "SM_Hay03",
                                             "SM_Leaves01",
                                             "SM_Leaves02",
                                             "SM_Leaves03",
                                             "SM_Logs",
                                             "SM_Mudpile",
                                             "SM_Pitchfork",
                                             "SM_Ritual01",
                                             "SM_Ritual02",
                                             "SM_Sack",
                                             "SM_Scythe",
                                             "SM_Statue",
                                             "SM_Sticks01",
                                             "SM_Sticks03",
                                             "SM_Sticks04",
                                             "SM_StoneWall",
                                             "SM_StoneWallCorner",
                                             "SM_Tallgrass01",
                                             "SM_Tallgrass02",
                                             "SM_Tallgrass04",
                                             "SM_Tree",
                                             "SM_Tree01",
                                             "SM_Voodoo",
                                             "SM_Wagon",
                                             "SM_WagonBroken",
                                             "SM_WagonWheel",
                                             "SM_WattleFence",
                                             "SM_Weed02",
                                             "SM_Weed03",
                                             "SM_Weed05",
                                             "SM_Weed06",
                                             "SM_Weed07",
                                             "SM_Well",
                                             "SM_WoodCage",
                                             "SM_barrel",
                                             "SM_basket01",
                                             "SM_basket02",
                                             "SM_fence01",
                                             "SM_fence02",
                                             "SM_fence03",
                                             "SM_lantern",
                                             "SM_pot01",
                                             "SM_pot02",
                                             "SM_pot03",
                                             "SM_rock01",
                                             "SM_rock02",
                                             "SM_rock03",
                                             "SM_rock04",
                                             "SM_rock05"};

// Shared by the loading test, which wants 512 by 512, and the tiling test, which takes the width
// for the height as well. A new entry has to be square and has to wrap.
const std::vector<std::string> TEXTURES = {"T_MudVegetation_C.webp",
                                           "T_MudVegetation_N.webp",
                                           "T_MudVegetation_ORMH.webp",
                                           "T_Trampled_Mud_Low_Water_C.webp",
                                           "T_Trampled_Mud_Low_Water_N.webp",
                                           "T_Trampled_Mud_Low_Water_ORMH.webp",
                                           "T_RockyGround_B.webp",
                                           "T_RockyGround_N.webp",
                                           "T_RockyGround_ORM.webp"};

// Runs the tests against the resource folder the build made, so they see the files the game would
// load.
class GeneratedAssets : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(engine::resources::init(HOLLOWQUINCE_ASSETS_DIR)); }
    // Drops the models held in the static cache, so that each test reads its files anew.
    void TearDown() override { engine::Model::clear_cache(); }
};

// The merged box of every mesh of a file, as the engine measures it.
std::optional<engine::AABB> file_bounds(const std::string& path) {
    // Nothing comes back both when the file does not load and when all its meshes are empty, so
    // callers test has_value before using the box.
    std::shared_ptr<const engine::ModelData> data = engine::Model::load(path);
    if (!data) return std::nullopt;
    std::optional<engine::AABB> box;
    // Each mesh adds its own box as stored; no node transform is applied here. Empty meshes are
    // skipped, as their box would pull the merged one towards a place where there is no geometry.
    for (const engine::ModelMeshData& m : data->meshes)
        if (m.mesh && !m.mesh->empty()) engine::merge_into(box, m.mesh->aabb());
    return box;
}

// ---- every packaged path ------------------------------------------------------------------------

TEST_F(GeneratedAssets, EveryNamedPathExistsAndLoads) {
    // The kind selects the loader and the checks in the switch below. A path added to the list
    // needs the right kind, or it is read by the wrong loader.
    enum class Kind { MODEL, TEXTURE, MATERIAL, IMAGE, CATALOG };
    struct Case {
        std::string path;
        Kind kind;
    };
    std::vector<Case> cases = {
        {"models/skeleton.glb", Kind::MODEL},
        {"models/humanoid.glb", Kind::MODEL},
        {"models/main_character.glb", Kind::MODEL},
        {"models/mystery_vendor.glb", Kind::MODEL},
        {"models/henry.glb", Kind::MODEL},
        {"models/junkyard_johnny.glb", Kind::MODEL},
        {"assets/demonic_village/materials/M_Rock", Kind::MATERIAL},
        {"assets/demonic_village/materials/M_Bark", Kind::MATERIAL},
        {"assets/demonic_village/materials/M_Stone_Blocks", Kind::MATERIAL},
        {"scenes/loading/logo.png", Kind::IMAGE},
        {game::Catalog::BOUNDS_FILE, Kind::CATALOG},
    };
    // Props go through prop_path, so the test asks for the same paths as the library does when it
    // loads a prop by name.
    for (const std::string& name : PROP_NAMES)
        cases.push_back({game::ModelLibrary::prop_path(name), Kind::MODEL});
    for (const std::string& t : TEXTURES)
        cases.push_back({"assets/demonic_village/textures/" + t, Kind::TEXTURE});

    for (const Case& c : cases) {
        // Names the path in any failure below. The ASSERTs leave the whole test, so a first
        // missing file also ends the checks on the paths after it.
        SCOPED_TRACE(c.path);
        switch (c.kind) {
            case Kind::MODEL: {
                std::shared_ptr<const engine::ModelData> data = engine::Model::load(c.path);
                ASSERT_NE(data, nullptr);
                // Counted over all surfaces of all meshes, so a model may be split up in any way,
                // but a file that parses and holds next to no geometry still fails.
                size_t vertices = 0;
                for (const auto& m : data->meshes)
                    for (const auto& s : m.mesh->surfaces()) vertices += s.vertex_count();
                EXPECT_GT(vertices, 20u);
                break;
            }
            case Kind::TEXTURE: {
                const std::optional<engine::Image> img = engine::Image::load_resource(c.path);
                ASSERT_TRUE(img.has_value());
                EXPECT_EQ(img->width(), 512);
                EXPECT_EQ(img->height(), 512);
                break;
            }
            case Kind::MATERIAL: {
                // Material paths are named without their extension: PackMaterial::load takes the
                // bare path, while the resource lookup needs the .json added.
                const std::string file = c.path + ".json";
                ASSERT_TRUE(engine::resources::exists(file));
                engine::StandardMaterialPtr m = game::PackMaterial::load(c.path);
                ASSERT_NE(m, nullptr);
                // A material that fell back to its defaults is white, with red at 1.0, and fails
                // here; a null check alone would let it pass.
                EXPECT_LT(m->albedo_color.r, 0.95f) << "the shipped material must not be the white default";
                break;
            }
            case Kind::IMAGE: {
                const std::optional<engine::Image> img = engine::Image::load_resource(c.path);
                ASSERT_TRUE(img.has_value());
                break;
            }
            // Only its presence is checked here; the catalogue tests further down read its rows.
            case Kind::CATALOG:
                EXPECT_TRUE(engine::resources::exists(c.path));
                break;
        }
    }
}

TEST_F(GeneratedAssets, LogoIsGoldOnATransparentGroundAndFitsTheSplash) {
    const std::optional<engine::Image> img = engine::Image::load_resource("scenes/loading/logo.png");
    ASSERT_TRUE(img.has_value());
    // Drawn at its own size in the middle of the smallest window the game allows.
    EXPECT_LE(img->width(), 640);
    // With the width limit above, this keeps the logo inside a 640 by 360 window without scaling;
    // the lower bound on the width keeps it from shrinking to something unreadable.
    EXPECT_LE(img->height(), 360);
    EXPECT_GE(img->width(), 300);
    for (const auto& [x, y] : std::vector<std::pair<int, int>>{
             {0, 0}, {img->width() - 1, 0}, {0, img->height() - 1}, {img->width() - 1, img->height() - 1}})
        EXPECT_EQ(img->get_pixel(x, y).a, 0.0f) << "corner " << x << "," << y;
    // Gold pixels are a subset of the opaque ones. Half-transparent edge pixels count as neither,
    // so soft letter outlines do not disturb the ratio.
    int gold = 0, opaque = 0;
    for (int y = 0; y < img->height(); ++y)
        for (int x = 0; x < img->width(); ++x) {
            const engine::Color c = img->get_pixel(x, y);
            if (c.a > 0.9f) ++opaque;
            // Blue has to stay under half of red, which tells gold from white or grey: (0.8, 0.6,
            // 0.2) counts since 0.2 is below 0.4, while (1, 1, 1) does not.
            if (c.a > 0.9f && c.r > 0.6f && c.g > 0.4f && c.b < 0.5f * c.r) ++gold;
        }
    // The comparison is strict, so a fully transparent image, with 0 of both, fails instead of
    // passing as 0 against 0.
    EXPECT_GT(gold, opaque / 5) << "the letters are gold";
    EXPECT_LT(opaque, img->width() * img->height() / 2) << "the ground stays clear";
}

TEST_F(GeneratedAssets, GroundTexturesTileWithoutSeams) {
    for (const std::string& t : TEXTURES) {
        SCOPED_TRACE(t);
        const std::optional<engine::Image> img =
            engine::Image::load_resource("assets/demonic_village/textures/" + t);
        ASSERT_TRUE(img.has_value());
        // Used as the height too by both step functions below, which is right only for square
        // textures.
        const int n = img->width();
        // The step across the wrap (last column to first) is no larger than steps inside.
        auto column_step = [&](int a, int b) {
            // Mean difference between two columns, summed over red, green and blue and averaged
            // over the rows. Alpha is left out. The result runs from 0 for equal columns to 3 for
            // black against white.
            double sum = 0.0;
            for (int y = 0; y < n; ++y) {
                const engine::Color p = img->get_pixel(a, y), q = img->get_pixel(b, y);
                sum += std::fabs(p.r - q.r) + std::fabs(p.g - q.g) + std::fabs(p.b - q.b);
            }
            return sum / n;
        };
        // The same measure for two rows, so that the top and bottom edges are tested as well as
        // the sides.
        auto row_step = [&](int a, int b) {
            double sum = 0.0;
            for (int x = 0; x < n; ++x) {
                const engine::Color p = img->get_pixel(x, a), q = img->get_pixel(x, b);
                sum += std::fabs(p.r - q.r) + std::fabs(p.g - q.g) + std::fabs(p.b - q.b);
            }
            return sum / n;
        };
        // A texture that does not wrap jumps at the edge as between two unrelated columns.
        double inside = 0.0, inside_rows = 0.0, apart = 0.0;
        // Stops at the pair n - 2 and n - 1, so the wrap pair is not among the inside steps;
        // otherwise it would be compared with itself and could never fail.
        for (int i = 0; i + 1 < n; ++i) {
            inside = std::max(inside, column_step(i, i + 1));
            inside_rows = std::max(inside_rows, row_step(i, i + 1));
        }
        // Averages eight pairs of columns half an image apart. At a width of 512, i = 1 pairs
        // column 37 with 293, and i = 7 pairs 259 with 3, the second index wrapping round.
        for (int i = 0; i < 8; ++i) apart += column_step(i * 37 % n, (i * 37 + n / 2) % n) / 8.0;
        // The wrap is held to the largest inside step, not the mean, because a texture may have
        // sharp detail of its own and its edge may fall on some.
        EXPECT_LE(column_step(n - 1, 0), inside);
        EXPECT_LE(row_step(n - 1, 0), inside_rows);
        // Gives the seam checks their meaning: in pure noise neighbouring columns differ as much
        // as distant ones, so a wrap step would pass whatever the edges held.
        EXPECT_LT(inside, apart) << "neighbouring columns are alike";
    }
}

// ---- characters ---------------------------------------------------------------------------------

struct CharacterCase {
    // Resource path, extension included, as ModelLibrary::character takes it.
    std::string path;
    float scale;  // as the game shows it
    // Clips the file must have at least; others are allowed, here and in the two lists below.
    std::vector<std::string> clips;
    std::vector<std::string> bones;
    // Left empty where no material name is required; the loop over it then checks nothing.
    std::vector<std::string> materials;
};

// Built on the first call and kept for the whole run, so the returned reference stays valid. Both
// the content test and the clip test walk this list, and a body added here is held to the rules of
// both.
const std::vector<CharacterCase>& characters() {
    static const std::vector<CharacterCase> list = {
        {"models/skeleton.glb",
         1.6f,
         {"Walking_Scan_with_Sudden_Look_Back", "Running", "Double_Combo_Attack"},
         {"mixamorig_Hips", "Head", "LeftUpperArm", "RightThigh"},
         {}},
        {"models/humanoid.glb",
         0.85f,
         {"Idle", "Walk", "Punch"},
         {"Head", "RightUpperArm"},
         {"Skin", "Shirt", "Pants", "Belt", "Hair", "Face"}},
        {"models/main_character.glb", 2.0f, {"Running", "Walking"}, {"Head"}, {}},
        {"models/mystery_vendor.glb", 2.0f, {"Idle_11"}, {"mixamorig_Hips"}, {}},
        {"models/henry.glb", 2.0f, {"Idle_01", "Idle_10", "Idle_2"}, {"mixamorig_Hips"}, {}},
        {"models/junkyard_johnny.glb", 2.0f, {"Idle"}, {"mixamorig_Hips"}, {}},
    };
    return list;
}

TEST_F(GeneratedAssets, CharactersCarryTheirClipsBonesAndMaterials) {
    game::ModelLibrary library;
    for (const CharacterCase& c : characters()) {
        SCOPED_TRACE(c.path);
        std::unique_ptr<engine::ModelInstance> m = library.character(c.path);
        ASSERT_NE(m, nullptr);
        // The player and the skeleton are dereferenced from here on, so a body without either has
        // to end the test first.
        ASSERT_NE(m->animation_player(), nullptr);
        ASSERT_NE(m->skeleton(), nullptr);
        for (const std::string& clip : c.clips) EXPECT_TRUE(m->animation_player()->has_clip(clip)) << clip;
        // bone_index answers an absent name with a negative number; bone_swing relies on the same
        // rule.
        for (const std::string& bone : c.bones) EXPECT_GE(m->skeleton()->bone_index(bone), 0) << bone;
        EXPECT_GE(m->skeleton()->bone_count(), 15u);
        EXPECT_LE(m->skeleton()->bone_count(), 25u);
        // Taken from the shared model data, so these are the names stored in the file, not those
        // of materials the instance may have been given since.
        std::set<std::string> names;
        for (const engine::ModelMaterialInfo& info : m->data()->materials) names.insert(info.name);
        for (const std::string& mat : c.materials) EXPECT_TRUE(names.count(mat)) << mat;
        // Every idle of a town body begins "Idle"; more than one clip to cycle through.
        if (c.path != "models/skeleton.glb" && c.path != "models/humanoid.glb" &&
            c.path != "models/main_character.glb") {
            // Applies to the vendor, henry and junkyard_johnny. Their clip lists above may name a
            // single idle, as with "Idle_11", but the file still needs a second one.
            int idles = 0;
            // rfind with position 0 matches only at the start of the name, and the comparison adds
            // 1 or 0 to the count.
            for (const std::string& name : m->animation_player()->clip_names())
                idles += name.rfind("Idle", 0) == 0;
            EXPECT_GE(idles, 2);
        }
        // The body stands 1.7 to 2.0 units tall at the game's scale.
        const float h = game::Meshes::height_of(m.get()) * c.scale;
        // The limits hold after scaling, so the file's own height depends on the scale: at 0.85
        // the humanoid has to be about 2.0 to 2.35 units tall, at 2.0 the others 0.85 to 1.0.
        // Changing a scale in the list means changing the model too.
        EXPECT_GE(h, 1.7f);
        EXPECT_LE(h, 2.0f);
    }
}

// How far (radians) a bone turns from its pose at the clip's start over the clip.
float bone_swing(engine::ModelInstance& m, const std::string& clip, const std::string& bone) {
    engine::AnimationPlayer* player = m.animation_player();
    engine::Skeleton* sk = m.skeleton();
    const int b = sk->bone_index(bone);
    // A missing bone or a clip that will not play gives -1, which no real angle can be. Callers
    // have to check for at least 0, because -1 also lies below any upper limit.
    if (b < 0 || !player->play(clip, 1.0, true)) return -1.0f;
    // The clip has to be playing before this, as seek takes only a time. The reference is the pose
    // at time 0, not the rest pose, so a bone held bent throughout the clip counts as still.
    player->seek(0.0);
    const glm::quat start = sk->bone_pose_rotation(b);
    float most = 0.0f;
    const double len = player->length(clip);
    // Takes 24 samples inside the clip and never the end itself: a clip one second long is read
    // from 0.04 to 0.96. A movement that falls wholly between two samples is not seen.
    for (int i = 1; i <= 24; ++i) {
        player->seek(len * i / 25.0);
        // A quaternion and its negative are the same rotation, so the sign of the dot product is
        // dropped; without that, an unmoved bone could read as a full turn.
        const float d = std::fabs(glm::dot(start, sk->bone_pose_rotation(b)));
        // The angle between two unit quaternions is twice the arc cosine of their dot product:
        // 0.995 gives about 0.2 rad, the limit for a moving bone. Rounding can push the dot just
        // above 1, where acos gives NaN, hence the min.
        most = std::max(most, 2.0f * std::acos(std::min(d, 1.0f)));
    }
    return most;
}

TEST_F(GeneratedAssets, EachClipMovesTheBonesItShould) {
    struct Case {
        std::string path, clip;
        std::vector<std::string> moving;  // each turns by at least 0.2 rad
        std::vector<std::string> still;   // each stays within 0.05 rad
    };
    // An empty list makes no claim about that side. Bones that swing between 0.05 and 0.2 rad
    // belong in neither list.
    const std::vector<Case> cases = {
        {"models/skeleton.glb",
         "Walking_Scan_with_Sudden_Look_Back",
         {"LeftThigh", "RightThigh", "Head"},
         {}},
        {"models/skeleton.glb", "Running", {"LeftThigh", "RightShin", "LeftUpperArm", "RightLowerArm"}, {}},
        {"models/skeleton.glb", "Double_Combo_Attack", {"RightUpperArm", "LeftUpperArm", "Chest"}, {}},
        {"models/humanoid.glb", "Idle", {}, {"LeftThigh", "RightThigh"}},
        {"models/humanoid.glb", "Walk", {"LeftThigh", "RightThigh"}, {}},
        {"models/humanoid.glb", "Punch", {"RightUpperArm", "RightLowerArm"}, {"LeftHand"}},
        {"models/main_character.glb",
         "Walking",
         {"LeftThigh", "RightThigh", "LeftUpperArm", "RightUpperArm"},
         {}},
        {"models/main_character.glb",
         "Running",
         {"LeftThigh", "RightThigh", "LeftShin", "LeftUpperArm", "RightLowerArm"},
         {}},
        {"models/mystery_vendor.glb", "Idle_11", {"LeftLowerArm", "Head"}, {"LeftThigh"}},
        {"models/henry.glb", "Idle_01", {"Head"}, {"LeftThigh", "RightUpperArm"}},
        {"models/henry.glb", "Idle_2", {"RightUpperArm", "RightLowerArm"}, {"LeftUpperArm"}},
        {"models/henry.glb", "Idle_10", {"LeftUpperArm", "RightUpperArm"}, {}},
        {"models/junkyard_johnny.glb", "Idle", {"Head"}, {"LeftThigh"}},
    };
    game::ModelLibrary library;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path + " " + c.clip);
        // Each case gets its own instance, so no pose or playing clip carries over from the case
        // before.
        std::unique_ptr<engine::ModelInstance> m = library.character(c.path);
        ASSERT_NE(m, nullptr);
        for (const std::string& bone : c.moving) EXPECT_GE(bone_swing(*m, c.clip, bone), 0.2f) << bone;
        for (const std::string& bone : c.still) {
            // Kept in a variable for two checks: the lower one catches the -1 of a missing bone or
            // clip, which the upper one alone would accept as perfectly still.
            const float swing = bone_swing(*m, c.clip, bone);
            EXPECT_GE(swing, 0.0f) << bone;
            EXPECT_LE(swing, 0.05f) << bone;
        }
    }
}

TEST_F(GeneratedAssets, ClipsAreKeyedThirtyTimesASecondAndIdlesBreathe) {
    game::ModelLibrary library;
    for (const CharacterCase& c : characters()) {
        std::unique_ptr<engine::ModelInstance> m = library.character(c.path);
        ASSERT_NE(m, nullptr);
        // Walks the clips found in the file, not those in the character list, so a clip added to a
        // model is tested without being named here.
        for (const std::string& clip : m->animation_player()->clip_names()) {
            SCOPED_TRACE(c.path + " " + clip);
            const std::shared_ptr<engine::AnimationClip> a = m->animation_player()->clip(clip);
            ASSERT_NE(a, nullptr);
            // With no tracks the loop below would check nothing and the clip would pass.
            ASSERT_FALSE(a->tracks.empty());
            for (const engine::AnimationTrack& t : a->tracks) {
                // Ten keys at thirty a second span 0.3 seconds. It also makes the reads of
                // times[0] and times[1] valid.
                ASSERT_GE(t.times.size(), 10u);
                // The gap between the first two keys stands for the track's rate: about 0.0333
                // seconds.
                EXPECT_NEAR(t.times[1] - t.times[0], 1.0f / 30.0f, 1e-5f);
            }
            // Idles breathe: the chest turns a little, never stands frozen.
            if (clip.rfind("Idle", 0) == 0) EXPECT_GT(bone_swing(*m, clip, "Chest"), 0.02f);
        }
    }
}

TEST_F(GeneratedAssets, SkeletonHipsTravelInXAndZ) {
    std::shared_ptr<const engine::ModelData> data = engine::Model::load("models/skeleton.glb");
    ASSERT_NE(data, nullptr);
    // The clip is read from the model data directly, with no instance or player, since the test
    // looks at stored keys and not at a pose.
    const std::shared_ptr<engine::AnimationClip> walk = data->find_clip("Walking_Scan_with_Sudden_Look_Back");
    ASSERT_NE(walk, nullptr);
    bool found = false;
    for (const engine::PositionTrack& t : walk->position_tracks()) {
        // A target may have a prefix before the bone name, so only its last 14 characters, the
        // length of "mixamorig_Hips", are compared. The size check has to come first: on a shorter
        // target the unsigned subtraction would wrap and compare would throw.
        if (t.target.size() < 14 || t.target.compare(t.target.size() - 14, 14, "mixamorig_Hips") != 0)
            continue;
        found = true;
        // Each low starts above and each high below any real position, so the first key replaces
        // all four. A track without keys leaves the spans hugely negative, and the checks below
        // fail.
        float lo_x = 1e9f, hi_x = -1e9f, lo_z = 1e9f, hi_z = -1e9f;
        for (const glm::vec3& v : t.values) {
            lo_x = std::min(lo_x, v.x), hi_x = std::max(hi_x, v.x);
            lo_z = std::min(lo_z, v.z), hi_z = std::max(hi_z, v.z);
        }
        // Spans are in the file's own units, before the game's scale: a slight sway in x and a
        // clearly larger movement in z.
        EXPECT_GT(hi_x - lo_x, 0.03f);
        EXPECT_GT(hi_z - lo_z, 0.2f);
    }
    // Without this, a clip whose hips track is missing or renamed would skip every check in the
    // loop and pass.
    EXPECT_TRUE(found) << "a position track ending with the hips bone's name";
}

// ---- the prop pack and its catalogue ----------------------------------------------------------------

TEST_F(GeneratedAssets, CatalogueListsThePackInOrderWithTheFilesOwnBoxes) {
    const game::Catalog::Table table = game::Catalog::load();
    // Has to stop the test on a mismatch, because the loop indexes the rows by position in
    // PROP_NAMES.
    ASSERT_EQ(table.rows.size(), PROP_NAMES.size());
    for (size_t i = 0; i < PROP_NAMES.size(); ++i) {
        SCOPED_TRACE(PROP_NAMES[i]);
        // Order matters as well as content: a row in the wrong place fails even if its box is
        // right.
        EXPECT_EQ(table.rows[i].name, PROP_NAMES[i]);
        const std::optional<engine::AABB> measured =
            file_bounds(game::ModelLibrary::prop_path(PROP_NAMES[i]));
        ASSERT_TRUE(measured.has_value());
        // Exact on purpose: the numbers in the catalogue have to parse to the very floats measured
        // from the file. Changing a model without writing the catalogue again fails here, even if
        // the change is tiny.
        EXPECT_EQ(measured->position, table.rows[i].box.position);
        EXPECT_EQ(measured->size, table.rows[i].box.size);
    }
}

TEST_F(GeneratedAssets, TellingRowsHold) {
    struct Row {
        std::string name;
        glm::vec3 min, size;
    };
    // Figures given to three decimals, each the box's lowest corner and then its size. They fix
    // the shapes themselves, which the comparison of catalogue and files cannot do: both could
    // change together and still agree.
    const std::vector<Row> rows = {
        {"BPP_PLA_Church_1", {-11.305f, 0, -7.242f}, {22.525f, 21.1f, 13.485f}},
        {"BPP_PLA_House05", {-0.906f, -0.011f, -1.303f}, {7.773f, 7.064f, 8.673f}},
        {"SM_StoneWall", {-0.244f, 0, 0}, {0.484f, 1.011f, 2.0f}},
        {"SM_fence01", {-0.073f, 0, -3.256f}, {0.22f, 1.509f, 3.528f}},
        {"SM_Hangman", {-0.289f, -2.859f, -0.27f}, {0.604f, 2.862f, 0.548f}},
        {"SM_rock01", {-0.129f, -0.025f, -0.142f}, {0.259f, 0.103f, 0.286f}},
        {"SM_Tree", {-4.61f, -0.229f, -3.87f}, {9.436f, 8.745f, 8.736f}},
    };
    const game::Catalog::Table table = game::Catalog::load();
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // Looked up by name, so the order of the rows plays no part here.
        const game::Catalog::Row* row = table.find(r.name);
        ASSERT_NE(row, nullptr);
        for (int a = 0; a < 3; ++a) {
            // Half of the last decimal given, so a value that rounds to the listed figure passes.
            EXPECT_NEAR(row->box.position[a], r.min[a], 5e-4f) << "axis " << a;
            EXPECT_NEAR(row->box.size[a], r.size[a], 5e-4f) << "axis " << a;
        }
    }
    // The corner-origin house: its footprint centre is where placing moves it by.
    const game::Catalog::Row* house = table.find("BPP_PLA_House05");
    // The expected centre follows from the row above: x is -0.906 + 7.773 / 2 = 2.9805 and z is
    // -1.303 + 8.673 / 2 = 3.0335. If that row changes, these two numbers change with it.
    ASSERT_NE(house, nullptr);
    EXPECT_NEAR(house->box.center().x, 2.9805f, 1e-3f);
    EXPECT_NEAR(house->box.center().z, 3.0335f, 1e-3f);
}

TEST_F(GeneratedAssets, PropsStandCentredOnTheirOriginAtTheHeightsTheGameStacksOn) {
    // Models whose box the game relies on off centre, or below the ground.
    const std::set<std::string> off_centre = {"BPP_PLA_House05", "BPP_PLA_House05_Var", "SM_StoneWall",
                                              "SM_fence01"};
    const game::Catalog::Table table = game::Catalog::load();
    for (const game::Catalog::Row& r : table.rows) {
        SCOPED_TRACE(r.name);
        if (!off_centre.count(r.name)) {
            // The allowance grows with the footprint, and the 0.02 keeps it from vanishing for
            // tiny props. SM_StoneWall shows why some are exempt: its centre lies at z = 1.0,
            // while its slack would be 0.15 * 2.0 + 0.02 = 0.32.
            const float slack = 0.15f * std::max(r.box.size.x, r.box.size.z) + 0.02f;
            EXPECT_LE(std::fabs(r.box.center().x), slack);
            EXPECT_LE(std::fabs(r.box.center().z), slack);
        }
        // SM_Hangman hangs from its origin: its box runs from -2.859 up to 0.003, far beyond the
        // 0.31 or so that its height would allow.
        if (r.name != "SM_Hangman" && r.name != "SM_rock01" && r.name != "SM_Tree")
            EXPECT_NEAR(r.box.position.y, 0.0f, 0.1f * r.box.size.y + 0.02f) << "stands on the ground";
    }
    struct Height {
        std::string name;
        // Accepted range for the top of the box, in the model's own units. For the fence, 1.5 *
        // 1.7 = 2.55, the height the lantern is set at; a top outside the range would leave the
        // lantern floating or sunk.
        float lo, hi;
    };
    // A lantern set on SM_fence03 (scaled 1.7 in y) at 2.55; SM_Box02 set on SM_Box01 at 0.83.
    for (const Height& h : std::vector<Height>{
             {"SM_fence03", 1.47f, 1.53f}, {"SM_Box01", 0.825f, 0.835f}, {"SM_Candle01", 0.15f, 0.25f}}) {
        const game::Catalog::Row* r = table.find(h.name);
        ASSERT_NE(r, nullptr) << h.name;
        // The top is the lowest point plus the height, as a box need not start at exactly 0.
        const float top = r->box.position.y + r->box.size.y;
        EXPECT_GE(top, h.lo) << h.name;
        EXPECT_LE(top, h.hi) << h.name;
    }
}

TEST_F(GeneratedAssets, GravestonesAreEachDifferent) {
    // Equal pairs collapse into one entry, so the size of the set is the number of distinct
    // shapes.
    std::set<std::pair<float, float>> shapes;
    for (int i = 1; i <= 10; ++i) {
        char name[32];
        // %02d pads to two digits, giving SM_Cemetery01 up to SM_Cemetery10 as the files are
        // named.
        std::snprintf(name, sizeof(name), "SM_Cemetery%02d", i);
        const std::optional<engine::AABB> b = file_bounds(game::ModelLibrary::prop_path(name));
        ASSERT_TRUE(b.has_value()) << name;
        // Rounding makes near copies count as equal. The first number is the height in hundredths,
        // the second mixes width and depth: a stone 0.8 high, 0.5 wide and 0.1 deep gives 80 and
        // 50 + 100 = 150.
        shapes.insert({std::round(b->size.y * 100.0f), std::round(b->size.x * 100.0f + b->size.z * 1000.0f)});
    }
    // Ten stones, ten entries: a single pair of lookalikes brings the count to 9.
    EXPECT_EQ(shapes.size(), 10u);
}

}  // namespace
