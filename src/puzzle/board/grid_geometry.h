#pragma once

#include <string>

namespace qm {

// What every object stored in a cell grid offers: the grid destroys its objects when it is laid
// out again.
class Destroyable {
 public:
  virtual ~Destroyable() = default;
  virtual void Destroy() = 0;
};

// One grid point: the world centre of a cell and its column and row.
class HexaPoint {
 public:
  HexaPoint(float worldX, float worldY, int idxX, int idxY)
      : worldX_(worldX), worldY_(worldY), idxX_(idxX), idxY_(idxY) {}

  float WorldX() const { return worldX_; }
  float WorldY() const { return worldY_; }
  int IdxX() const { return idxX_; }
  int IdxY() const { return idxY_; }

  std::string ToString() const;

 private:
  float worldX_;
  float worldY_;
  int idxX_;
  int idxY_;
};

// A world rectangle in double precision.
class Rectangle {
 public:
  Rectangle() : Rectangle(0, 0, 1, 1) {}
  Rectangle(double leftBottomX, double leftBottomY, double rightTopX, double rightTopY)
      : leftBottomX_(leftBottomX), leftBottomY_(leftBottomY), rightTopX_(rightTopX), rightTopY_(rightTopY) {}

  double LeftBottomX() const { return leftBottomX_; }
  double LeftBottomY() const { return leftBottomY_; }
  double RightTopX() const { return rightTopX_; }
  double RightTopY() const { return rightTopY_; }
  double Width() const { return rightTopX_ - leftBottomX_; }
  double Height() const { return rightTopY_ - leftBottomY_; }
  double MiddleX() const { return leftBottomX_ + Width() / 2; }
  double MiddleY() const { return leftBottomY_ + Height() / 2; }

  std::string ToString() const;

 private:
  double leftBottomX_;
  double leftBottomY_;
  double rightTopX_;
  double rightTopY_;
};

}  // namespace qm
