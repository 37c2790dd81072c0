/*
 * Turns canvas draw lists into flat vertex, index and batch arrays that a renderer can upload and
 * draw as they stand. build() walks a node tree into entries carrying inherited transform, colour,
 * z and clip, sorts them into drawing order, and compares them with what it kept for each item; it
 * then leaves the output alone, patches it in place or assembles it again. begin() and add() fill
 * the same output by hand and invalidate what a build kept. Both routes go through _tessellate(),
 * whose primitives first call _use() to open a segment and then append geometry through the _out_
 * pointers set beforehand. Segments are finally merged into batches, and a changed output takes a
 * new revision.
 */
#include "engine/ui/canvas_tessellator.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <numbers>
#include <utility>

#include "engine/core/node.h"
#include "engine/gfx/texture.h"
#include "engine/ui/canvas_layer.h"

namespace engine {

namespace {

// Texture coordinates of untextured geometry: the canvas program shows white there, whatever
// texture is bound, so solid shapes can share a batch with textured ones.
constexpr Vec2 SOLID_UV{CanvasVertex::UNTEXTURED, CanvasVertex::UNTEXTURED};

// Sharper joins than this are cut short rather than drawn as long spikes.
constexpr float MITER_LIMIT = 2.5f;

// NaN and infinity are stopped before they reach a vertex, since comparisons such as x < 0 are
// false for NaN and would let it through.
bool finite(Vec2 p) {
    return std::isfinite(p.x) && std::isfinite(p.y);
}

bool finite(const Rect2& r) {
    return finite(r.position) && finite(r.size);
}

// Negative sizes turn into the same rectangle with positive ones.
Rect2 normalized(Rect2 r) {
    // The position moves before the sign flips: x 30 with width -10 becomes x 20 with width 10,
    // covering the same span.
    if (r.size.x < 0) {
        r.position.x += r.size.x;
        r.size.x = -r.size.x;
    }
    if (r.size.y < 0) {
        r.position.y += r.size.y;
        r.size.y = -r.size.y;
    }
    return r;
}

// Joins the lambdas given to std::visit into one callable; a command type that no lambda accepts
// fails to compile instead of being skipped at run time.
template <class... F>
struct Overloaded : F... {
    using F::operator()...;
};
template <class... F>
Overloaded(F...) -> Overloaded<F...>;

// Twice the signed area of triangle (a, b, c).
float cross3(Vec2 a, Vec2 b, Vec2 c) {
    // For (0,0), (4,0), (0,3) this gives 12, twice the area of 6; swapping two corners gives -12.
    // The triangulation reads the sign as the direction of a turn.
    return (b - a).cross(c - a);
}

}  // namespace

// Ear clipping for a simple outline of either winding. Indices are appended to `triangles` and
// refer to positions in `points`, so the caller can emit the points unchanged. On false,
// `triangles` holds what it held before. `scratch` is overwritten and lends its storage to the
// ring of vertices still to be cut.
bool triangulate_polygon(std::span<const Vec2> points, std::vector<uint32_t>& triangles,
                         std::vector<uint32_t>& scratch) {
    const size_t n = points.size();
    if (n < 3) return false;
    // Shoelace sum, twice the signed area: a 4 by 3 rectangle gives 24 or -24 depending on its
    // winding.
    double area2 = 0.0;
    for (size_t i = 0; i < n; ++i) {
        if (!finite(points[i])) return false;
        const Vec2 a = points[i], b = points[(i + 1) % n];
        area2 += static_cast<double>(a.x) * b.y - static_cast<double>(b.x) * a.y;
    }
    // An outline without net area has no usable winding. This also refuses a figure of eight whose
    // two lobes cancel out.
    if (!std::isfinite(area2) || std::abs(area2) < 1e-9) return false;
    // Multiplying each turn by this makes a convex corner positive whichever way the outline runs.
    const float sign = area2 > 0 ? 1.0f : -1.0f;

    std::vector<uint32_t>& v = scratch;
    v.clear();
    // Neighbouring duplicates would give edges of no length, so they leave the ring, as does a
    // last point repeating the first. The ring stores original indices: points A, B, B, C, A leave
    // 0, 1, 3.
    for (uint32_t i = 0; i < n; ++i)
        if (v.empty() || !(points[i] == points[v.back()])) v.push_back(i);
    while (v.size() > 1 && points[v.front()] == points[v.back()]) v.pop_back();

    // Remembered so that a failure halfway removes the triangles added here and keeps those the
    // caller already had.
    const size_t start = triangles.size();
    auto fail = [&] {
        triangles.resize(start);
        return false;
    };
    // Scale-aware tolerance for "collinear".
    const float eps = static_cast<float>(std::abs(area2)) * 1e-7f;

    // Counts corners refused in a row. A removal resets it, because cutting one corner can turn a
    // refused neighbour into an ear.
    size_t guard = 0;
    size_t i = 0;
    // Each pass either removes a vertex or raises `guard`, so the loop ends.
    while (v.size() > 3) {
        const size_t m = v.size();
        if (guard >= m) return fail();  // a whole round without an ear
        const uint32_t ip = v[(i + m - 1) % m], ic = v[i % m], in = v[(i + 1) % m];
        const Vec2 a = points[ip], b = points[ic], c = points[in];
        const float turn = sign * cross3(a, b, c);
        // The tolerance grows with the polygon: with a doubled area of 200, turns within 0.00002
        // count as straight.
        if (std::abs(turn) <= eps) {
            // A collinear vertex (or a zero-width spike) adds no area: drop it.
            v.erase(v.begin() + static_cast<std::ptrdiff_t>(i % m));
            guard = 0;
            // After the erase the same position holds the next vertex; the modulo wraps to the
            // start when the last one was removed.
            i = i % v.size();
            continue;
        }
        // A corner bending inwards cannot be an ear, so the containment test is skipped for it.
        bool ear = turn > 0;
        if (ear) {
            for (size_t k = 0; k < m && ear; ++k) {
                const uint32_t q = v[k];
                if (q == ip || q == ic || q == in) continue;
                const Vec2 p = points[q];
                // Compared by position as well as index: where an outline touches itself, another
                // vertex may share a corner's coordinates, and the inclusive test below would let
                // it block the ear.
                if (p == a || p == b || p == c) continue;
                // Inclusive: a vertex on the ear's edge blocks it, which keeps touching outlines sane.
                if (sign * cross3(a, b, p) >= 0 && sign * cross3(b, c, p) >= 0 && sign * cross3(c, a, p) >= 0)
                    ear = false;
            }
        }
        if (ear) {
            triangles.insert(triangles.end(), {ip, ic, in});
            v.erase(v.begin() + static_cast<std::ptrdiff_t>(i % m));
            guard = 0;
            i = i % v.size();
        } else {
            ++guard;
            i = (i + 1) % m;
        }
    }
    if (v.size() == 3) {
        const float turn = sign * cross3(points[v[0]], points[v[1]], points[v[2]]);
        if (turn < -eps) return fail();  // folded over itself
        // A remainder as flat as the tolerance is left out without failing, since it covers no
        // area worth drawing.
        if (turn > eps) triangles.insert(triangles.end(), {v[0], v[1], v[2]});
    }
    // Everything may have been dropped as collinear; true therefore means that at least one
    // triangle was added.
    if (triangles.size() == start) return false;
    return true;
}

// Allocates its own scratch storage on each call; callers that triangulate repeatedly can pass a
// vector they keep.
bool triangulate_polygon(std::span<const Vec2> points, std::vector<uint32_t>& triangles) {
    std::vector<uint32_t> scratch;
    return triangulate_polygon(points, triangles, scratch);
}

// ---- Tree walk ----

namespace {

// Revisions are unique in the process, so a renderer never mistakes one tessellator's output
// for another's.
std::atomic<uint64_t> next_revision{1};

}  // namespace

// Leaves vertices, batches and revision untouched when the same items stand in the same order with
// nothing changed, so a renderer holding that revision has nothing to upload. The cost is then the
// walk and the comparisons.
void CanvasTessellator::build(Node& root) {
    ++_build_count;
    _entries.clear();
    _layer_counter = 0;
    _order_counter = 0;
    _walk(root, Context{});
    // The layer number decides first, then the layer's place in the tree, so two layers with equal
    // numbers never interleave their items by z. Tree order settles the rest; it is unique within
    // a build, so an unstable sort still gives one definite result.
    const auto before = [](const Entry& a, const Entry& b) {
        if (a.layer != b.layer) return a.layer < b.layer;
        if (a.layer_seq != b.layer_seq) return a.layer_seq < b.layer_seq;
        if (a.z != b.z) return a.z < b.z;
        return a.order < b.order;
    };
    if (!std::is_sorted(_entries.begin(), _entries.end(), before))
        std::sort(_entries.begin(), _entries.end(), before);
    _items_drawn = static_cast<int>(_entries.size());
    _items_tessellated = 0;

    // Find each item's kept triangles; the last build's order is the first guess.
    bool same_order = _placed_valid && _entries.size() == _placed.size();
    size_t stale = 0;
    for (size_t i = 0; i < _entries.size(); ++i) {
        Entry& e = _entries[i];
        const uint64_t id = e.item->canvas_id();
        const bool in_place = i < _placed.size() && _placed[i].id == id;
        same_order = same_order && in_place;
        // The address goes into the entry and later into `_placed`, so elements of `_cache` must
        // stay where they are when others are inserted. An item not met before gets a blank record
        // here.
        ItemCache& cache = in_place ? *_placed[i].cache : _cache[id];
        // Marks the record as in use by this build; the clean-up at the end drops records with an
        // older mark.
        cache.seen = _build_count;
        e.cache = &cache;
        // After begin() or add() the kept vertex ranges no longer describe the output, so each
        // item counts as stale even if its own state matches.
        e.stale = !_placed_valid || !_still_valid(cache, e);
        if (e.stale) ++stale;
    }

    if (!(same_order && stale == 0)) {
        // A few items changed where they stand: make them ahead, then rewrite them in place if
        // they kept their sizes. Many changes, or a new order, assemble the output again.
        bool patched = false;
        // Patching is tried for up to a quarter of the items: with 40 entries, 10 stale ones are
        // staged and 11 are not. Below four entries a single stale item already leads to a full
        // assembly.
        if (same_order && stale * 4 <= _entries.size()) {
            _staged_vertices.clear();
            _staged_indices.clear();
            _staged.clear();
            for (Entry& e : _entries) {
                if (!e.stale) continue;
                Staged st;
                st.first_vertex = static_cast<uint32_t>(_staged_vertices.size());
                st.first_index = static_cast<uint32_t>(_staged_indices.size());
                // Batches follow the segments, clip and blend: if those hold, so do the batches.
                const bool same_clip = e.cache->clipped == e.clipped && e.cache->clip == e.clip;
                // Clip and blend are compared now because _tessellate_item() overwrites the cached
                // values with the new ones.
                const bool same_blend = e.cache->blend == e.blend;
                // Keeps the old segments for the comparison below; the vector that lands in the
                // cache is cleared before it is filled.
                _old_segments.swap(e.cache->segments);
                _tessellate_item(e, _staged_vertices, _staged_indices);
                st.vertex_count = static_cast<uint32_t>(_staged_vertices.size()) - st.first_vertex;
                st.index_count = static_cast<uint32_t>(_staged_indices.size()) - st.first_index;
                st.rebatch = !same_clip || !same_blend || _old_segments != e.cache->segments;
                // Links the entry to its staged triangles, so that _assemble() can copy them
                // instead of making them a second time when patching is refused.
                e.staged = static_cast<int>(_staged.size());
                _staged.push_back(st);
            }
            patched = _patch_in_place();
        }
        if (!patched) _assemble();
        _placed.clear();
        // Records the drawing order with direct cache pointers, which the next build tries before
        // looking an id up.
        for (const Entry& e : _entries) _placed.push_back(Placed{e.item->canvas_id(), e.cache});
        _placed_valid = true;
    }
    // Runs after `_placed` is settled: the records it points to were all marked in this build, so
    // erasing the others leaves no dangling pointer.
    if (_cache.size() > _entries.size())
        std::erase_if(_cache, [this](const auto& kv) { return kv.second.seen != _build_count; });
}

// Depth first, parent before children, so at equal z a child is drawn over its parent. The context
// is copied before it is changed, which keeps siblings independent of each other.
void CanvasTessellator::_walk(Node& node, const Context& ctx) {
    if (auto* layer = dynamic_cast<CanvasLayer*>(&node)) {
        if (!layer->is_visible()) return;
        // A layer starts from a blank context: transform, modulate, z and clip of the nodes above
        // do not reach into it. Being hidden does, because the walk never gets below a hidden
        // item.
        Context c;
        c.layer = layer->layer();
        c.layer_seq = ++_layer_counter;
        c.transform = layer->transform();
        for (size_t i = 0; i < node.child_count(); ++i) _walk(*node.child(i), c);
        return;
    }
    auto* item = dynamic_cast<CanvasItem*>(&node);
    if (!item) {
        // Nodes that are not canvas items are transparent to the walk: their children inherit from
        // the nearest canvas ancestor.
        for (size_t i = 0; i < node.child_count(); ++i) _walk(*node.child(i), ctx);
        return;
    }
    if (!item->is_visible()) return;
    Context c = ctx;
    // The parent's transform stands on the left, so a point goes through the item's own transform
    // first and then through its ancestors'.
    c.transform = ctx.transform * item->local_transform();
    c.modulate = modulate_color(ctx.modulate, item->modulate());
    // With a parent at z 5, a relative index of 2 gives 7 and an absolute one gives 2. The clamped
    // value is what children build on.
    c.z = std::clamp(item->z_as_relative() ? ctx.z + item->z_index() : item->z_index(), CanvasItem::Z_MIN,
                     CanvasItem::Z_MAX);
    if (item->clip_children()) {
        // The clip is an upright rectangle in output coordinates, so it cannot follow the edges of
        // a rotated item. Nested clips intersect, and the item's own drawing is clipped along with
        // its children.
        const Rect2 box = c.transform.xform_rect(normalized(item->clip_rect()));
        c.clip = ctx.clipped ? ctx.clip.intersection(box) : box;
        c.clipped = true;
        // Nothing of this item or below it can show.
        if (!c.clip.has_area() || !finite(c.clip)) return;
    }
    // Must come before the list or its version is read. Items that are hidden or clipped away
    // returned earlier and are not updated.
    item->update_draw_list();
    if (!item->draw_list().empty()) {
        Entry e;
        e.item = item;
        e.transform = c.transform;
        // The self modulate colours this entry alone; children inherit `c.modulate`, which does
        // not contain it.
        e.modulate = modulate_color(c.modulate, item->self_modulate());
        e.layer = c.layer;
        e.layer_seq = c.layer_seq;
        e.z = c.z;
        e.order = _order_counter++;
        e.clipped = c.clipped;
        // Unclipped entries carry a blank rectangle, so later comparisons do not differ over a
        // clip that is not in use.
        e.clip = c.clipped ? c.clip : Rect2{};
        e.blend = item->blend_mode();
        _entries.push_back(e);
    }
    for (size_t i = 0; i < node.child_count(); ++i) _walk(*node.child(i), c);
}

bool CanvasTessellator::_still_valid(const ItemCache& cache, const Entry& e) const {
    // Checked first, because the texture pointers further down may be followed only while the draw
    // list that owns them is unchanged.
    if (cache.version != e.item->draw_list_version()) return false;
    // Transform and modulate are baked into the vertices, while clip and blend decide the batches;
    // a change in any of them makes the kept result stale.
    if (!(cache.transform == e.transform) || !(cache.modulate == e.modulate) || cache.clipped != e.clipped ||
        !(cache.clip == e.clip) || cache.blend != e.blend)
        return false;
    // The list is the one tessellated, so the textures it holds are alive.
    for (const TextureUse& use : cache.textures)
        if (use.texture->width() != use.width || use.texture->height() != use.height) return false;
    return true;
}

// ---- Assembly ----

void CanvasTessellator::_changed(uint64_t base) {
    // Counting starts at 1, which leaves 0 free to mean no revision. Relaxed order is enough: the
    // number has to be unique, and no other data is published through it.
    _revision = next_revision.fetch_add(1, std::memory_order_relaxed);
    // A base other than 0 says that the patched ranges turn that revision into the new one; 0 says
    // that the whole output has to be taken.
    _patch_base = base;
    if (base == 0) {
        _patched_vertices.clear();
        _patched_indices.clear();
    }
}

// Makes one item afresh and records the state it was made from, which _still_valid() compares in
// the next build. The place in the output is not set here, because the target may be the staging
// buffers.
void CanvasTessellator::_tessellate_item(Entry& e, std::vector<CanvasVertex>& vertices,
                                         std::vector<uint32_t>& indices) {
    ItemCache& c = *e.cache;
    c.version = e.item->draw_list_version();
    c.transform = e.transform;
    c.modulate = e.modulate;
    c.clipped = e.clipped;
    c.clip = e.clip;
    c.blend = e.blend;
    c.segments.clear();
    c.textures.clear();
    // The last layouts are looked up while the new ones are made.
    _old_memo.clear();
    std::swap(_old_memo, c.memo);
    // The primitives write through these pointers, so the same code serves the output and the
    // staging buffers. They must be set before _tessellate() runs.
    _out_vertices = &vertices;
    _out_indices = &indices;
    _out_segments = &c.segments;
    _out_textures = &c.textures;
    _memo = &c.memo;
    _old_run = 0;
    _tessellate(e.item->draw_list(), e.transform, e.modulate);
    _old_memo.clear();  // lets go of fonts no longer drawn
    ++_items_tessellated;
}

namespace {

// Append `count` elements of `from` starting at `first` to `to`; indices move by `shift`
// (modulo 2^32, so a move towards the front works as well).
void copy_vertices(const std::vector<CanvasVertex>& from, uint32_t first, uint32_t count,
                   std::vector<CanvasVertex>& to) {
    // `from` and `to` must be different vectors, since growing one would invalidate iterators into
    // itself.
    to.insert(to.end(), from.begin() + first, from.begin() + first + count);
}
void copy_indices(const std::vector<uint32_t>& from, uint32_t first, uint32_t count, uint32_t shift,
                  std::vector<uint32_t>& to) {
    const size_t at = to.size();
    to.resize(at + count);
    const uint32_t* src = from.data() + first;
    uint32_t* dst = to.data() + at;
    // Example of a move to the front: an item goes from vertex 4 to vertex 2, so shift is 2 - 4,
    // or 2^32 - 2, and index 7 wraps round to 5.
    for (uint32_t k = 0; k < count; ++k) dst[k] = src[k] + shift;
}

}  // namespace

// Writes the output again in drawing order, taking each item from one of three sources: the
// staging buffers, a fresh tessellation, or the previous output.
void CanvasTessellator::_assemble() {
    // The last output becomes the source the kept items are copied from; when every item is
    // made afresh the same storage is written again, which stays warm in the caches.
    const bool copies =
        std::any_of(_entries.begin(), _entries.end(), [](const Entry& e) { return !e.stale; });
    // Kept items are read from the old arrays while the new ones grow, so the two must be separate
    // storage.
    if (copies) {
        std::swap(_vertices, _previous_vertices);
        std::swap(_indices, _previous_indices);
    }
    _vertices.clear();
    _indices.clear();
    _batches.clear();
    for (Entry& e : _entries) {
        ItemCache& c = *e.cache;
        const auto first_vertex = static_cast<uint32_t>(_vertices.size());
        const auto first_index = static_cast<uint32_t>(_indices.size());
        // Negative means the item was not staged. This is tested before `stale`, because staged
        // items are stale too.
        if (e.staged >= 0) {
            const Staged& st = _staged[static_cast<size_t>(e.staged)];
            copy_vertices(_staged_vertices, st.first_vertex, st.vertex_count, _vertices);
            copy_indices(_staged_indices, st.first_index, st.index_count, first_vertex - st.first_vertex,
                         _indices);
        } else if (e.stale) {
            _tessellate_item(e, _vertices, _indices);
        } else {
            // The cached offsets still describe the previous output at this point; they are
            // replaced further down, once the copy is done.
            copy_vertices(_previous_vertices, c.first_vertex, c.vertex_count, _vertices);
            copy_indices(_previous_indices, c.first_index, c.index_count, first_vertex - c.first_vertex,
                         _indices);
        }
        c.first_vertex = first_vertex;
        c.vertex_count = static_cast<uint32_t>(_vertices.size()) - first_vertex;
        c.first_index = first_index;
        c.index_count = static_cast<uint32_t>(_indices.size()) - first_index;
        _batch_item(e, first_index);
    }
    // Items may have moved, so there are no partial ranges to offer and the base is 0.
    _changed(0);
}

// Sizes are checked for all staged items before anything is written. On false the output is
// untouched, and _assemble() can still copy the kept items from it.
bool CanvasTessellator::_patch_in_place() {
    for (const Entry& e : _entries) {
        if (e.staged < 0) continue;
        const Staged& st = _staged[static_cast<size_t>(e.staged)];
        // A different count would shift the items behind this one, and their indices and offsets
        // with them.
        if (st.vertex_count != e.cache->vertex_count || st.index_count != e.cache->index_count) return false;
    }
    _patched_vertices.clear();
    _patched_indices.clear();
    bool rebatch = false;
    // Entries come in drawing order, so touching ranges can be joined: {0, 4} followed by 4 more
    // elements at 4 becomes {0, 8}.
    auto mark = [](std::vector<CanvasRange>& ranges, uint32_t first, uint32_t count) {
        if (count == 0) return;
        if (!ranges.empty() && ranges.back().first + ranges.back().count == first)
            ranges.back().count += count;
        else
            ranges.push_back({first, count});
    };
    for (const Entry& e : _entries) {
        if (e.staged < 0) continue;
        const Staged& st = _staged[static_cast<size_t>(e.staged)];
        const ItemCache& c = *e.cache;
        std::copy_n(_staged_vertices.begin() + st.first_vertex, st.vertex_count,
                    _vertices.begin() + c.first_vertex);
        // Staged indices count from the start of the staging buffer; the unsigned difference moves
        // them to the item's place, wrapping where it is negative.
        const uint32_t shift = c.first_vertex - st.first_vertex;
        for (uint32_t k = 0; k < st.index_count; ++k)
            _indices[c.first_index + k] = _staged_indices[st.first_index + k] + shift;
        mark(_patched_vertices, c.first_vertex, c.vertex_count);
        mark(_patched_indices, c.first_index, c.index_count);
        rebatch = rebatch || st.rebatch;
    }
    // One changed item can split a batch or join its neighbours, so the whole list is made again.
    // Otherwise the existing batches still fit, since offsets and counts are the same.
    if (rebatch) {
        _batches.clear();
        for (const Entry& e : _entries) _batch_item(e, e.cache->first_index);
    }
    // The current revision is passed by value before it is replaced, and so becomes the base of
    // the patch.
    _changed(_revision);
    return true;
}

// An item's segments lie back to back in the index buffer: starting at 30, segments of 6 and 12
// indices begin at 30 and 36.
void CanvasTessellator::_batch_item(const Entry& e, uint32_t first_index) {
    for (const Segment& seg : e.cache->segments) {
        if (seg.index_count == 0) continue;
        _use_batch(e.clipped, e.clip, e.blend, seg, first_index);
        first_index += seg.index_count;
    }
}

// Extends the last batch where state allows, and opens a new one otherwise. Joining adds only to
// the count, so segments must arrive in index order without gaps. Earlier batches are not
// searched, which would change the drawing order.
void CanvasTessellator::_use_batch(bool clipped, const Rect2& clip, BlendMode blend, const Segment& seg,
                                   uint32_t first_index) {
    const Texture* texture = seg.texture;
    ShaderProgram* material = seg.material;
    if (!_batches.empty()) {
        CanvasBatch& b = _batches.back();
        // A cached shader rectangle is drawn from its own picture, so it never shares a batch.
        const bool same_state = b.material == material && b.params == seg.params && b.clipped == clipped &&
                                (!clipped || b.clip == clip) && b.blend == blend && !b.cache.enabled() &&
                                !seg.cache.enabled();
        if (same_state) {
            // Solid geometry ignores the texture, so it joins any batch of the canvas program, and
            // a textured run can adopt a batch that has been solid so far.
            bool joins = false;
            if (!material && (!texture || b.texture == texture)) {
                joins = true;
            } else if (!material && !b.texture) {
                // Solid, texture A, solid, texture B gives two batches: the first starts solid,
                // adopts A and takes the second solid run, and B opens the next.
                b.texture = texture;
                joins = true;
            } else if (material && b.texture == texture) {
                // Rectangles of one program join only with the same parameter object, checked
                // above, because a draw call has one set of uniforms.
                joins = true;
            }
            if (joins) {
                b.index_count += seg.index_count;
                return;
            }
        }
    }
    CanvasBatch b;
    b.texture = texture;
    b.material = material;
    b.params = seg.params;
    b.cache = seg.cache;
    b.clipped = clipped;
    b.clip = clipped ? clip : Rect2{};
    b.blend = blend;
    b.first_index = first_index;
    b.index_count = seg.index_count;
    _batches.push_back(b);
}

// ---- Buffers ----

void CanvasTessellator::begin() {
    _vertices.clear();
    _indices.clear();
    _batches.clear();
    _items_drawn = 0;
    _items_tessellated = 0;
    // Kept item records stay in `_cache`, but clearing the flag makes the next build() treat them
    // as stale.
    _placed.clear();
    _placed_valid = false;
    _changed(0);
}

// Appends one list on top of the present output, in call order and without sorting; it may follow
// begin(), a build or another add(). An empty list or a clip without area returns before anything
// is touched, so the revision stays as well.
void CanvasTessellator::add(const DrawList& list, const Transform2D& transform, Color modulate,
                            std::optional<Rect2> clip, BlendMode blend) {
    if (list.empty()) return;
    if (clip && !clip->has_area()) return;
    // Whatever a build kept no longer describes this output.
    _placed.clear();
    _placed_valid = false;
    _loose.segments.clear();
    _loose.textures.clear();
    _old_memo.clear();
    // The text layouts of the previous add() serve as the lookup for this one, so they are reused
    // when the same runs come in the same positions.
    std::swap(_old_memo, _loose.memo);
    _out_vertices = &_vertices;
    _out_indices = &_indices;
    _out_segments = &_loose.segments;
    _out_textures = &_loose.textures;
    _memo = &_loose.memo;
    _old_run = 0;
    // Taken before tessellating: the new segments start here, and their index ranges are counted
    // on from it.
    const auto first_index = static_cast<uint32_t>(_indices.size());
    _tessellate(list, transform, modulate);
    _old_memo.clear();
    uint32_t at = first_index;
    for (const Segment& seg : _loose.segments) {
        if (seg.index_count == 0) continue;
        _use_batch(clip.has_value(), clip.value_or(Rect2{}), blend, seg, at);
        at += seg.index_count;
    }
    _changed(0);
}

void CanvasTessellator::_set_transform(State& s, const Transform2D& t) const {
    s.transform = t;
    // The determinant is the area scale, so its root is the mean length scale. A scale of 2 gives
    // 4, then 2, and `px` becomes 0.5: one output pixel in local units. Stretching by 4 and 1 also
    // counts as 2. A collapsed or non-finite transform falls back to 1 to avoid dividing by zero.
    const float scale = std::sqrt(std::abs(t.determinant()));
    s.px = (scale > 1e-6f && std::isfinite(scale)) ? 1.0f / scale : 1.0f;
}

// Names the state for the geometry that follows, and must precede _triangle() and _quad(), which
// count into the last segment. Equal state continues that segment, except that a cached shader
// rectangle gets one to itself.
void CanvasTessellator::_use(const Texture* texture, ShaderProgram* material, const ShaderParams* params,
                             ShaderCache cache) {
    std::vector<Segment>& segs = *_out_segments;
    if (!segs.empty()) {
        Segment& last = segs.back();
        if (last.texture == texture && last.material == material && last.params == params &&
            !last.cache.enabled() && !cache.enabled())
            return;
        // A segment that received no indices is taken over, so state changes without geometry
        // leave no empty run behind.
        if (last.index_count == 0) {  // nothing went in
            last = Segment{texture, material, params, cache, 0};
            return;
        }
    }
    segs.push_back(Segment{texture, material, params, cache, 0});
}

// The three below run for every vertex and triangle: kept inline in the primitives.
[[gnu::always_inline]] inline uint32_t CanvasTessellator::_vertex(const State& s, Vec2 local, Vec2 uv,
                                                                  Color color) {
    std::vector<CanvasVertex>& out = *_out_vertices;
    // Position and colour are final here, so a batch needs no transform or modulate of its own.
    // The returned index counts from the start of the target buffer, not of the item.
    out.push_back(CanvasVertex{s.transform.xform(local), uv, modulate_color(color, s.modulate)});
    return static_cast<uint32_t>(out.size() - 1);
}

[[gnu::always_inline]] inline void CanvasTessellator::_triangle(uint32_t a, uint32_t b, uint32_t c) {
    std::vector<uint32_t>& out = *_out_indices;
    out.push_back(a);
    out.push_back(b);
    out.push_back(c);
    _out_segments->back().index_count += 3;
}

// Corners go round the outline; the quad is split along a to c into (a, b, c) and (a, c, d).
[[gnu::always_inline]] inline void CanvasTessellator::_quad(uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
    std::vector<uint32_t>& out = *_out_indices;
    const size_t at = out.size();
    out.resize(at + 6);
    uint32_t* p = out.data() + at;
    p[0] = a;
    p[1] = b;
    p[2] = c;
    p[3] = a;
    p[4] = c;
    p[5] = d;
    _out_segments->back().index_count += 6;
}

void CanvasTessellator::_tessellate(const DrawList& list, const Transform2D& transform, Color modulate) {
    State s;
    _set_transform(s, transform);
    s.modulate = modulate;
    // Commands run in list order. A SetTransform holds until the next one and is combined with the
    // transform passed in, not with the one set before it.
    for (const DrawCommand& command : list.commands()) {
        std::visit(
            Overloaded{
                [&](const draw::SetTransform& c) { _set_transform(s, transform * c.transform); },
                [&](const draw::Rect& c) { _fill_rect(s, c.rect, c.color); },
                [&](const draw::RectOutline& c) { _rect_outline(s, c); },
                [&](const draw::Line& c) {
                    const Vec2 pts[2] = {c.from, c.to};
                    _stroke(s, pts, std::span<const Color>(&c.color, 1), c.width, false, c.antialias);
                },
                [&](const draw::Polyline& c) {
                    _stroke(s, list.points(c.points), list.colors(c.colors), c.width, c.closed, c.antialias);
                },
                [&](const draw::Arc& c) {
                    // One point would make the step divide by zero. The negated comparison also
                    // refuses a NaN radius.
                    if (c.point_count < 2 || !(c.radius > 0.0f) || !std::isfinite(c.start) ||
                        !std::isfinite(c.end))
                        return;
                    // The points go into `_shape` rather than `_pts`, because _stroke() clears
                    // `_pts` while it still reads the points handed to it.
                    _shape.clear();
                    // Both ends are included, so there is one step fewer than points: 5 points
                    // from 0 to 2 radians lie 0.5 apart.
                    const float step = (c.end - c.start) / static_cast<float>(c.point_count - 1);
                    for (int i = 0; i < c.point_count; ++i)
                        _shape.push_back(c.center + Vec2::from_angle(c.start + step * i) * c.radius);
                    _stroke(s, _shape, std::span<const Color>(&c.color, 1), c.width, false, c.antialias);
                },
                [&](const draw::CircleOutline& c) {
                    if (c.point_count < 3 || !(c.radius > 0.0f)) return;
                    _shape.clear();
                    // Divided by the full count, so the first point is not repeated at the end;
                    // the closed stroke supplies the last side.
                    const float step = 2.0f * std::numbers::pi_v<float> / c.point_count;
                    for (int i = 0; i < c.point_count; ++i)
                        _shape.push_back(c.center + Vec2::from_angle(step * i) * c.radius);
                    _stroke(s, _shape, std::span<const Color>(&c.color, 1), c.width, true, c.antialias);
                },
                [&](const draw::Circle& c) { _circle(s, c); },
                [&](const draw::Polygon& c) { _polygon(s, list.points(c.points), list.colors(c.colors)); },
                [&](const draw::TextureRect& c) { _texture_rect(s, c); },
                [&](const draw::Text& c) { _text(s, list, c); },
                [&](const draw::ShaderRect& c) { _shader_rect(s, c); },
            },
            command);
    }
}

// ---- Primitives ----

void CanvasTessellator::_fill_rect(const State& s, Rect2 r, Color color) {
    r = normalized(r);
    if (!r.has_area() || !finite(r)) return;
    _use(nullptr);
    const uint32_t a = _vertex(s, r.position, SOLID_UV, color);
    const uint32_t b = _vertex(s, {r.end().x, r.position.y}, SOLID_UV, color);
    const uint32_t c = _vertex(s, r.end(), SOLID_UV, color);
    const uint32_t d = _vertex(s, {r.position.x, r.end().y}, SOLID_UV, color);
    _quad(a, b, c, d);
}

// The line is centred on the rectangle's edge. With width 4, a 100 by 50 rectangle gets an outer
// box of 104 by 54 and an inner one of 96 by 46. The four strips do not overlap, so a translucent
// colour is not blended twice at the corners.
void CanvasTessellator::_rect_outline(const State& s, const draw::RectOutline& cmd) {
    const Rect2 r = normalized(cmd.rect);
    if (!finite(r) || !std::isfinite(cmd.width)) return;
    // Never thinner than one output pixel, whatever the scale.
    const float w = std::max(cmd.width, s.px);
    const Rect2 outer = r.grown(w * 0.5f);
    const Rect2 inner = r.grown(-w * 0.5f);
    // The line is thick enough to close the hole, so one filled rectangle stands for the whole
    // outline.
    if (!inner.has_area()) {
        _fill_rect(s, outer, cmd.color);
        return;
    }
    const float ox0 = outer.position.x, oy0 = outer.position.y, ox1 = outer.end().x, oy1 = outer.end().y;
    const float ix0 = inner.position.x, iy0 = inner.position.y, ix1 = inner.end().x, iy1 = inner.end().y;
    _fill_rect(s, {ox0, oy0, ox1 - ox0, iy0 - oy0}, cmd.color);  // top, full width
    _fill_rect(s, {ox0, iy1, ox1 - ox0, oy1 - iy1}, cmd.color);  // bottom, full width
    _fill_rect(s, {ox0, iy0, ix0 - ox0, iy1 - iy0}, cmd.color);  // left, between
    _fill_rect(s, {ix1, iy0, ox1 - ix1, iy1 - iy0}, cmd.color);  // right, between
}

// Colours are used per point when their number equals that of the points; otherwise the first one
// serves for all. A non-finite point drops the whole stroke, before any geometry is written.
void CanvasTessellator::_stroke(const State& s, std::span<const Vec2> points, std::span<const Color> colors,
                                float width, bool closed, bool antialias) {
    if (points.size() < 2 || colors.empty() || !std::isfinite(width)) return;
    const bool per_point = colors.size() == points.size();
    _pts.clear();
    _cols.clear();
    for (size_t i = 0; i < points.size(); ++i) {
        if (!finite(points[i])) return;
        // Points closer than about 0.000001 have no reliable direction for a normal. The colour is
        // skipped with the point, so both lists stay in step.
        if (!_pts.empty() && (points[i] - _pts.back()).length_squared() < 1e-12f) continue;
        _pts.push_back(points[i]);
        _cols.push_back(per_point ? colors[i] : colors.front());
    }
    if (closed && _pts.size() > 2 && (_pts.front() - _pts.back()).length_squared() < 1e-12f) {
        _pts.pop_back();
        _cols.pop_back();
    }
    const size_t n = _pts.size();
    if (n < 2) return;
    // Closing a line of two points would run the same segment back over itself.
    if (n < 3) closed = false;
    width = std::max(width, s.px);

    // Per point, the offset toward the stroke's left side, scaled so that joins keep the width.
    _offsets.resize(n);
    // The direction turned by a quarter: (1, 0) gives (0, 1). Duplicates were removed above, so
    // the difference has a length.
    auto normal = [&](size_t a, size_t b) {
        const Vec2 d = (_pts[b] - _pts[a]).normalized();
        return Vec2{-d.y, d.x};
    };
    for (size_t i = 0; i < n; ++i) {
        // The ends of an open stroke have one neighbour and take that segment's normal, which
        // gives a flat end.
        const bool has_prev = closed || i > 0;
        const bool has_next = closed || i + 1 < n;
        const Vec2 n_in = has_prev ? normal((i + n - 1) % n, i) : Vec2{};
        const Vec2 n_out = has_next ? normal(i, (i + 1) % n) : Vec2{};
        Vec2 off;
        if (!has_prev) {
            off = n_out;
        } else if (!has_next) {
            off = n_in;
        } else {
            const Vec2 m = n_in + n_out;
            const float len = m.length();
            // Opposite normals cancel out, which leaves no direction to divide by.
            if (len < 1e-4f) {
                off = n_in;  // the stroke turns straight back
            } else {
                const Vec2 dir = m / len;
                // At a right angle the dot product is about 0.707, so the offset is 1.414 long and
                // both arms keep their width. The lower bound of 0.4 limits the offset to 2.5
                // half-widths at sharp joins.
                off = dir * (1.0f / std::max(dir.dot(n_in), 1.0f / MITER_LIMIT));
            }
        }
        _offsets[i] = off;
    }

    _use(nullptr);
    const uint32_t first = static_cast<uint32_t>(_out_vertices->size());
    // A closed stroke has one more segment, from the last point back to the first.
    const size_t segments = closed ? n : n - 1;
    if (!antialias) {
        const float half = width * 0.5f;
        for (size_t i = 0; i < n; ++i) {
            _vertex(s, _pts[i] + _offsets[i] * half, SOLID_UV, _cols[i]);
            _vertex(s, _pts[i] - _offsets[i] * half, SOLID_UV, _cols[i]);
        }
        for (size_t k = 0; k < segments; ++k) {
            // Point k owns two vertices, left then right. In a closed stroke of 4 points, k = 3
            // joins vertices 6 and 7 to 0 and 1.
            const uint32_t i = first + static_cast<uint32_t>(k * 2),
                           j = first + static_cast<uint32_t>(((k + 1) % n) * 2);
            _quad(i, j, j + 1, i + 1);
        }
        return;
    }
    // Solid core plus a 1 px feather on each side whose outer vertices are transparent; the
    // coverage integrates to the asked width.
    const float core = std::max(width - s.px, 0.0f) * 0.5f;
    // With width 3 and a pixel of 1, the core reaches 1 and the feather 2 from the centre line.
    // Each side covers 1 plus half of the feather, 1.5, and both together 3.
    const float outer = core + s.px;
    for (size_t i = 0; i < n; ++i) {
        const Color c = _cols[i];
        // Only the alpha goes to zero: with straight alpha, an edge fading to another colour would
        // show a tinted rim.
        const Color clear = c.with_alpha(0.0f);
        _vertex(s, _pts[i] + _offsets[i] * outer, SOLID_UV, clear);
        _vertex(s, _pts[i] + _offsets[i] * core, SOLID_UV, c);
        _vertex(s, _pts[i] - _offsets[i] * core, SOLID_UV, c);
        _vertex(s, _pts[i] - _offsets[i] * outer, SOLID_UV, clear);
    }
    for (size_t k = 0; k < segments; ++k) {
        const uint32_t i = first + static_cast<uint32_t>(k * 4),
                       j = first + static_cast<uint32_t>(((k + 1) % n) * 4);
        _quad(i, j, j + 1, i + 1);
        // At the smallest width the core has no extent, and the two feathers meet in the middle.
        if (core > 0.0f) _quad(i + 1, j + 1, j + 2, i + 2);
        _quad(i + 2, j + 2, j + 3, i + 3);
    }
}

// A fan around a centre vertex, so n segments need n + 1 vertices.
void CanvasTessellator::_circle(const State& s, const draw::Circle& cmd) {
    if (!(cmd.radius > 0.0f) || !std::isfinite(cmd.radius) || !finite(cmd.center)) return;
    // Enough segments that the chords stray at most a tenth of a pixel inside the true edge, in
    // multiples of four so the circle reaches its bounding box on all four sides.
    const float screen_r = cmd.radius / s.px;
    // Example: a screen radius of 50 needs 50 segments, rounded up to 52. At 0.1 pixels or less
    // the formula could leave the range of acos, so the minimum of 8 stands.
    int segments = 8;
    if (screen_r > 0.1f)
        segments = static_cast<int>(std::ceil(std::numbers::pi_v<float> / std::acos(1.0f - 0.1f / screen_r)));
    segments = std::clamp((segments + 3) / 4 * 4, 8, 256);
    _use(nullptr);
    const uint32_t center = _vertex(s, cmd.center, SOLID_UV, cmd.color);
    const float step = 2.0f * std::numbers::pi_v<float> / static_cast<float>(segments);
    for (int i = 0; i < segments; ++i)
        _vertex(s, cmd.center + Vec2::from_angle(step * i) * cmd.radius, SOLID_UV, cmd.color);
    // The modulo joins the last rim vertex to the first, which closes the fan.
    for (int i = 0; i < segments; ++i)
        _triangle(center, center + 1 + static_cast<uint32_t>(i),
                  center + 1 + static_cast<uint32_t>((i + 1) % segments));
}

void CanvasTessellator::_polygon(const State& s, std::span<const Vec2> points,
                                 std::span<const Color> colors) {
    if (colors.empty()) return;
    _tri.clear();
    // Triangulated before _use(), so a refused outline leaves neither a segment nor vertices
    // behind.
    if (!triangulate_polygon(points, _tri, _tri_scratch)) return;
    const bool per_vertex = colors.size() == points.size();
    _use(nullptr);
    const uint32_t first = static_cast<uint32_t>(_out_vertices->size());
    // All points are emitted, even those the triangulation dropped, because its indices refer to
    // positions in the original list.
    for (size_t i = 0; i < points.size(); ++i)
        _vertex(s, points[i], SOLID_UV, per_vertex ? colors[i] : colors.front());
    for (size_t k = 0; k + 2 < _tri.size(); k += 3)
        _triangle(first + _tri[k], first + _tri[k + 1], first + _tri[k + 2]);
}

void CanvasTessellator::_texture_rect(const State& s, const draw::TextureRect& cmd) {
    const Texture* tex = cmd.texture.get();
    // Kept triangles are checked against the size, which the uv (and whether to draw) depend on.
    if (tex) _out_textures->push_back(TextureUse{tex, tex->width(), tex->height()});
    if (!tex || tex->width() <= 0 || tex->height() <= 0 || !finite(cmd.rect) || !cmd.rect.has_area()) return;
    Rect2 uv{0, 0, 1, 1};
    if (cmd.source) {
        if (!finite(*cmd.source)) return;
        // The source is given in texels: x 32 and width 16 in a texture 128 wide run from u 0.25
        // to 0.375. Its size is not normalized, so a negative width mirrors the picture.
        const float w = static_cast<float>(tex->width()), h = static_cast<float>(tex->height());
        uv = Rect2{cmd.source->position.x / w, cmd.source->position.y / h, cmd.source->size.x / w,
                   cmd.source->size.y / h};
    }
    _use(tex);
    const Rect2& r = cmd.rect;
    const uint32_t a = _vertex(s, r.position, uv.position, cmd.tint);
    const uint32_t b = _vertex(s, {r.end().x, r.position.y}, {uv.end().x, uv.position.y}, cmd.tint);
    const uint32_t c = _vertex(s, r.end(), uv.end(), cmd.tint);
    const uint32_t d = _vertex(s, {r.position.x, r.end().y}, {uv.position.x, uv.end().y}, cmd.tint);
    _quad(a, b, c, d);
}

// Draws one laid-out run at `origin`. The layout is relative to the baseline, so the same quads
// serve shadow, outline and fill. The range indexes the current memo, and so stays valid when
// later layouts make that vector grow.
void CanvasTessellator::_glyphs(const State& s, CanvasRange quads, Vec2 origin, Color color) {
    for (uint32_t k = quads.first; k < quads.first + quads.count; ++k) {
        const GlyphQuad& q = _memo->quads[k];
        if (!q.atlas || !q.rect.has_area()) continue;
        // Chosen per glyph, since quads of one run may name different atlases; equal ones continue
        // the same segment.
        _use(q.atlas);
        const Rect2 r{q.rect.position + origin, q.rect.size};
        const uint32_t a = _vertex(s, r.position, q.uv.position, color);
        const uint32_t b = _vertex(s, {r.end().x, r.position.y}, {q.uv.end().x, q.uv.position.y}, color);
        const uint32_t c = _vertex(s, r.end(), q.uv.end(), color);
        const uint32_t d = _vertex(s, {r.position.x, r.end().y}, {q.uv.position.x, q.uv.end().y}, color);
        _quad(a, b, c, d);
    }
}

// Lays out a run, or copies its glyphs from the previous tessellation, and records it for the
// next. Runs are matched by position: if A, B, C becomes A, X, B, C, only A is reused and the rest
// is laid out again.
CanvasRange CanvasTessellator::_layout(const std::shared_ptr<Font>& font, std::string_view utf8, int size_px,
                                       int outline_px) {
    TextMemo& memo = *_memo;
    TextRun run;
    run.font = font;
    run.size_px = size_px;
    run.outline_px = outline_px;
    run.text_first = static_cast<uint32_t>(memo.text.size());
    run.text_count = static_cast<uint32_t>(utf8.size());
    run.quad_first = static_cast<uint32_t>(memo.quads.size());
    // The same run in the same place as last time lays out the same glyphs (atlas cells stay put).
    bool reused = false;
    if (_old_run < _old_memo.runs.size()) {
        const TextRun& old = _old_memo.runs[_old_run];
        // Comparing font pointers is sound because the old memo still holds the font, so its
        // address cannot belong to a new one.
        if (old.font == font && old.size_px == size_px && old.outline_px == outline_px &&
            std::string_view(_old_memo.text).substr(old.text_first, old.text_count) == utf8) {
            memo.quads.insert(memo.quads.end(), _old_memo.quads.begin() + old.quad_first,
                              _old_memo.quads.begin() + old.quad_first + old.quad_count);
            reused = true;
        }
    }
    // Advances on a miss too, which keeps later runs aligned with their old positions.
    ++_old_run;
    // The layout has to append to `memo.quads` without clearing it, because the ranges of earlier
    // runs point into the same vector.
    if (!reused) font->layout_line(utf8, size_px, outline_px, memo.quads);
    run.quad_count = static_cast<uint32_t>(memo.quads.size()) - run.quad_first;
    // The text is copied, since the view belongs to a draw list that may have changed by the next
    // comparison.
    memo.text.append(utf8);
    const CanvasRange quads{run.quad_first, run.quad_count};
    memo.runs.push_back(std::move(run));
    return quads;
}

// Drawn from back to front: shadow, outline, fill. Parts with zero alpha are left out, and the
// outline is laid out only when it will be drawn.
void CanvasTessellator::_text(const State& s, const DrawList& list, const draw::Text& cmd) {
    const std::string_view utf8 = list.text(cmd.text);
    const TextStyle& st = cmd.style;
    if (!cmd.font || utf8.empty() || st.size_px <= 0 || !finite(cmd.baseline)) return;
    const bool shadow = st.shadow_color.a > 0.0f && finite(st.shadow_offset);
    const bool outline = st.outline_px > 0 && st.outline_color.a > 0.0f;
    // With an outline the shadow takes the outlined shape, so it is not hidden under the outline.
    if (outline) {
        const CanvasRange outlined = _layout(cmd.font, utf8, st.size_px, st.outline_px);
        if (shadow) _glyphs(s, outlined, cmd.baseline + st.shadow_offset, st.shadow_color);
        _glyphs(s, outlined, cmd.baseline, st.outline_color);
    }
    const CanvasRange filled = _layout(cmd.font, utf8, st.size_px, 0);
    if (shadow && !outline) _glyphs(s, filled, cmd.baseline + st.shadow_offset, st.shadow_color);
    _glyphs(s, filled, cmd.baseline, st.color);
}

// The program receives 0..1 coordinates across the rectangle and the modulate as vertex colour.
void CanvasTessellator::_shader_rect(const State& s, const draw::ShaderRect& cmd) {
    if (!cmd.program || !finite(cmd.rect) || !cmd.rect.has_area()) return;
    // Segments and batches hold plain pointers. The draw list's command owns the program and its
    // parameters, and must live for as long as the output is drawn.
    _use(nullptr, cmd.program.get(), cmd.params.get(), cmd.cache);
    const Rect2& r = cmd.rect;
    const uint32_t a = _vertex(s, r.position, {0, 0}, cmd.modulate);
    const uint32_t b = _vertex(s, {r.end().x, r.position.y}, {1, 0}, cmd.modulate);
    const uint32_t c = _vertex(s, r.end(), {1, 1}, cmd.modulate);
    const uint32_t d = _vertex(s, {r.position.x, r.end().y}, {0, 1}, cmd.modulate);
    _quad(a, b, c, d);
}

}  // namespace engine
