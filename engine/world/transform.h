#pragma once

// Placement of scene objects in the world: position (with z), rotation about the z axis and
// non-uniform scale, composed down the hierarchy. An object without a Transform component places
// its children like an identity transform; Transform::Of adds one on first use.

#include <cstdint>

#include "engine/core/object.h"

namespace eng {

struct Vec3 {
  float x = 0, y = 0, z = 0;
  friend bool operator==(const Vec3&, const Vec3&) = default;
  friend Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
  friend Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
  friend Vec3 operator*(Vec3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
};

// x' = a·x + b·y + tx, y' = c·x + d·y + ty, z' = sz·z + tz. Rotations about z and scales keep this
// form under composition.
struct Matrix2D {
  float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0, sz = 1, tz = 0;

  static Matrix2D TRS(Vec3 position, float degrees, Vec3 scale);
  Vec3 Apply(Vec3 p) const { return {a * p.x + b * p.y + tx, c * p.x + d * p.y + ty, sz * p.z + tz}; }
  friend Matrix2D operator*(const Matrix2D& outer, const Matrix2D& inner);
  float Determinant() const { return a * d - b * c; }
  friend bool operator==(const Matrix2D&, const Matrix2D&) = default;
};

class Transform : public Component {
 public:
  // The object's Transform, added when it has none.
  static Transform& Of(GameObject& object);
  // The world matrix of the nearest Transform at or above `object`; identity when there is none.
  static Matrix2D WorldMatrixOf(const GameObject* object);
  // The nearest Transform at or above `object`, or null.
  static const Transform* NearestOf(const GameObject* object);

  Vec3 localPosition() const { return position_; }
  void SetLocalPosition(Vec3 position);
  // Degrees about the z axis, counter-clockwise; 0 is identity.
  float localRotation() const { return rotation_; }
  void SetLocalRotation(float degrees);
  Vec3 localScale() const { return scale_; }
  void SetLocalScale(Vec3 scale);

  Vec3 position() const;
  // Keeps the local coordinates the parent cannot map (a parent scaled to 0 on an axis).
  void SetPosition(Vec3 position);
  // World rotation in degrees and the world scale along the object's own axes.
  float rotation() const;
  Vec3 lossyScale() const;

  const Matrix2D& localToWorldMatrix() const;
  Vec3 TransformPoint(Vec3 local) const { return localToWorldMatrix().Apply(local); }
  // The local point for a world point; coordinates a degenerate transform cannot map come back 0.
  Vec3 InverseTransformPoint(Vec3 world) const;

  // The nearest Transform above, or null.
  Transform* parent() const;
  // Re-parents the object (null: to the roots), keeping its world placement or its local values.
  void SetParent(Transform* parent, bool worldPositionStays = true);

  void OnParentChanged(GameObject* oldParent, bool worldPositionStays) override;

 protected:
  // The placement relative to the parent; a rectangle transform may place its object otherwise.
  virtual Matrix2D LocalMatrix() const { return Matrix2D::TRS(position_, rotation_, scale_); }
  // Invalidates the world matrices of this object and everything below it.
  void MarkWorldDirty() const;

 private:
  void SetLocalFromMatrix(const Matrix2D& local);

  Vec3 position_;
  float rotation_ = 0;
  Vec3 scale_{1, 1, 1};
  mutable Matrix2D world_;
  mutable bool dirty_ = true;
  mutable const Transform* parentSeen_ = nullptr;
  // GameObject::StructureVersion when parentSeen_ was last confirmed.
  mutable uint64_t structureSeen_ = ~uint64_t{0};
};

// The nearest Transform at or above one object, looked up again only after the hierarchy changed:
// what a renderer asks every frame for its world matrix.
class NearestTransform {
 public:
  // Identity when there is no Transform at or above `object`.
  const Matrix2D& WorldMatrix(const GameObject* object) const;

 private:
  mutable const GameObject* object_ = nullptr;
  mutable const Transform* transform_ = nullptr;
  mutable uint64_t structureSeen_ = ~uint64_t{0};
};

}  // namespace eng
