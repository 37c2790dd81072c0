#pragma once
// The scene tree: named nodes owning their children, groups, a global pause with a per-node
// mode, per-frame steps, and frees and deferred calls at the end of the frame.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/signal.h"

namespace engine {

class SceneTree;
class Node;

enum class ProcessMode {
    INHERIT,   // as the parent (the root counts as PAUSABLE)
    PAUSABLE,  // stops while the tree is paused
    ALWAYS,    // keeps running through a pause
};

// A weak handle: tells whether the node still lives.
template <class T>
class Handle {
public:
    Handle() = default;
    Handle(T* node);  // NOLINT: implicit from a pointer is the point
    T* get() const { return _life.expired() ? nullptr : _ptr; }
    T* operator->() const { return get(); }
    explicit operator bool() const { return get() != nullptr; }
    bool alive() const { return get() != nullptr; }
    void reset() {
        _ptr = nullptr;
        _life.reset();
    }

private:
    T* _ptr = nullptr;
    LifeToken _life;
};

class Node {
public:
    explicit Node(std::string name = "");
    virtual ~Node();
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;

    const std::string& name() const { return _name; }
    void set_name(std::string name) { _name = std::move(name); }

    Node* parent() const { return _parent; }
    SceneTree* tree() const { return _tree; }
    bool is_inside_tree() const { return _tree != nullptr; }

    // Takes ownership and returns the child. A child that already has a parent, or that holds
    // this node in its own subtree, is misuse: it trips the debug assertion, and otherwise the
    // call returns null and leaves `child` with the caller untouched (never destroyed: its
    // parent still owns it).
    Node* add_child(std::unique_ptr<Node>&& child);
    template <class T>
    T* add_child(std::unique_ptr<T>&& child) {
        if (!_can_adopt(child.get())) return nullptr;
        T* raw = child.get();
        add_child(std::unique_ptr<Node>(std::move(child)));
        return raw;
    }
    template <class T, class... A>
    T* emplace_child(A&&... args) {
        return add_child(std::make_unique<T>(std::forward<A>(args)...));
    }
    // Detaches a direct child and hands it back (it leaves the tree if it was in one).
    std::unique_ptr<Node> remove_child(Node* child);
    // Detaches and destroys a direct child now. Prefer queue_free inside a frame.
    void free_child(Node* child);

    size_t child_count() const { return _children.size(); }
    Node* child(size_t index) const { return index < _children.size() ? _children[index].get() : nullptr; }
    // A direct child by name, or null.
    Node* find_child(std::string_view name) const;
    // A path of names separated by "/", ".." for the parent; a leading "/" starts at the root.
    Node* find_node(std::string_view path) const;
    // The first descendant (pre-order) with this name.
    Node* find_descendant(std::string_view name) const;
    template <class T>
    T* find_child_as(std::string_view name) const {
        return dynamic_cast<T*>(find_child(name));
    }
    bool is_ancestor_of(const Node* other) const;

    void add_to_group(const std::string& group);
    void remove_from_group(const std::string& group);
    bool is_in_group(std::string_view group) const;
    const std::vector<std::string>& groups() const { return _groups; }

    ProcessMode process_mode() const { return _process_mode; }
    void set_process_mode(ProcessMode mode) { _process_mode = mode; }
    // The mode with INHERIT resolved through the ancestors.
    ProcessMode effective_process_mode() const;
    // False while the tree is paused and this node is pausable.
    bool can_process() const;

    // Frees this node (and its subtree) at the end of the frame.
    void queue_free();
    bool is_queued_for_deletion() const { return _queued_free; }
    // Runs fn at the end of the frame, unless this node is gone by then.
    void call_deferred(std::function<void()> fn);

    LifeToken life() const { return _life; }

    Signal<> tree_entered;
    Signal<> tree_exiting;

protected:
    // Called after the node (and its children) entered a tree; once per entry.
    virtual void _enter_tree() {}
    // Called once, the first time the node enters a tree, after its children's _ready.
    virtual void _ready() {}
    virtual void _exit_tree() {}
    // Per-frame step with the frame's delta in seconds; skipped while paused unless ALWAYS.
    virtual void _process(double /*delta*/) {}

private:
    friend class SceneTree;
    // Whether `child` may become a child of this node (null may not, silently).
    bool _can_adopt(const Node* child) const;
    void _propagate_enter(SceneTree* tree);
    void _propagate_exit();
    void _destroy_children();

    std::string _name;
    Node* _parent = nullptr;
    SceneTree* _tree = nullptr;
    std::vector<std::unique_ptr<Node>> _children;
    std::vector<std::string> _groups;
    ProcessMode _process_mode = ProcessMode::INHERIT;
    bool _queued_free = false;
    bool _ready_done = false;
    std::shared_ptr<const void> _life_owner;
    LifeToken _life;
};

template <class T>
Handle<T>::Handle(T* node) : _ptr(node), _life(node ? static_cast<const Node*>(node)->life() : LifeToken{}) {}

// The tree: owns the root, steps it once per frame, holds the pause flag.
class SceneTree {
public:
    SceneTree();
    ~SceneTree();
    SceneTree(const SceneTree&) = delete;
    SceneTree& operator=(const SceneTree&) = delete;

    Node* root() const { return _root.get(); }

    bool paused() const { return _paused; }
    void set_paused(bool paused) { _paused = paused; }

    // One frame: step(), then the deferred calls and frees (flush_end_of_frame).
    void process_frame(double delta, double real_delta);
    void process_frame(double delta) { process_frame(delta, delta); }
    // Steps every node that can process (pre-order, parents first). `delta` is what the game
    // sees; `real_delta` the wall time since the previous frame (timeouts count that).
    void step(double delta, double real_delta);
    // Runs deferred calls and queued frees now (also at the end of each frame).
    void flush_end_of_frame();

    double last_delta() const { return _last_delta; }
    double last_real_delta() const { return _last_real_delta; }
    uint64_t frame() const { return _frame; }

    // Every node in the group, in tree order.
    std::vector<Node*> nodes_in_group(std::string_view group) const;
    Node* first_node_in_group(std::string_view group) const;
    size_t node_count() const;

    void call_deferred(std::function<void()> fn, LifeToken guard = {}, bool guarded = false);

private:
    friend class Node;
    void _queue_free(Node* node);

    std::unique_ptr<Node> _root;
    bool _paused = false;
    double _last_delta = 0.0;
    double _last_real_delta = 0.0;
    uint64_t _frame = 0;
    struct Deferred {
        std::function<void()> fn;
        LifeToken guard;
        bool guarded;
    };
    std::vector<Deferred> _deferred;
    std::vector<Handle<Node>> _free_queue;
    std::vector<Handle<Node>> _walk;  // reused every frame, so stepping does not allocate
};

}  // namespace engine
