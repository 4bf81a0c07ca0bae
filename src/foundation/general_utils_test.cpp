/*
 * Checks two helpers: the search for a named object below a parent, and the choice of black or
 * white to contrast with a background colour.
 */
#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "src/foundation/hierarchy_util.h"
#include "src/foundation/my_util.h"

namespace qm {
namespace {

TEST(HierarchyUtilTest, FindsDepthFirstInChildOrderAndNeverTheParent) {
  eng::Engine engine;
  eng::GameObject* parent = eng::GameObject::Create("P");
  eng::GameObject* a = eng::GameObject::Create("A", parent);
  // This X lies two levels down but under the first child, so it must win over laterX, a direct
  // child; a breadth-first search would return the other one.
  eng::GameObject* deepX = eng::GameObject::Create("X", eng::GameObject::Create("A1", a));
  eng::GameObject* laterX = eng::GameObject::Create("X", parent);
  eng::GameObject* hidden = eng::GameObject::Create("Hidden", laterX);
  laterX->SetActive(false);

  EXPECT_EQ(HierarchyUtil::FindByNameInHierarchy(parent, "X"), deepX);
  EXPECT_EQ(HierarchyUtil::FindByNameInHierarchy(a, "X"), deepX);
  EXPECT_EQ(HierarchyUtil::FindByNameInHierarchy(parent, "Hidden"), hidden);  // inactive objects count
  EXPECT_EQ(HierarchyUtil::FindByNameInHierarchy(parent, "P"), nullptr);
  EXPECT_EQ(HierarchyUtil::FindByNameInHierarchy(parent, "x"), nullptr);
  EXPECT_EQ(HierarchyUtil::FindByNameInHierarchy(nullptr, "X"), nullptr);
}

TEST(MyUtilTest, OppositeBlackWhiteColorSwitchesAboveHalfBrightness) {
  struct Case {
    eng::Color background;
    eng::Color expected;
  };
  const eng::Color black{0, 0, 0, 1};
  const eng::Color white{1, 1, 1, 1};
  // Exactly half brightness still gives white; slightly more gives black. Alpha plays no part:
  // transparent white gives black, and the result is opaque either way.
  for (const Case& c : {Case{{0.5f, 0.5f, 0.5f, 1}, white}, Case{{0.6f, 0.5f, 0.5f, 1}, black},
                        Case{{1, 1, 1, 0}, black}, Case{{0, 0, 0, 0.5f}, white}}) {
    EXPECT_EQ(MyUtil::getOppositeBlackWhiteColor(c.background), c.expected)
        << c.background.r << "," << c.background.g << "," << c.background.b;
  }
}

}  // namespace
}  // namespace qm
