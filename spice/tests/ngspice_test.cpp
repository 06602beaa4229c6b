// ngspice runs the exported subcircuit and the exported deck, and agrees
// with the solver: the example problems of data/ as the package ships
// them, and random lines of 1 to 9 conductors with every element kind.
// gnucap, a simulator of the SPICE family with a lineage of its own, runs
// the subcircuit and a deck of linear networks as well: the netlist takes
// nothing that only ngspice reads.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "formats/result_file.h"
#include "response/problem.h"
#include "response/run.h"
#include "spice/netlist.h"
#include "support/problem_files.h"
#include "testing/run_program.h"
#include "testing/temp_folder.h"

namespace {

using response_test::NetworkElement;
using response_test::Points;

// Agreement asked of the two: the largest difference of a printed
// line-end voltage, as a share of the largest printed voltage.
constexpr double kTolerance = 1e-3;
// ngspice's steps per time step of the solver.  Its time points fall
// where its step control puts them, and the voltage at a printed time
// between two of them is interpolated: across the corner of a wave that
// arrives between them (a ramp's start, the same on every printed time
// of a line whose delays are whole steps) that costs up to a quarter of
// the step times the ramp's slope, which is what limits the agreement.
constexpr double kSpiceSteps = 40;

struct Texts {
  std::string name;
  std::string report, time, network, matrix;  // modan.tmp, time.tmp, network.tmp, matrix.tmp (or empty)
};

std::string data_file(const std::string& name) {
  return response_test::read_file(std::string(SURGE_SOURCE_DIR) + "/data/" + name);
}

// The problem as the solver reads it from the same files.
response::Problem problem_of(const Texts& t) {
  response::Problem p;
  std::string error;
  EXPECT_TRUE(response::read_modal_report(t.report, p.line, error)) << error;
  if (!t.matrix.empty()) response::refine_from_matrix_file(t.matrix, p.line);
  EXPECT_TRUE(response::read_time_file(t.time, p.time, error)) << error;
  EXPECT_TRUE(response::read_network_file(t.network, p.line.n, p.elements, error)) << error;
  return p;
}

// The solver's printed voltages: blocks[k][(e - 1) n + j - 1].
formats::ResultData solve(const Texts& t) {
  const response::Outcome out = response::compute_report(t.report, t.time, t.network, t.matrix);
  EXPECT_EQ(out.code, response::kDone) << out.report.substr(0, 3000);
  return formats::read_result_file(out.report);
}

struct Deviation {
  double worst = 0, peak = 0;
  std::string where;
};

// Every printed voltage of the solver against ngspice's curve of the
// same line end at the same time.
Deviation compare(const formats::ResultData& r, const spice::Waveforms& w, int n) {
  Deviation d;
  for (const auto& block : r.blocks)
    for (float v : block) d.peak = std::max(d.peak, std::fabs(static_cast<double>(v)));
  for (std::size_t k = 0; k < r.blocks.size(); ++k) {
    const double t = static_cast<double>(k) * r.interval * static_cast<double>(r.step);
    for (int e = 1; e <= 2; ++e)
      for (int j = 1; j <= n; ++j) {
        const int v = w.find("v(" + spice::end_node(e, j) + ")");
        if (v < 0) {
          d.worst = HUGE_VAL;
          d.where = "no curve of end " + std::to_string(e) + " conductor " + std::to_string(j);
          return d;
        }
        const double got = r.blocks[k][static_cast<std::size_t>((e - 1) * n + j - 1)];
        const double diff = std::fabs(got - w.at(v, t));
        if (diff > d.worst) {
          d.worst = diff;
          char buf[160];
          std::snprintf(buf, sizeof buf, "end %d conductor %d at %.4g s: %.5g V against the simulator's %.5g V", e, j,
                        t, got, w.at(v, t));
          d.where = buf;
        }
      }
  }
  return d;
}

// Runs `deck` (a file of the current folder) in ngspice; with `raw`, the
// results come from its ASCII raw file, else from the deck's own data file.
spice::Waveforms run_ngspice(const std::string& deck, bool raw, const std::string& data = "") {
  surge_testing::RunOptions options;
  options.with_errors = true;
  options.settings = {"SPICE_ASCIIRAWFILE=1"};
  std::vector<std::string> argv = {"ngspice", "-b"};
  if (raw) argv.insert(argv.end(), {"-r", "out.raw"});
  argv.push_back(deck);
  const surge_testing::RunResult run = surge_testing::run(argv, options);
  spice::Waveforms w;
  const bool ok = raw ? spice::read_ascii_raw(response_test::read_file("out.raw"), w)
                      : spice::read_wrdata(response_test::read_file(data), w);
  EXPECT_TRUE(ok) << "ngspice gave no results, exit " << run.status << ":\n" << run.output.substr(0, 3000);
  return w;
}

// Runs `deck` in gnucap; the results are its .print table.
spice::Waveforms run_gnucap(const std::string& deck) {
  surge_testing::RunOptions options;
  options.with_errors = true;
  const surge_testing::RunResult run = surge_testing::run({"gnucap", "-b", deck}, options);
  spice::Waveforms w;
  EXPECT_TRUE(spice::read_print_table(run.output, w)) << "gnucap gave no results, exit " << run.status << ":\n"
                                                      << run.output.substr(0, 3000);
  return w;
}

void expect_agreement(const std::string& what, const formats::ResultData& r, const spice::Waveforms& w, int n,
                      double& worst_share) {
  ASSERT_TRUE(r.ok) << what;
  const Deviation d = compare(r, w, n);
  ASSERT_GT(d.peak, 0.05) << what;
  EXPECT_LE(d.worst, kTolerance * d.peak)
      << what << ": " << d.worst / d.peak << " of the peak " << d.peak << " V, " << d.where;
  worst_share = std::max(worst_share, d.worst / d.peak);
  std::printf("[ %s ] worst difference %.2e of the peak %.3f V\n", what.c_str(), d.worst / d.peak, d.peak);
}

// The shipped examples: their modal report, time file and networks as the
// dialogue hands them to the solver, and the deck that `surge spice
// PROBLEM --deck` writes of them (results asked for with .print).
TEST(Ngspice, RunsTheExamplesDecksAsTheSolverDoes) {
  // The matched line's delay is whole time steps, so its corners arrive on
  // printed times; the other lines' do not, and a coarser step of ngspice
  // agrees as well (the bus: within 4e-5 at a tenth of the time step).
  const struct {
    const char* name;
    int n;
    const char* time;
    const char* network;
    double spice_steps;
  } examples[] = {
      {"coupled", 2, "fast.tim", "pulse.nw2", kSpiceSteps},
      {"matched", 1, "matched.tim", "matched.nw1", kSpiceSteps},
      {"ribbon", 3, "ribbon.tim", "ribbon.nw3", kSpiceSteps},
      {"bus", 9, "bus.tim", "bus.nw9", 10},
  };
  double worst = 0;
  for (const auto& ex : examples) {
    surge_testing::TempWorkFolder dir;
    const Texts t{ex.name, data_file(std::string(ex.name) + ".ev" + std::to_string(ex.n)), data_file(ex.time),
                  data_file(ex.network), ""};
    const response::Problem p = problem_of(t);
    spice::DeckOptions options;
    options.title = ex.name;
    options.name = ex.name;
    options.max_step = p.time.step / ex.spice_steps;
    std::string deck, error;
    ASSERT_TRUE(spice::write_deck(p, options, deck, error)) << error;
    response_test::write_file("deck.cir", deck);
    expect_agreement(ex.name, solve(t), run_ngspice("deck.cir", true), ex.n, worst);
  }
  std::printf("worst of the examples: %.2e of the peak\n", worst);
}

// A random physical line of n conductors: [L] and [C] that fall off with
// the distance between conductors, their self terms spread so that the
// modes travel at different speeds.
response_test::Line random_line(int n, std::mt19937& rng) {
  std::uniform_real_distribution<double> u(0, 1);
  response_test::Line line;
  line.n = n;
  line.l.assign(static_cast<std::size_t>(n * n), 0);
  line.c.assign(static_cast<std::size_t>(n * n), 0);
  const double coupling_l = 0.15 + 0.25 * u(rng), coupling_c = 0.1 + 0.15 * u(rng);
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) {
      const int d = std::abs(i - j);
      const std::size_t at = static_cast<std::size_t>(i * n + j);
      if (d == 0) {
        line.l[at] = (300 + 200 * u(rng)) * 1e-9;
        line.c[at] = (90 + 30 * u(rng)) * 1e-12;
      } else if (j > i) {
        line.l[at] = line.l[static_cast<std::size_t>(j * n + i)] = 400e-9 * coupling_l * std::pow(0.5, d - 1);
        line.c[at] = line.c[static_cast<std::size_t>(j * n + i)] = -90e-12 * coupling_c * std::pow(0.4, d - 1);
      }
    }
  line.length = 0.3 + 1.2 * u(rng);
  return line;
}

