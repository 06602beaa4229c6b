// Dielectric cross-sections against atlc, an independent finite-difference
// field solver: the test draws each cross-section as atlc's bitmap and
// runs it.
//
// atlc needs a closed box, so every section here lies between the ground
// plane and a top plane, and atlc's box has side walls besides, three
// plane spacings or more from the conductors, where the field has fallen
// to below 1e-4 of itself.  atlc converges as a power of the pixel size
// (its boundaries lie on a staircase of pixels): it runs at three sizes,
// each half the last, and the impedances are extrapolated (Aitken).  It
// prints the effective permittivities with two decimals, taken from the
// finest run.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <map>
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
                   double tolerance) {
  for (const auto& [key, value] : mine) {
    ASSERT_TRUE(theirs.count(key)) << key;
    std::printf("%-8s ours %.4f atlc %.4f (%+.2f %%)\n", key.c_str(), value, theirs.at(key),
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

// Two round wires in coats.  Without the coats (the vacuum, [L]) atlc
// agrees within 1 %.  With them it does not: a staircase of pixels makes a
// round dielectric boundary a laminate, whose permittivity across it lies
// above the series value at every pixel size, so atlc's capacitance stays
// too high as the pixels shrink.  On a coaxial line whose inner conductor
// wears such a coat (radii 0.5 and 0.9 mm, epsr 2.5, outer 3 mm), which has
// the closed form 2 pi eps0 / (ln(b/a) / epsr + ln(R/b)) = 38.66 pF/m,
// atlc gives 41.0 pF/m at 0.05, 0.025 and 0.0125 mm pixels (+6 %); on the
// pair it gives effective permittivities 5 to 11 % above ours.  So the
// coated pair is held to atlc only as far as atlc's own error allows, and
// the coats are checked against closed forms and against panels in the
// unit tests.
TEST(Atlc, InsulatedWirePair) {
  CrossSection s;
  s.top_plane = 4 * kMm;
  s.wires.push_back({-1.1 * kMm, 2 * kMm, 0.5 * kMm, 0.4 * kMm, 2.5});
  s.wires.push_back({1.1 * kMm, 2 * kMm, 0.5 * kMm, 0.4 * kMm, 2.5});
  CrossSection bare = s;
  for (formats::Wire& w : bare.wires) w.insulation = 0.0;
  expect_within(ours(bare), atlc_converged(bare, 26 * kMm, 0.1 * kMm), 0.01);

  const auto mine = ours(s);
  const auto theirs = atlc(s, 26 * kMm, 0.025 * kMm);
  for (const char* e : {"Er_odd", "Er_even"}) {
    std::printf("%-8s ours %.4f atlc %.4f\n", e, mine.at(e), theirs.at(e));
    EXPECT_LT(mine.at(e), theirs.at(e)) << e;
    EXPECT_GT(mine.at(e), theirs.at(e) / 1.15) << e;
  }
}

}  // namespace
}  // namespace fieldsolver
