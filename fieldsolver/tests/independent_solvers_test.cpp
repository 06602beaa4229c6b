// Dielectric cross-sections against two independent field solvers, each
// run by the test on a description of the section it writes:
//
// atlc, a finite-difference solver, on a bitmap of the section: the
// microstrips and the bare wire pair.  atlc needs a closed box, so every
// section here lies between the ground plane and a top plane, and atlc's
// box has side walls besides, three plane spacings or more from the
// conductors, where the field has fallen to below 1e-4 of itself.  atlc
// converges as a power of the pixel size (its boundaries lie on a
// staircase of pixels): it runs at three sizes, each half the last, and
// the impedances are extrapolated (Aitken).  It prints the effective
// permittivities with two decimals, taken from the finest run.
//
// FreeFem++, a finite-element solver, on a mesh that follows the circles:
// the coated wire pair, which atlc cannot check (see the test).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <map>
#include <numbers>
#include <regex>
#include <string>
#include <vector>

#include "fieldsolver/line_parameters.h"
#include "testing/run_program.h"
#include "testing/temp_folder.h"

namespace fieldsolver {
namespace {

using formats::CrossSection;

constexpr double kMm = 1e-3;

struct Rgb {
  std::uint8_t r, g, b;
};
constexpr Rgb kLive{255, 0, 0};      // +1 V
constexpr Rgb kNegative{0, 0, 255};  // -1 V (the second line of a pair)
constexpr Rgb kGround{0, 255, 0};    // the planes and the walls
constexpr Rgb kVacuum{255, 255, 255};
constexpr Rgb kLayer{0xC0, 0x80, 0x40};
constexpr Rgb kCoat{0x40, 0x80, 0xC0};

// The section in a box of inner width `width` (centred on x = 0) between
// the planes, in pixels of `pixel` metres: each pixel takes what its
// centre lies in, and a ring of ground pixels closes the box.
std::string bitmap(const CrossSection& s, double width, double pixel) {
  const int nx = static_cast<int>(std::lround(width / pixel)) + 2;
  const int ny = static_cast<int>(std::lround(s.top_plane / pixel)) + 2;
  auto at = [&](int i, int j) {
    if (i == 0 || j == 0 || i == nx - 1 || j == ny - 1) return kGround;
    const double x = (i - 0.5) * pixel - width / 2;
    const double y = (j - 0.5) * pixel;
    int k = 0;
    for (const formats::Wire& w : s.wires) {
      const double d = std::hypot(x - w.x, y - w.y);
      if (d < w.radius) return k == 0 ? kLive : kNegative;
      if (d < w.radius + w.insulation) return kCoat;
      ++k;
    }
    for (const formats::Trace& t : s.traces) {
      if (std::fabs(x - t.x) < t.width / 2 && y > t.y && y < t.y + t.thickness) return k == 0 ? kLive : kNegative;
      ++k;
    }
    double top = 0.0;
    for (const formats::Layer& l : s.layers)
      if (y < (top += l.thickness)) return kLayer;
    return kVacuum;
  };
  // A 24-bit bitmap, rows from the bottom, each padded to 4 bytes.
  const int row = (3 * nx + 3) / 4 * 4;
  std::string pixels;
  for (int j = 0; j < ny; ++j) {
    for (int i = 0; i < nx; ++i) {
      const Rgb c = at(i, j);
      pixels += static_cast<char>(c.b);
      pixels += static_cast<char>(c.g);
      pixels += static_cast<char>(c.r);
    }
    pixels.append(row - 3 * nx, '\0');
  }
  auto le32 = [](std::uint32_t v) {
    std::string b(4, '\0');
    for (int k = 0; k < 4; ++k) b[k] = static_cast<char>((v >> (8 * k)) & 0xFF);
    return b;
  };
  auto le16 = [](std::uint16_t v) { return std::string{static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)}; };
  std::string file = "BM" + le32(54 + pixels.size()) + le32(0) + le32(54);
  file += le32(40) + le32(nx) + le32(ny) + le16(1) + le16(24) + le32(0) + le32(pixels.size()) + le32(2835) +
          le32(2835) + le32(0) + le32(0);
  return file + pixels;
}

std::string colour(Rgb c) {
  char text[8];
  std::snprintf(text, sizeof text, "%02x%02x%02x", c.r, c.g, c.b);
  return text;
}

// atlc's results (Zo, Er, Zodd, Zeven, Er_odd, Er_even) for the section
// drawn at `pixel`.
std::map<std::string, double> atlc(const CrossSection& s, double width, double pixel) {
  surge_testing::TempFolder dir("surge-atlc");
  dir.write("section.bmp", bitmap(s, width, pixel));
  std::vector<std::string> argv{"atlc", "-s", "-S"};
  if (!s.layers.empty()) argv.insert(argv.end(), {"-d", colour(kLayer) + "=" + std::to_string(s.layers[0].epsr)});
  if (!s.wires.empty() && s.wires[0].insulation > 0)
    argv.insert(argv.end(), {"-d", colour(kCoat) + "=" + std::to_string(s.wires[0].epsr)});
  argv.push_back("section.bmp");
  surge_testing::RunOptions options;
  options.dir = dir.path();
  const surge_testing::RunResult run = surge_testing::run(argv, options);
  EXPECT_EQ(run.status, 0) << run.output;
  std::map<std::string, double> values;
  const std::regex field(R"((Zo|Er|Zodd|Zeven|Er_odd|Er_even)=\s*([-0-9.e+]+))");
  for (std::sregex_iterator m(run.output.begin(), run.output.end(), field), end; m != end; ++m)
    values[(*m)[1]] = std::stod((*m)[2]);
  return values;
}

// atlc at pixel, pixel / 2 and pixel / 4: the impedances extrapolated, the
// permittivities of the finest run.
std::map<std::string, double> atlc_converged(const CrossSection& s, double width, double pixel) {
  const auto a = atlc(s, width, pixel);
  const auto b = atlc(s, width, pixel / 2);
  auto c = atlc(s, width, pixel / 4);
  for (const char* z : {"Zo", "Zodd", "Zeven"}) {
    if (!c.count(z)) continue;
    const double d1 = b.at(z) - a.at(z), d2 = c.at(z) - b.at(z);
    std::printf("atlc %s: %.4f %.4f %.4f", z, a.at(z), b.at(z), c.at(z));
    if (d1 != d2 && d1 * d2 > 0) c[z] -= d2 * d2 / (d2 - d1);
    std::printf(" -> %.4f\n", c[z]);
  }
  return c;
}

// The same quantities from the solver's matrices.
std::map<std::string, double> ours(const CrossSection& s) {
  const LineParameters p = solve_line(s);
  EXPECT_EQ(p.status, LineStatus::kConverged);
  if (p.n == 1) return {{"Zo", std::sqrt(p.l[0] / p.c[0])}, {"Er", p.c[0] / p.c0[0]}};
  const double lo = p.l[0] - p.l[1], le = p.l[0] + p.l[1];
  const double co = p.c[0] - p.c[1], ce = p.c[0] + p.c[1];
  const double c0o = p.c0[0] - p.c0[1], c0e = p.c0[0] + p.c0[1];
  return {{"Zodd", std::sqrt(lo / co)}, {"Zeven", std::sqrt(le / ce)}, {"Er_odd", co / c0o}, {"Er_even", ce / c0e}};
}

void expect_within(const std::map<std::string, double>& mine, const std::map<std::string, double>& theirs,
                   double tolerance, const char* oracle = "atlc") {
  for (const auto& [key, value] : mine) {
    ASSERT_TRUE(theirs.count(key)) << key;
    std::printf("%-8s ours %.4f %s %.4f (%+.3f %%)\n", key.c_str(), value, oracle, theirs.at(key),
                100 * (value / theirs.at(key) - 1));
    EXPECT_NEAR(value / theirs.at(key), 1.0, tolerance) << key;
  }
}

TEST(Atlc, Microstrip) {
  CrossSection s;
  s.top_plane = 3 * kMm;
  s.layers.push_back({1 * kMm, 4.4});
  s.traces.push_back({0.0, 1 * kMm, 2 * kMm, 0.2 * kMm});
  expect_within(ours(s), atlc_converged(s, 20 * kMm, 0.1 * kMm), 0.01);
}

TEST(Atlc, CoupledMicrostripPair) {
  CrossSection s;
  s.top_plane = 3 * kMm;
  s.layers.push_back({1 * kMm, 4.4});
  s.traces.push_back({-1.5 * kMm, 1 * kMm, 2 * kMm, 0.2 * kMm});
  s.traces.push_back({1.5 * kMm, 1 * kMm, 2 * kMm, 0.2 * kMm});
  expect_within(ours(s), atlc_converged(s, 24 * kMm, 0.1 * kMm), 0.01);
}

// Two round wires between the planes, the pair of the coated test below
// without its coats.
CrossSection wire_pair(double insulation) {
  CrossSection s;
  s.top_plane = 4 * kMm;
  s.wires.push_back({-1.1 * kMm, 2 * kMm, 0.5 * kMm, insulation, 2.5});
  s.wires.push_back({1.1 * kMm, 2 * kMm, 0.5 * kMm, insulation, 2.5});
  return s;
}

TEST(Atlc, BareWirePair) {
  expect_within(ours(wire_pair(0.0)), atlc_converged(wire_pair(0.0), 26 * kMm, 0.1 * kMm), 0.01);
}

// --- FreeFem++ ---------------------------------------------------------------

// What FreeFem++ prints running `script` (in millimetres).
std::string run_freefem(const std::string& script) {
  surge_testing::TempFolder dir("surge-freefem");
  dir.write("section.edp", script);
  surge_testing::RunOptions options;
  options.dir = dir.path();
  options.with_errors = true;
  const surge_testing::RunResult run = surge_testing::run({"FreeFem++-nw", "-nw", "-v", "0", "section.edp"}, options);
  EXPECT_EQ(run.status, 0) << script << run.output;
  return run.output;
}

std::string number(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%.17g", v);
  return text;
}

// The Maxwell matrices [C] and [C0] (n x n by rows) of wires between the
// planes, in a box of half width `half_width` whose walls join the planes
// as the reference conductor.  Each wire is a hole in the mesh at its
// potential, each coat a region of its own; `points` mesh points go
// around the smallest wire, as closely spaced around the rest.  Quadratic
// elements; for every wire at 1 V (the others at 0) the potential u_i, and
// C(i, j) = eps0 \int eps grad u_i . grad u_j, with the coats and with
// every eps 1.
struct Maxwell {
  std::vector<double> c, c0;
};
Maxwell freefem(const CrossSection& s, double half_width, int points) {
  EXPECT_TRUE(s.traces.empty() && s.layers.empty() && s.top_plane > 0.0) << "wires between planes only";
  const int n = static_cast<int>(s.wires.size());
  const std::string w = number(half_width / kMm), h = number(s.top_plane / kMm);
  double smallest = s.wires[0].radius;
  for (const formats::Wire& wire : s.wires) smallest = std::min(smallest, wire.radius);
  // The walls in panels of 0.2 mm or the wires' spacing, whichever is more.
  const double spacing = std::max(2 * std::numbers::pi * smallest / points, 0.2 * kMm);
  const std::string along = std::to_string(static_cast<int>(std::ceil(2 * half_width / spacing)));
  const std::string up = std::to_string(static_cast<int>(std::ceil(s.top_plane / spacing)));
  std::string script = "real e0 = " + number(kEps0) + ";\n" +                                        //
                       "border bottom(t = -" + w + ", " + w + ") { x = t; y = 0; label = 99; }\n" +  //
                       "border right(t = 0, " + h + ") { x = " + w + "; y = t; label = 99; }\n" +    //
                       "border top(t = " + w + ", -" + w + ") { x = t; y = " + h + "; label = 99; }\n" +
                       "border left(t = " + h + ", 0) { x = -" + w + "; y = t; label = 99; }\n";
  std::string mesh =
      "mesh Th = buildmesh(bottom(" + along + ") + right(" + up + ") + top(" + along + ") + left(" + up + ")";
  std::string regions = "fespace Ph(Th, P0);\n", eps = "1.0";
  for (int k = 0; k < n; ++k) {
    const formats::Wire& wire = s.wires[k];
    const std::string x = number(wire.x / kMm), y = number(wire.y / kMm), id = std::to_string(k);
    const int around = static_cast<int>(std::ceil(points * wire.radius / smallest));
    auto circle = [&](const std::string& name, double radius, const std::string& label) {
      script += "border " + name + id + "(t = 0, 2 * pi) { x = " + x + " + " + number(radius / kMm) +
                " * cos(t); y = " + y + " + " + number(radius / kMm) + " * sin(t);" + label + " }\n";
    };
    circle("wire", wire.radius, " label = " + std::to_string(k + 1) + ";");
    mesh += " + wire" + id + "(-" + std::to_string(around) + ")";
    if (wire.insulation <= 0.0) continue;
    const double outer = wire.radius + wire.insulation;
    circle("coat", outer, "");
    mesh += " + coat" + id + "(" + std::to_string(static_cast<int>(std::ceil(around * outer / wire.radius))) + ")";
    regions += "int inside" + id + " = Th(" + number((wire.x + wire.radius + wire.insulation / 2) / kMm) + ", " + y +
               ").region;\n";
    eps = "(region == inside" + id + " ? " + number(wire.epsr) + " : " + eps + ")";
  }
  std::string conductors;
  for (int k = 0; k < n; ++k)
    conductors += " + on(" + std::to_string(k + 1) + ", w = (i == " + std::to_string(k) + "))";
  script += mesh + ");\n" + regions + "int n = " + std::to_string(n) + ";\nPh coated = " + eps + ";\n";
  script += R"(fespace Vh(Th, P2);
Vh[int] u(n);
Vh v, w;
cout.precision(15);
for (int k = 0; k < 2; ++k) {
  Ph e = k == 0 ? coated : 1.0;
  for (int i = 0; i < n; ++i) {
    solve potential(w, v) = int2d(Th)(e * (dx(w) * dx(v) + dy(w) * dy(v))) + on(99, w = 0))" +
            conductors + R"(;
    u[i] = w;
  }
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j)
      cout << (k == 0 ? "C " : "C0 ") << i << " " << j << " "
           << e0 * int2d(Th)(e * (dx(u[i]) * dx(u[j]) + dy(u[i]) * dy(u[j]))) << endl;
}
)";
  const std::string output = run_freefem(script);
  Maxwell m{std::vector<double>(n * n, 0.0), std::vector<double>(n * n, 0.0)};
  const std::regex entry(R"((C0?) (\d) (\d) ([-0-9.e+]+))");
  int found = 0;
  for (std::sregex_iterator e(output.begin(), output.end(), entry), end; e != end; ++e, ++found)
    ((*e)[1] == "C" ? m.c : m.c0)[std::stoi((*e)[2]) * n + std::stoi((*e)[3])] = std::stod((*e)[4]);
  EXPECT_EQ(found, 2 * n * n) << script << output;
  return m;
}

