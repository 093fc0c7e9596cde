#include "trend/line_picture.h"

#include <algorithm>
#include <cmath>

namespace nolvar {
namespace {

class Line {
 public:
  Line(std::span<const double> keys, std::span<const double> values, const PixelMapping& map,
       LinePicture& out)
      : keys_(keys), values_(values), map_(map), out_(out) {
    out_.Clear();
  }

  // Every value where it lies: polylines through stretches without a gap.
  void Every(std::size_t first, std::size_t last) {
    bool open = false;
    auto close = [&] {
      if (open) out_.run_ends.push_back(out_.vertices.size());
      open = false;
    };
    for (std::size_t i = first; i < last; ++i) {
      if (!Valid(i)) {
        close();
        continue;
      }
      const PixelPoint p{X(i), Y(i)};
      if (Lone(i)) {
        out_.dots.push_back(p);
        continue;
      }
      out_.vertices.push_back(p);
      open = true;
      if (!JoinsAfter(i)) close();
    }
    close();
  }

  // Every value and segment on whole pixels.
  void Snapped(std::size_t first, std::size_t last) {
    for (std::size_t i = first; i < last; ++i) {
      if (!Valid(i)) continue;
      const PixelPoint p = Centre(i);
      out_.spans.push_back({p.x, p.y, p.y});
      if (Lone(i)) out_.dots.push_back(p);
      if (i + 1 >= last || !Valid(i + 1)) continue;
      const PixelPoint q = Centre(i + 1);
      if (q.x == p.x) {
        out_.spans.push_back({p.x, std::min(p.y, q.y), std::max(p.y, q.y)});
      } else {
        out_.links.push_back({p, q});
      }
    }
  }

  // The pixels of Snapped, column by column.
  void Thinned(std::size_t first, std::size_t last) {
    for (std::size_t begin = first; begin < last;) {
      const double column = Column(begin);
      const std::size_t end = ColumnEnd(begin, last, column);
      if (begin > first && Valid(begin - 1) && Valid(begin)) {
        out_.links.push_back({Centre(begin - 1), Centre(begin)});
      }
      ThinColumn(begin, end, column + 0.5);
      begin = end;
    }
  }

 private:
  bool Valid(std::size_t i) const { return !std::isnan(values_[i]); }
  bool JoinsAfter(std::size_t i) const { return i + 1 < values_.size() && Valid(i + 1); }
  // No neighbour to join, inside the drawn rows or not.
  bool Lone(std::size_t i) const { return !(i > 0 && Valid(i - 1)) && !JoinsAfter(i); }

  double X(std::size_t i) const { return keys_[i] * map_.key_scale + map_.key_offset; }
  double Y(std::size_t i) const { return values_[i] * map_.value_scale + map_.value_offset; }
  double Column(std::size_t i) const { return std::floor(X(i)); }
  double Row(std::size_t i) const { return RowOf(values_[i]); }
  double RowOf(double value) const {
    return std::floor(value * map_.value_scale + map_.value_offset);
  }
  PixelPoint Centre(std::size_t i) const { return {Column(i) + 0.5, Row(i) + 0.5}; }

  // The first row after `begin` outside its column, or `last`.
  std::size_t ColumnEnd(std::size_t begin, std::size_t last, double column) const {
    // The column's right edge as a key, then the rounding put right.
    const double edge = (column + 1 - map_.key_offset) / map_.key_scale;
    std::size_t end = static_cast<std::size_t>(
        std::lower_bound(keys_.begin() + static_cast<std::ptrdiff_t>(begin) + 1,
                         keys_.begin() + static_cast<std::ptrdiff_t>(last), edge) -
        keys_.begin());
    while (end < last && Column(end) == column) ++end;
    while (end > begin + 1 && Column(end - 1) != column) --end;
    return end;
  }

  // Rows [begin, end) of one column: the run of pixels of each stretch
  // without a gap, overlapping runs merged, and a dot for each lone value.
  void ThinColumn(std::size_t begin, std::size_t end, double x) {
    runs_.clear();
    dot_rows_.clear();
    bool sorted = true;  // the runs so far need no sorting
    for (std::size_t k = begin; k < end; ++k) {
      if (!Valid(k)) continue;
      // The stretch's lowest and highest value; their rows are its run
      // (the mapping is monotonic: the floor of the extremes is the
      // extreme of the floors).
      const std::size_t a = k;
      double least = values_[a], most = least;
      while (k + 1 < end && Valid(k + 1)) {
        const double v = values_[++k];
        least = std::min(least, v);
        most = std::max(most, v);
      }
      const double r1 = RowOf(least), r2 = RowOf(most);
      const double low = std::min(r1, r2), high = std::max(r1, r2);
      if (a == k && Lone(a)) dot_rows_.push_back(low);
      // Most runs of a noisy line overlap the last one: merged at once.
      if (!runs_.empty() && low <= runs_.back().second && high >= runs_.back().first) {
        runs_.back().first = std::min(runs_.back().first, low);
        runs_.back().second = std::max(runs_.back().second, high);
        sorted = runs_.size() == 1;
      } else {
        sorted = sorted && (runs_.empty() || low > runs_.back().second);
        runs_.emplace_back(low, high);
      }
    }
    if (!sorted) std::sort(runs_.begin(), runs_.end());
    for (std::size_t s = 0; s < runs_.size();) {
      const double top = runs_[s].first;
      double bottom = runs_[s].second;
      for (++s; s < runs_.size() && runs_[s].first <= bottom; ++s) {
        bottom = std::max(bottom, runs_[s].second);
      }
      out_.spans.push_back({x, top + 0.5, bottom + 0.5});
    }
    if (dot_rows_.size() > 1) {
      std::sort(dot_rows_.begin(), dot_rows_.end());
      dot_rows_.erase(std::unique(dot_rows_.begin(), dot_rows_.end()), dot_rows_.end());
    }
    for (double row : dot_rows_) out_.dots.push_back({x, row + 0.5});
  }

  std::span<const double> keys_, values_;
  const PixelMapping& map_;
  LinePicture& out_;
  std::vector<std::pair<double, double>> runs_;  // rows, per column
  std::vector<double> dot_rows_;
};

}  // namespace

void LinePicture::Clear() {
  vertices.clear();
  run_ends.clear();
  spans.clear();
  links.clear();
  dots.clear();
}

std::pair<std::size_t, std::size_t> VisibleRows(std::span<const double> keys, double low,
                                                double high) {
  auto first = std::lower_bound(keys.begin(), keys.end(), low);
  auto last = std::upper_bound(first, keys.end(), high);
  if (first != keys.begin()) --first;
  if (last != keys.end()) ++last;
  return {static_cast<std::size_t>(first - keys.begin()),
          static_cast<std::size_t>(last - keys.begin())};
}

void DrawLine(std::span<const double> keys, std::span<const double> values, std::size_t first,
              std::size_t last, const PixelMapping& map, LineDetail detail, LinePicture& out) {
  Line line(keys, values, map, out);
  switch (detail) {
    case LineDetail::kEveryPoint:
      line.Every(first, last);
      break;
    case LineDetail::kSnapped:
      line.Snapped(first, last);
      break;
    case LineDetail::kThinned:
      line.Thinned(first, last);
      break;
  }
}

}  // namespace nolvar
