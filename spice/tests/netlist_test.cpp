#include "spice/netlist.h"

#include <gtest/gtest.h>

#include <Eigen/Dense>
#include <map>
#include <sstream>

#include "response/modal.h"

namespace {

using response::kMaxConductors;
constexpr int K = kMaxConductors;

std::vector<std::vector<std::string>> cards(const std::string& netlist) {
  std::vector<std::vector<std::string>> out;
  std::istringstream in(netlist);
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '*') continue;
    std::istringstream words(line);
    std::vector<std::string> w;
    for (std::string x; words >> x;) w.push_back(x);
    out.push_back(w);
  }
  return out;
}

// A line of three conductors whose modes all differ, with a weak coupling
// between the outer two.
response::LineData three() {
  response::LineData line;
  line.n = 3;
  const double l[3][3] = {{505e-9, 125e-9, 48e-9}, {125e-9, 480e-9, 110e-9}, {48e-9, 110e-9, 520e-9}};
  const double c[3][3] = {{38e-12, -11e-12, -1.5e-12}, {-11e-12, 40e-12, -9e-12}, {-1.5e-12, -9e-12, 36e-12}};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      line.l[i * K + j] = l[i][j];
      line.c[i * K + j] = c[i][j];
    }
  line.length = 0.75;
  return line;
}

TEST(SubcircuitName, KeepsWhatEverySimulatorTakes) {
  const struct {
    const char* wanted;
    const char* name;
  } cases[] = {
      {"ribbon", "ribbon"},    {"bus_9", "bus_9"}, {"my cable-2", "my_cable_2"},
      {"3wire", "line_3wire"}, {"", "line"},       {"_x", "line__x"},
  };
  for (const auto& c : cases) EXPECT_EQ(spice::subcircuit_name(c.wanted), c.name) << c.wanted;
}

// The subcircuit read back as the simulator reads it: the G sources into
// 1 ohm give the modal voltages as sums of the pin voltages (Vm = A V),
// buffered onto each mode's T element by an E of gain 1; the F sources
// the pin currents as sums of the modal currents (I = G Im); the T
// elements the modal impedances and delays.  A lossless transformation
// keeps the power (G = A^T), and the line it makes has the solver's
// characteristic impedance matrix and delays.
TEST(Subcircuit, IsTheSolversModalLine) {
  const response::LineData line = three();
  std::string sub, error;
  ASSERT_TRUE(spice::write_subcircuit(line, "ribbon", sub, error)) << error;
  response::ModalLine modes;
  ASSERT_TRUE(response::compute_modes(line, modes, error));

  const auto c = cards(sub);
  ASSERT_FALSE(c.empty());
  EXPECT_EQ(c.front(), (std::vector<std::string>{".subckt", "ribbon", "end1_1", "end1_2", "end1_3", "end2_1", "end2_2",
                                                 "end2_3", "ref"}));
  EXPECT_EQ(c.back(), (std::vector<std::string>{".ends", "ribbon"}));
  std::map<std::string, std::vector<std::string>> by_name;
  for (const auto& w : c) by_name[w[0]] = w;

  const int n = 3;
  Eigen::VectorXd z(n), delay(n);
  for (int k = 0; k < n; ++k) {
    const std::string m = std::to_string(k + 1);
    const auto& t = by_name["T" + m];
    ASSERT_EQ(t.size(), 7u) << "T" << m;
    EXPECT_EQ(t[1], "t1_" + m);
    EXPECT_EQ(t[3], "t2_" + m);
    EXPECT_EQ(t[2], "ref");
    EXPECT_EQ(t[4], "ref");
    z(k) = std::stod(t[5].substr(3));
    delay(k) = std::stod(t[6].substr(3));
  }
  for (int e = 1; e <= 2; ++e) {
    const std::string end = std::to_string(e);
    Eigen::MatrixXd a = Eigen::MatrixXd::Zero(n, n), g = Eigen::MatrixXd::Zero(n, n);
    for (int k = 0; k < n; ++k) {
      const std::string mode = end + "_" + std::to_string(k + 1);
      EXPECT_EQ(by_name["Rs" + mode], (std::vector<std::string>{"Rs" + mode, "s" + mode, "ref", "1"}));
      EXPECT_EQ(by_name["E" + mode], (std::vector<std::string>{"E" + mode, "m" + mode, "ref", "s" + mode, "ref", "1"}));
      EXPECT_EQ(by_name["Vs" + mode], (std::vector<std::string>{"Vs" + mode, "m" + mode, "t" + mode, "0"}));
    }
    for (const auto& w : c) {
      if (w[0][0] == 'G' && w[0].substr(1, 1) == end) {
        ASSERT_EQ(w.size(), 6u);
        const int k = w[0][3] - '1', j = w[3].back() - '1';
        EXPECT_EQ(w[1], "ref");
        EXPECT_EQ(w[2], "s" + end + "_" + std::to_string(k + 1));
        EXPECT_EQ(w[3], "end" + end + "_" + std::to_string(j + 1));
        EXPECT_EQ(w[4], "ref");
        a(k, j) = std::stod(w[5]);
      }
      if (w[0][0] == 'F' && w[0].substr(1, 1) == end) {
        ASSERT_EQ(w.size(), 5u);
        const int j = w[1].back() - '1', k = w[3].back() - '1';
        EXPECT_EQ(w[2], "ref");
        EXPECT_EQ(w[3], "Vs" + end + "_" + std::to_string(k + 1));
        g(j, k) = std::stod(w[4]);
      }
    }
    EXPECT_LT((g - a.transpose()).norm(), 1e-12 * a.norm()) << "end " << e;
    const Eigen::MatrixXd zc = a.inverse() * z.asDiagonal() * g.inverse();
    for (int i = 0; i < n; ++i)
      for (int j = 0; j < n; ++j) EXPECT_NEAR(zc(i, j), modes.zc[i * K + j], 1e-9 * modes.zc[0]) << i << j;
  }
  for (int k = 0; k < n; ++k) EXPECT_NEAR(delay(k), modes.delay[k], 1e-14 * modes.delay[0]);
}