TEST(FreeFem, CoatedCoaxIsItsClosedForm) {
  // The oracle's coats where a closed form holds, so that the pair below
  // is held to a solver known right: a coaxial line with a coat on its
  // inner conductor (radii 0.5, 0.9 and 3 mm, epsr 2.5), C = 2 pi eps0 /
  // (ln(b/a) / epsr + ln(R/b)).
  const double a = 0.5, b = 0.9, r = 3.0, epsr = 2.5;
  const std::string output = run_freefem(
      "border outer(t = 0, 2 * pi) { x = 3 * cos(t); y = 3 * sin(t); label = 99; }\n"
      "border coat(t = 0, 2 * pi) { x = 0.9 * cos(t); y = 0.9 * sin(t); }\n"
      "border wire(t = 0, 2 * pi) { x = 0.5 * cos(t); y = 0.5 * sin(t); label = 1; }\n"
      "mesh Th = buildmesh(outer(300) + coat(90) + wire(-50));\n"
      "int inside = Th(0.7, 0).region;\n"
      "fespace Vh(Th, P2);\n"
      "fespace Ph(Th, P0);\n"
      "Ph e = region == inside ? 2.5 : 1.0;\n"
      "Vh u, v;\n"
      "solve potential(u, v) = int2d(Th)(e * (dx(u) * dx(v) + dy(u) * dy(v))) + on(1, u = 1) + on(99, u = 0);\n"
      "cout.precision(15);\n"
      "cout << \"C \" << int2d(Th)(e * (dx(u) ^ 2 + dy(u) ^ 2)) << endl;\n");
  std::smatch m;
  ASSERT_TRUE(std::regex_search(output, m, std::regex(R"(C ([-0-9.e+]+))"))) << output;
  const double c = kEps0 * std::stod(m[1]);
  const double exact = 2 * std::numbers::pi * kEps0 / (std::log(b / a) / epsr + std::log(r / b));
  std::printf("coated coax: FreeFem++ %.4f pF/m, closed form %.4f pF/m\n", c * 1e12, exact * 1e12);
  EXPECT_NEAR(c / exact, 1.0, 1e-3);
}

