/*
 * Builds small line problems in memory and writes them as the texts that the solver's readers
 * take. Element helpers fill a NetworkElement, whose kind number and values network_text copies
 * into format records. modal_report goes one step further: it writes the matrix text and passes it
 * through modan's analysis.
 */
#include "problem_files.h"

#include <fstream>
#include <sstream>
#include <string_view>

#include "formats/matrix_file.h"
#include "formats/network_file.h"
#include "formats/time_file.h"
#include "modan/modal_analysis.h"
#include "textio/text_lines.h"

namespace response_test {

namespace {
NetworkElement make(int kind, double a = 0, double b = 0, double c = 0) {
  NetworkElement s;
  s.kind = kind;
  s.a = a;
  s.b = b;
  s.c = c;
  return s;
}
}  // namespace

NetworkElement shorted() { return make(1); }
NetworkElement open_end() { return make(5); }
NetworkElement resistor(double r) { return make(2, r); }
NetworkElement conductance(double g) { return make(6, g); }
NetworkElement inductor(double l, double r, double g) { return make(4, l, r, g); }
// Here b is G and c is R, the reverse of inductor; the SPICE conversion reads the fields in this
// same order.
NetworkElement capacitor(double c, double g, double r) { return make(7, c, g, r); }
NetworkElement generator(double r, Points emf) {
  NetworkElement s = make(3, r);
  s.points = std::move(emf);
  return s;
}
NetworkElement nonlinear(Points curve) {
  NetworkElement s = make(8);
  s.points = std::move(curve);
  return s;
}
NetworkElement interconnection(int node) {
  NetworkElement s = make(9);
  s.target = node;
  return s;
}

Points ramp(double volts, double rise, double t0) { return {{t0, 0}, {t0 + rise, volts}}; }

std::string network_text(const std::vector<NetworkElement>& elements) {
  std::string s;
  for (const NetworkElement& e : elements) {
    formats::NetworkRecord r;
    r.kind = e.kind;
    r.values = {e.a, e.b, e.c};
    for (const auto& [x, y] : e.points) {
      r.x.push_back(x);
      r.y.push_back(y);
    }
    r.node = e.target;
    s += formats::record_text(r);
  }
  return textio::dos_lines(s);
}

std::string time_text(double step, int steps, int interval) { return formats::time_file_text(step, steps, interval); }

std::string matrix_text(const Line& ln) { return formats::matrix_file_text(ln.n, ln.l.data(), ln.c.data(), ln.length); }

// Binary mode keeps CR LF line ends as they are; text mode on Windows would add a second CR.
void write_file(const std::string& name, const std::string& text) {
  std::ofstream f(name, std::ios::binary);
  f << text;
}

// A file that cannot be opened gives an empty string, not an error.
std::string read_file(const std::string& name) {
  std::ifstream f(name, std::ios::binary);
  std::stringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

std::string modal_report(const Line& line) {
  const std::string matrix = matrix_text(line);
  // The view points into matrix, so that string must be a named local that outlives the call
  // below.
  const std::string_view view(matrix);
  return modan::modal_report(&view);
}

}  // namespace response_test
