#include "trend/line_raster.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace nolvar {
namespace {

// The pixel whose centre is at `c` (a centre is a whole number and a half).
double PixelOf(double c) { return std::floor(c); }

class Raster {
 public:
  Raster(const PixelImage& image, std::uint32_t colour) : image_(image), colour_(colour) {}

  void Set(double x, double y) {
    const double col = x - image_.left, row = y - image_.top;
    if (col < 0 || row < 0 || col >= image_.width || row >= image_.height) return;
    image_.pixels[static_cast<std::ptrdiff_t>(row) * image_.stride +
                  static_cast<std::ptrdiff_t>(col)] = colour_;
  }

  // Pixels (x, y0) to (x, y1), both included. REQUIRES: y0 <= y1.
  void Column(double x, double y0, double y1) {
    const double col = x - image_.left;
    if (col < 0 || col >= image_.width) return;
    const double first = std::max(y0 - image_.top, 0.0);
    const double last = std::min(y1 - image_.top, image_.height - 1.0);
    if (first > last) return;
    std::uint32_t* p = image_.pixels + static_cast<std::ptrdiff_t>(first) * image_.stride +
                       static_cast<std::ptrdiff_t>(col);
    for (auto rows = static_cast<std::ptrdiff_t>(last - first) + 1; rows > 0; --rows) {
      *p = colour_;
      p += image_.stride;
    }
  }

  // The square of `side` pixels (odd) around pixel (x, y).
  void Square(double x, double y, int side) {
    const int reach = side / 2;
    const double col = x - image_.left - reach, row = y - image_.top - reach;
    if (col >= 0 && row >= 0 && col + side <= image_.width && row + side <= image_.height) {
      std::uint32_t* p = image_.pixels + static_cast<std::ptrdiff_t>(row) * image_.stride +
                         static_cast<std::ptrdiff_t>(col);
      for (int r = 0; r < side; ++r, p += image_.stride) std::fill_n(p, side, colour_);
      return;
    }
    for (int dx = -reach; dx <= reach; ++dx) Column(x + dx, y - reach, y + reach);
  }

  // The pixels of the segment from pixel (x0, y0) to pixel (x1, y1): one
  // per step along the longer direction, the other coordinate rounded.
  void Segment(double x0, double y0, double x1, double y1) {
    const double dx = x1 - x0, dy = y1 - y0;
    if (std::abs(dx) >= std::abs(dy)) {
      if (dx == 0) return Set(x0, y0);
      if (x0 > x1) std::swap(x0, x1), std::swap(y0, y1);
      const double from = std::max(x0, static_cast<double>(image_.left));
      const double to = std::min(x1, static_cast<double>(image_.left + image_.width - 1));
      for (double x = from; x <= to; ++x) Set(x, std::floor(y0 + (x - x0) * dy / dx + 0.5));
    } else {
      if (y0 > y1) std::swap(x0, x1), std::swap(y0, y1);
      const double from = std::max(y0, static_cast<double>(image_.top));
      const double to = std::min(y1, static_cast<double>(image_.top + image_.height - 1));
      for (double y = from; y <= to; ++y) Set(std::floor(x0 + (y - y0) * dx / dy + 0.5), y);
    }
  }

 private:
  const PixelImage& image_;
  const std::uint32_t colour_;
};

}  // namespace

PixelBounds BoundsOf(const LinePicture& picture, int dot) {
  PixelBounds b{INFINITY, INFINITY, -INFINITY, -INFINITY};
  auto add = [&](double x, double y, double reach) {
    b.left = std::min(b.left, PixelOf(x) - reach);
    b.right = std::max(b.right, PixelOf(x) + reach);
    b.top = std::min(b.top, PixelOf(y) - reach);
    b.bottom = std::max(b.bottom, PixelOf(y) + reach);
  };
  for (const PixelSpan& s : picture.spans) add(s.x, s.top, 0), add(s.x, s.bottom, 0);
  for (const PixelLink& l : picture.links) add(l.from.x, l.from.y, 0), add(l.to.x, l.to.y, 0);
  for (const PixelPoint& d : picture.dots) add(d.x, d.y, dot / 2);
  if (b.left > b.right) return PixelBounds();
  return b;
}

void RasterLine(const LinePicture& picture, int dot, std::uint32_t colour,
                const PixelImage& image) {
  Raster raster(image, colour);
  for (const PixelSpan& s : picture.spans) {
    raster.Column(PixelOf(s.x), PixelOf(s.top), PixelOf(s.bottom));
  }
  for (const PixelLink& l : picture.links) {
    raster.Segment(PixelOf(l.from.x), PixelOf(l.from.y), PixelOf(l.to.x), PixelOf(l.to.y));
  }
  for (const PixelPoint& d : picture.dots) raster.Square(PixelOf(d.x), PixelOf(d.y), dot);
}

}  // namespace nolvar