TEST(Subcircuit, RefusesALineThatIsNotPhysical) {
  response::LineData line = three();
  line.c[1 * K + 1] = -40e-12;
  std::string sub, error;
  EXPECT_FALSE(spice::write_subcircuit(line, "x", sub, error));
  EXPECT_NE(error.find("NOT POSITIVE DEFINITE"), std::string::npos) << error;
}

response::Element element(int kind) {
  response::Element e;
  e.kind = kind;
  return e;
}

// The networks as circuit elements: one card or a few per element, the
// solver's topology, conductor ends joined without loops of sources.
TEST(Deck, WritesEveryElementKind) {
  response::Problem p;
  p.line = three();
  p.time = {1e-10, 200, 4};
  auto gen = element(response::GENERATOR);
  gen.r = 50;
  gen.x = {-1e-9, 1e-9, 2e-9};
  gen.y = {0, 1, 1};
  auto ideal = element(response::GENERATOR);
  ideal.x = {0, 1e-9};
  ideal.y = {0, 2};
  auto ind = element(response::INDUCTOR);
  ind.l = 1e-8;
  ind.r = 2;
  ind.g = 0.5;
  auto cap = element(response::CAPACITOR);
  cap.c = 5e-12;
  cap.g = 0.25;
  cap.r = 4;
  auto join = element(response::INTERCONNECTION);
  join.target = 2;
  p.elements = {gen, ind, join, ideal, cap, element(response::SHORT_CIRCUIT)};
  spice::DeckOptions options;
  options.name = "cable";
  std::string deck, error;
  ASSERT_TRUE(spice::write_deck(p, options, deck, error)) << error;
  std::map<std::string, std::vector<std::string>> by_name;
  for (const auto& w : cards(deck)) by_name[w[0]] = w;
  const std::map<std::string, std::vector<std::string>> want = {
      {"X1", {"X1", "end1_1", "end1_2", "end1_3", "end2_1", "end2_2", "end2_3", "0", "cable"}},
      // The EMF's value at 0 stands for the points before 0.
      {"Vg1_1", {"Vg1_1", "g1_1", "0", "PWL(0", "0.5", "1e-09", "1", "2e-09", "1)"}},
      {"Rg1_1", {"Rg1_1", "g1_1", "end1_1", "50"}},
      {"Rs1_2", {"Rs1_2", "end1_2", "x1_2", "2"}},
      {"L1_2", {"L1_2", "x1_2", "0", "1e-08"}},
      {"Rp1_2", {"Rp1_2", "end1_2", "0", "2"}},
      {"Vj1_3", {"Vj1_3", "end1_3", "end1_2", "0"}},
      {"Vg2_1", {"Vg2_1", "end2_1", "0", "PWL(0", "0", "1e-09", "2)"}},
      {"Rs2_2", {"Rs2_2", "end2_2", "x2_2", "4"}},
      {"C2_2", {"C2_2", "x2_2", "0", "5e-12"}},
      {"Rp2_2", {"Rp2_2", "x2_2", "0", "4"}},
      {"Vshort2_3", {"Vshort2_3", "end2_3", "0", "0"}},
      // The EMF is 0.5 V at 0: the simulator starts from rest, not from
      // its operating point.
      {".tran", {".tran", "4e-10", "2e-08", "0", "1e-11", "uic"}},
      {".print", {".print", "tran", "v(end1_1)", "v(end1_2)", "v(end1_3)", "v(end2_1)", "v(end2_2)", "v(end2_3)"}},
  };
  for (const auto& [name, w] : want) EXPECT_EQ(by_name[name], w) << name;
  EXPECT_EQ(by_name.count("Rg2_1"), 0u) << "an ideal source has no resistor";
  EXPECT_LT(deck.find("\n.print"), deck.find("\n.tran"))
      << "a simulator that runs its commands in order prints nothing";
}

