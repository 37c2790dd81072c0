/*
 * Pins down the rules of the node tree: the order of lifecycle hooks, stepping and pausing,
 * deferred work, group lookups and who owns a node. Most tests build a small tree of probes that
 * write their hooks into a shared journal, run a frame or flush by hand, and compare the journal
 * as a whole, so both a missing and an extra call fail. The adoption tests cover add_child()
 * refusing a node, first with the checks off, where it returns null, then with them on, where it
 * aborts.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/assert.h"
#include "engine/core/node.h"

namespace {

using engine::Handle;
using engine::Node;
using engine::ProcessMode;
using engine::SceneTree;

// Records its lifecycle and steps into a shared journal.
class Probe : public Node {
public:
    Probe(std::string name, std::vector<std::string>* journal) : Node(std::move(name)), _journal(journal) {}
    // Writes to the journal on destruction, so the journal has to outlive the tree; the tests
    // declare it first for that reason.
    ~Probe() override { _journal->push_back("free " + name()); }
    // Sum of the deltas received; it stays at 0 for a node that was skipped.
    double stepped = 0.0;

protected:
    void _enter_tree() override { _journal->push_back("enter " + name()); }
    void _ready() override { _journal->push_back("ready " + name()); }
    void _exit_tree() override { _journal->push_back("exit " + name()); }
    void _process(double delta) override {
        stepped += delta;
        _journal->push_back("step " + name());
    }

private:
    std::vector<std::string>* _journal;
};

TEST(SceneTree, LifecycleOrderAndLookups) {
    std::vector<std::string> journal;
    SceneTree tree;
    auto parent = std::make_unique<Probe>("screen", &journal);
    // The subtree is put together outside the tree. Nothing is journaled until add_child() below
    // brings it in as a whole.
    auto* hud = parent->emplace_child<Probe>("hud", &journal);
    hud->emplace_child<Probe>("minimap", &journal);
    tree.root()->add_child(std::move(parent));

    // Parents enter first; _ready runs children first.
    EXPECT_EQ(journal, (std::vector<std::string>{"enter screen", "enter hud", "enter minimap",
                                                 "ready minimap", "ready hud", "ready screen"}));
    Node* screen = tree.root()->find_child("screen");
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->find_node("hud/minimap")->name(), "minimap");
    EXPECT_EQ(screen->find_node("hud/minimap/..")->name(), "hud");
    // A leading slash starts at the root, whose own name is not part of the path.
    EXPECT_EQ(screen->find_node("/screen/hud"), hud);
    EXPECT_EQ(screen->find_node("hud/none"), nullptr);
    EXPECT_EQ(tree.root()->find_descendant("minimap")->name(), "minimap");
    EXPECT_TRUE(screen->is_ancestor_of(tree.root()->find_descendant("minimap")));

    journal.clear();
    tree.process_frame(0.016);
    // Steps run from parent to child, the order of entering and not that of _ready.
    EXPECT_EQ(journal, (std::vector<std::string>{"step screen", "step hud", "step minimap"}));
}

TEST(SceneTree, QueueFreeRunsAtEndOfFrameAndHandlesExpire) {
    std::vector<std::string> journal;
    SceneTree tree;
    auto* a = tree.root()->emplace_child<Probe>("a", &journal);
    auto* b = a->emplace_child<Probe>("b", &journal);
    // Handles can still be asked after the nodes die, when a and b themselves are dangling
    // pointers.
    Handle<Probe> ha(a), hb(b);
    journal.clear();

    a->queue_free();
    a->queue_free();  // twice is once
    EXPECT_TRUE(ha.alive());
    tree.process_frame(0.01);
    // A node queued for freeing no longer steps, and its subtree leaves children first.
    EXPECT_EQ(journal, (std::vector<std::string>{"step b", "exit b", "exit a", "free b", "free a"}));
    EXPECT_FALSE(ha.alive());
    EXPECT_FALSE(hb.alive());
    EXPECT_EQ(hb.get(), nullptr);
}

TEST(SceneTree, PauseModes) {
    std::vector<std::string> journal;
    SceneTree tree;
    auto* world = tree.root()->emplace_child<Probe>("world", &journal);
    // Both world and enemy keep the default mode and so stop with the pause.
    auto* enemy = world->emplace_child<Probe>("enemy", &journal);
    auto* overlay = tree.root()->emplace_child<Probe>("overlay", &journal);
    overlay->set_process_mode(ProcessMode::ALWAYS);
    auto* button = overlay->emplace_child<Probe>("button", &journal);
    auto* frozen = overlay->emplace_child<Probe>("frozen", &journal);
    // An explicit mode overrides the ALWAYS that would be inherited from overlay.
    frozen->set_process_mode(ProcessMode::PAUSABLE);

    tree.set_paused(true);
    tree.process_frame(0.5);
    EXPECT_EQ(world->stepped, 0.0);
    EXPECT_EQ(enemy->stepped, 0.0);
    EXPECT_EQ(overlay->stepped, 0.5);
    EXPECT_EQ(button->stepped, 0.5);  // inherits ALWAYS
    EXPECT_EQ(frozen->stepped, 0.0);
    EXPECT_FALSE(enemy->can_process());
    EXPECT_TRUE(button->can_process());

    tree.set_paused(false);
    tree.process_frame(0.25);
    EXPECT_EQ(enemy->stepped, 0.25);
    // The half second spent paused is not made up for: just the new 0.25 arrives.
    EXPECT_EQ(frozen->stepped, 0.25);
}

TEST(SceneTree, DeferredCallsSkipFreedNodesAndNodesAddedMidFrameWait) {
    std::vector<std::string> journal;
    SceneTree tree;
    auto* keep = tree.root()->emplace_child<Probe>("keep", &journal);
    auto* gone = tree.root()->emplace_child<Probe>("gone", &journal);
    int ran = 0;
    keep->call_deferred([&] { ++ran; });
    // Adds 100 so that a wrongly run callback is easy to tell apart: the total would be 101 and
    // not 1.
    gone->call_deferred([&] { ran += 100; });
    // Frees the node at once, while its deferred call is still waiting.
    tree.root()->free_child(gone);
    EXPECT_EQ(ran, 0);
    tree.flush_end_of_frame();
    EXPECT_EQ(ran, 1);

    // A node that spawns a sibling during its step: the newcomer starts next frame.
    struct Spawner : Node {
        // A local struct cannot use the test's own variables, so the journal is passed in by
        // pointer and must be set before the first frame.
        std::vector<std::string>* journal;
        bool done = false;
        void _process(double) override {
            // Adds to the parent's children while the tree is in the middle of stepping them.
            if (!done) parent()->emplace_child<Probe>("late", journal);
            done = true;
        }
    };
    auto* spawner = tree.root()->emplace_child<Spawner>();
    spawner->journal = &journal;
    journal.clear();
    tree.process_frame(0.1);
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "step late"), 0);
    tree.process_frame(0.1);
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "step late"), 1);
}

TEST(SceneTree, GroupsInTreeOrder) {
    SceneTree tree;
    auto* a = tree.root()->emplace_child<Node>("a");
    auto* b = a->emplace_child<Node>("b");
    auto* c = tree.root()->emplace_child<Node>("c");
    // c joins before b, so the order expected below can only come from the tree and not from the
    // order of joining.
    c->add_to_group("npc");
    b->add_to_group("npc");
    // Joining twice counts once; the size of 2 below would otherwise be 3.
    b->add_to_group("npc");
    a->add_to_group("hud_corner");
    auto npcs = tree.nodes_in_group("npc");
    ASSERT_EQ(npcs.size(), 2u);
    EXPECT_EQ(npcs[0], b);
    EXPECT_EQ(npcs[1], c);
    EXPECT_EQ(tree.first_node_in_group("hud_corner"), a);
    // With b out, c is the last member, so queuing c further down leaves the group empty.
    b->remove_from_group("npc");
    EXPECT_EQ(tree.nodes_in_group("npc").size(), 1u);
    c->queue_free();
    EXPECT_TRUE(tree.nodes_in_group("npc").empty());  // queued nodes are already out of lookups
}

TEST(SceneTree, RemoveChildHandsOwnershipBack) {
    std::vector<std::string> journal;
    SceneTree tree;
    auto* a = tree.root()->emplace_child<Probe>("a", &journal);
    journal.clear();
    auto owned = tree.root()->remove_child(a);
    ASSERT_TRUE(owned);
    EXPECT_FALSE(owned->is_inside_tree());
    // There is no "free a": the node left the tree but lives on in the returned pointer.
    EXPECT_EQ(journal, (std::vector<std::string>{"exit a"}));
    tree.root()->add_child(std::move(owned));
    // Re-entering does not run _ready again.
    EXPECT_EQ(journal, (std::vector<std::string>{"exit a", "enter a"}));
}

// A node has one owner. A unique_ptr to a node that already has a parent is a second owner made
// by mistake (or, for an ancestor, an ownership cycle): the call refuses it and gives it back to
// the caller without destroying it or moving it, so the real owner's tree stays whole.
TEST(NodeAdoption, RefusedChildrenStayWithTheCallerUntouched) {
    // With the checks on, a refusal would abort the program; switched off, it can be observed
    // through the return value.
    engine::checks::Scope lenient(false);
    struct Case {
        const char* name;
        // Builds the scene under `tree`; returns the adopter and the node handed to it.
        std::function<std::pair<Node*, Node*>(SceneTree&, std::unique_ptr<Node>&)> build;
    };
    const Case cases[] = {
        {"owned by another parent",
         [](SceneTree& tree, std::unique_ptr<Node>&) -> std::pair<Node*, Node*> {
             Node* a = tree.root()->emplace_child<Node>("a");
             Node* b = tree.root()->emplace_child<Node>("b");
             return {b, a->emplace_child<Node>("kid")};
         }},
        {"owned by the adopter itself",
         [](SceneTree& tree, std::unique_ptr<Node>&) -> std::pair<Node*, Node*> {
             Node* a = tree.root()->emplace_child<Node>("a");
             return {a, a->emplace_child<Node>("kid")};
         }},
        {"a free root added under its own descendant",
         [](SceneTree& tree, std::unique_ptr<Node>& keep) -> std::pair<Node*, Node*> {
             keep = std::make_unique<Node>("top");
             // The chain is top, mid, inner, so the adopter lies two levels below the node it is
             // handed.
             Node* inner = keep->emplace_child<Node>("mid")->emplace_child<Node>("inner");
             (void)tree;
             // Gives up ownership, because the caller wraps the returned raw pointer in a
             // unique_ptr of its own.
             return {inner, keep.release()};
         }},
        {"a free node added to itself",
         [](SceneTree&, std::unique_ptr<Node>& keep) -> std::pair<Node*, Node*> {
             keep = std::make_unique<Node>("alone");
             Node* self = keep.release();
             return {self, self};
         }},
    };
    for (const Case& c : cases) {
        SceneTree tree;
        std::unique_ptr<Node> keep;
        auto [adopter, child] = c.build(tree, keep);
        Node* const parent_before = child->parent();
        const size_t children_before = adopter->child_count();
        // Shows whether the child survived without touching memory that might have been freed.
        const Handle<Node> alive(child);

        std::unique_ptr<Node> handed(child);
        // std::move is only a cast. A refusing add_child() leaves the pointer in handed, which the
        // next check relies on.
        EXPECT_EQ(adopter->add_child(std::move(handed)), nullptr) << c.name;
        EXPECT_EQ(handed.get(), child) << c.name << ": given back to the caller";
        EXPECT_TRUE(alive) << c.name;
        EXPECT_EQ(child->parent(), parent_before) << c.name;
        // For "owned by the adopter itself" the count stays at 1; in the other cases it stays at
        // 0.
        EXPECT_EQ(adopter->child_count(), children_before) << c.name;
        // The typed overload refuses the same way.
        std::unique_ptr<Node> typed(handed.release());
        EXPECT_EQ(adopter->add_child<Node>(std::move(typed)), nullptr) << c.name;
        EXPECT_EQ(typed.get(), child) << c.name;
        // typed is declared after tree and so dies first. Without the release it would delete a
        // node that its parent still owns, and the tree would then free it again.
        if (parent_before) {
            (void)typed.release();  // the real owner frees it with its tree
        }                           // else: the caller's pointer is the owner and frees it here
    }
}

TEST(NodeAdoptionDeathTest, AChildWithAParentTripsTheCheck) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Set explicitly, so the test does not lean on the default setting.
    engine::checks::Scope strict(true);
    // The statement runs in a child process, so the second owner of kid does no harm to the test
    // program itself.
    EXPECT_DEATH(
        {
            SceneTree tree;
            Node* a = tree.root()->emplace_child<Node>("a");
            Node* kid = a->emplace_child<Node>("kid");
            tree.root()->add_child(std::unique_ptr<Node>(kid));
        },
        "node\\.cpp:[0-9]+: check failed: orphan \\(the child already has a parent\\)");
    // top has no parent, so it gets past the orphan check and is stopped by the one for cycles.
    EXPECT_DEATH(
        {
            auto top = std::make_unique<Node>("top");
            Node* inner = top->emplace_child<Node>("inner");
            inner->add_child(std::move(top));
        },
        "check failed: no_cycle");
}

}  // namespace
