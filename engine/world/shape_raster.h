#pragma once

// The one place that draws shapes into textures: mostly white pictures whose alpha is the shape,
// tinted by whoever draws them. Soft shapes take the pixel coverage of their edge; the disc and
// ring are hard-edged (a pixel is in or out by its centre's distance).

#include <functional>
#include <memory>

#include "engine/core/draw.h"

namespace eng {

class Texture2D;

namespace shape_raster {

// A `width` x `height` texture whose pixel is `colour(dx, dy)`, where (dx, dy) is the pixel
// centre's offset from the texture's centre in pixels (dy counts up, as texture rows do). Applied.
// For the few pictures that are coloured flat shapes rather than tinted white ones.
std::shared_ptr<Texture2D> Paint(int width, int height, const std::function<Color(float dx, float dy)>& colour);

// A white `width` x `height` texture whose alpha at each pixel is `alpha(dx, dy)` clamped to 0..1,
// in the same frame as Paint. Applied.
std::shared_ptr<Texture2D> Rasterize(int width, int height, const std::function<float(float dx, float dy)>& alpha);

// An opaque white `width` x `height` texture, the picture of a plain tinted rectangle.
std::shared_ptr<Texture2D> Solid(int width, int height);

// A side x side rounded square `inset` pixels in from the edges with corner `radius`, its edge
// antialiased; with radius = side / 2 - inset a soft disc.
std::shared_ptr<Texture2D> RoundedSquare(int side, float inset, float radius);

// A side x side flat-topped hexagon filling the width and stretched to the full height, so that
// drawn 1 wide by cos 30 degrees high it is regular; in that regular frame shrunk by `inset` pixels
// from every edge and with corners of `radius`; edges antialiased.
std::shared_ptr<Texture2D> StretchedHexagon(int side, float inset, float radius);

// A disc of `diameter` pixels: a pixel is opaque when its distance from ((d-1)/2, (d-1)/2) is at
// most r = d/2 - 0.5, else transparent.
std::shared_ptr<Texture2D> Disc(int diameter);

// A ring of the same circle: opaque where r - thickness <= distance <= r. Thickness 0 is a hairline
// (the pixels within half a pixel of the rim); below 0 the texture is empty.
std::shared_ptr<Texture2D> Ring(int diameter, int thickness);

}  // namespace shape_raster
}  // namespace eng
