// The report of random physical lines against an independent double
// precision computation with Eigen's generalized self-adjoint solver.
#include <gtest/gtest.h>

#include <Eigen/Dense>
#include <Eigen/Eigenvalues>
#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <string_view>

#include "modan/modal_analysis.h"
#include "report_parse.h"
#include "textio/number_format.h"
#include "textio/number_reader.h"

namespace {

using Eigen::MatrixXd;
using Eigen::VectorXd;
using modan_test::last_place;
using modan_test::section;

struct RandomLine {
  int n = 0;
  MatrixXd l, c;  // as modan reads them: the printed values in single precision
  double length = 0.0;
  std::string matrix_text;
};

// The printed value as modan stores it.
double as_read(const std::string& printed) {
  double v = 0.0;
  EXPECT_TRUE(textio::parse_real(printed.substr(printed.find_first_not_of(' ')), v)) << printed;
  return static_cast<float>(v);
}

// [L] diagonally dominant with positive mutual terms (so positive
// definite), [C] diagonally dominant with negative mutual terms, written
// as menu writes matrix.tmp.
RandomLine random_line(std::mt19937& rng, int n) {
  std::uniform_real_distribution<double> u(0.0, 1.0);
  RandomLine line;
  line.n = n;
  MatrixXd l(n, n), c(n, n);
  for (int i = 0; i < n; ++i) {
    l(i, i) = 2e-7 + 6e-7 * u(rng);
    c(i, i) = 4e-11 + 2e-10 * u(rng);
  }
  const double lmin = l.diagonal().minCoeff(), cmin = c.diagonal().minCoeff();
  for (int i = 0; i < n; ++i) {
    for (int j = i + 1; j < n; ++j) {
      l(i, j) = l(j, i) = 0.9 * lmin / (n - 1) * u(rng);
      c(i, j) = c(j, i) = -0.9 * cmin / (n - 1) * u(rng);
    }
  }
  line.l = l;
  line.c = c;
  std::string text = std::to_string(n) + "\r\n\r\n";
  for (int block = 0; block < 2; ++block) {
    MatrixXd& m = block == 0 ? line.l : line.c;
    for (int i = 0; i < n; ++i) {
      for (int j = 0; j < n; ++j) {
        const std::string printed = textio::format_e8_space(m(i, j));
        text += (j ? " " : "") + printed;
        m(i, j) = as_read(printed);
      }
      text += "\r\n";
    }
    text += "\r\n";
  }
  line.length = std::pow(10.0, -1.0 + 4.0 * u(rng));
  char len[40];
  std::snprintf(len, sizeof len, "%12.8f", line.length);
  text += len;
  text += "\r\n";
  line.length = as_read(len);
  line.matrix_text = text;
  return line;
}

MatrixXd to_matrix(const std::vector<std::vector<double>>& rows) {
  MatrixXd m(rows.size(), rows.empty() ? 0 : rows[0].size());
  for (std::size_t i = 0; i < rows.size(); ++i)
    for (std::size_t j = 0; j < rows[i].size(); ++j) m(i, j) = rows[i][j];
  return m;
}

// Agreement of a report field with the reference: within one unit of its
// last place, or `floor` for elements far below the matrix's largest.
void expect_field(double reported, double reference, double floor, const std::string& what) {
  EXPECT_LE(std::fabs(reported - reference), std::max(last_place(reported), floor))
      << what << ": report " << reported << ", reference " << reference;
}

TEST(ModalValidation, RandomPhysicalLinesAgreeWithAnIndependentSolver) {
  std::mt19937 rng(20240611);
  for (int n = 1; n <= 9; ++n) {
    for (int rep = 0; rep < 30; ++rep) {
      const RandomLine line = random_line(rng, n);
      const std::string_view view(line.matrix_text);
      const std::string report = modan::modal_report(&view);
      const auto lines = modan_test::report_lines(report);
      const std::string tag = "n " + std::to_string(n) + " rep " + std::to_string(rep);
      ASSERT_EQ(report.find("CANNOT"), std::string::npos) << tag << "\n" << report;

      // Reference: C x = lambda L^-1 x, i.e. L C x = lambda x.
      const MatrixXd linv = line.l.inverse();
      Eigen::GeneralizedSelfAdjointEigenSolver<MatrixXd> es(line.c, linv);
      ASSERT_EQ(es.info(), Eigen::Success) << tag;
      VectorXd lambda = es.eigenvalues();  // ascending
      VectorXd v(n);
      for (int k = 0; k < n; ++k) v(k) = 1.0 / std::sqrt(lambda(n - 1 - k));  // ascending velocities
      const MatrixXd x = es.eigenvectors();
      VectorXd vel_of_x(n);
      for (int k = 0; k < n; ++k) vel_of_x(k) = 1.0 / std::sqrt(lambda(k));
      const MatrixXd zc_ref = x * vel_of_x.asDiagonal() * x.inverse() * line.l;

      const auto vel = section(lines, " MODAL VELOCITIES (m/s)", 1);
      const auto times = section(lines, " MODAL PROPAGATION TIMES (s)", 1);
      const MatrixXd zc = to_matrix(section(lines, " CHARACTERISTIC IMPEDANCE MATRIX (\xEA)", n));
      const MatrixXd mv = to_matrix(section(lines, " MODAL VOLTAGE MATRIX (V)", n));
      const MatrixXd mi = to_matrix(section(lines, " MODAL CURRENT MATRIX (A)", n));
      ASSERT_EQ(vel.size(), 1u) << tag;
      ASSERT_EQ(times.size(), 1u) << tag;
      ASSERT_EQ(zc.rows(), n) << tag;
      ASSERT_EQ(mv.rows(), n) << tag;
      ASSERT_EQ(mi.rows(), n) << tag;

      for (int k = 0; k < n; ++k) {
        expect_field(vel[0][k], v(k), 0.0, tag + " velocity " + std::to_string(k));
        expect_field(times[0][k], line.length / v(k), 0.0, tag + " time " + std::to_string(k));
      }
      const double zmax = zc_ref.cwiseAbs().maxCoeff();
      for (int i = 0; i < n; ++i) {
        for (int j = 0; j < n; ++j) {
          const std::string at = tag + " Zc(" + std::to_string(i) + "," + std::to_string(j) + ")";
          expect_field(zc(i, j), zc_ref(i, j), 2e-5 * zmax, at);
          expect_field(zc(i, j), zc(j, i), 2e-5 * zmax, at + " symmetry");
        }
      }

      // The printed modal matrices: unit columns that are eigenvectors of
      // [L][C] with the printed velocities, Mi = [L]^-1 Mv diag(1/v), and
      // Zc = Mv Mi^-1.
      const MatrixXd lc = line.l * line.c;
      for (int k = 0; k < n; ++k) {
        EXPECT_NEAR(mv.col(k).norm(), 1.0, 2e-4) << tag << " mode " << k;
        const double lam = 1.0 / (vel[0][k] * vel[0][k]);
        EXPECT_LE((lc * mv.col(k) - lam * mv.col(k)).norm(), 5e-4 * lc.norm()) << tag << " mode " << k;
      }
      const MatrixXd mi_ref = linv * mv * VectorXd::Map(vel[0].data(), n).cwiseInverse().asDiagonal();
      EXPECT_LE((mi - mi_ref).cwiseAbs().maxCoeff(), 2e-4 * mi_ref.cwiseAbs().maxCoeff()) << tag;
      EXPECT_LE((mv * mi.inverse() - zc).cwiseAbs().maxCoeff(), 1e-3 * zmax) << tag;
    }
  }
}

}  // namespace