Texts texts_of(const std::string& name, const response_test::Line& line, const std::vector<NetworkElement>& ends,
               double step, int steps, int interval) {
  return {name, response_test::modal_report(line), response_test::time_text(step, steps, interval),
          response_test::network_text(ends), response_test::matrix_text(line)};
}

// The exported subcircuit alone, between terminations that this test
// writes itself: a ramp through 50 ohm into conductor 1 of end 1, every
// other conductor end in its own resistor.  Pins in their order: end 1
// conductors 1..N, end 2 conductors 1..N, the reference.
TEST(Ngspice, RunsTheSubcircuitOfRandomLinesAsTheSolverDoes) {
  std::mt19937 rng(2027);
  std::uniform_real_distribution<double> u(0, 1);
  double worst = 0;
  for (int n = 1; n <= 9; ++n) {
    surge_testing::TempWorkFolder dir;
    const response_test::Line line = random_line(n, rng);
    std::vector<NetworkElement> ends;
    std::vector<double> r(static_cast<std::size_t>(2 * n));
    for (int s = 0; s < 2 * n; ++s) {
      r[static_cast<std::size_t>(s)] = static_cast<float>(10 + 190 * u(rng));
      ends.push_back(s == 0 ? response_test::generator(50, response_test::ramp(1, 5e-10))
                            : response_test::resistor(r[static_cast<std::size_t>(s)]));
    }
    const Texts t = texts_of("subcircuit of " + std::to_string(n), line, ends, 5e-11, 400, 2);
    const response::Problem p = problem_of(t);
    std::string sub, error;
    ASSERT_TRUE(spice::write_subcircuit(p.line, "cable", sub, error)) << error;
    response_test::write_file("cable.lib", sub);
    std::string top = "* the subcircuit between resistors\n.include cable.lib\nX1";
    for (int e = 1; e <= 2; ++e)
      for (int j = 1; j <= n; ++j) top += " " + spice::end_node(e, j);
    top += " 0 cable\nVg g 0 PWL(0 0 5e-10 1)\nRg g end1_1 50\n";
    for (int s = 1; s < 2 * n; ++s)
      top += "R" + std::to_string(s) + " " + spice::end_node(s / n + 1, s % n + 1) + " 0 " +
             std::to_string(r[static_cast<std::size_t>(s)]) + "\n";  // six decimals: exact for these
    char tran[80];
    std::snprintf(tran, sizeof tran, ".tran 1e-10 2e-8 0 %.6g\n", 5e-11 / kSpiceSteps);
    top += ".options method=trap reltol=1e-6 abstol=1e-12 vntol=1e-9\n" + std::string(tran);
    top += ".control\nset filetype=ascii\nset wr_singlescale\nset wr_vecnames\nrun\nwrdata out.txt";
    for (int e = 1; e <= 2; ++e)
      for (int j = 1; j <= n; ++j) top += " v(" + spice::end_node(e, j) + ")";
    top += "\n.endc\n.end\n";
    response_test::write_file("top.cir", top);
    expect_agreement(t.name, solve(t), run_ngspice("top.cir", false, "out.txt"), n, worst);
  }
  std::printf("worst of the subcircuits: %.2e of the peak\n", worst);
}

