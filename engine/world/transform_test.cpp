/*
 * Tests how transforms combine down the hierarchy and how their cached world matrices follow
 * changes. Positions are often read once before a change on purpose, so that the second read meets
 * a filled cache and fails if it was not invalidated. The changes covered are moves, new parents,
 * a Transform added to a plain object and a Transform destroyed.
 */
#include "engine/world/transform.h"

#include <gtest/gtest.h>

#include "testing/harness.h"

namespace eng {
namespace {

// Rotations go through sine and cosine, so a quarter turn leaves tiny remainders that an exact
// comparison would reject.
void ExpectNear(Vec3 actual, Vec3 expected, float tolerance = 1e-4f) {
  EXPECT_NEAR(actual.x, expected.x, tolerance);
  EXPECT_NEAR(actual.y, expected.y, tolerance);
  EXPECT_NEAR(actual.z, expected.z, tolerance);
}

class TransformTest : public ::testing::Test {
 protected:
  Transform& Make(const char* name, GameObject* parent = nullptr) { return Transform::Of(*GameObject::Create(name, parent)); }
  qm::testing::Harness harness;
};

TEST_F(TransformTest, ComposesTranslationRotationAndScale) {
  Transform& parent = Make("Parent");
  parent.SetLocalPosition({10, 5, 2});
  parent.SetLocalRotation(90);
  parent.SetLocalScale({2, 3, 4});
  Transform& child = Make("Child", parent.gameObject());
  child.SetLocalPosition({1, 1, -0.5f});
  // Scale first (2, 3, -2), then a quarter turn (-3, 2), then the offset.
  ExpectNear(child.position(), {7, 7, 0});
  EXPECT_NEAR(child.rotation(), 90, 1e-4);
  child.SetLocalScale({0.5f, 1, 1});
  // The parent's x scale 2 times 0.5 gives 1, while y and z keep the parent's 3 and 4.
  ExpectNear(child.lossyScale(), {1, 3, 4});
  // The local point scales to (0.5, 0, 0) and moves to (1.5, 1, -0.5). The parent scales that to
  // (3, 3, -2), turns it to (-3, 3) and adds its offset.
  ExpectNear(child.TransformPoint({1, 0, 0}), {7, 8, 0});
  ExpectNear(child.InverseTransformPoint({7, 8, 0}), {1, 0, 0});
}

TEST_F(TransformTest, WorldPositionSetterAndCaching) {
  Transform& parent = Make("Field");
  parent.SetLocalScale({2, 2, 1});
  parent.SetLocalPosition({1, 0, 0});
  Transform& cell = Make("Cell", parent.gameObject());
  cell.SetPosition({5, 4, -3});
  // The parent's offset comes off first: (5 - 1) / 2 = 2 and 4 / 2 = 2, while z passes through at
  // scale 1.
  ExpectNear(cell.localPosition(), {2, 2, -3});
  ExpectNear(cell.position(), {5, 4, -3});
  // Moving the parent moves the cached child.
  parent.SetLocalPosition({0, 0, 0});
  // With the offset gone, the kept local position (2, 2) doubles to (4, 4).
  ExpectNear(cell.position(), {4, 4, -3});
}

TEST_F(TransformTest, FlatParentKeepsLocalZ) {
  // Cells are scaled to 0 in z; their layers keep their local z offsets.
  Transform& cell = Make("Cell");
  cell.SetLocalScale({1.5f, 1.5f, 0});
  cell.SetLocalPosition({0, 0, 1});
  Transform& lens = Make("Lens", cell.gameObject());
  lens.SetLocalPosition({0, 0, -3});
  // The z scale of 0 wipes out the local -3, and only the cell's own z of 1 is left.
  ExpectNear(lens.position(), {0, 0, 1});
  lens.SetPosition({3, 3, 9});
  // x and y are solved as 3 / 1.5 = 2, but no local z could reach world z 9, so -3 stays.
  ExpectNear(lens.localPosition(), {2, 2, -3});
  ExpectNear(lens.InverseTransformPoint({0, 0, 5}), {-2, -2, 0});  // a flat z maps to 0
}

TEST_F(TransformTest, ReparentKeepingWorldOrLocal) {
  Transform& a = Make("A");
  a.SetLocalPosition({10, 0, 0});
  Transform& b = Make("B");
  b.SetLocalPosition({0, 10, 0});
  b.SetLocalRotation(90);
  b.SetLocalScale({2, 2, 1});
  Transform& child = Make("Child", a.gameObject());
  child.SetLocalPosition({1, 0, 0});

  child.SetParent(&b, true);
  EXPECT_EQ(child.parent(), &b);
  ExpectNear(child.position(), {11, 0, 0});
  EXPECT_NEAR(child.rotation(), 0, 1e-4);
  ExpectNear(child.lossyScale(), {1, 1, 1});
  // The child had no world rotation, so under a parent turned by 90 it needs -90 to look the same.
  EXPECT_NEAR(child.localRotation(), -90, 1e-4);

  const Vec3 local = child.localPosition();
  // Seen from b the child is at (11, -10). Turning that back by 90 degrees gives (-10, -11), and
  // halving it for the scale of 2 gives (-5, -5.5).
  ExpectNear(local, {-5, -5.5f, 0});
  child.SetParent(&a, false);
  ExpectNear(child.localPosition(), local);
  // The first object only moves its children, so the unchanged local position is simply added to
  // its offset.
  ExpectNear(child.position(), Vec3{10, 0, 0} + local);
  child.SetParent(nullptr, true);
  EXPECT_EQ(child.parent(), nullptr);
  ExpectNear(child.position(), Vec3{10, 0, 0} + local);
}

TEST_F(TransformTest, ObjectsWithoutTransformPassThrough) {
  Transform& root = Make("Root");
  root.SetLocalPosition({5, 0, 0});
  GameObject* plain = GameObject::Create("Plain", root.gameObject());
  Transform& leaf = Make("Leaf", plain);
  leaf.SetLocalPosition({1, 0, 0});
  ExpectNear(leaf.position(), {6, 0, 0});
  EXPECT_EQ(leaf.parent(), &root);

  // The plain object moves elsewhere: the leaf follows without a call of its own.
  Transform& other = Make("Other");
  other.SetLocalPosition({0, 7, 0});
  plain->SetParent(other.gameObject(), false);
  // The local (1, 0) is now added to (0, 7) instead of (5, 0).
  ExpectNear(leaf.position(), {1, 7, 0});

  // It gets a transform of its own later.
  Transform& middle = Transform::Of(*plain);
  EXPECT_EQ(leaf.parent(), &middle);
  middle.SetLocalPosition({0, 1, 0});
  // The y values add up along the new chain: 7 from the top object, 1 from the middle one and 0
  // from the leaf.
  ExpectNear(leaf.position(), {1, 8, 0});
  EXPECT_EQ(&Transform::Of(*plain), &middle);
}

TEST_F(TransformTest, ADeepTransformFollowsAMoveFarAbove) {
  // Root -> Plain (no transform) -> Middle -> Leaf; the plain object moves under Other, and the leaf
  // is read before anything between them.
  Transform& root = Make("Root");
  GameObject* plain = GameObject::Create("Plain", root.gameObject());
  Transform& middle = Make("Middle", plain);
  Transform& leaf = Make("Leaf", middle.gameObject());
  leaf.SetLocalPosition({1, 0, 0});
  // This read fills the caches of the leaf and the middle object, which the move below has to
  // invalidate.
  ExpectNear(leaf.position(), {1, 0, 0});
  Transform& other = Make("Other");
  other.SetLocalPosition({0, 4, 0});
  plain->SetParent(other.gameObject(), false);
  // The leaf's own parent is still the same Transform. The change shows up only when the check
  // climbs to the middle object, which finds a new parent and marks the leaf dirty.
  ExpectNear(leaf.position(), {1, 4, 0});
  // The Transform itself is destroyed here, so the search upward from the plain object has none
  // left to find.
  Destroy(&other);
  // Plain lost its parent with Other; Leaf keeps reading a live chain.
  EXPECT_EQ(Transform::NearestOf(plain), nullptr);
}

TEST_F(TransformTest, NearestTransformFollowsTheHierarchy) {
  Transform& root = Make("Root");
  root.SetLocalPosition({3, 0, 0});
  GameObject* plain = GameObject::Create("Plain", root.gameObject());
  const NearestTransform nearest;
  EXPECT_EQ(nearest.WorldMatrix(plain).tx, 3);
  root.SetLocalPosition({5, 0, 0});  // a move is not a change of the hierarchy
  EXPECT_EQ(nearest.WorldMatrix(plain).tx, 5);
  // Adding a Transform to the object must redirect the lookup from the root to this nearer one,
  // giving 5 + 1 = 6.
  Transform::Of(*plain).SetLocalPosition({1, 0, 0});
  EXPECT_EQ(nearest.WorldMatrix(plain).tx, 6);
  // The cached pointer now refers to a destroyed Transform, so the next call has to look again
  // before reading a matrix.
  Destroy(plain->GetComponent<Transform>());
  EXPECT_EQ(nearest.WorldMatrix(plain).tx, 5);
  plain->SetParent(nullptr, false);
  EXPECT_EQ(nearest.WorldMatrix(plain), Matrix2D{});
}

TEST_F(TransformTest, MatrixComposition) {
  // The right-hand offset is doubled before the left-hand one is added: 2 * 1 + 1 = 3 in x. The
  // opposite order would give 2.
  const Matrix2D m = Matrix2D::TRS({1, 2, 3}, 0, {2, 2, 2}) * Matrix2D::TRS({1, 1, 1}, 0, {1, 1, 1});
  ExpectNear(m.Apply({0, 0, 0}), {3, 4, 5});
  EXPECT_EQ(Matrix2D{} * Matrix2D{}, Matrix2D{});
}

}  // namespace
}  // namespace eng
