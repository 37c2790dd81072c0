/*
 * Keeps an ownership tree of nodes and runs it frame by frame. A parent owns its children through
 * unique_ptr, while _parent and _tree are plain back pointers that add_child, remove_child and the
 * enter and exit walks keep in step. SceneTree::step calls _process over a snapshot of handles;
 * flush_end_of_frame then runs deferred calls and frees queued nodes, so queue_free does not
 * destroy a node in the middle of the walk.
 */
#include "engine/core/node.h"

#include <algorithm>

#include "engine/core/assert.h"

namespace engine {

Node::Node(std::string name) : _name(std::move(name)) {
    // The token's only job is to expire when the node dies.
    _life_owner = std::make_shared<int>(0);
    _life = _life_owner;
}

Node::~Node() {
    // Children go first, deepest first, while the parent still exists.
    while (!_children.empty()) _children.pop_back();
    _life_owner.reset();
}

// Null is refused without a check. Both results are also returned, so with the checks off misuse
// still ends in a refusal.
bool Node::_can_adopt(const Node* child) const {
    if (!child) return false;
    const bool orphan = child->_parent == nullptr;
    const bool no_cycle = child != this && !child->is_ancestor_of(this);
    ENGINE_ASSERT(orphan, "the child already has a parent");
    ENGINE_ASSERT(no_cycle, "a node cannot hold its own ancestor");
    return orphan && no_cycle;
}

Node* Node::add_child(std::unique_ptr<Node>&& child) {
    // Refused children stay with the caller: the pointer is not ours to destroy.
    if (!_can_adopt(child.get())) return nullptr;
    Node* raw = child.get();
    // The links are complete before the enter walk, so the child's _enter_tree and _ready can
    // reach the parent and be found from it.
    raw->_parent = this;
    _children.push_back(std::move(child));
    if (_tree) raw->_propagate_enter(_tree);
    return raw;
}

// The child leaves the list before the exit walk but keeps _parent until after it, so exit hooks
// can still look up to a parent that no longer lists them. Anything but a direct child, null
// included, returns null.
std::unique_ptr<Node> Node::remove_child(Node* child) {
    auto it = std::find_if(_children.begin(), _children.end(),
                           [child](const std::unique_ptr<Node>& c) { return c.get() == child; });
    if (it == _children.end()) return nullptr;
    std::unique_ptr<Node> owned = std::move(*it);
    _children.erase(it);
    if (owned->_tree) owned->_propagate_exit();
    owned->_parent = nullptr;
    return owned;
}

// Children die before their parent's derived part, so a child's destructor never sees a
// half-destroyed parent.
void Node::free_child(Node* child) {
    std::unique_ptr<Node> owned = remove_child(child);
    if (!owned) return;
    owned->_destroy_children();
    owned.reset();
}

void Node::_destroy_children() {
    while (!_children.empty()) {
        std::unique_ptr<Node> last = std::move(_children.back());
        _children.pop_back();
        last->_destroy_children();
        last.reset();
    }
}

Node* Node::find_child(std::string_view name) const {
    for (const auto& c : _children)
        if (c->_name == name) return c.get();
    return nullptr;
}

// Follows the path part by part; empty parts and "." stay in place, so an empty path returns this
// node. A leading slash climbs to the top node, whose own name is not in the path: "/hud/score"
// looks for hud among its children. A missing child, or ".." above the top, returns null.
Node* Node::find_node(std::string_view path) const {
    const Node* at = this;
    if (!path.empty() && path.front() == '/') {
        while (at->_parent) at = at->_parent;
        path.remove_prefix(1);
    }
    while (!path.empty() && at) {
        const size_t slash = path.find('/');
        const std::string_view part = path.substr(0, slash);
        if (part == "..") {
            at = at->_parent;
        } else if (!part.empty() && part != ".") {
            at = at->find_child(part);
        }
        if (slash == std::string_view::npos) break;
        path.remove_prefix(slash + 1);
    }
    return const_cast<Node*>(at);
}

// Searches depth first in child order, so a match deep under the first child wins over a direct
// second child.
Node* Node::find_descendant(std::string_view name) const {
    for (const auto& c : _children) {
        if (c->_name == name) return c.get();
        if (Node* found = c->find_descendant(name)) return found;
    }
    return nullptr;
}

bool Node::is_ancestor_of(const Node* other) const {
    for (const Node* p = other ? other->_parent : nullptr; p; p = p->_parent)
        if (p == this) return true;
    return false;
}

void Node::add_to_group(const std::string& group) {
    if (!is_in_group(group)) _groups.push_back(group);
}
void Node::remove_from_group(const std::string& group) {
    std::erase(_groups, group);
}
bool Node::is_in_group(std::string_view group) const {
    return std::find(_groups.begin(), _groups.end(), group) != _groups.end();
}

// The nearest node that does not inherit decides, starting with this one; a chain that inherits
// throughout counts as PAUSABLE.
ProcessMode Node::effective_process_mode() const {
    for (const Node* n = this; n; n = n->_parent)
        if (n->_process_mode != ProcessMode::INHERIT) return n->_process_mode;
    return ProcessMode::PAUSABLE;
}

bool Node::can_process() const {
    if (!_tree || !_tree->paused()) return true;
    return effective_process_mode() == ProcessMode::ALWAYS;
}

void Node::queue_free() {
    if (_queued_free) return;
    _queued_free = true;
    if (_tree) {
        _tree->_queue_free(this);
    }
}

// The life token drops the call if this node dies before the flush. Outside a tree the function is
// discarded without running.
void Node::call_deferred(std::function<void()> fn) {
    if (_tree) _tree->call_deferred(std::move(fn), _life, true);
}

// Parents enter before their children, but children are ready before their parents. _ready runs
// once in a node's life, even when it is removed and added again.
void Node::_propagate_enter(SceneTree* tree) {
    _tree = tree;
    // A node queued for freeing while outside a tree is freed once it enters one.
    if (_queued_free) tree->_queue_free(this);
    _enter_tree();
    tree_entered.emit();
    for (size_t i = 0; i < _children.size(); ++i) _children[i]->_propagate_enter(tree);
    if (!_ready_done) {
        _ready_done = true;
        _ready();
    }
}

// Children exit before their parent, last one first. _tree is cleared after the hooks, so they can
// still use it.
void Node::_propagate_exit() {
    for (size_t i = _children.size(); i-- > 0;) _children[i]->_propagate_exit();
    tree_exiting.emit();
    _exit_tree();
    _tree = nullptr;
}

SceneTree::SceneTree() : _root(std::make_unique<Node>("root")) {
    _root->_propagate_enter(this);
}

SceneTree::~SceneTree() {
    if (_root) {
        _root->_propagate_exit();
        _root->_destroy_children();
        _root.reset();
    }
}

namespace {
void collect(Node* node, std::vector<Handle<Node>>& out) {
    out.emplace_back(node);
    for (size_t i = 0; i < node->child_count(); ++i) collect(node->child(i), out);
}
}  // namespace

void SceneTree::process_frame(double delta, double real_delta) {
    step(delta, real_delta);
    flush_end_of_frame();
}

void SceneTree::step(double delta, double real_delta) {
    _last_delta = delta;
    _last_real_delta = real_delta;
    ++_frame;
    // Snapshot first: nodes added during the walk start next frame; nodes removed are skipped.
    _walk.clear();
    collect(_root.get(), _walk);
    for (const auto& handle : _walk) {
        Node* node = handle.get();
        // An earlier _process in this walk may have freed, detached or queued this node.
        if (!node || node->_tree != this || node->_queued_free) continue;
        if (!node->can_process()) continue;
        node->_process(delta);
    }
    _walk.clear();
}

void SceneTree::flush_end_of_frame() {
    // Deferred calls may queue more of both; loop until quiet (bounded, so a call that
    // re-defers itself forever cannot hang the frame).
    for (int round = 0; round < 16 && (!_deferred.empty() || !_free_queue.empty()); ++round) {
        std::vector<Deferred> calls;
        // Swapping the batch out lets a call defer more without changing the vector being walked.
        // New calls wait for the next round, after this round's frees; what is left after 16
        // rounds stays queued for the next flush.
        calls.swap(_deferred);
        for (auto& call : calls) {
            if (call.guarded && call.guard.expired()) continue;
            call.fn();
        }
        std::vector<Handle<Node>> frees;
        frees.swap(_free_queue);
        for (auto& handle : frees) {
            Node* node = handle.get();
            if (!node) continue;
            if (node == _root.get()) continue;
            if (Node* parent = node->parent()) parent->free_child(node);
        }
    }
}

std::vector<Node*> SceneTree::nodes_in_group(std::string_view group) const {
    std::vector<Node*> out;
    std::vector<Node*> stack{_root.get()};
    while (!stack.empty()) {
        Node* n = stack.back();
        stack.pop_back();
        if (n->is_in_group(group) && !n->is_queued_for_deletion()) out.push_back(n);
        // Pushed last to first so that the first child is popped first. The result is in tree
        // order, parents before children, which first_node_in_group relies on.
        for (size_t i = n->child_count(); i-- > 0;) stack.push_back(n->child(i));
    }
    return out;
}

Node* SceneTree::first_node_in_group(std::string_view group) const {
    auto all = nodes_in_group(group);
    return all.empty() ? nullptr : all.front();
}

// Counts the root and nodes still waiting to be freed, so a new tree gives 1.
size_t SceneTree::node_count() const {
    size_t n = 0;
    std::vector<const Node*> stack{_root.get()};
    while (!stack.empty()) {
        const Node* node = stack.back();
        stack.pop_back();
        ++n;
        for (size_t i = 0; i < node->child_count(); ++i) stack.push_back(node->child(i));
    }
    return n;
}

void SceneTree::call_deferred(std::function<void()> fn, LifeToken guard, bool guarded) {
    _deferred.push_back({std::move(fn), std::move(guard), guarded});
}

void SceneTree::_queue_free(Node* node) {
    _free_queue.emplace_back(node);
}

}  // namespace engine
