#include "graphics/picture_text.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace graphics {

namespace {

// What a text row of the frame holds.
enum class RowText { kNothing, kBlanks, kCharacters };

RowText row_text(const GraphicsFrame& f, int r, bool* digits) {
  RowText t = RowText::kNothing;
  *digits = false;
  for (int c = 0; c < f.info->text_cols; ++c) {
    const TextMark& m = f.mark(r, c);
    if (!m.used) continue;
    if (m.ch == ' ') {
      if (t == RowText::kNothing) t = RowText::kBlanks;
      continue;
    }
    t = RowText::kCharacters;
    if (m.ch >= '0' && m.ch <= '9') *digits = true;
  }
  return t;
}

// The rows of text to keep when a picture has fewer rows than there are
// rows of text, best first:
//
//   1. the last row of the grid: the key bar, and the prompt and input
//      line of every dialog of the plotters (Exit (y/N)?, the scale form,
//      the title line, the plotter's questions); without it the user can
//      neither see which keys work nor answer what the program asks;
//   2. the row above it: the first line of the two-line dialogs (the
//      scale form's headings, "Enter title", the plotter's progress);
//   3. rows that hold digits: the values of the axes, which nothing
//      else in the picture tells (a curve without its scale says little);
//   4. the other rows of characters: titles and captions;
//   5. rows of blanks only (prompt lines cleared), which show nothing.
//
// Within each class the rows nearer the top or bottom edge of the grid
// come first (the bottom on a tie): the limits of the axes stand at the
// frame's edges, values inside it (a step per division) say less.  A
// blank-only last row (the key bar hidden) is a row of blanks.
std::vector<int> rank_text_rows(const GraphicsFrame& f, const std::vector<int>& rows) {
  const int last = f.info->text_rows - 1;
  std::vector<std::pair<int, int>> keyed;  // (the class, then the nearness to an edge; the row)
  for (int r : rows) {
    bool digits;
    const RowText t = row_text(f, r, &digits);
    int cls;
    if (t == RowText::kBlanks)
      cls = 4;
    else if (r == last)
      cls = 0;
    else if (r == last - 1)
      cls = 1;
    else
      cls = digits ? 2 : 3;
    const int from_bottom = last - r;
    // Twice the distance to the nearer edge, plus one from the top, so
    // that the bottom wins a tie.
    const int edge = std::min(2 * from_bottom, 2 * r + 1);
    keyed.emplace_back(cls * 4 * (last + 1) + edge, r);
  }
  std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<int> out;
  for (const auto& k : keyed) out.push_back(k.second);
  return out;
}

// Strictly increasing rows 0..rows-1 for places `p` (increasing, in rows,
// a row's middle at y + 0.5) with the least sum of squared distances;
// `p.size()` is at most `rows`.  Dynamic programming over z = y - i,
// which may not decrease.
std::vector<int> nearest_distinct_rows(const std::vector<double>& p, int rows) {
  const int k = static_cast<int>(p.size());
  const int span = rows - k + 1;  // z in 0..rows-k
  std::vector<double> best(static_cast<std::size_t>(k) * span);
  std::vector<int> from(best.size());  // for each (i, z): the z' <= z of row i-1 it continues
  for (int i = 0; i < k; ++i) {
    double run = std::numeric_limits<double>::infinity();
    int run_at = 0;
    for (int z = 0; z < span; ++z) {
      if (i > 0) {
        const double b = best[static_cast<std::size_t>(i - 1) * span + z];
        if (b < run) {
          run = b;
          run_at = z;
        }
      }
      const double d = z + i + 0.5 - p[static_cast<std::size_t>(i)];
      best[static_cast<std::size_t>(i) * span + z] = d * d + (i > 0 ? run : 0);
      from[static_cast<std::size_t>(i) * span + z] = run_at;
    }
  }
  std::vector<int> y(static_cast<std::size_t>(k));
  int z = 0;
  for (int c = 1; c < span; ++c)
    if (best[static_cast<std::size_t>(k - 1) * span + c] < best[static_cast<std::size_t>(k - 1) * span + z]) z = c;
  for (int i = k - 1; i >= 0; --i) {
    y[static_cast<std::size_t>(i)] = z + i;
    z = from[static_cast<std::size_t>(i) * span + z];
  }
  return y;
}

}  // namespace

