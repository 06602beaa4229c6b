#include "formats/plot_files.h"

#include <cfloat>
#include <cmath>
#include <cstring>

#include "textio/number_format.h"
#include "textio/number_reader.h"

namespace formats {

namespace {

constexpr std::size_t kChunk = 64 * 1024;  // pieces read at a time

// The plot files are scratch files of one plot run, made again from
// lresout.dat whenever they are lost: they are put in place without
// waiting for the disk, as the solver's result is.
constexpr platform::Durability kDurability = platform::Durability::kUnsynced;

// Puts a complete plot file in place.  The old file of that name goes
// first: ext4 and file systems like it write a new file out to the disk
// when a rename replaces an existing one, which made every run wait for
// the disk.  A scratch file needs no such care; a run that stops between
// the two steps leaves no file, never a part of one.
bool put_in_place(platform::FileReplacement& file, const std::string& name) {
  if (!file.ok()) return false;
  platform::remove_file(name);
  return file.commit(kDurability);
}

bool write_small_file(const std::string& name, const std::string& text) {
  platform::FileReplacement file(name);
  return file.write(text.data(), text.size()) && put_in_place(file, name);
}

bool is_separator(char c) {
  return c == ' ' || c == '\t' || c == ',' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

bool finite_float(double v) { return std::isfinite(v) && std::fabs(v) <= FLT_MAX; }

}  // namespace

bool append_point_line(std::string& out, float t, float v) {
  if (!std::isfinite(t) || !std::isfinite(v)) return false;
  char line[2 * textio::kFree7Size + 2];
  char* p = textio::write_free7(textio::write_free7(line, t), v);
  *p++ = '\r';
  *p++ = '\n';
  out.append(line, static_cast<std::size_t>(p - line));
  return true;
}

CurveLines::CurveLines(const float* t, std::size_t points) {
  ends_.reserve(points);
  times_.reserve(points * 14);
  for (std::size_t k = 0; k < points; ++k) {
    ok_ = ok_ && std::isfinite(t[k]);
    textio::append_free7(times_, t[k]);
    ends_.push_back(times_.size());
  }
}

bool CurveLines::append(std::string& out, const float* v, ValueRange& range) const {
  if (!ok_) return false;
  for (std::size_t k = 0; k < ends_.size(); ++k)
    if (!std::isfinite(v[k])) return false;
  // Written in place: room for every line at its longest, cut to what it took.
  const std::size_t size = out.size();
  out.resize(size + times_.size() + ends_.size() * (textio::kFree7Size + 2));
  char* p = out.data() + size;
  std::size_t start = 0;
  for (std::size_t k = 0; k < ends_.size(); ++k) {
    std::memcpy(p, times_.data() + start, ends_[k] - start);
    p = textio::write_free7(p + (ends_[k] - start), v[k]);
    *p++ = '\r';
    *p++ = '\n';
    start = ends_[k];
    range.add(v[k]);
  }
  out.resize(static_cast<std::size_t>(p - out.data()));
  return true;
}

// --- writing ---------------------------------------------------------------

PointFileWriter::PointFileWriter(const std::string& name) : name_(name), out_(name), ok_(out_.ok()) {}

void PointFileWriter::counts(int curves, int points) {
  textio::append_free7(pending_, curves);
  textio::append_free7(pending_, points);
  pending_ += "\r\n";
}

void PointFileWriter::point(float t, float v) {
  if (!append_point_line(pending_, t, v)) {
    ok_ = false;
    return;
  }
  range_.add(v);
  if (pending_.size() >= kChunk) {
    ok_ = ok_ && out_.write(pending_.data(), pending_.size());
    pending_.clear();
  }
}

void PointFileWriter::lines(const std::string& text, const ValueRange& range) {
  range_.add(range.vmin);
  range_.add(range.vmax);
  ok_ = ok_ && out_.write(pending_.data(), pending_.size()) && out_.write(text.data(), text.size());
  pending_.clear();
}

bool PointFileWriter::commit() {
  ok_ = ok_ && out_.write(pending_.data(), pending_.size());
  const bool done = ok_ && put_in_place(out_, name_);
  ok_ = false;
  return done;
}

std::string plot_header_text(const PlotHeader& h) {
  std::string s;
  textio::append_free7(s, h.curves);
  textio::append_free7(s, h.points);
  s += "\r\n";
  textio::append_free7(s, h.tmin);
  textio::append_free7(s, h.tmax);
  s += "\r\n";
  textio::append_free7(s, h.vmin);
  textio::append_free7(s, h.vmax);
  s += "\r\n";
  return s;
}

bool write_plot_header(const std::string& name, const PlotHeader& h) {
  for (float v : {h.tmin, h.tmax, h.vmin, h.vmax})
    if (!std::isfinite(v)) return false;
  return write_small_file(name, plot_header_text(h));
}

bool write_nothing_to_plot(const std::string& name) {
  std::string s;
  textio::append_free7(s, 0);
  textio::append_free7(s, 0);
  s += "\r\n";
  return write_small_file(name, s);
}

bool write_plot_text(const std::string& name, const std::string& text) { return write_small_file(name, text); }

// --- reading ---------------------------------------------------------------

PlotFileReader::PlotFileReader(const std::string& name) : file_(platform::open_for_reading(name, "rb")) {}

PlotFileReader::~PlotFileReader() {
  if (file_) std::fclose(file_);
}

// Keeps the untaken text and appends the next piece of the file; the
// part up to the last separator is complete, since no number runs on
// past a separator (the rest is complete only at the end of the file).
bool PlotFileReader::refill() {
  if (eof_ || !file_) return false;
  text_.erase(0, pos_);
  pos_ = 0;
  const std::size_t had = text_.size();
  text_.resize(had + kChunk);
  const std::size_t n = std::fread(text_.data() + had, 1, kChunk, file_);
  text_.resize(had + n);
  if (n < kChunk) eof_ = true;
  complete_ = text_.size();
  if (!eof_) {
    while (complete_ > 0 && !is_separator(text_[complete_ - 1])) --complete_;
  }
  return true;
}

bool PlotFileReader::next_number(double& value) {
  for (;;) {
    textio::NumberReader reader(std::string_view(text_).substr(pos_, complete_ - pos_));
    const textio::ReadStatus st = reader.next(value);
    if (st == textio::ReadStatus::kOk) {
      pos_ += reader.position();
      return true;
    }
    if (st == textio::ReadStatus::kBad) return false;
    // Only separators left in the complete part: take them, read on.
    pos_ = complete_;
    // An item that fills more than a whole piece is no number.
    if (text_.size() - pos_ > kChunk) return false;
    if (!refill()) return false;
  }
}

bool PlotFileReader::at_end() {
  for (;;) {
    while (pos_ < text_.size() && is_separator(text_[pos_])) ++pos_;
    if (pos_ < text_.size()) return false;
    if (!refill() || text_.empty()) return true;
  }
}

bool PlotFileReader::read_int16(int& value) {
  std::int32_t v;
  if (!read_int32(v) || v < -32768 || v > 32767) return false;
  value = v;
  return true;
}

bool PlotFileReader::read_int32(std::int32_t& value) {
  double v;
  if (!next_number(v)) return false;
  v = std::nearbyint(v);
  if (v < -2147483648.0 || v > 2147483647.0) return false;
  value = static_cast<std::int32_t>(v);
  return true;
}

bool PlotFileReader::read_real(float& value) {
  double v;
  if (!next_number(v) || !finite_float(v)) return false;
  value = static_cast<float>(v);
  return true;
}

ReadStatus read_plot_header(const std::string& name, PlotHeader& h, CountWidth counts) {
  PlotFileReader in(name);
  if (!in.is_open()) return ReadStatus::kCannotOpen;
  const bool wide = counts == CountWidth::k32;
  if (!(wide ? in.read_int32(h.curves) : in.read_int16(h.curves))) return ReadStatus::kBad;
  if (!(wide ? in.read_int32(h.points) : in.read_int16(h.points))) return ReadStatus::kBad;
  if (!in.read_real(h.tmin) || !in.read_real(h.tmax)) return ReadStatus::kBad;
  if (!in.read_real(h.vmin) || !in.read_real(h.vmax)) return ReadStatus::kBad;
  return ReadStatus::kOk;
}

}  // namespace formats
