#include "response/report.h"

#include <array>
#include <charconv>
#include <string_view>
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "textio/number_format.h"

namespace response {

namespace {

constexpr int K = kMaxConductors;
constexpr const char* kEol = "\r\n";
constexpr const char* kOhm = "\xEA";  // the ohm sign of the PC character set

void put_field(char* out, double value);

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


// Powers of ten 1e-130 .. 1e130 for the field writer.
const std::array<double, 261> kPowers = [] {
  std::array<double, 261> p{};
  for (int k = -130; k <= 130; ++k) p[k + 130] = std::pow(10.0, k);
  return p;
}();

// "000102...99": the two digits of 0..99.
constexpr std::array<char, 200> kDigitPairs = [] {
  std::array<char, 200> d{};
  for (int k = 0; k < 100; ++k) d[2 * k] = static_cast<char>('0' + k / 10), d[2 * k + 1] = static_cast<char>('0' + k % 10);
  return d;
}();

// Rounds a (1e-99 <= a < 1e99) to `digits` significant digits: the integer
// 10^(digits-1) <= r < 10^digits and the decimal exponent e, as printf's
// %E would.  False near a rounding tie, where the product below may round
// either way: printf decides those.
template <int digits>
bool round_to_digits(double a, long& r, int& e) {
  constexpr double low = [] {
    double p = 1;
    for (int k = 1; k < digits; ++k) p *= 10;
    return p - 0.5;
  }();
  constexpr double high = 10 * (low + 0.5) - 0.5;
  std::uint64_t bits;
  std::memcpy(&bits, &a, sizeof bits);
  const int e2 = static_cast<int>((bits >> 52) & 0x7ff) - 1023;  // a = 1.f * 2^e2
  e = (e2 * 78913) >> 18;  // floor(e2 log10(2)), one too low at most
  double scaled = a * kPowers[digits - 1 - e + 130];
  if (scaled >= high) scaled = a * kPowers[digits - 1 - ++e + 130];
  if (scaled < low) scaled = a * kPowers[digits - 1 - --e + 130];
  const long whole = static_cast<long>(scaled);
  const double frac = scaled - static_cast<double>(whole);
  if (!(std::fabs(frac - 0.5) > 1e-6 && scaled >= low && scaled < high && e >= -99 && e <= 99)) return false;
  r = whole + (frac > 0.5 ? 1 : 0);
  return true;
}

// "E+dd" or "E-dd" at out, |e| <= 99.
void put_exponent(char* out, int e) {
  out[0] = 'E';
  out[1] = e < 0 ? '-' : '+';
  std::memcpy(out + 2, &kDigitPairs[2 * std::abs(e)], 2);
}

// Writes field(value) into out[0..11].  The result blocks hold hundreds of
// thousands of fields, so the usual case is done here by integer digits;
// values near a rounding tie and the rare wide exponents go to printf.
void put_field(char* out, double value) {
  const double a = std::fabs(value);
  if (!(a >= 1e-99)) {
    std::memcpy(out, "  0.0000E+00", 12);
    return;
  }
  long r;
  int e;
  if (a < 1e99 && round_to_digits<5>(a, r, e)) {
    const unsigned lead = static_cast<unsigned>(r) / 10000;
    const unsigned rest = static_cast<unsigned>(r) - lead * 10000;
    const unsigned high = rest / 100;
    out[0] = ' ';
    out[1] = value < 0 ? '-' : ' ';
    out[2] = static_cast<char>('0' + lead);
    out[3] = '.';
    std::memcpy(out + 4, &kDigitPairs[2 * high], 2);
    std::memcpy(out + 6, &kDigitPairs[2 * (rest - high * 100)], 2);
    put_exponent(out + 8, e);
    return;
  }
  const std::string s = a >= 9.99995e99 ? textio::format_exp("%12.3E", value, 2)
                                        : textio::format_exp("%12.4E", value, 2);
  std::memcpy(out, s.data(), 12);
}

}  // namespace

std::string field(double value) {
  char buf[12];
  put_field(buf, value);
  return std::string(buf, 12);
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
  line(out, p.line.refined ? " [L] AND [C] FROM MATRIX.TMP, WHICH AGREES WITH THE MODAL REPORT MODAN.TMP"
                           : " [L] AND [C] FROM THE MODAL REPORT MODAN.TMP");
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

namespace {

char* put_text(char* p, std::string_view text) {
  std::memcpy(p, text.data(), text.size());
  return p + text.size();
}

// The printed time t >= 0 as "%.5E" with two exponent digits at least
// ("1.00000E-11"); returns the end.  t is a multiple of the time step, so
// this runs once per block.
char* put_time(char* p, double t) {
  long r;
  int e;
  if (t == 0) return put_text(p, "0.00000E+00");
  if (t >= 1e-99 && t < 1e99 && round_to_digits<6>(t, r, e)) {
    const unsigned lead = static_cast<unsigned>(r) / 100000;
    const unsigned rest = static_cast<unsigned>(r) - lead * 100000;  // five digits
    const unsigned top = rest / 1000, mid = rest / 10 % 100;
    p[0] = static_cast<char>('0' + lead);
    p[1] = '.';
    std::memcpy(p + 2, &kDigitPairs[2 * top], 2);
    std::memcpy(p + 4, &kDigitPairs[2 * mid], 2);
    p[6] = static_cast<char>('0' + rest % 10);
    put_exponent(p + 7, e);
    return p + 11;
  }
  char* const number = p;
  p = std::to_chars(p, p + 32, t, std::chars_format::scientific, 5).ptr;
  for (char* c = number; c < p; ++c)
    if (*c == 'e') *c = 'E';
  return p;
}

// A line of n fields followed by "   END e".
char* put_values(char* p, int n, const double* v, std::string_view label) {
  for (int j = 0; j < n; ++j) put_field(p + 12 * j, v[j]);
  return put_text(p + 12 * n, label);
}

// The largest block: ten lines of at most 12 N + 10 characters.
constexpr std::size_t kMostBlock = 10 * (12 * kMaxConductors + 10);

}  // namespace

void append_block(std::string& out, int n, const Sample& s) {
  // Built whole in one buffer and appended at once: the run may print
  // tens of thousands of blocks.
  char buf[kMostBlock];
  char* p = put_text(buf, " LINE VOLTAGES (V)\r\n TIME ");
  p = put_time(p, s.time);
  p = put_text(p, " s\r\n");
  // "     COND. 1     COND. 2 ...": twelve columns per conductor.
  char* heading = p;
  for (int j = 0; j < n; ++j, p += 12) std::memcpy(p, "     COND. 1", 12), p[11] = static_cast<char>('1' + j);
  p = put_text(p, "\r\n");
  const std::size_t heading_size = static_cast<std::size_t>(p - heading);
  p = put_values(p, n, s.v1, "   END 1\r\n");
  p = put_values(p, n, s.v2, "   END 2\r\n");
  p = put_text(p, " LINE CURRENTS (A)\r\n");
  std::memcpy(p, heading, heading_size);
  p += heading_size;
  p = put_values(p, n, s.i1, "   END 1\r\n");
  p = put_values(p, n, s.i2, "   END 2\r\n");
  p = put_text(p, "\r\n");
  out.append(buf, static_cast<std::size_t>(p - buf));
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
