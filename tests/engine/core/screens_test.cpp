/*
 * Tests the object that keeps one current screen under the tree's root and replaces it on request.
 * A request, given as a finished node or as a factory, is only recorded; the switch comes at the
 * end of the frame, when the old screen is freed, the new one enters and the changed signal fires.
 * A fixture supplies the tree, the Screens object and a journal, and the tests act from inside or
 * between frames to see which requests take effect and what becomes of the rest.
 */
#include "engine/core/screens.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/core/tween.h"

namespace {

using engine::Handle;
using engine::Node;
using engine::SceneTree;
using engine::Screens;

// A screen that journals its life; `on_step` lets a test act from inside a frame.
class Screen : public Node {
public:
    Screen(std::string name, std::vector<std::string>* journal) : Node(std::move(name)), _journal(journal) {}
    ~Screen() override { _journal->push_back("free " + name()); }
    std::function<void()> on_step;

protected:
    void _ready() override { _journal->push_back("ready " + name()); }
    void _process(double) override {
        _journal->push_back("step " + name());
        // Calling an empty std::function throws, and most screens here have no action set.
        if (on_step) on_step();
    }

private:
    std::vector<std::string>* _journal;
};

class ScreensTest : public ::testing::Test {
protected:
    std::vector<std::string> journal;  // first: the screens write to it while the tree dies
    SceneTree tree;
    // Declared after the tree it points to, so it is destroyed before it.
    Screens screens{&tree};

    std::unique_ptr<Screen> make(const std::string& name) { return std::make_unique<Screen>(name, &journal); }
    Screen* show_first(const std::string& name) {
        screens.change_to(make(name));
        // Applies the change without running a frame, so the new screen is journaled as ready but
        // has not stepped.
        tree.flush_end_of_frame();
        // The cast holds because the current screen is the one make() has just built.
        return static_cast<Screen*>(screens.current());
    }
};

TEST_F(ScreensTest, SwitchWaitsForTheEndOfTheFrameThenFreesTheOldScreenFirst) {
    Screen* menu = show_first("menu");
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->parent(), tree.root());
    // menu dangles after the switch, so the handle is what gets asked whether the old screen is
    // gone.
    Handle<Node> old(menu);
    // The old screen's pending work (here a tween callback) dies with it.
    engine::Tween::create(menu)
        ->tween_callback([this] { journal.push_back("old screen's callback"); })
        .set_delay(0.5);
    std::vector<Node*> seen;
    // Connected after the first screen is up, so exactly one entry is expected.
    screens.changed.connect([&](Node* now) { seen.push_back(now); });

    journal.clear();
    menu->on_step = [&] {
        // Requested from the old screen's own step: switching at once would destroy the object
        // whose method is still running.
        screens.change_to(make("play"));
        // Still the old screen for the rest of this frame.
        EXPECT_EQ(screens.current(), menu);
        EXPECT_TRUE(screens.change_pending());
    };
    tree.process_frame(0.1);
    // Freeing comes before "ready play", so the two screens are not in the tree together. The new
    // screen does not step in the frame that brings it in.
    EXPECT_EQ(journal, (std::vector<std::string>{"step menu", "free menu", "ready play"}));
    EXPECT_FALSE(old.alive());
    ASSERT_NE(screens.current(), nullptr);
    EXPECT_EQ(screens.current()->name(), "play");
    EXPECT_EQ(tree.root()->find_child("play"), screens.current());
    EXPECT_EQ(seen, (std::vector<Node*>{screens.current()}));
    EXPECT_FALSE(screens.change_pending());

    journal.clear();
    // One second is past the tween's 0.5 delay, so a tween that had outlived its screen would add
    // its line here.
    tree.process_frame(1.0);
    EXPECT_EQ(journal, (std::vector<std::string>{"step play"}));
}

TEST_F(ScreensTest, TheLastChangeOfAFrameWins) {
    struct Case {
        const char* name;
        bool first_is_factory;
        bool second_is_factory;
    };
    // The four pairs cover both kinds of request in both positions, since a later one has to
    // displace an earlier one of either kind.
    const Case cases[] = {
        {"node then node", false, false},
        {"node then factory", false, true},
        {"factory then node", true, false},
        {"factory then factory", true, true},
    };
    for (const Case& c : cases) {
        show_first("start");
        int first_factory_calls = 0;
        journal.clear();
        if (c.first_is_factory) {
            screens.change_to_factory([&] {
                // Counts calls, because a superseded factory must not be run at all, not merely
                // have its result thrown away.
                ++first_factory_calls;
                return std::unique_ptr<Node>(make("first"));
            });
        } else {
            screens.change_to(make("first"));
        }
        if (c.second_is_factory) {
            screens.change_to_factory([&] { return std::unique_ptr<Node>(make("second")); });
        } else {
            screens.change_to(make("second"));
        }
        tree.process_frame(0.1);
        ASSERT_NE(screens.current(), nullptr) << c.name;
        EXPECT_EQ(screens.current()->name(), "second") << c.name;
        EXPECT_EQ(first_factory_calls, 0) << c.name;
        EXPECT_EQ(tree.root()->find_child("first"), nullptr) << c.name;
        EXPECT_EQ(tree.root()->find_child("start"), nullptr) << c.name;
        // A screen handed over in advance and then superseded is dropped without entering.
        EXPECT_EQ(std::count(journal.begin(), journal.end(), "ready first"), 0) << c.name;
        // Just the second screen is left: neither the start screen nor the superseded one remains
        // under the root.
        EXPECT_EQ(tree.root()->child_count(), 1u) << c.name;
        // Empties the root for the next case, which puts up its own start screen on the same tree.
        tree.root()->free_child(screens.current());
    }
}

TEST_F(ScreensTest, AFactoryThatMakesNothingKeepsTheCurrentScreen) {
    Screen* menu = show_first("menu");
    engine::LogCapture logs;
    screens.change_to_factory([] { return std::unique_ptr<Node>(); });
    // The factory is called during this frame's end, so the error is not logged before then.
    tree.process_frame(0.1);
    // The old screen may be freed only once a new one exists; dropping it first would leave
    // nothing to show.
    EXPECT_EQ(screens.current(), menu);
    EXPECT_TRUE(logs.contains(engine::LogLevel::ERROR,
                              "Screens: the screen factory made no screen; staying on the current one"));

    screens.change_to(nullptr);
    tree.process_frame(0.1);
    EXPECT_EQ(screens.current(), menu);
    EXPECT_TRUE(logs.contains(engine::LogLevel::ERROR, "Screens: change to no screen ignored"));
}

TEST_F(ScreensTest, AChangeLeftPendingIsDroppedSafelyWithTheScreensObject) {
    show_first("menu");
    {
        // A second Screens on the same tree, destroyed while its request is still waiting for the
        // end of the frame.
        Screens short_lived(&tree);
        short_lived.change_to(make("orphan"));
    }
    tree.process_frame(0.1);  // the end-of-frame switch of a gone Screens must not run
    EXPECT_EQ(tree.root()->find_child("orphan"), nullptr);
    // menu was put up by the fixture's own Screens and is not touched by the other one's end.
    EXPECT_NE(tree.root()->find_child("menu"), nullptr);
}

}  // namespace
