#include "spice.h"

#include <Eigen/Dense>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "testing/run_program.h"

namespace response_test {

namespace {

std::string num(double v) {
  char buf[40];
  std::snprintf(buf, sizeof buf, "%.12g", v);
  return buf;
}

}  // namespace

double SpiceRun::at(std::size_t curve, double t) const {
  const auto& v = curves[curve];
  if (time.empty()) return 0;
  if (t <= time.front()) return v.front();
  if (t >= time.back()) return v.back();
  const std::size_t i = std::upper_bound(time.begin(), time.end(), t) - time.begin();
  const double t0 = time[i - 1], t1 = time[i];
  return t1 == t0 ? v[i] : v[i - 1] + (v[i] - v[i - 1]) * (t - t0) / (t1 - t0);
}

std::string spice_netlist(const Line& ln, const std::vector<NetworkElement>& elements, double stop, double max_step,
                          const std::string& output, double print_step) {
  const int n = ln.n;
  Eigen::MatrixXd l(n, n), c(n, n);
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) l(i, j) = ln.l[i * n + j], c(i, j) = ln.c[i * n + j];
  // C L x = lambda x with X^T C^-1 X = I: Ti = X, Tv = C^-1 X.
  Eigen::GeneralizedSelfAdjointEigenSolver<Eigen::MatrixXd> ges(l, c.inverse());
  Eigen::MatrixXd ti = ges.eigenvectors();
  Eigen::MatrixXd tv = c.inverse() * ti;
  Eigen::VectorXd z(n), tau(n);
  for (int k = 0; k < n; ++k) {
    const double lambda = ges.eigenvalues()(k);
    const double s = tv.col(k).norm();  // conductor-sized modal voltages
    tv.col(k) /= s;
    ti.col(k) *= s;
    z(k) = std::sqrt(lambda) * s * s;
    tau(k) = ln.length * std::sqrt(lambda);
  }
  const Eigen::MatrixXd tv_inv = tv.inverse();

  // Node names; an interconnection makes its node an alias of the target's.
  std::vector<std::string> node(2 * n);
  for (int e = 0; e < 2; ++e)
    for (int j = 0; j < n; ++j) node[e * n + j] = std::string(e == 0 ? "a" : "b") + std::to_string(j + 1);
  for (int e = 0; e < 2; ++e)
    for (int pass = 0; pass < n; ++pass)
      for (int j = 0; j < n; ++j)
        if (elements[e * n + j].kind == 9) node[e * n + j] = node[e * n + elements[e * n + j].target - 1];

