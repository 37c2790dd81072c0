/*
 * Builds three tileable ground textures from hashed noise and writes them as WebP images, followed
 * by three JSON materials, two of which name the rocky albedo. A surface function turns a (u, v)
 * position into a Texel. render samples it over the whole grid, then derives occlusion and normals
 * from neighbouring heights, and encode packs the pixels. The noise seeds are constants and no
 * state is kept between calls. Lattice lookups and height lookups both wrap, and the textures tile
 * only while both do.
 */
#include "tools/assetgen/textures.h"

#include <webp/encode.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>

#include <glm/glm.hpp>

#include "tools/assetgen/output.h"
#include "tools/assetgen/shape.h"

namespace assetgen {

namespace {

constexpr int N = TEXTURE_SIZE;

// ---- tileable fields: every lattice wraps at the texture's edge ---------------------------------

float lattice(int x, int y, int period, uint32_t seed) {
    // The remainder of a negative number is negative in C++, hence the second step: with period 4,
    // x = -1 gives -1, then 3, so the column left of the edge is the last one.
    x = ((x % period) + period) % period;
    y = ((y % period) + period) % period;
    uint32_t h = seed ^ (static_cast<uint32_t>(x) * 0x8da6b343u) ^ (static_cast<uint32_t>(y) * 0xd8163841u);
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    h ^= h >> 15;
    // Only the low 16 bits are used, and both 0 and 1 can come out.
    return static_cast<float>(h & 0xffffu) / 65535.0f;
}

// Value noise in [0, 1] with `cells` lattice cells across the texture; u, v in [0, 1).
float value(float u, float v, int cells, uint32_t seed) {
    // With 4 cells, u = 0.9 gives x = 3.6: the left corner is column 3 and the right one, column
    // 4, wraps to column 0, where the next repeat begins.
    const float x = u * static_cast<float>(cells), y = v * static_cast<float>(cells);
    const int ix = static_cast<int>(std::floor(x)), iy = static_cast<int>(std::floor(y));
    float fx = x - static_cast<float>(ix), fy = y - static_cast<float>(iy);
    // Eases the fraction so the slope is zero at lattice lines; plain linear weights would show
    // creases there. For example 0.25 becomes 0.156.
    fx = fx * fx * (3.0f - 2.0f * fx);
    fy = fy * fy * (3.0f - 2.0f * fy);
    const float a = lattice(ix, iy, cells, seed), b = lattice(ix + 1, iy, cells, seed);
    const float c = lattice(ix, iy + 1, cells, seed), d = lattice(ix + 1, iy + 1, cells, seed);
    const float top = a + (b - a) * fx, bottom = c + (d - c) * fx;
    return top + (bottom - top) * fy;
}

// Sums octaves of doubling frequency and halving weight, then divides by the total weight to stay
// in [0, 1]. Cell counts stay whole, so each octave tiles: 4 cells and 4 octaves use 4, 8, 16 and
// 32. `octaves` must be at least 1, or this divides zero by zero.
float fbm(float u, float v, int cells, int octaves, uint32_t seed) {
    float sum = 0.0f, amp = 0.5f, norm = 0.0f;
    for (int o = 0; o < octaves; ++o) {
        sum += amp * value(u, v, cells << o, seed + static_cast<uint32_t>(o) * 101u);
        norm += amp;
        amp *= 0.5f;
    }
    return sum / norm;
}

// Distances to the nearest and second-nearest of a wrapped grid of jittered points.
glm::vec2 cells_distance(float u, float v, int cells, uint32_t seed, int* id = nullptr) {
    const float x = u * static_cast<float>(cells), y = v * static_cast<float>(cells);
    const int ix = static_cast<int>(std::floor(x)), iy = static_cast<int>(std::floor(y));
    float d1 = 1e9f, d2 = 1e9f;
    for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) {
            const int cx = ix + dx, cy = iy + dy;
            // The position uses the unwrapped cell while the jitter uses the wrapped one, so a
            // neighbour across the edge lies at its true distance. Points keep 0.15 to 0.85 inside
            // their cell; distances are in cells, not texture widths.
            const float px = static_cast<float>(cx) + 0.15f + 0.7f * lattice(cx, cy, cells, seed);
            const float py = static_cast<float>(cy) + 0.15f + 0.7f * lattice(cx, cy, cells, seed + 17u);
            const float d = std::sqrt((px - x) * (px - x) + (py - y) * (py - y));
            if (d < d1) {
                // The old nearest has to move down to second place before it is overwritten.
                d2 = d1;
                d1 = d;
                if (id) *id = static_cast<int>(lattice(cx, cy, cells, seed + 29u) * 1000.0f);
            } else if (d < d2) {
                d2 = d;
            }
        }
    }
    return {d1, d2};
}

