/*
 * Keeps one process-wide record of the live GL context, the texture names it owns and the names
 * waiting for deletion. Destructors on any thread put names in the queues, and flush_deletes()
 * empties them with real GL calls. A single mutex guards all of it, and both context events wipe
 * the names so none crosses from one context to the next. Textures are checked by owner id,
 * programs by generation.
 */
#include "engine/gfx/gl_resources.h"

#include <epoxy/gl.h>

#include <mutex>
#include <unordered_map>
#include <vector>

namespace engine::gl {

namespace {

struct Registry {
    std::mutex mutex;
    bool current = false;
    uint64_t generation = 0;
    std::unordered_map<uint32_t, uint64_t> texture_owners;  // name -> Texture::id
    std::vector<uint32_t> textures;
    std::vector<uint32_t> programs;
};

// Never destroyed: textures in other static caches may die after it, at exit, and must still
// find it to hand their names over.
Registry& registry() {
    static Registry* r = new Registry;
    return *r;
}

}  // namespace

void context_created() {
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    r.current = true;
    ++r.generation;
    r.texture_owners.clear();
    r.textures.clear();
    r.programs.clear();
}

void context_destroyed() {
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    r.current = false;
    r.texture_owners.clear();
    r.textures.clear();
    r.programs.clear();
}

bool context_current() {
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    return r.current;
}

uint64_t context_generation() {
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    return r.generation;
}

void register_texture(uint32_t name, uint64_t texture_id) {
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    // Overwrites any earlier owner, because GL may hand out a number again once it has been
    // deleted.
    if (r.current && name != 0) r.texture_owners[name] = texture_id;
}

bool texture_name_valid(uint32_t name, uint64_t texture_id) {
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    if (!r.current || name == 0) return false;
    auto it = r.texture_owners.find(name);
    return it != r.texture_owners.end() && it->second == texture_id;
}

void release_texture(uint32_t name, uint64_t texture_id) {
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    if (!r.current || name == 0) return;
    auto it = r.texture_owners.find(name);
    // If name 7 now belongs to another texture, a late release by its former owner must not delete
    // it. A second release by the same owner also stops here, so the name is queued once.
    if (it == r.texture_owners.end() || it->second != texture_id) return;
    r.texture_owners.erase(it);
    r.textures.push_back(name);
}

void queue_delete_texture(uint32_t name) {
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    if (!r.current || name == 0) return;
    // Dropping the owner now makes texture_name_valid() refuse the name at once, even though GL
    // deletes it later.
    r.texture_owners.erase(name);
    r.textures.push_back(name);
}

void queue_delete_program(uint32_t name, uint64_t generation) {
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    if (!r.current || name == 0 || generation != r.generation) return;
    r.programs.push_back(name);
}

void flush_deletes() {
    std::vector<uint32_t> textures, programs;
    {
        Registry& r = registry();
        std::lock_guard lock(r.mutex);
        if (!r.current) return;
        // Swapping takes the whole batch and leaves the queues empty, so the GL calls below run
        // without the lock and other threads can go on queueing.
        textures.swap(r.textures);
        programs.swap(r.programs);
    }
    if (!textures.empty()) glDeleteTextures(static_cast<GLsizei>(textures.size()), textures.data());
    for (uint32_t p : programs) glDeleteProgram(p);
}

int pending_deletes() {
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    return static_cast<int>(r.textures.size() + r.programs.size());
}

}  // namespace engine::gl
