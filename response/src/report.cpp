#include "response/report.h"

#include <cmath>
#include <cstdio>

#include "textio/number_format.h"

namespace response {

namespace {

constexpr int K = kMaxConductors;
constexpr const char* kEol = "\r\n";
constexpr const char* kOhm = "\xEA";  // the ohm sign of the PC character set

std::string e4(double v) { return textio::format_exp("%.4E", v, 2); }

void line(std::string& out, const std::string& text = "") {
  out += text;
  out += kEol;
}

std::string padded_int(long v, int width) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%*ld", width, v);
  return buf;
}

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
      line(out, head + "RESISTOR (R)   R = " + e4(e.r) + " " + kOhm);
      break;
    case RESISTOR_G:
      line(out, head + "RESISTOR (G)   G = " + e4(e.g) + " S");
      break;
    case INDUCTOR:
      line(out, head + "INDUCTOR   L = " + e4(e.l) + " H IN SERIES WITH R = " + e4(e.r) + " " +
                    kOhm + ", G = " + e4(e.g) + " S ACROSS BOTH");
      break;
    case CAPACITOR:
      line(out, head + "CAPACITOR   C = " + e4(e.c) + " F IN PARALLEL WITH G = " + e4(e.g) +
                    " S, R = " + e4(e.r) + " " + kOhm + " IN SERIES");
      break;
    case GENERATOR:
      line(out, head + "GENERATOR   R = " + e4(e.r) + " " + kOhm +
                    (e.r > 0 ? "" : " (IDEAL SOURCE)") + ", EMF THROUGH " +
                    std::to_string(e.x.size()) + " POINTS:");
      line(out, "                   t (s)       e (V)");
      for (std::size_t j = 0; j < e.x.size(); ++j) line(out, "            " + field(e.x[j]) + field(e.y[j]));
      break;
    case NONLINEAR_RESISTOR:
      line(out, head + "NONLINEAR RESISTOR   CURRENT THROUGH " + std::to_string(e.x.size()) +
                    " POINTS:");
      line(out, "                   V (V)       I (A)");
      for (std::size_t j = 0; j < e.x.size(); ++j) line(out, "            " + field(e.x[j]) + field(e.y[j]));
      break;
    case INTERCONNECTION:
      line(out, head + "INTERCONNECTION TO NODE " + std::to_string(e.target));
      break;
    default:
      break;
  }
}

std::string conductor_heading(int n) {
  std::string h;
  for (int j = 1; j <= n; ++j) {
    std::string f = "COND. " + std::to_string(j);
    h += std::string(12 - f.size(), ' ') + f;
  }
  return h;
}

std::string values(int n, const double* v, const char* label) {
  std::string s;
  for (int j = 0; j < n; ++j) s += field(v[j]);
  return s + "   " + label;
}

}  // namespace

std::string field(double value) {
  if (!(std::fabs(value) >= 1e-99)) value = 0;  // also turns -0 into 0
  if (std::fabs(value) >= 1e100) return textio::format_exp("%12.3E", value, 2);
  return textio::format_exp("%12.4E", value, 2);
}

std::string report_header(const Problem& p, const ModalLine& m, const StepPlan& plan) {
  const int n = p.line.n;
  std::string out;
  line(out);
  line(out, " TIME-DOMAIN RESPONSE OF A LOSSLESS MULTICONDUCTOR TRANSMISSION LINE");
  line(out);
  line(out);
  line(out, " NUMBER OF SIGNAL CONDUCTORS" + padded_int(n, 3));
  line(out, " LENGTH " + e4(p.line.length) + " m");
  line(out);
  line(out, " MODE   VELOCITY (m/s)   PROPAGATION TIME (s)");
  for (int k = 0; k < n; ++k)
    line(out, padded_int(k + 1, 5) + "     " + e4(m.velocity[k]) + "         " + e4(m.delay[k]));
  line(out);
  line(out, std::string(" CHARACTERISTIC IMPEDANCE MATRIX (") + kOhm + ")");
  line(out);
  for (int i = 0; i < n; ++i) {
    std::string row;
    for (int j = 0; j < n; ++j) row += field(m.zc[i * K + j]);
    line(out, row);
  }
  for (int end = 0; end < 2; ++end) {
    line(out);
    line(out, " NETWORK #" + std::to_string(end + 1) + " AT LINE END " + std::to_string(end + 1));
    for (int j = 0; j < n; ++j) describe(out, p.elements[end * n + j], j + 1);
  }
  line(out);
  line(out);
  line(out, " TRANSMISSION LINE HAS" + padded_int(n, 3) + " SIGNAL CONDUCTORS");
  line(out, " TIME STEP " + textio::format_exp("%10.4E", p.time.step, 2) + " s  NUMBER OF STEPS" +
                padded_int(p.time.steps, 6));
  line(out, " PRINTOUT MADE AFTER EVERY" + padded_int(p.time.interval, 5) + " STEPS");
  line(out, " INTERNAL STEP " + e4(plan.h) + " s, " + std::to_string(plan.substeps) +
                " PER TIME STEP");
  if (plan.limited)
    line(out, " ACCURACY LIMITED: THE EMF SEGMENTS AND TIME CONSTANTS ASK FOR " +
                  std::to_string(plan.wanted) + " INTERNAL STEPS PER TIME STEP");
  line(out, " LINE CURRENTS FLOW FROM THE NETWORKS INTO THE CONDUCTORS");
  line(out);
  return out;
}

void append_block(std::string& out, int n, const Sample& s) {
  const std::string heading = conductor_heading(n);
  line(out, " LINE VOLTAGES (V)");
  line(out, " TIME " + textio::format_exp("%.5E", s.time, 2) + " s");
  line(out, heading);
  line(out, values(n, s.v1, "END 1"));
  line(out, values(n, s.v2, "END 2"));
  line(out, " LINE CURRENTS (A)");
  line(out, heading);
  line(out, values(n, s.i1, "END 1"));
  line(out, values(n, s.i2, "END 2"));
  line(out);
}

std::string error_report(const std::string& message) {
  std::string out;
  line(out);
  line(out, " TIME-DOMAIN RESPONSE OF A LOSSLESS MULTICONDUCTOR TRANSMISSION LINE");
  line(out);
  line(out);
  line(out, " THE RESPONSE WAS NOT COMPUTED:");
  line(out);
  std::size_t start = 0;
  while (start <= message.size()) {
    std::size_t end = message.find('\n', start);
    if (end == std::string::npos) end = message.size();
    line(out, " " + message.substr(start, end - start));
    start = end + 1;
  }
  return out;
}

}  // namespace response