struct Texel {
    glm::vec3 albedo;
    float height;  // 0..1
    float roughness;
    float occlusion = 1.0f;
};

using Surface = std::function<Texel(float u, float v)>;

struct Maps {
    std::vector<uint8_t> albedo, normal, orm;
};

// Clamps before scaling, so out-of-range input cannot wrap. 0.5 becomes 128, the value a flat
// normal has in x and y.
uint8_t byte(float v) {
    return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
}

Maps render(const Surface& surface, float bump) {
    // All texels are computed before any map is written, because the second pass reads heights up
    // to 3 texels away on each side.
    std::vector<Texel> t(static_cast<size_t>(N) * N);
    for (int y = 0; y < N; ++y)
        for (int x = 0; x < N; ++x)
            t[static_cast<size_t>(y) * N + x] =
                surface((static_cast<float>(x) + 0.5f) / N, (static_cast<float>(y) + 0.5f) / N);
    auto h = [&](int x, int y) {
        return t[static_cast<size_t>((y + N) % N) * N + static_cast<size_t>((x + N) % N)].height;
    };
    Maps m;
    m.albedo.resize(static_cast<size_t>(N) * N * 3);
    m.normal.resize(static_cast<size_t>(N) * N * 3);
    m.orm.resize(static_cast<size_t>(N) * N * 4);
    for (int y = 0; y < N; ++y) {
        for (int x = 0; x < N; ++x) {
            const size_t i = static_cast<size_t>(y) * N + static_cast<size_t>(x);
            const Texel& e = t[i];
            // Cavities darken: a texel below the average of its ring is occluded.
            float ring = 0.0f;
            for (int d = 1; d <= 3; ++d) ring += h(x + d, y) + h(x - d, y) + h(x, y + d) + h(x, y - d);
            ring /= 12.0f;
            // A texel 0.1 below its ring gets 1 - 0.4 = 0.6; the floor of 0.35 is reached at a
            // depth of about 0.16. Texels level with the ring or above it stay at 1.
            const float ao =
                std::clamp(1.0f - std::max(0.0f, ring - e.height) * 4.0f, 0.35f, 1.0f) * e.occlusion;
            for (int c = 0; c < 3; ++c) m.albedo[i * 3 + c] = byte(e.albedo[c] * (0.75f + 0.25f * ao));
            // Central differences, scaled by `bump`: a rise of 0.1 across the two neighbours in x
            // with bump 10 gives dx = 1 and a normal of about (-0.71, 0, 0.71), leaning away from
            // the rise.
            const float dx = (h(x + 1, y) - h(x - 1, y)) * bump, dy = (h(x, y + 1) - h(x, y - 1)) * bump;
            const glm::vec3 n = glm::normalize(glm::vec3(-dx, -dy, 1.0f));
            m.normal[i * 3 + 0] = byte(n.x * 0.5f + 0.5f);
            m.normal[i * 3 + 1] = byte(n.y * 0.5f + 0.5f);
            m.normal[i * 3 + 2] = byte(n.z * 0.5f + 0.5f);
            m.orm[i * 4 + 0] = byte(ao);
            m.orm[i * 4 + 1] = byte(e.roughness);
            m.orm[i * 4 + 2] = 0;
            // Height travels in alpha. WebP's simple lossless call may alter colour where alpha is
            // 0, so a surface should keep its height above zero; these three stay at 0.2 or more.
            m.orm[i * 4 + 3] = byte(e.height);
        }
    }
    return m;
}

