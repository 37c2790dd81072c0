/*
 * Checks that a newly built scene tree already has a root.
 */
#include <gtest/gtest.h>

#include "engine/core/node.h"

TEST(Smoke, TreeHasRoot) {
    engine::SceneTree tree;
    EXPECT_NE(tree.root(), nullptr);
}
