#pragma once
// Building blocks the prop pack shares: crates, barrels, wheels, rocks, plant fans, houses.
#include <glm/glm.hpp>

#include "tools/assetgen/shape.h"

namespace assetgen::kit {

inline constexpr float PI = 3.14159265358979f;

// A horizontal ring (torus) of mean radius r and tube radius t at height y.
void ring(Geo& g, const glm::vec3& at, float r, float t, const glm::mat4& turn = glm::mat4(1.0f));
// A plank crate standing on the origin.
void crate(Shape& s, const glm::vec3& size, float yaw = 0.0f, const glm::vec3& at = glm::vec3(0.0f));
// A staved barrel with iron hoops, standing on `at`.
void barrel(Shape& s, float height, float radius, const glm::vec3& at = glm::vec3(0.0f));
// A spoked wheel whose axle runs along `axle` (unit), centred at `at`.
void wheel(Shape& s, const glm::vec3& at, float radius, const glm::vec3& axle, int spokes = 8);
// A flat-faced rock of the given full size, lying on y = 0 (its bottom slightly sunk).
void rock(Geo& g, const glm::vec3& at, const glm::vec3& size, uint32_t seed, int detail = 1,
          const glm::mat4& turn = glm::mat4(1.0f));
// Blades fanned out from the origin: `count` crossed blades of the given height range.
void fan(Geo& g, Rng& rng, int count, float h_lo, float h_hi, float width, float lean, float spread = 0.08f);
// Broad leaves (weeds): `count` leaves on short stems from the origin.
void leaves(Geo& g, Rng& rng, int count, float length, float width, float rise);
// A lying log along x of the given length and radius (bark and cut ends).
void log(Shape& s, const glm::vec3& at, float length, float radius, float yaw = 0.0f);

struct HouseSpec {
    float width = 6.0f;  // along x
    float depth = 5.0f;  // along z
    float wall = 3.0f;   // wall height per storey
    int storeys = 1;
    float roof = 2.6f;  // ridge height above the eaves
    bool thatch = false;
    bool chimney = true;
    bool porch = false;
    bool upper_overhang = false;
    const char* wall_material = "Plaster";
};
// A timber-framed house centred on the origin, door on +z.
void house(Shape& s, const HouseSpec& spec, Rng& rng);

}  // namespace assetgen::kit
