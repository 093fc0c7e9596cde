#include "trend/line_picture.h"

#include <algorithm>
#include <cmath>

namespace nolvar {
namespace {

// Sorting by counting pays while the rows spanned are no more than this
// many times the items.
constexpr double kCountingSpread = 8;
constexpr std::size_t kCountingFrom = 32;

// Puts runs of pixels (rows, whole numbers) in the order of their tops,
// runs that cover the same rows merged; by counting when the rows they span
// are few against the runs (a column of lone values, one a run), else by
// sorting.
void SortRuns(std::vector<std::pair<double, double>>& runs, std::vector<int>& counts) {
  double low = runs[0].first, high = runs[0].second;
  for (const auto& r : runs) low = std::min(low, r.first), high = std::max(high, r.second);
  const double spread = high - low + 1;
  if (runs.size() < kCountingFrom || spread > kCountingSpread * static_cast<double>(runs.size())) {
    std::sort(runs.begin(), runs.end());
    return;
  }
  counts.assign(static_cast<std::size_t>(spread) + 1, 0);
  for (const auto& r : runs) {
    ++counts[static_cast<std::size_t>(r.first - low)];
    --counts[static_cast<std::size_t>(r.second - low) + 1];
  }
  runs.clear();
  int cover = 0;
  for (std::size_t i = 0; i + 1 < counts.size(); ++i) {
    const bool was = cover > 0;
    cover += counts[i];
    if (cover > 0 && !was) runs.emplace_back(low + static_cast<double>(i), 0);
    if (cover > 0) runs.back().second = low + static_cast<double>(i);
  }
}

// Sorts rows (whole numbers) and drops repeats; by counting when they span
// few rows.
void SortRows(std::vector<double>& rows, std::vector<int>& counts) {
  const auto [least, most] = std::minmax_element(rows.begin(), rows.end());
  const double low = *least, spread = *most - low + 1;
  if (rows.size() < kCountingFrom || spread > kCountingSpread * static_cast<double>(rows.size())) {
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return;
  }
  counts.assign(static_cast<std::size_t>(spread), 0);
  for (double r : rows) counts[static_cast<std::size_t>(r - low)] = 1;
  rows.clear();
  for (std::size_t i = 0; i < counts.size(); ++i) {
    if (counts[i] != 0) rows.push_back(low + static_cast<double>(i));
  }
}

class Line {
 public:
  Line(std::span<const double> keys, std::span<const double> values, const LineBlocks* blocks,
       const PixelMapping& map, LinePicture& out)
      : keys_(keys),
        values_(values),
        map_(map),
        out_(out),
        blocks_(blocks != nullptr && blocks->Covers(values.size()) ? blocks : nullptr) {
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
  // Whole blocks of `blocks_` are taken from their sums.
  void ThinColumn(std::size_t begin, std::size_t end, double x) {
    runs_.clear();
    hull_ = false;
    dot_rows_.clear();
    sorted_ = true;
    constexpr std::size_t kRows = LineBlocks::kRows;
    const std::size_t b0 = (begin + kRows - 1) / kRows, b1 = end / kRows;
    if (blocks_ != nullptr && b0 < b1) {
      Scan(begin, b0 * kRows);
      for (std::size_t b = b0; b < b1; ++b) TakeBlock(b);
      Scan(b1 * kRows, end);
    } else {
      Scan(begin, end);
    }
    Close();
    if (!sorted_) SortRuns(runs_, counts_);
    for (std::size_t s = 0; s < runs_.size();) {
      const double top = runs_[s].first;
      double bottom = runs_[s].second;
      for (++s; s < runs_.size() && runs_[s].first <= bottom + 1; ++s) {
        bottom = std::max(bottom, runs_[s].second);
      }
      out_.spans.push_back({x, top + 0.5, bottom + 0.5});
    }
    if (dot_rows_.size() > 1) SortRows(dot_rows_, counts_);
    for (double row : dot_rows_) out_.dots.push_back({x, row + 0.5});
  }

  // The stretches of rows [from, to), row by row.
  void Scan(std::size_t from, std::size_t to) {
    for (std::size_t k = from; k < to; ++k) {
      if (!Valid(k)) {
        Close();
        continue;
      }
      const std::size_t a = k;
      double least = values_[a], most = least;
      while (k + 1 < to && Valid(k + 1)) {
        const double v = values_[++k];
        least = std::min(least, v);
        most = std::max(most, v);
      }
      Extend(least, most, a, k - a + 1);
    }
  }

  // The stretches of block b, from its sums.
  void TakeBlock(std::size_t b) {
    const LineBlocks::Block& block = blocks_->blocks[b];
    const std::size_t first = b * LineBlocks::kRows;
    if (block.lead_rows > 0) Extend(block.lead_low, block.lead_high, first, block.lead_rows);
    if (block.lead_rows == LineBlocks::kRows) return;  // no gap: the stretch goes on
    Close();
    for (std::uint32_t i = 0; i < block.inside_count; ++i) {
      const auto [low, high] = blocks_->inside[block.inside_first + i];
      AddValues(low, high);
    }
    for (std::uint32_t i = 0; i < block.lone_count; ++i) {
      dot_rows_.push_back(RowOf(blocks_->lone[block.lone_first + i]));
    }
    if (block.trail_rows > 0) {
      Extend(block.trail_low, block.trail_high, first + LineBlocks::kRows - block.trail_rows,
             block.trail_rows);
    }
  }

  // The stretch being taken goes on with `rows` rows from `first` whose
  // values lie in [least, most]; or one starts there.
  void Extend(double least, double most, std::size_t first, std::size_t rows) {
    if (open_rows_ == 0) {
      open_least_ = least, open_most_ = most, open_first_ = first, open_rows_ = rows;
    } else {
      open_least_ = std::min(open_least_, least);
      open_most_ = std::max(open_most_, most);
      open_rows_ += rows;
    }
  }

  // Ends the stretch being taken: its run of pixels, or its dot when it is
  // a lone value (which covers the value's pixel).
  void Close() {
    if (open_rows_ == 0) return;
    if (open_rows_ == 1 && Lone(open_first_)) {
      dot_rows_.push_back(RowOf(open_least_));
    } else {
      AddValues(open_least_, open_most_);
    }
    open_rows_ = 0;
  }

  // Takes the run of pixels of a stretch whose values lie in [least,
  // most]. The last run covers every value of the hull of the value ranges
  // merged into it (the mapping is monotonic and the run has no hole), so a
  // stretch inside that hull, as most of a noisy line's are, adds nothing.
  void AddValues(double least, double most) {
    if (hull_ && least >= hull_least_ && most <= hull_most_) return;
    if (AddRun(RowOf(least), RowOf(most)) && hull_) {
      hull_least_ = std::min(hull_least_, least);
      hull_most_ = std::max(hull_most_, most);
    } else {
      hull_least_ = least, hull_most_ = most;
    }
    hull_ = true;
  }

  // Takes the run of pixels between rows r1 and r2; returns true when it
  // joined the last run (most runs of a noisy line overlap it).
  bool AddRun(double r1, double r2) {
    const double low = std::min(r1, r2), high = std::max(r1, r2);
    if (!runs_.empty() && low <= runs_.back().second + 1 && high + 1 >= runs_.back().first) {
      runs_.back().first = std::min(runs_.back().first, low);
      runs_.back().second = std::max(runs_.back().second, high);
      sorted_ = runs_.size() == 1;
      return true;
    }
    sorted_ = sorted_ && (runs_.empty() || low > runs_.back().second + 1);
    runs_.emplace_back(low, high);
    return false;
  }

  std::span<const double> keys_, values_;
  const PixelMapping& map_;
  LinePicture& out_;
  const LineBlocks* blocks_ = nullptr;
  // Per column: the runs of pixels (rows), whether they are in order, the
  // rows of dots, and the stretch being taken (none while open_rows_ is 0).
  std::vector<std::pair<double, double>> runs_;
  bool sorted_ = true;
  bool hull_ = false;  // the values the last run covers
  double hull_least_ = 0, hull_most_ = 0;
  std::vector<double> dot_rows_;
  std::vector<int> counts_;  // for sorting them
  double open_least_ = 0, open_most_ = 0;
  std::size_t open_first_ = 0, open_rows_ = 0;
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

void DrawLine(std::span<const double> keys, std::span<const double> values,
              const LineBlocks* blocks, std::size_t first, std::size_t last,
              const PixelMapping& map, LineDetail detail, LinePicture& out) {
  Line line(keys, values, blocks, map, out);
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