// A short and an interconnection into the same group: one 0 V source
// each only while they join what is not joined yet (two sources across
// the same nodes make a loop no simulator can solve).
TEST(Deck, JoinsConductorEndsWithoutLoops) {
  response::Problem p;
  p.line = three();
  p.time = {1e-10, 10, 1};
  auto to = [](int m) {
    auto e = element(response::INTERCONNECTION);
    e.target = m;
    return e;
  };
  auto r = element(response::RESISTOR_R);
  r.r = 50;
  // End 1: node 1 joined to 2 and node 2 to 1 (the solver joins both
  // ways), node 3 shorted; end 2: a resistor of 0 ohm is a short.
  auto zero = element(response::RESISTOR_R);
  p.elements = {to(2), to(1), element(response::SHORT_CIRCUIT), r, zero, to(2)};
  std::string deck, error;
  ASSERT_TRUE(spice::write_deck(p, {}, deck, error)) << error;
  int sources = 0;
  for (const auto& w : cards(deck))
    if (w[0].starts_with("Vj") || w[0].starts_with("Vshort") || w[0].starts_with("Vr")) ++sources;
  EXPECT_EQ(sources, 4) << deck;  // 1-2, 3-ref, end 2: 2-ref, 3-2
  EXPECT_EQ(deck.find("Vj1_2"), std::string::npos) << deck;
}