  std::ostringstream s;
  s << "* lossless line in modal form\n";
  for (int e = 0; e < 2; ++e) {
    for (int k = 0; k < n; ++k) {
      const std::string id = std::to_string(e + 1) + "_" + std::to_string(k + 1);
      s << "Bm" << id << " m" << id << " 0 V=";
      for (int j = 0; j < n; ++j) s << (j ? "+" : "") << "(" << num(tv_inv(k, j)) << ")*v(" << node[e * n + j] << ")";
      s << "\nVs" << id << " m" << id << " t" << id << " 0\n";
    }
    for (int j = 0; j < n; ++j) {
      s << "Bi" << e + 1 << "_" << j + 1 << " " << node[e * n + j] << " 0 I=";
      for (int k = 0; k < n; ++k)
        s << (k ? "+" : "") << "(" << num(ti(j, k)) << ")*i(Vs" << e + 1 << "_" << k + 1 << ")";
      s << "\nRleak" << e + 1 << "_" << j + 1 << " " << node[e * n + j] << " 0 1e12\n";
    }
  }
  for (int k = 0; k < n; ++k)
    s << "T" << k + 1 << " t1_" << k + 1 << " 0 t2_" << k + 1 << " 0 Z0=" << num(z(k)) << " TD=" << num(tau(k)) << "\n";
  for (int slot = 0; slot < 2 * n; ++slot) {
    const NetworkElement& e = elements[slot];
    const std::string nd = node[slot], id = std::to_string(slot + 1);
    switch (e.kind) {
      case 1:
        s << "Vsh" << id << " " << nd << " 0 0\n";
        break;
      case 2:
        s << "R" << id << " " << nd << " 0 " << num(e.a) << "\n";
        break;
      case 6:
        s << "R" << id << " " << nd << " 0 " << num(1 / e.a) << "\n";
        break;
      case 3: {
        const std::string src = e.a > 0 ? "g" + id : nd;
        s << "Vg" << id << " " << src << " 0 PWL(";
        for (const auto& [t, v] : e.points) s << num(t) << " " << num(v) << " ";
        s << ")\n";
        if (e.a > 0) s << "Rg" << id << " " << src << " " << nd << " " << num(e.a) << "\n";
        break;
      }
      case 4: {
        const std::string x = e.b > 0 ? "x" + id : nd;
        if (e.b > 0) s << "Rl" << id << " " << nd << " " << x << " " << num(e.b) << "\n";
        s << "L" << id << " " << x << " 0 " << num(e.a) << "\n";
        if (e.c > 0) s << "Rp" << id << " " << nd << " 0 " << num(1 / e.c) << "\n";
        break;
      }
      case 7: {
        const std::string x = e.c > 0 ? "x" + id : nd;
        if (e.c > 0) s << "Rc" << id << " " << nd << " " << x << " " << num(e.c) << "\n";
        s << "C" << id << " " << x << " 0 " << num(e.a) << "\n";
        if (e.b > 0) s << "Rp" << id << " " << x << " 0 " << num(1 / e.b) << "\n";
        break;
      }
      case 8: {
        // Continue the end segments far out, whatever ngspice does past the ends.
        auto p = e.points;
        const auto f0 = p[0], f1 = p[1], g0 = p[p.size() - 2], g1 = p[p.size() - 1];
        const double far = 1e4;
        p.insert(p.begin(), {f0.first - far, f0.second - far * (f1.second - f0.second) / (f1.first - f0.first)});
        p.push_back({g1.first + far, g1.second + far * (g1.second - g0.second) / (g1.first - g0.first)});
        s << "Bn" << id << " " << nd << " 0 I=pwl(v(" << nd << ")";
        for (const auto& [v, i] : p) s << "," << num(v) << "," << num(i);
        s << ")\n";
        break;
      }
      default:
        break;
    }
  }
  s << ".options reltol=1e-5 abstol=1e-12 vntol=1e-8 chgtol=1e-18 method=trap\n";
  if (print_step > 0) s << ".options interp\n";
  s << ".control\nset filetype=ascii\nset wr_singlescale\nset wr_vecnames\n";
  s << "tran " << num(print_step > 0 ? print_step : max_step) << " " << num(stop) << " 0 " << num(max_step) << "\n";
  s << "wrdata " << output;
  for (int slot = 0; slot < 2 * n; ++slot) s << " v(" << node[slot] << ")";
  s << "\n.endc\n.end\n";
  return s.str();
}

SpiceRun read_spice_output(const std::string& text, int n) {
  SpiceRun r;
  std::istringstream in(text);
  std::string header;
  std::getline(in, header);  // vector names
  r.curves.assign(2 * n, {});
  std::string row;
  while (std::getline(in, row)) {
    std::istringstream rs(row);
    double t;
    if (!(rs >> t)) continue;
    std::vector<double> v(2 * n);
    for (auto& x : v)
      if (!(rs >> x)) return r;
    r.time.push_back(t);
    for (int c = 0; c < 2 * n; ++c) r.curves[c].push_back(v[c]);
  }
  r.ok = r.time.size() > 2;
  return r;
}

SpiceRun run_spice(const Line& line, const std::vector<NetworkElement>& elements, double stop, double max_step,
                   double print_step) {
  write_file("line.cir", spice_netlist(line, elements, stop, max_step, "spice.txt", print_step));
  std::remove("spice.txt");
  // ngspice's exit code is not 1 for every failure nor 0 for every success:
  // the output file tells.
  surge_testing::RunOptions options;
  options.with_errors = true;
  const surge_testing::RunResult run = surge_testing::run({"ngspice", "-b", "line.cir"}, options);
  SpiceRun r = read_spice_output(read_file("spice.txt"), line.n);
  r.log = "exit code " + std::to_string(run.status) + "\n" + run.output;
  return r;
}

}  // namespace response_test
