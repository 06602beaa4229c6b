// A result as CSV for Python, R or a spreadsheet: UTF-8, commas, lines
// ending in a line feed, one header row, then one row per printed time:
//
//   t_s,v1_end1_V,..,vN_end1_V,v1_end2_V,..,vN_end2_V,i1_end1_A,..,iN_end2_A
//
// The numbers are the texts the solver printed (an exponent written with
// D comes out with E, which every CSV reader takes), so no digit is
// invented or lost.
#pragma once

#include <string>

#include "formats/printed_result.h"

namespace formats {

// The header row of a result of `n` conductors, with its line end.
std::string csv_header(int n);

// The row of one printed time appended to `out`, with its line end.
void append_csv_row(std::string& out, const PrintedBlock& block);

}  // namespace formats