// A nonlinear resistor: a table through the curve's points, continued far
// beyond them along its end segments.
TEST(Deck, WritesTheCurveAsATableOnItsSegments) {
  response::Problem p;
  p.line.n = 1;
  p.line.l[0] = 250e-9;
  p.line.c[0] = 100e-12;
  p.line.length = 1;
  p.time = {1e-10, 10, 1};
  auto nl = element(response::NONLINEAR_RESISTOR);
  nl.x = {-1, 0, 2};
  nl.y = {-0.5, 0, 4};
  p.elements = {nl, element(response::OPEN_CIRCUIT)};
  std::string deck, error;
  ASSERT_TRUE(spice::write_deck(p, {}, deck, error)) << error;
  std::vector<std::string> card;
  for (const auto& w : cards(deck))
    if (w[0] == "Bn1_1") card = w;
  ASSERT_EQ(card.size(), 4u) << deck;
  EXPECT_EQ(card[1], "end1_1");
  EXPECT_EQ(card[2], "0");
  const std::string head = "I=pwl(V(end1_1),";
  ASSERT_TRUE(card[3].starts_with(head) && card[3].back() == ')') << card[3];
  std::vector<double> v;
  std::istringstream in(card[3].substr(head.size(), card[3].size() - head.size() - 1));
  for (std::string x; std::getline(in, x, ',');) v.push_back(std::stod(x));
  ASSERT_EQ(v.size(), 10u);
  auto curve = [](double x) { return x < 0 ? 0.5 * x : 2 * x; };
  for (std::size_t i = 0; i < v.size(); i += 2) {
    EXPECT_NEAR(v[i + 1], curve(v[i]), 1e-9 * std::fabs(v[i])) << i;
    if (i > 0) {
      EXPECT_GT(v[i], v[i - 2]);
    }
  }
  EXPECT_LT(v.front(), -1e3);
  EXPECT_GT(v[8], 1e3);
}

TEST(Waveforms, ReadTheSimulatorsFiles) {
  const std::string wrdata =
      " time            v(end1_1)       v(end2_1)      \n"
      " 0.00000000e+00  0.00000000e+00  0.00000000e+00 \n"
      " 1.00000000e-09  5.00000000e-01  1.00000000e-01 \n"
      " 2.00000000e-09  5.00000000e-01  3.00000000e-01 \n";
  spice::Waveforms w;
  ASSERT_TRUE(spice::read_wrdata(wrdata, w));
  ASSERT_EQ(w.find("V(END2_1)"), 1);
  EXPECT_EQ(w.find("v(end3_1)"), -1);
  EXPECT_DOUBLE_EQ(w.at(1, 1.5e-9), 0.2);
  EXPECT_DOUBLE_EQ(w.at(1, 5e-9), 0.3);
  const std::string raw =
      "Title: x\nDate: today\nPlotname: Transient Analysis\nFlags: real\nNo. Variables: 3\nNo. Points: 2\n"
      "Variables:\n\t0\ttime\ttime\n\t1\tv(end1_1)\tvoltage\n\t2\tv(end2_1)\tvoltage\nValues:\n"
      " 0\t0.000000000000000e+00\n\t1.0e-01\n\t2.0e-01\n\n"
      " 1\t1.000000000000000e-09\n\t3.0e-01\n\t4.0e-01\n\n";
  ASSERT_TRUE(spice::read_ascii_raw(raw, w));
  ASSERT_EQ(w.time.size(), 2u);
  EXPECT_DOUBLE_EQ(w.at(w.find("v(end2_1)"), 1e-9), 0.4);
  EXPECT_FALSE(spice::read_ascii_raw("Title: x\n", w));
  EXPECT_FALSE(spice::read_wrdata("", w));
  // gnucap's .print table on its standard output, after its banner.
  const std::string table =
      "Gnucap : The Gnu Circuit Analysis Package\n* title \n"
      "#Time       v(end1_1)  v(end2_1)  \n"
      " 0.         0.         0.        \n"
      " 500.p      0.25       -1.5m     \n"
      " 1.n        2.5Meg     3.K       \n";
  ASSERT_TRUE(spice::read_print_table(table, w));
  ASSERT_EQ(w.time, (std::vector<double>{0, 500e-12, 1e-9}));
  EXPECT_DOUBLE_EQ(w.values[static_cast<std::size_t>(w.find("v(end2_1)"))][1], -1.5e-3);
  EXPECT_DOUBLE_EQ(w.values[0][2], 2.5e6);
  EXPECT_DOUBLE_EQ(w.values[1][2], 3e3);
  EXPECT_FALSE(spice::read_print_table("#Time v(a)\n 1.x 2\n", w));
  EXPECT_FALSE(spice::read_print_table("no table\n", w));
}

}  // namespace