// The deck of random problems with every element kind at the ends, the
// results written by ngspice's own data command.
TEST(Ngspice, RunsTheDeckOfRandomProblemsAsTheSolverDoes) {
  std::mt19937 rng(1958);
  std::uniform_real_distribution<double> u(0, 1);
  const Points clamp{{-3, -5}, {-1.2, -1e-3}, {1.2, 1e-3}, {3, 5}};
  double worst = 0;
  for (int n = 1; n <= 9; ++n) {
    surge_testing::TempWorkFolder dir;
    const response_test::Line line = random_line(n, rng);
    std::vector<NetworkElement> ends;
    for (int s = 0; s < 2 * n; ++s) {
      const int node = s % n + 1;
      // The kinds in turn, shifted from line to line, so that each comes
      // at either end and on either kind of neighbour.
      switch ((s + n) % 8) {
        case 0:
          ends.push_back(response_test::resistor(static_cast<float>(20 + 100 * u(rng))));
          break;
        case 1:
          ends.push_back(response_test::capacitor(static_cast<float>(2e-12 + 8e-12 * u(rng)), 0.002f, 5));
          break;
        case 2:
          ends.push_back(response_test::inductor(static_cast<float>(5e-9 + 20e-9 * u(rng)), 3, 0.001f));
          break;
        case 3:
          ends.push_back(response_test::conductance(static_cast<float>(0.005 + 0.02 * u(rng))));
          break;
        case 4:
          ends.push_back(response_test::nonlinear(clamp));
          break;
        case 5:
          ends.push_back(node > 1 ? response_test::interconnection(node - 1) : response_test::open_end());
          break;
        case 6:
          ends.push_back(response_test::open_end());
          break;
        default:
          ends.push_back(response_test::shorted());
          break;
      }
    }
    // Conductor 1 of end 1 is driven: a pulse with a ramp, a flat top and a
    // fall, through 25 ohm.
    ends[0] = response_test::generator(25, {{0, 0}, {4e-10, 2}, {3e-9, 2}, {3.4e-9, 0}});
    const Texts t = texts_of("deck of " + std::to_string(n), line, ends, 5e-11, 400, 2);
    const response::Problem p = problem_of(t);
    spice::DeckOptions options;
    options.ngspice_data = "out.txt";
    options.max_step = p.time.step / kSpiceSteps;
    std::string deck, error;
    ASSERT_TRUE(spice::write_deck(p, options, deck, error)) << error;
    response_test::write_file("deck.cir", deck);
    expect_agreement(t.name, solve(t), run_ngspice("deck.cir", false, "out.txt"), n, worst);
  }
  std::printf("worst of the decks: %.2e of the peak\n", worst);
}

