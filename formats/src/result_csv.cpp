#include "formats/result_csv.h"

#include <cstring>

namespace formats {

std::string csv_header(int n) {
  std::string row = "t_s";
  for (int k = 0; k < 4 * n; ++k) row += "," + curve_column(curve_at(k, n));
  return row + "\n";
}

void append_csv_row(std::string& out, const PrintedBlock& block) {
  // Built in one piece: a result may have tens of thousands of rows.  Each
  // field's whole slot is copied and the row goes on after its text.
  constexpr std::size_t kSlot = PrintedBlock::kMaxText + 1;
  char row[PrintedBlock::kMaxFields * (kSlot + 1) + 1];
  char* p = row;
  for (int k = 0; k < block.fields(); ++k) {
    if (k > 0) *p++ = ',';
    std::memcpy(p, block.slot(k), kSlot);
    p += block.field(k).size();
  }
  *p++ = '\n';
  if (block.d_exponent())
    for (char* c = row; c < p; ++c)
      if (*c == 'D' || *c == 'd') *c = 'E';
  out.append(row, static_cast<std::size_t>(p - row));
}

}  // namespace formats
