// lresout.dat as the plot-data program reads it: the package's own reader.
#pragma once

#include <string_view>

#include "formats/result_file.h"

namespace response_test {

using PlotData = formats::ResultData;
using formats::column_int;
using formats::column_value;

inline PlotData read_as_plot_data(std::string_view text) { return formats::read_result_file(text); }

}  // namespace response_test
