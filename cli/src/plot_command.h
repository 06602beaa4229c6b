// What surge plot draws, for the commands that draw a result's picture
// too (surge solve --plot).
#pragma once

#include <string>
#include <vector>

#include "report/picture.h"
#include "result_input.h"

namespace cli {

struct PlotOptions {
  std::string result = kDefaultResult;
  std::string output;
  std::vector<std::string> curves;
  std::string title;
  std::string from, to;
  std::string size = std::to_string(report::Picture{}.width) + "x" + std::to_string(report::Picture{}.height);
};

// The picture of the options' result, as surge plot writes it; the exit
// code (a usage error for options that cannot be drawn).
int draw_plot(const PlotOptions& o);

}  // namespace cli