// gnucap runs the deck of the ribbon example (linear networks) as the
// package writes it, and the subcircuit of the bus, nine conductors,
// between terminations of its own: a ramp through 50 ohm into conductor
// 5, every other end in a resistor.  gnucap places its own time points
// and steps past a ramp's corner by up to about a picosecond, which costs
// that share of the rise time at the corner: the ramps here rise in 2 ns.
TEST(Gnucap, RunsTheSubcircuitAndTheDeckAsTheSolverDoes) {
  double worst = 0;
  {
    surge_testing::TempWorkFolder dir;
    const Texts t{"ribbon deck", data_file("ribbon.ev3"), data_file("ribbon.tim"), data_file("ribbon.nw3"), ""};
    const response::Problem p = problem_of(t);
    spice::DeckOptions options;
    options.name = "ribbon";
    std::string deck, error;
    ASSERT_TRUE(spice::write_deck(p, options, deck, error)) << error;
    response_test::write_file("deck.cir", deck);
    expect_agreement(t.name, solve(t), run_gnucap("deck.cir"), 3, worst);
  }
  surge_testing::TempWorkFolder dir;
  const int n = 9;
  std::vector<NetworkElement> ends;
  std::string top = "* the bus between resistors\n.include bus.lib\nX1";
  for (int e = 1; e <= 2; ++e)
    for (int j = 1; j <= n; ++j) top += " " + spice::end_node(e, j);
  top += " 0 bus\nVg g 0 PWL(0 0 2e-09 1)\nRg g end1_5 50\n";
  for (int s = 0; s < 2 * n; ++s) {
    const int e = s / n + 1, j = s % n + 1;
    const int r = 30 + 10 * s;
    ends.push_back(s == 4 ? response_test::generator(50, response_test::ramp(1, 2e-9))
                          : response_test::resistor(static_cast<float>(r)));
    if (s != 4) top += "R" + std::to_string(s) + " " + spice::end_node(e, j) + " 0 " + std::to_string(r) + "\n";
  }
  top += ".print tran";
  for (int e = 1; e <= 2; ++e)
    for (int j = 1; j <= n; ++j) top += " v(" + spice::end_node(e, j) + ")";
  top += "\n.options method=trap reltol=1e-6 abstol=1e-12 vntol=1e-9\n.tran 1e-10 2e-8 0 5e-12\n.end\n";
  const Texts t{"bus subcircuit", data_file("bus.ev9"), response_test::time_text(5e-11, 400, 2),
                response_test::network_text(ends), ""};
  const response::Problem p = problem_of(t);
  std::string sub, error;
  ASSERT_TRUE(spice::write_subcircuit(p.line, "bus", sub, error)) << error;
  response_test::write_file("bus.lib", sub);
  response_test::write_file("top.cir", top);
  expect_agreement(t.name, solve(t), run_gnucap("top.cir"), n, worst);
  std::printf("worst of gnucap's runs: %.2e of the peak\n", worst);
}

}  // namespace
