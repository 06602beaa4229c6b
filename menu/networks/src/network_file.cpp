// The network file and the point files: writers with the fixed formats,
// readers in free form that never store past a row.
#include "formats/network_file.h"

#include <cfloat>
#include <cmath>
#include <cstdio>

#include "networks/network_table.h"
#include "platform/files.h"
#include "textio/number_format.h"

namespace networks {

namespace {

// A count or node number as the files write it: the stored real truncated
// to an integer.
int truncated(float v) {
  if (std::isnan(v)) return 0;
  if (v >= 32767.0f) return 32767;
  if (v <= -32768.0f) return -32768;
  return static_cast<int>(v);
}

// The next number as a single-precision value; a number beyond the range
// of a float counts as not a number.
bool next_float(textio::NumberReader& reader, float& out) {
  double v = 0.0;
  if (reader.next(v) != textio::ReadStatus::kOk) return false;
  if (std::fabs(v) > FLT_MAX) return false;
  out = static_cast<float>(v);
  return true;
}

bool next_count(textio::NumberReader& reader, long& out) { return reader.next_int(out) == textio::ReadStatus::kOk; }

// Reads `count` points of two numbers each into the row from index
// `first` on (x at first + 2(j-1), y after it); points past 18 are read and
// dropped.
bool read_row_points(textio::NumberReader& reader, NetworkSlot& slot, long count, int first) {
  for (long j = 1; j <= count; ++j) {
    float x = 0.0f, y = 0.0f;
    if (!next_float(reader, x) || !next_float(reader, y)) return false;
    if (j <= kMaxPoints) {
      int ix = first + 2 * static_cast<int>(j - 1);
      slot.value(ix) = x;
      slot.value(ix + 1) = y;
    }
  }
  return true;
}

float stored_count(long count) {
  if (count < 0) return 0.0f;
  if (count > kMaxPoints) return static_cast<float>(kMaxPoints);
  return static_cast<float>(count);
}

}  // namespace

namespace {

// The record of a slot as the file writes it: counts and the node number
// are the stored reals truncated, at most 18 points.
formats::NetworkRecord slot_record(const NetworkSlot& s) {
  formats::NetworkRecord r;
  r.kind = s.kind;
  const formats::RecordShape shape = formats::record_shape(s.kind);
  const int first = formats::first_value_index(shape);
  for (int v = 0; v < shape.values; ++v) r.values[static_cast<std::size_t>(v)] = s.value(first + v);
  if (shape.points) {
    const int count = stored_point_count(s);
    const int at = formats::first_point_index(shape);
    for (int j = 0; j < count; ++j) {
      r.x.push_back(s.value(at + 2 * j));
      r.y.push_back(s.value(at + 2 * j + 1));
    }
  }
  if (shape.node) r.node = truncated(s.value(1));
  return r;
}

}  // namespace

std::string network_text(int n, const NetworkTable& table) {
  std::string out;
  int slots = 2 * n;
  if (slots > kSlots) slots = kSlots;
  for (int i = 1; i <= slots; ++i) out += formats::record_text(slot_record(table.slot(i)));
  return out;
}

std::string network_file_text(int n, const NetworkTable& table) { return dos_lines(network_text(n, table)); }

bool write_network_file(int n, const NetworkTable& table, const std::string& file_name) {
  return platform::write_whole_file(file_name, network_file_text(n, table));
}

bool read_network_record(textio::NumberReader& reader, NetworkSlot& slot) {
  long code = 0;
  if (!next_count(reader, code)) return false;
  slot.kind = (code >= -32768 && code <= 32767) ? static_cast<std::int16_t>(code) : static_cast<std::int16_t>(-1);
  const formats::RecordShape shape = formats::record_shape(slot.kind);
  long count = 0;
  if (shape.counted) {
    if (!next_count(reader, count)) return false;
    slot.value(1) = stored_count(count);
  }
  const int first = formats::first_value_index(shape);
  for (int v = 0; v < shape.values; ++v)
    if (!next_float(reader, slot.value(first + v))) return false;
  if (shape.points && !read_row_points(reader, slot, count, formats::first_point_index(shape))) return false;
  if (shape.node) {
    long node = 0;
    if (!next_count(reader, node)) return false;
    slot.value(1) = static_cast<float>(node < -32768 ? -32768 : node > 32767 ? 32767 : node);
  }
  return true;
}

int read_network_records(std::string_view text, int n, NetworkTable& table) {
  textio::NumberReader reader(text);
  int slots = 2 * n;
  if (slots > kSlots) slots = kSlots;
  for (int i = 1; i <= slots; ++i) {
    if (!read_network_record(reader, table.slot(i))) return i - 1;
  }
  return slots < 0 ? 0 : slots;
}

std::string points_text(const PointFile& points) {
  int count = points.count < 0 ? 0 : points.count > kMaxPoints ? kMaxPoints : points.count;
  std::string out = formats::count_line(count);
  for (int j = 0; j < count; ++j)
    out += formats::point_line(points.x[static_cast<std::size_t>(j)], points.y[static_cast<std::size_t>(j)]);
  return out;
}

bool write_points_file(const PointFile& points, const std::string& file_name) {
  return platform::write_whole_file(file_name, dos_lines(points_text(points)));
}

bool read_points(std::string_view text, PointFile& points) {
  textio::NumberReader reader(text);
  long count = 0;
  if (!next_count(reader, count) || count < kMinPoints || count > kMaxPoints) return false;
  points = PointFile{};
  points.count = static_cast<int>(count);
  for (int j = 0; j < points.count; ++j) {
    float x = 0.0f, y = 0.0f;
    if (!next_float(reader, x)) break;
    points.x[static_cast<std::size_t>(j)] = x;
    if (!next_float(reader, y)) break;
    points.y[static_cast<std::size_t>(j)] = y;
  }
  return true;
}

}  // namespace networks
