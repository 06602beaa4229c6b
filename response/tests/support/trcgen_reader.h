// Reads lresout.dat the way the plot-data program does: fixed columns,
// the first "LINE HAS" line, the next "TIME STEP" and "PRINTOUT MADE"
// lines, then one block per "LINE VOLTAGES (V)" line whose third and fourth
// following lines hold the voltages of line ends 1 and 2.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace response_test {

struct PlotData {
  bool ok = false;      // false: the plot-data program would abandon
  bool truncated = false;
  int n = 0;
  float step = 0;
  int steps = 0;
  int interval = 0;
  int max_points = 0;
  // blocks[k][e * n + j]: end e (0, 1), conductor j, block k.
  std::vector<std::vector<float>> blocks;
  float time(std::size_t k) const { return static_cast<float>(k) * (interval * step); }
};

// The number that the text in columns a..b (1-based) spells; 0 for none.
double column_value(std::string_view line, int a, int b);
// The same rounded to the nearest integer, halves to even.
long column_int(std::string_view line, int a, int b);

PlotData read_as_plot_data(std::string_view text);

}  // namespace response_test
