#pragma once
// Which GL context is live, and the GL names that outlive their owners.
//
// GL objects belong to the context that made them and may only be touched on the main thread
// while it is current. A Texture (or a program) can die anywhere, headless or after its
// context is gone, so its destructor only hands the name over here; the renderer calls
// `flush_deletes()` once per frame on the main thread. Each window's context bumps a
// generation: a name made under an earlier context is dead and is never deleted or bound in
// the new one (the new context hands out the same small numbers for other objects).
#include <cstdint>

namespace engine::gl {

// Called by the window that owns the context (SdlWindow) when it becomes current and before
// it is destroyed. Destroying drops every queued and registered name: they died with it.
void context_created();
void context_destroyed();
bool context_current();
// Bumped by every context_created(); 0 before the first context.
uint64_t context_generation();

// Texture names of the live context and the texture (Texture::id) that owns each.
void register_texture(uint32_t name, uint64_t texture_id);
bool texture_name_valid(uint32_t name, uint64_t texture_id);
// From a Texture's destructor: queues the name when it is the owner's in the live context.
void release_texture(uint32_t name, uint64_t texture_id);

// Queue a name of the live context for deletion (any thread).
void queue_delete_texture(uint32_t name);
// A program name, queued only when made under `generation` (the live context's).
void queue_delete_program(uint32_t name, uint64_t generation);

// Deletes what is queued when a context is current (main thread); otherwise keeps it.
void flush_deletes();
// Queued names not yet deleted (tests).
int pending_deletes();

}  // namespace engine::gl
