/*
 * Builds the text of the result file: a header with the line data, modes, networks and step plan,
 * then one block of voltages and currents for each printed sample, or an error report in place of
 * both. The header and the error report are put together line by line from strings, while a block
 * is laid out in a fixed buffer for speed. Lines end in CR LF throughout. The header states the
 * accuracy of the values under it, so it needs the plan as solve_to_resolution leaves it.
 */
#include "response/report.h"

#include <cstdio>
#include <cstring>
#include <string_view>

#include "formats/result_file.h"
#include "textio/number_format.h"
#include "textio/report_format.h"

namespace response {

namespace {

using textio::format_e4_plain;
using textio::result_field;

constexpr int K = kMaxConductors;
constexpr const char* kEol = "\r\n";
constexpr const char* kOhm = "\xEA";  // the ohm sign of the PC character set

// Without a text this gives an empty line.
void line(std::string& out, const std::string& text = "") {
  out += text;
  out += kEol;
}

// Aligned to the right; a number wider than the field is written in full and shifts the rest of
// the line.
std::string padded_int(long v, int width) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%*ld", width, v);
  return buf;
}

// Prints only the values that the element's kind uses. The node number counts from 1, and an
// unknown code adds nothing.
void describe(std::string& out, const Element& e, int node) {
  std::string head = "   NODE " + std::to_string(node) + "  ";
  switch (e.kind) {
    case SHORT_CIRCUIT:
      line(out, head + "SHORT CIRCUIT");
      break;
    case OPEN_CIRCUIT:
      line(out, head + "OPEN CIRCUIT");
      break;
    case RESISTOR_R:
      line(out, head + "RESISTOR (R)   R = " + format_e4_plain(e.r) + " " + kOhm);
      break;
    case RESISTOR_G:
      line(out, head + "RESISTOR (G)   G = " + format_e4_plain(e.g) + " S");
      break;
    case INDUCTOR:
      line(out, head + "INDUCTOR   L = " + format_e4_plain(e.l) + " H IN SERIES WITH R = " + format_e4_plain(e.r) +
                    " " + kOhm + ", G = " + format_e4_plain(e.g) + " S ACROSS BOTH");
      break;
    case CAPACITOR:
      line(out, head + "CAPACITOR   C = " + format_e4_plain(e.c) + " F IN PARALLEL WITH G = " + format_e4_plain(e.g) +
                    " S, R = " + format_e4_plain(e.r) + " " + kOhm + " IN SERIES");
      break;
    case GENERATOR:
      // A resistance of zero is valid input and is pointed out as an ideal source.
      line(out, head + "GENERATOR   R = " + format_e4_plain(e.r) + " " + kOhm + (e.r > 0 ? "" : " (IDEAL SOURCE)") +
                    ", EMF THROUGH " + std::to_string(e.x.size()) + " POINTS:");
      line(out, "                   t (s)       e (V)");
      for (std::size_t j = 0; j < e.x.size(); ++j)
        line(out, "            " + result_field(e.x[j]) + result_field(e.y[j]));
      break;
    case NONLINEAR_RESISTOR:
      line(out, head + "NONLINEAR RESISTOR   CURRENT THROUGH " + std::to_string(e.x.size()) + " POINTS:");
      line(out, "                   V (V)       I (A)");
      for (std::size_t j = 0; j < e.x.size(); ++j)
        line(out, "            " + result_field(e.x[j]) + result_field(e.y[j]));
      break;
    case INTERCONNECTION:
      line(out, head + "INTERCONNECTION TO NODE " + std::to_string(e.target));
      break;
    default:
      break;
  }
}

}  // namespace