// The coated pair.  atlc cannot check it: its scheme for dielectrics is
// off wherever the field crosses an interface, by an amount that does not
// shrink with the pixels.  Between two plates with the lower half of the
// gap filled (the pixel rows along the interface, so that nothing is drawn
// approximately) its effective permittivity is 1.78 to 1.80 for the exact
// 1.63 at epsr 4.4, from 10 rows to 160, and 1.43 for 4/3 at epsr 2; graded
// smoothly from 1 to 2 it is 1.50 for 1.44, as if atlc solved
// div(eps^2 grad V) = 0.  On a coaxial line with a coat on its inner
// conductor (0.5, 0.9 and 3 mm, epsr 2.5: 38.66 pF/m) it gives 41.0 pF/m
// at 10 to 80 pixels per inner radius, and on this pair Er_odd 1.62 and
// Er_even 1.32.  (The table of a dual-dielectric coax in its documentation
// was taken before its iteration had settled: diameters 156, 400 and 500,
// epsr 3 inside, 47.42 ohm, gives 46.68 ohm at atlc's default cutoff and
// 41.79 ohm run on with -c 1e-7.)  Where the field runs along the
// interfaces, as in the microstrips above, its error stays a fraction of a
// percent.
TEST(FreeFem, InsulatedWirePair) {
  const CrossSection s = wire_pair(0.4 * kMm);
  const Maxwell m = freefem(s, 13 * kMm, 100);
  const double mu0_eps0 = kMu0 * kEps0;
  const double co = m.c[0] - m.c[1], ce = m.c[0] + m.c[1];
  const double c0o = m.c0[0] - m.c0[1], c0e = m.c0[0] + m.c0[1];
  // FreeFem++'s polygons of 100 sides leave it 2e-4 below its own finer
  // meshes: held to 0.2 %, five times closer than the 1 % asked.
  expect_within(ours(s),
                {{"Zodd", std::sqrt(mu0_eps0 / c0o / co)},
                 {"Zeven", std::sqrt(mu0_eps0 / c0e / ce)},
                 {"Er_odd", co / c0o},
                 {"Er_even", ce / c0e}},
                2e-3, "FreeFem++");
}

}  // namespace
}  // namespace fieldsolver
