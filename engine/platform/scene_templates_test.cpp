/*
 * Checks registering, replacing and instantiating templates against real game objects. The fixture
 * supplies an Engine for the objects to live in and empties the shared table after each test.
 */
#include "engine/platform/scene_templates.h"

#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/core/object.h"

namespace eng {
namespace {

class SceneTemplatesTest : public ::testing::Test {
 protected:
  // The table outlives a fixture, so leftovers would leak into the next test. TearDown runs before
  // engine_ is destroyed.
  void TearDown() override { SceneTemplates::Clear(); }
  Engine engine_;
};

TEST_F(SceneTemplatesTest, InstantiatesRegisteredFactoriesUnderAParent) {
  SceneTemplates::Register("SquareCell", [](GameObject* parent) {
    GameObject* cell = GameObject::Create("SquareCell", parent);
    GameObject::Create("Label", cell);
    return cell;
  });
  GameObject* board = GameObject::Create("Board");
  GameObject* first = SceneTemplates::Instantiate("SquareCell", board);
  GameObject* second = SceneTemplates::Instantiate("SquareCell", board);
  // ASSERT stops the test here on null, before first is dereferenced below.
  ASSERT_NE(first, nullptr);
  EXPECT_NE(first, second);
  // Counts direct children only: the two cells, not the label inside each.
  EXPECT_EQ(board->childCount(), 2);
  EXPECT_EQ(first->parent(), board);
  EXPECT_NE(first->Find("Label"), nullptr);
  // With no parent argument the factory receives null and builds a root.
  EXPECT_EQ(SceneTemplates::Instantiate("SquareCell")->parent(), nullptr);
}

TEST_F(SceneTemplatesTest, UnknownIsNoneAndRegisteringAgainReplaces) {
  EXPECT_FALSE(SceneTemplates::Has("Cell"));
  EXPECT_EQ(SceneTemplates::Instantiate("Cell"), nullptr);
  SceneTemplates::Register("Cell", [](GameObject* parent) { return GameObject::Create("Old", parent); });
  // The second registration under the same name must win, so the instance below is called "New".
  SceneTemplates::Register("Cell", [](GameObject* parent) { return GameObject::Create("New", parent); });
  EXPECT_TRUE(SceneTemplates::Has("Cell"));
  EXPECT_EQ(SceneTemplates::Instantiate("Cell")->name(), "New");
}

}  // namespace
}  // namespace eng