// The plan must be the one the printed values were computed with, since its internal step, step
// count and error estimate are quoted here.
std::string report_header(const Problem& p, const ModalLine& m, const StepPlan& plan) {
  const int n = p.line.n;
  std::string out;
  line(out);
  line(out, " TIME-DOMAIN RESPONSE OF A LOSSLESS MULTICONDUCTOR TRANSMISSION LINE");
  line(out);
  line(out);
  line(out, " NUMBER OF SIGNAL CONDUCTORS" + padded_int(n, 3));
  line(out, " LENGTH " + format_e4_plain(p.line.length) + " m");
  line(out, p.line.refined ? " [L] AND [C] FROM MATRIX.TMP, WHICH AGREES WITH THE MODAL REPORT MODAN.TMP"
                           : " [L] AND [C] FROM THE MODAL REPORT MODAN.TMP");
  line(out);
  line(out, " MODE   VELOCITY (m/s)   PROPAGATION TIME (s)");
  for (int k = 0; k < n; ++k)
    line(out,
         padded_int(k + 1, 5) + "     " + format_e4_plain(m.velocity[k]) + "         " + format_e4_plain(m.delay[k]));
  line(out);
  line(out, std::string(" CHARACTERISTIC IMPEDANCE MATRIX (") + kOhm + ")");
  line(out);
  for (int i = 0; i < n; ++i) {
    std::string row;
    // The matrix has a stride of K, so only the first n entries of each row are printed.
    for (int j = 0; j < n; ++j) row += result_field(m.zc[i * K + j]);
    line(out, row);
  }
  // The elements of both networks lie in one vector, as read_network_file fills it. With n = 3,
  // node 1 of network 2 is element 1 * 3 + 0 = 3.
  for (int end = 0; end < 2; ++end) {
    line(out);
    line(out, " NETWORK #" + std::to_string(end + 1) + " AT LINE END " + std::to_string(end + 1));
    for (int j = 0; j < n; ++j) describe(out, p.elements[end * n + j], j + 1);
  }
  line(out);
  line(out);
  line(out, formats::conductors_line(n));
  line(out, formats::time_step_line(p.time.step, p.time.steps));
  line(out, formats::printout_line(p.time.interval));
  line(out, " INTERNAL STEP " + format_e4_plain(plan.h) + " s, " + std::to_string(plan.substeps) + " PER TIME STEP");
  if (plan.limited) {
    // A run that could not be compared with a finer one has the estimate -1, so no figure can be
    // given and the other wording is used.
    if (plan.estimate > 0) {
      // In plain figures: the bound as a share of the peak, and in volts
      // and amperes.
      char percent[32], volts[32], amperes[32];
      // The estimate is a share of the peak, hence the factor 100. With order 1, error_bound
      // doubles it, so an estimate of 0.002 prints as 0.4. At order 0.5 the factor is 2 / 0.414,
      // about 4.8.
      std::snprintf(percent, sizeof percent, "%.2g", 100 * error_bound(plan, plan.estimate));
      // Index 0 holds the largest difference of the voltages and index 1 that of the currents. The
      // percentage above comes from whichever kind is worse relative to its own peak.
      std::snprintf(volts, sizeof volts, "%.1E", error_bound(plan, plan.differences[0]));
      std::snprintf(amperes, sizeof amperes, "%.1E", error_bound(plan, plan.differences[1]));
      line(out, " " + std::string(formats::kAccuracyKey) + ": THE VALUES BELOW MAY BE OFF BY UP TO " + percent +
                    " % OF THEIR PEAK,");
      line(out, " " + std::string(volts) + " V AND " + amperes +
                    " A: A FINER INTERNAL STEP TAKES MORE WORK OR MEMORY THAN THIS PROGRAM TAKES ON");
    } else {
      line(out, " " + std::string(formats::kAccuracyKey) + ": THE VALUES BELOW ARE NOT CHECKED AGAINST A FINER STEP,");
      line(out, " WHICH TAKES MORE WORK OR MEMORY THAN THIS PROGRAM TAKES ON");
    }
  }
  line(out, " LINE CURRENTS FLOW FROM THE NETWORKS INTO THE CONDUCTORS");
  line(out);
  return out;
}

namespace {

// Writes no terminating zero and returns the position after the text, so that calls can be
// chained. The caller provides the room.
char* put_text(char* p, std::string_view text) {
  std::memcpy(p, text.data(), text.size());
  return p + text.size();
}

// A line of n fields followed by "   END e".
char* put_values(char* p, int n, const double* v, std::string_view label) {
  // The label carries the line end.
  return put_text(textio::put_result_fields(p, v, n), label);
}

// The largest block: ten lines of at most 12 N + 10 characters.
constexpr std::size_t kMostBlock = 10 * (12 * kMaxConductors + 10);

}  // namespace

// Each of the four pointers of the sample must give n values, and n may not exceed kMaxConductors,
// from which the buffer is sized. The block ends with an empty line.
void append_block(std::string& out, int n, const Sample& s) {
  // Built whole in one buffer and appended at once: the run may print
  // tens of thousands of blocks.
  char buf[kMostBlock];
  char* p = put_text(buf, " ");
  p = put_text(p, formats::kVoltagesKey);
  p = put_text(p, "\r\n ");
  p = put_text(p, formats::kTimeKey);
  p = put_text(p, " ");
  p = textio::put_e5(p, s.time);
  p = put_text(p, " s\r\n");
  // "     COND. 1     COND. 2 ...": twelve columns per conductor.
  char* heading = p;
  // The text copied is exactly twelve characters, and its last one is then replaced by the
  // conductor's digit: j = 2 gives '3'. One character is enough only up to nine conductors.
  for (int j = 0; j < n; ++j, p += 12) std::memcpy(p, "     COND. 1", 12), p[11] = static_cast<char>('1' + j);
  p = put_text(p, "\r\n");
  // The size includes the line end, so the copy under the currents title is a complete line.
  const std::size_t heading_size = static_cast<std::size_t>(p - heading);
  p = put_values(p, n, s.v1, "   END 1\r\n");
  p = put_values(p, n, s.v2, "   END 2\r\n");
  p = put_text(p, " ");
  p = put_text(p, formats::kCurrentsKey);
  p = put_text(p, "\r\n");
  // The source lies earlier in the same buffer and ends before p, so the two areas do not overlap,
  // as memcpy requires.
  std::memcpy(p, heading, heading_size);
  p += heading_size;
  p = put_values(p, n, s.i1, "   END 1\r\n");
  p = put_values(p, n, s.i2, "   END 2\r\n");
  p = put_text(p, "\r\n");
  out.append(buf, static_cast<std::size_t>(p - buf));
}

// A message may hold several lines, as when read_modal_report adds what the analysis reported;
// each is written as a line of its own, indented by one space.
std::string error_report(const std::string& message) {
  std::string out;
  line(out);
  line(out, " TIME-DOMAIN RESPONSE OF A LOSSLESS MULTICONDUCTOR TRANSMISSION LINE");
  line(out);
  line(out);
  line(out, " " + std::string(formats::kNotComputedKey));
  line(out);
  std::size_t start = 0;
  // The test includes the end position, so an empty message still gives one line. For "A\nB" start
  // goes 0, 2, 4 and the loop stops, as 4 is past the size of 3.
  while (start <= message.size()) {
    std::size_t end = message.find('\n', start);
    if (end == std::string::npos) end = message.size();
    line(out, " " + message.substr(start, end - start));
    start = end + 1;
  }
  return out;
}

}  // namespace response
