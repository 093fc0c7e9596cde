// Sets the pixels of a dense line picture (LineDetail::kSnapped or
// kThinned) in an image of 32-bit pixels: each span's pixels, both ends
// included; each link's pixels, one per row or column along its longer
// direction, both ends included; a square of `dot` pixels around each dot.
// Pixels outside the image are left out, and a link is drawn only where
// it crosses the image, so that a link to a far point costs no more than
// the image is wide or high.
#pragma once

#include <cstddef>
#include <cstdint>

#include "trend/line_picture.h"

namespace nolvar {

// Pixels of an image whose top left pixel is (left, top) in the picture's
// pixels; row y starts at pixels + y * stride.
struct PixelImage {
  int left = 0, top = 0, width = 0, height = 0;
  std::uint32_t* pixels = nullptr;
  std::ptrdiff_t stride = 0;  // in pixels
};

// The smallest rectangle of whole pixels that holds every pixel `picture`
// sets with dots `dot` pixels wide, as (left, top, right, bottom), right
// and bottom included; left > right when it sets none.
struct PixelBounds {
  double left = 0, top = 0, right = -1, bottom = -1;
};
PixelBounds BoundsOf(const LinePicture& picture, int dot);

// Sets the pixels of the spans, links and dots of `picture` to `colour`.
// REQUIRES: dot is odd.
void RasterLine(const LinePicture& picture, int dot, std::uint32_t colour, const PixelImage& image);

}  // namespace nolvar