// Lossless, so the edges meet exactly where the texture repeats.
std::string encode(const std::vector<uint8_t>& px, int channels) {
    // Stays null if the encoder fails, and the result is then an empty string.
    uint8_t* out = nullptr;
    size_t size = channels == 4 ? WebPEncodeLosslessRGBA(px.data(), N, N, N * 4, &out)
                                : WebPEncodeLosslessRGB(px.data(), N, N, N * 3, &out);
    std::string bytes;
    if (size > 0 && out) bytes.assign(reinterpret_cast<const char*>(out), size);
    WebPFree(out);
    return bytes;
}

// Clamps the weight, so callers may pass sums that go past 1, as the green of mud_vegetation does
// with up to 1.2.
glm::vec3 mix3(const glm::vec3& a, const glm::vec3& b, float t) {
    return a + (b - a) * std::clamp(t, 0.0f, 1.0f);
}

// Grass over mud: tufts of green with patches of bare earth.
Texel mud_vegetation(float u, float v) {
    const float patches = fbm(u, v, 4, 4, 11u);
    const float blades = fbm(u * 1.0f, v, 64, 2, 12u);
    const float streak = value(u, v, 128, 13u);
    // Bare earth up to 0.38, full grass from 0.58, a blend between: 0.48 gives 0.5.
    const float grass = std::clamp((patches - 0.38f) * 5.0f, 0.0f, 1.0f);
    const glm::vec3 earth = mix3({0.26f, 0.2f, 0.14f}, {0.34f, 0.27f, 0.18f}, fbm(u, v, 16, 3, 14u));
    const glm::vec3 green = mix3({0.2f, 0.3f, 0.12f}, {0.36f, 0.46f, 0.2f}, blades * 0.7f + streak * 0.5f);
    Texel t;
    t.albedo = mix3(earth, green, grass * (0.7f + 0.3f * blades));
    t.height = 0.35f + 0.4f * grass * blades + 0.15f * streak;
    t.roughness = 0.85f + 0.1f * grass;
    return t;
}

// Wet, trodden mud with shallow standing water in the hollows.
Texel trampled_mud(float u, float v) {
    const float ground = fbm(u, v, 4, 5, 21u);
    const float ruts = value(u, v, 24, 22u);
    const float height = std::clamp(ground * 0.8f + ruts * 0.25f, 0.0f, 1.0f);
    // Water starts below height 0.46 and is full about 0.083 lower; a height of 0.42 gives 0.48.
    const float water = std::clamp((0.46f - height) * 12.0f, 0.0f, 1.0f);
    const glm::vec3 mud = mix3({0.22f, 0.16f, 0.1f}, {0.36f, 0.27f, 0.17f}, fbm(u, v, 32, 3, 23u));
    Texel t;
    t.albedo = mix3(mud, {0.12f, 0.12f, 0.1f}, water * 0.8f);
    // Lifts the hollow to an almost level water surface between 0.44 and 0.46, so the normals
    // there come out nearly flat.
    t.height = water > 0.0f ? std::max(height, 0.46f - 0.02f * water) : height;
    t.roughness = 0.9f - 0.8f * water;
    return t;
}