PictureRows lay_out_rows(const GraphicsFrame& f, int rows, int dots_per_row) {
  const ModeInfo& m = *f.info;
  const int grid = m.text_rows, height = f.pixels.height, dots = rows * dots_per_row;
  PictureRows out;
  out.terminal_row.assign(static_cast<std::size_t>(grid), -1);
  out.pixel_starts.resize(static_cast<std::size_t>(dots) + 1);

  std::vector<int> text;  // the rows the program wrote on
  for (int r = 0; r < grid; ++r) {
    bool digits;
    if (row_text(f, r, &digits) != RowText::kNothing) text.push_back(r);
  }
  if (static_cast<int>(text.size()) > rows) {
    text = rank_text_rows(f, text);
    text.resize(static_cast<std::size_t>(rows));
    std::sort(text.begin(), text.end());
  }

  // The proportional place of each, in terminal rows; the row under the
  // middle of a text row is where it goes when the rows do not collide.
  std::vector<double> place;
  std::vector<int> at;
  for (int r : text) {
    place.push_back((2.0 * r + 1) * rows / (2.0 * grid));
    at.push_back(static_cast<int>((2LL * r + 1) * rows / (2LL * grid)));
  }
  bool distinct = true;
  for (std::size_t i = 1; i < at.size(); ++i) distinct = distinct && at[i] > at[i - 1];
  if (!distinct) at = nearest_distinct_rows(place, rows);
  for (std::size_t i = 0; i < text.size(); ++i) out.terminal_row[static_cast<std::size_t>(text[i])] = at[i];

  // The picture: pixel rows to rows of dots, straight between knots (pixel
  // row, dot row), at first only the picture's ends.  Each text row whose
  // middle does not fall on its terminal row gets a knot there, as near
  // where the picture had it as the row allows, and the others are looked
  // at again with the knots so far; so the picture bends only where the
  // text needs it, and evenly between.
  std::vector<std::pair<double, double>> knots{{0.0, 0.0}, {static_cast<double>(height), static_cast<double>(dots)}};
  const auto dot_of = [&knots](double pixel) {
    std::size_t s = 1;
    while (s + 1 < knots.size() && knots[s].first < pixel) ++s;
    const auto& [p0, d0] = knots[s - 1];
    const auto& [p1, d1] = knots[s];
    return d0 + (d1 - d0) * (pixel - p0) / (p1 - p0);
  };
  const double inside = 0.25 * dots_per_row;  // a knot this far inside its terminal row
  while (!distinct) {
    std::vector<std::pair<double, double>> more;
    for (std::size_t i = 0; i < text.size(); ++i) {
      const double pixel = (text[i] + 0.5) * m.cell_height;
      const double dot = dot_of(pixel);
      const double top = static_cast<double>(at[i]) * dots_per_row;
      if (dot >= top && dot < top + dots_per_row) continue;
      more.emplace_back(pixel, std::clamp(dot, top + inside, top + dots_per_row - inside));
    }
    if (more.empty()) break;
    knots.insert(knots.end(), more.begin(), more.end());
    std::sort(knots.begin(), knots.end());
  }
  if (knots.size() == 2) {
    // Equal parts: the picture as it is.
    for (int j = 0; j <= dots; ++j)
      out.pixel_starts[static_cast<std::size_t>(j)] = static_cast<int>(static_cast<long long>(j) * height / dots);
    return out;
  }
  std::size_t s = 1;
  for (int j = 0; j <= dots; ++j) {
    while (s + 1 < knots.size() && knots[s].second <= j) ++s;
    const auto& [p0, d0] = knots[s - 1];
    const auto& [p1, d1] = knots[s];
    const double pixel = p0 + (p1 - p0) * (j - d0) / (d1 - d0);
    out.pixel_starts[static_cast<std::size_t>(j)] = std::clamp(static_cast<int>(std::floor(pixel + 1e-9)), 0, height);
  }
  out.pixel_starts.back() = height;
  return out;
}

std::vector<int> place_words(const std::vector<GridWord>& words, int grid_cols, int cols) {
  const std::size_t n = words.size();
  std::vector<int> x(n);
  // Centred on its place, yet after the word before it.
  int free_from = 0;
  for (std::size_t k = 0; k < n; ++k) {
    const GridWord& w = words[k];
    const int middle2 = static_cast<int>(static_cast<long long>(2 * w.col + w.length) * cols / grid_cols);
    x[k] = std::max(std::clamp((middle2 - w.length + 1) / 2, 0, std::max(0, cols - w.length)), free_from);
    free_from = x[k] + w.length + 1;
  }
  // Words pushed past the right edge push those before them back, as far
  // as the left edge allows; a row too long even so keeps its beginning.
  int limit = cols;
  for (std::size_t k = n; k-- > 0;) {
    x[k] = std::min(x[k], limit - words[k].length);
    limit = x[k] - 1;
  }
  free_from = 0;
  for (std::size_t k = 0; k < n; ++k) {
    x[k] = std::max(x[k], free_from);
    free_from = x[k] + words[k].length + 1;
  }
  return x;
}

}  // namespace graphics
