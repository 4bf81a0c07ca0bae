#pragma once

// The one place that draws shapes into textures: white pictures whose alpha is the shape, tinted by
// whoever draws them. Soft shapes take the pixel coverage of their edge; the disc and ring are
// hard-edged (a pixel is in or out by its centre's distance).

#include <functional>
#include <memory>

namespace eng {

class Texture2D;

namespace shape_raster {

// A white `width` x `height` texture whose alpha at each pixel is `alpha(dx, dy)` clamped to 0..1,
// where (dx, dy) is the pixel centre's offset from the texture's centre in pixels. Applied.
std::shared_ptr<Texture2D> Rasterize(int width, int height, const std::function<float(float dx, float dy)>& alpha);

// A side x side rounded square `inset` pixels in from the edges with corner `radius`, its edge
// antialiased; with radius = side / 2 - inset a soft disc.
std::shared_ptr<Texture2D> RoundedSquare(int side, float inset, float radius);

// A disc of `diameter` pixels: a pixel is opaque when its distance from ((d-1)/2, (d-1)/2) is at
// most r = d/2 - 0.5, else transparent.
std::shared_ptr<Texture2D> Disc(int diameter);

// A ring of the same circle: opaque where r - thickness <= distance <= r. Thickness 0 is a hairline
// (the pixels within half a pixel of the rim); below 0 the texture is empty.
std::shared_ptr<Texture2D> Ring(int diameter, int thickness);

}  // namespace shape_raster
}  // namespace eng
