// The two terminal networks of a line: the table that holds them, the
// network file (network.tmp and the saved *.nw<n>), and the point files of
// generator waveforms (*.emf) and nonlinear-resistor curves (*.nlr).
//
// Slots count from 1: slot i <= N is node i of network #1, slot N + k is
// node k of network #2.  Each slot holds a kind code and a row of 38
// single-precision values, also counted from 1, all in SI units:
//
//   RESISTOR_R          1: R
//   GENERATOR           1: n (2..18), 2: R, 2j+1: t_j, 2j+2: e_j
//   INDUCTOR            1: L, 2: R, 3: G
//   RESISTOR_G          1: G
//   CAPACITOR           1: C, 2: G, 3: R
//   NONLINEAR_RESISTOR  1: n (2..18), 2j: V_j, 2j+1: I_j
//   INTERCONNECTION     1: m, the node of the same network it joins
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "formats/element_kind.h"
#include "formats/file_names.h"
#include "formats/limits.h"
#include "textio/number_reader.h"
#include "textio/text_lines.h"

namespace networks {

// The kind codes, limits and file name are those of the files.
using formats::ElementKind;
using enum formats::ElementKind;
using formats::is_element_kind;
using formats::kMaxConductors;
using formats::kMaxPoints;
using formats::kMinPoints;
using formats::kNetworkFile;
using formats::kRowValues;
using formats::kSlots;
using textio::dos_lines;

struct NetworkSlot {
  std::int16_t kind = NOT_DEFINED;
  std::array<float, kRowValues> values{};

  // Value `index` of the row, 1..38 (throws std::out_of_range otherwise).
  float& value(int index) { return values.at(static_cast<std::size_t>(index - 1)); }
  float value(int index) const { return values.at(static_cast<std::size_t>(index - 1)); }
};

struct NetworkTable {
  std::array<NetworkSlot, kSlots> slots{};

  // Slot 1..18 (throws std::out_of_range otherwise).
  NetworkSlot& slot(int i) { return slots.at(static_cast<std::size_t>(i - 1)); }
  const NetworkSlot& slot(int i) const { return slots.at(static_cast<std::size_t>(i - 1)); }
  // Every kind code 0, every value 0.
  void clear();
};

// The point count stored in value 1 of a generator or nonlinear resistor,
// truncated to an integer and held within 0..18 so that it never indexes
// past the row.
int stored_point_count(const NetworkSlot& slot);

// The 20-character palette item of kind 1..9; empty for any other code.
std::string_view palette_text(int kind);

// --- network file ----------------------------------------------------------

// The records of slots 1..2n with "\n" line ends; a slot whose code is not
// 1..9 writes nothing.
std::string network_text(int n, const NetworkTable& table);

// network_text with CR LF line ends: network.tmp as the dialogue writes it.
std::string network_file_text(int n, const NetworkTable& table);

// Writes network_file_text to `file_name`, replacing it
// whole; false when it could not be written (no partial file is left).
bool write_network_file(int n, const NetworkTable& table, const std::string& file_name = kNetworkFile);

// Reads the record of one slot (kind code, then the values its kind
// stores) into `slot`.  Never stores past the row: a generator or nonlinear
// resistor whose count exceeds 18 keeps the first 18 points, a negative
// count reads none; the numbers of points beyond 18 are read and dropped
// so that the next record starts where it should.  false when the text
// ended or held something that is not a number: the slot keeps what was
// read so far, and the caller should read no further.
bool read_network_record(textio::NumberReader& reader, NetworkSlot& slot);

// Reads slots 1..2n of a cleared `table` from `text`; slots after a short
// or malformed record stay cleared.  Returns the number of slots whose
// record was read in full.
int read_network_records(std::string_view text, int n, NetworkTable& table);

// --- point files (*.emf, *.nlr) --------------------------------------------

// Up to 18 points (x_j, y_j), j = 1..count, in SI units.
struct PointFile {
  int count = 0;
  std::array<float, kMaxPoints> x{};
  std::array<float, kMaxPoints> y{};
};

// "%2d\n" count, then count lines "%12.8e %12.8e\n"; count within 0..18.
std::string points_text(const PointFile& points);
bool write_points_file(const PointFile& points, const std::string& file_name);

// Reads the count and then the points of a point file.  false when the
// count is missing, not a number or outside 2..18 (nothing beyond 18 points
// is ever read).  Points the text does not hold in full read as 0.
bool read_points(std::string_view text, PointFile& points);

}  // namespace networks