// Stones bedded in dirt: each cell a stone of its own shade, dark joints between.
Texel rocky_ground(float u, float v) {
    int id = 0;
    const glm::vec2 d = cells_distance(u, v, 10, 31u, &id);
    const float edge = d.y - d.x;
    // On the border between two cells both distances are equal and `edge` is 0. Dirt shows up to
    // 0.025, and full stone begins at about 0.19.
    const float stone = std::clamp(edge * 6.0f - 0.15f, 0.0f, 1.0f);
    const float grain = fbm(u, v, 64, 2, 32u);
    const float shade = static_cast<float>(id % 100) / 100.0f;
    const glm::vec3 rockc = mix3({0.36f, 0.35f, 0.33f}, {0.55f, 0.53f, 0.49f}, shade * 0.7f + grain * 0.3f);
    const glm::vec3 dirt = mix3({0.22f, 0.18f, 0.13f}, {0.3f, 0.25f, 0.18f}, grain);
    Texel t;
    t.albedo = mix3(dirt, rockc, stone);
    t.height = 0.2f + 0.6f * std::sqrt(stone) + 0.1f * grain;
    t.roughness = 0.95f - 0.2f * stone;
    return t;
}

struct TextureSet {
    const char* albedo;
    const char* normal;
    const char* orm;
    Texel (*surface)(float, float);
    float bump;
};

// The rocky albedo's file name also appears in the JSON of write_pack_materials, so a rename has
// to be made in both places.
const TextureSet SETS[] = {
    {"T_MudVegetation_C.webp", "T_MudVegetation_N.webp", "T_MudVegetation_ORMH.webp", mud_vegetation, 6.0f},
    {"T_Trampled_Mud_Low_Water_C.webp", "T_Trampled_Mud_Low_Water_N.webp",
     "T_Trampled_Mud_Low_Water_ORMH.webp", trampled_mud, 8.0f},
    {"T_RockyGround_B.webp", "T_RockyGround_N.webp", "T_RockyGround_ORM.webp", rocky_ground, 10.0f},
};

}  // namespace

bool write_ground_textures(const std::string& root, std::vector<std::string>& files) {
    bool ok = true;
    for (const TextureSet& set : SETS) {
        const Maps m = render(set.surface, set.bump);
        // The call stands before `&& ok`, so the remaining files are still attempted after one has
        // failed.
        ok = write_output(root, std::string(TEXTURES_DIR) + set.albedo, encode(m.albedo, 3), files) && ok;
        ok = write_output(root, std::string(TEXTURES_DIR) + set.normal, encode(m.normal, 3), files) && ok;
        ok = write_output(root, std::string(TEXTURES_DIR) + set.orm, encode(m.orm, 4), files) && ok;
    }
    return ok;
}

bool write_pack_materials(const std::string& root, std::vector<std::string>& files) {
    struct Mat {
        const char* name;
        const char* json;
    };
    // Albedo as display colours (0..1), the texture by packaged path ("" for none).
    const Mat mats[] = {
        {"M_Rock",
         "{\n  \"albedo\": [0.52, 0.5, 0.47, 1.0],\n  \"texture\": "
         "\"assets/demonic_village/textures/T_RockyGround_B.webp\",\n  \"uv_scale\": [1.0, 1.0],\n"
         "  \"roughness\": 0.92,\n  \"metallic\": 0.0,\n  \"triplanar\": true\n}\n"},
        {"M_Bark",
         "{\n  \"albedo\": [0.3, 0.22, 0.16, 1.0],\n  \"texture\": \"\",\n  \"uv_scale\": [1.0, 1.0],\n"
         "  \"roughness\": 0.95,\n  \"metallic\": 0.0,\n  \"triplanar\": false\n}\n"},
        {"M_Stone_Blocks",
         "{\n  \"albedo\": [0.6, 0.58, 0.55, 1.0],\n  \"texture\": "
         "\"assets/demonic_village/textures/T_RockyGround_B.webp\",\n  \"uv_scale\": [0.5, 0.5],\n"
         "  \"roughness\": 0.9,\n  \"metallic\": 0.0,\n  \"triplanar\": true\n}\n"},
    };
    bool ok = true;
    for (const Mat& m : mats)
        ok = write_output(root, std::string(MATERIALS_DIR) + m.name + ".json", m.json, files) && ok;
    return ok;
}

}  // namespace assetgen
