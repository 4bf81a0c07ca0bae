/*
 * Computes world placements lazily: setters store local values and mark the subtree dirty, and
 * localToWorldMatrix rebuilds a matrix when it is next read. Objects without a Transform are
 * skipped both upwards, when the parent is looked for, and downwards, when children are marked.
 * GameObject::StructureVersion tells the caches when the hierarchy has changed, so that a
 * remembered ancestor is confirmed before it is used. World values such as position and rotation
 * are read back out of the matrix, and the setters that take world values solve for local ones.
 */
#include "engine/world/transform.h"

#include <cmath>
#include <numbers>

namespace eng {
namespace {

// Degrees per radian: multiply to get degrees, divide to get radians.
constexpr double kDegrees = 180.0 / std::numbers::pi;

Transform* OwnTransform(const GameObject* object) { return object ? object->GetComponent<Transform>() : nullptr; }

// The nearest Transforms below `object`.
template <class F>
void ForEachChildTransform(const GameObject& object, F&& visit) {
  // The walk stops at the first Transform on each branch, because MarkWorldDirty on that one takes
  // care of what lies below it.
  for (const GameObject* child : object.children()) {
    if (Transform* t = OwnTransform(child)) {
      visit(*t);
    } else {
      ForEachChildTransform(*child, visit);
    }
  }
}

// The point `m` maps to `world`; the coordinates `m` flattens (xy with a zero determinant, z with a
// zero scale) come from `fallback`.
Vec3 InverseApply(const Matrix2D& m, Vec3 world, Vec3 fallback) {
  Vec3 out = fallback;
  // Subtracts the offset and applies the inverse of the 2 x 2 part. With scale 2 and tx 1, world
  // (5, 4) gives dx = 4 and dy = 4, the determinant is 4, and the result is (2, 2).
  if (const float det = m.Determinant(); det != 0) {
    const float dx = world.x - m.tx, dy = world.y - m.ty;
    out.x = (m.d * dx - m.b * dy) / det;
    out.y = (-m.c * dx + m.a * dy) / det;
  }
  if (m.sz != 0) out.z = (world.z - m.tz) / m.sz;
  return out;
}

}  // namespace

// Scales first, then rotates, then moves. With 90 degrees and scale (2, 3), a and d are about 0, b
// is -3 and c is 2. The z scale and z offset stay apart from the rotation.
Matrix2D Matrix2D::TRS(Vec3 position, float degrees, Vec3 scale) {
  const double radians = degrees / kDegrees;
  const auto cs = static_cast<float>(std::cos(radians)), sn = static_cast<float>(std::sin(radians));
  return Matrix2D{cs * scale.x, -sn * scale.y, sn * scale.x, cs * scale.y, position.x, position.y, scale.z, position.z};
}

// The right-hand matrix is applied first, so a world matrix is the parent's matrix times the local
// one.
Matrix2D operator*(const Matrix2D& o, const Matrix2D& i) {
  return Matrix2D{o.a * i.a + o.b * i.c,         o.a * i.b + o.b * i.d,         o.c * i.a + o.d * i.c,
                  o.c * i.b + o.d * i.d,         o.a * i.tx + o.b * i.ty + o.tx, o.c * i.tx + o.d * i.ty + o.ty,
                  o.sz * i.sz,                   o.sz * i.tz + o.tz};
}

Transform& Transform::Of(GameObject& object) {
  if (Transform* t = object.GetComponent<Transform>()) return *t;
  return *object.AddComponent<Transform>();
}

const Transform* Transform::NearestOf(const GameObject* object) {
  for (const GameObject* o = object; o; o = o->parent()) {
    if (const Transform* t = OwnTransform(o)) return t;
  }
  return nullptr;
}

Matrix2D Transform::WorldMatrixOf(const GameObject* object) {
  const Transform* t = NearestOf(object);
  return t ? t->localToWorldMatrix() : Matrix2D{};
}

const Matrix2D& NearestTransform::WorldMatrix(const GameObject* object) const {
  static const Matrix2D identity;
  // Only the lookup is cached. The matrix is asked for on every call, so a moved Transform is seen
  // without a new structure version, and a changed version replaces the pointer before it is used.
  if (object != object_ || structureSeen_ != GameObject::StructureVersion()) {
    object_ = object;
    transform_ = Transform::NearestOf(object);
    structureSeen_ = GameObject::StructureVersion();
  }
  return transform_ ? transform_->localToWorldMatrix() : identity;
}

Transform* Transform::parent() const {
  for (const GameObject* o = gameObject()->parent(); o; o = o->parent()) {
    if (Transform* t = OwnTransform(o)) return t;
  }
  return nullptr;
}

const Matrix2D& Transform::localToWorldMatrix() const {
  // The nearest Transform above changes without a call here when an ancestor that has none is
  // re-parented or gets one; after any change of the hierarchy the chain above is checked again,
  // from the top, so a change found higher up marks this one dirty before it is read.
  if (structureSeen_ != GameObject::StructureVersion()) {
    const Transform* p = parent();
    // Called for its side effect: it checks the chain above, and if a change is found there,
    // MarkWorldDirty reaches down to this transform before dirty_ is tested.
    if (p) p->localToWorldMatrix();
    if (p != parentSeen_) {
      parentSeen_ = p;
      MarkWorldDirty();
    }
    structureSeen_ = GameObject::StructureVersion();
  }
  if (dirty_) {
    world_ = parentSeen_ ? parentSeen_->localToWorldMatrix() * LocalMatrix() : LocalMatrix();
    dirty_ = false;
  }
  return world_;
}

void Transform::MarkWorldDirty() const {
  dirty_ = true;
  // A dirty transform's subtree is dirty already.
  ForEachChildTransform(*gameObject(), [](const Transform& t) {
    // Stopping here is right because building a world matrix brings the parent's up to date first,
    // so a clean transform does not sit under a dirty one while the hierarchy stands still.
    if (!t.dirty_) t.MarkWorldDirty();
  });
}

void Transform::SetLocalPosition(Vec3 position) {
  position_ = position;
  MarkWorldDirty();
}

void Transform::SetLocalRotation(float degrees) {
  rotation_ = degrees;
  MarkWorldDirty();
}

void Transform::SetLocalScale(Vec3 scale) {
  scale_ = scale;
  MarkWorldDirty();
}

Vec3 Transform::position() const {
  const Matrix2D& m = localToWorldMatrix();
  return {m.tx, m.ty, m.tz};
}

void Transform::SetPosition(Vec3 world) {
  // The current local position is the fallback, so an axis the parent flattens keeps its local
  // value.
  SetLocalPosition(InverseApply(WorldMatrixOf(gameObject()->parent()), world, position_));
}

float Transform::rotation() const {
  const Matrix2D& m = localToWorldMatrix();
  // Reads the direction of the transformed x axis, so the result lies between -180 and 180; a
  // rotation set to 270 reads as -90.
  return static_cast<float>(std::atan2(m.c, m.a) * kDegrees);
}

Vec3 Transform::lossyScale() const {
  const Matrix2D& m = localToWorldMatrix();
  const float sx = std::hypot(m.a, m.c);
  // The x scale is a length and so never negative; dividing the determinant by it moves a
  // mirroring into the sign of y. Scale (-1, 1) thus reads as (1, -1), with the rotation half a
  // turn away.
  const float sy = sx != 0 ? m.Determinant() / sx : std::hypot(m.b, m.d);
  return {sx, sy, m.sz};
}

Vec3 Transform::InverseTransformPoint(Vec3 world) const { return InverseApply(localToWorldMatrix(), world, {}); }

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
  gameObject()->SetParent(parent ? parent->gameObject() : nullptr, worldPositionStays);
}

