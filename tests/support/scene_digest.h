#pragma once
// A canonical digest of a built scene, for view goldens: one text line per fact, in tree
// order, and a 64-bit hash of the text.
//
// Per node: its path (names with their index among siblings, so equal names stay apart), its
// type and its world transform. Meshes are hashed over every surface's vertices (positions,
// normals, colours, uvs) and indices; materials are written out whole (kind, settings, a shader
// program's path and every parameter); an instanced node lists each instance's transform in
// order; lights give colour, energy, range and attenuation, and a flickering light its base
// energy and phase. Meshes and materials are numbered in order of first use, so which parts
// share one shows too. Particle emitters give their settings, never their particles (those
// differ from run to run). Every number is rounded to 1e-4 before it is written; NaN is
// written as "nan", so a NaN anywhere changes the digest.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/node.h"
#include "engine/render/light3d.h"

namespace test_support {

// A light whose energy a view animates: its resting energy and its phase.
struct FlickerEntry {
    const engine::Light3D* light = nullptr;
    double energy = 0.0;
    double phase = 0.0;
};

struct SceneDigest {
    std::string text;
    uint64_t hash = 0;
    // The hash as 16 hex digits, the form goldens are kept in.
    std::string hex() const;
};

SceneDigest digest_scene(const engine::Node& root, const std::vector<FlickerEntry>& flicker = {});

// FNV-1a, 64-bit.
uint64_t fnv1a64(const void* data, size_t size, uint64_t hash = 0xcbf29ce484222325ull);

}  // namespace test_support