// Splits a matrix into position, rotation and scale, and any skew is lost because those three
// cannot hold it. With a zero x axis the angle comes from the y axis, whose direction is (-sin,
// cos). It does not mark anything dirty; the caller does that.
void Transform::SetLocalFromMatrix(const Matrix2D& m) {
  position_ = {m.tx, m.ty, m.tz};
  const float sx = std::hypot(m.a, m.c);
  if (sx != 0) {
    rotation_ = static_cast<float>(std::atan2(m.c, m.a) * kDegrees);
    scale_ = {sx, m.Determinant() / sx, m.sz};
  } else {
    rotation_ = static_cast<float>(std::atan2(-m.b, m.d) * kDegrees);
    scale_ = {0, std::hypot(m.b, m.d), m.sz};
  }
}

void Transform::OnParentChanged(GameObject* oldParent, bool worldPositionStays) {
  if (worldPositionStays) {
    // Rebuilds the old world placement from the old parent and the local values, which must happen
    // before SetLocalFromMatrix overwrites them.
    const Matrix2D world = WorldMatrixOf(oldParent) * LocalMatrix();
    const Matrix2D p = WorldMatrixOf(gameObject()->parent());
    const float det = p.Determinant();
    // A parent that flattens an axis cannot give back the old placement; the local values stay.
    if (det != 0 && p.sz != 0) {
      // Exact inverse of the new parent. For scale 2 and tx 1 it has a = 0.5 and tx = (0 - 2 * 1)
      // / 4 = -0.5, so world x 5 becomes 2.
      const Matrix2D inverse{p.d / det, -p.b / det, -p.c / det, p.a / det,
                             (p.b * p.ty - p.d * p.tx) / det, (p.c * p.tx - p.a * p.ty) / det, 1 / p.sz, -p.tz / p.sz};
      SetLocalFromMatrix(inverse * world);
    }
  }
  // Needed in each case: even with unchanged local values the world matrix now depends on another
  // parent.
  MarkWorldDirty();
}

}  // namespace eng
