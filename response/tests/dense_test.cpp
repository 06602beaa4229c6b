// The dense kernels of the modal split: Cholesky factor and solve, and the
// Jacobi eigen-solver.  Properties with tolerances scaled by n, the
// rounding unit and the size of the matrix, and a cross-check of the
// eigenvalues against Eigen's self-adjoint solver.
#include "response/dense.h"

#include <gtest/gtest.h>

#include <Eigen/Dense>
#include <cmath>
#include <limits>
#include <random>

#include "response/modal.h"

namespace response_test {
namespace {

using response::Matrix;
// K is also the row stride of a Matrix: element (i, j) is at i * K + j whatever the size n in use,
// so a smaller matrix occupies the leading corner.
constexpr int K = response::kMaxConductors;
// The distance from 1 to the next double, about 2.2e-16. The bounds below are small multiples of
// it.
constexpr double kEps = std::numeric_limits<double>::epsilon();

// Only the leading n by n corner is copied, so the norms taken in Eigen do not see what lies
// outside it.
Eigen::MatrixXd to_eigen(const Matrix& a, int n) {
  Eigen::MatrixXd m(n, n);
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) m(i, j) = a[i * K + j];
  return m;
}

// The braces zero the whole array first, so the entries outside the corner have a defined value.
Matrix from_eigen(const Eigen::MatrixXd& m) {
  Matrix a{};
  for (int i = 0; i < m.rows(); ++i)
    for (int j = 0; j < m.cols(); ++j) a[i * K + j] = m(i, j);
  return a;
}

// Q diag(w) Q^T with a random orthogonal Q, scaled by `scale`.
Matrix with_spectrum(const std::vector<double>& w, double scale, std::mt19937& rng) {
  // The orthogonal factor of a matrix of normal random numbers serves as Q. The eigenvalues are
  // thus known in advance while the eigenvectors point in no special direction.
  const int n = static_cast<int>(w.size());
  std::normal_distribution<double> normal;
  Eigen::MatrixXd g(n, n);
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) g(i, j) = normal(rng);
  const Eigen::MatrixXd q = Eigen::HouseholderQR<Eigen::MatrixXd>(g).householderQ();
  Eigen::VectorXd d(n);
  for (int i = 0; i < n; ++i) d(i) = w[i] * scale;
  Eigen::MatrixXd a = q * d.asDiagonal() * q.transpose();
  a = (a + a.transpose()) / 2;
  return from_eigen(a);
}

// The spectrum is made by a plain function pointer, which the lambdas below convert to because
// they capture nothing.
struct Spectrum {
  const char* what;
  std::vector<double> (*make)(int n);
};

const Spectrum kSpectra[] = {
    {"spread over two decades",
     [](int n) {
       std::vector<double> w(n);
       // The exponent runs from 0 to 1, so n = 3 gives 1, 10 and 100. The max() avoids 0 / 0 for n
       // = 1, where the single eigenvalue is 1.
       for (int i = 0; i < n; ++i) w[i] = std::pow(100.0, static_cast<double>(i) / std::max(n - 1, 1));
       return w;
     }},
    {"one eigenvalue repeated", [](int n) { return std::vector<double>(n, 3.0); }},
    {"a cluster and an outlier",
     [](int n) {
       std::vector<double> w(n, 1.0);
       // For n = 4 this ends as 7, 1 + 1e-9, 1 + 2e-9 and 1 + 3e-9: the outlier replaces the first
       // member of the cluster. For n = 1 only the outlier is left.
       for (int i = 0; i < n; ++i) w[i] += 1e-9 * i;
       w[0] = 7;
       return w;
     }},
    {"condition 1e8",
     [](int n) {
       std::vector<double> w(n);
       // For n = 3 the eigenvalues are 1, 1e4 and 1e8.
       for (int i = 0; i < n; ++i) w[i] = std::pow(1e8, static_cast<double>(i) / std::max(n - 1, 1));
       return w;
     }},
};

// Scales of the package's matrices: [L] in H/m, [C] in F/m, their product.
const double kScales[] = {1.0, 3e-7, 1e-10, 3e-17};

TEST(Cholesky, FactorsAndSolvesSymmetricPositiveDefiniteMatrices) {
  std::mt19937 rng(11);
  for (int n = 1; n <= K; ++n)
    for (const Spectrum& s : kSpectra)
      for (double scale : kScales) {
        SCOPED_TRACE(std::string(s.what) + ", n = " + std::to_string(n) + ", scale " + std::to_string(scale));
        const Matrix a = with_spectrum(s.make(n), scale, rng);
        Matrix u;
        ASSERT_TRUE(response::cholesky(a, n, u, 0));
        const Eigen::MatrixXd ea = to_eigen(a, n), eu = to_eigen(u, n);
        const double norm = ea.norm();
        for (int i = 0; i < n; ++i) {
          EXPECT_GT(eu(i, i), 0);
          // The column index runs to K and not to n, so the zeros to the right of the diagonal are
          // required past the matrix in use as well.
          for (int j = i + 1; j < K; ++j) EXPECT_EQ(u[i * K + j], 0) << "upper part at " << i << ", " << j;
        }
        // The factor is lower triangular in spite of the name u, with a = u u^T. For n = 4 the
        // bound is 16 rounding units, about 3.6e-15 of the norm.
        EXPECT_LE((eu * eu.transpose() - ea).norm(), 4 * n * kEps * norm);
        // A solve whose answer is known: the backward error is at rounding
        // level whatever the condition.
        Eigen::VectorXd x(n);
        for (int i = 0; i < n; ++i) x(i) = 1.0 + i;
        const Eigen::VectorXd b = ea * x;
        double work[K];
        // cholesky_solve works in place: work holds the right-hand side on entry and the solution
        // on return.
        for (int i = 0; i < n; ++i) work[i] = b(i);
        response::cholesky_solve(u, n, work);
        const Eigen::VectorXd got = Eigen::Map<Eigen::VectorXd>(work, n);
        // The residual is tested and not the distance from x, because at condition 1e8 a good
        // solution may still differ from x by about 1e8 rounding units.
        EXPECT_LE((ea * got - b).norm(), 8 * n * kEps * norm * got.norm());
      }
}

TEST(Cholesky, RefusesWhatIsNotPositiveDefinite) {
  std::mt19937 rng(12);
  struct Case {
    const char* what;
    Matrix a;
    int n;
    double floor;
  };
  // A NaN makes every ordering comparison false, so a check that only asks whether a pivot is too
  // small would let it pass. This case requires that it is refused.
  Matrix nan = with_spectrum({1, 2, 3}, 1, rng);
  nan[1 * K + 1] = std::nan("");
  // x x^T: singular, its last pivots are rounding noise.
  Matrix rank_one{};
  // With x = (1, 2, 3, 4) the entry in row 1, column 2, counted from zero, is 2 * 3 * 1e-10 =
  // 6e-10.
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) rank_one[i * K + j] = (1.0 + i) * (1.0 + j) * 1e-10;
  const std::vector<Case> cases = {
      {"one negative eigenvalue", with_spectrum({-1, 2, 3, 4}, 1e-7, rng), 4, 0},
      {"zero matrix", Matrix{}, 3, 0},
      {"a not-a-number on the diagonal", nan, 3, 0},
      {"singular to rounding, default floor", rank_one, 4, 1e-13},
      {"condition 1e16, default floor", with_spectrum({1e-16, 1, 1}, 1e-10, rng), 3, 1e-13},
  };
  for (const Case& c : cases) {
    Matrix u;
    EXPECT_FALSE(response::cholesky(c.a, c.n, u, c.floor)) << c.what;
  }
  // The default floor still takes a condition of 1e8.
  Matrix u;
  // The floor argument is left out here, so this call runs with the real default, while the cases
  // above pass theirs explicitly.
  EXPECT_TRUE(response::cholesky(with_spectrum({1e-8, 1, 1}, 1e-10, rng), 3, u));
}

TEST(SymmetricEigen, ResidualsOrthogonalityAndEigenvaluesAgreeWithEigen) {
  std::mt19937 rng(13);
  for (int n = 1; n <= K; ++n)
    for (const Spectrum& s : kSpectra)
      for (double scale : kScales) {
        SCOPED_TRACE(std::string(s.what) + ", n = " + std::to_string(n) + ", scale " + std::to_string(scale));
        const Matrix a = with_spectrum(s.make(n), scale, rng);
        std::array<double, K> w;
        Matrix q;
        ASSERT_TRUE(response::symmetric_eigen(a, n, w, q));
        const Eigen::MatrixXd ea = to_eigen(a, n), eq = to_eigen(q, n);
        const double norm = ea.norm();
        const Eigen::VectorXd ew = Eigen::Map<Eigen::VectorXd>(w.data(), n);
        // Column i of q has to belong to w[i]: this residual fails if the values and vectors are
        // right but paired in a different order.
        EXPECT_LE((ea * eq - eq * ew.asDiagonal()).norm(), 16 * n * kEps * norm);
        EXPECT_LE((eq.transpose() * eq - Eigen::MatrixXd::Identity(n, n)).norm(), 16 * n * kEps);
        // Eigen returns its eigenvalues in increasing order. Ours are sorted in a copy, so the
        // test does not depend on the order symmetric_eigen uses.
        std::vector<double> ours(w.begin(), w.begin() + n);
        std::sort(ours.begin(), ours.end());
        const Eigen::VectorXd theirs = Eigen::SelfAdjointEigenSolver<Eigen::MatrixXd>(ea).eigenvalues();
        // The bound scales with the norm and not with the single eigenvalue. For 1, 1e4 and 1e8 it
        // is about 1e-6, so the smallest one is held to about six digits.
        for (int i = 0; i < n; ++i) EXPECT_NEAR(ours[i], theirs(i), 16 * n * kEps * norm) << "eigenvalue " << i;
      }
}

TEST(SymmetricEigen, ReportsRotationsThatDoNotConverge) {
  std::mt19937 rng(14);
  for (double bad : {std::nan(""), std::numeric_limits<double>::infinity()}) {
    Matrix a = with_spectrum({1, 2, 3, 4}, 1, rng);
    // The bad value is put into both mirrored places, so the matrix is still symmetric in form and
    // the refusal comes from the value itself.
    a[0 * K + 2] = a[2 * K + 0] = bad;
    std::array<double, K> w;
    Matrix q;
    EXPECT_FALSE(response::symmetric_eigen(a, 4, w, q)) << bad;
  }
}

TEST(Modes, EigenvaluesThatDoNotConvergeAreAMessageNotModes) {
  response::LineData line;
  line.n = 2;
  line.length = 1;
  // Indices 0 and K + 1 are the diagonal of the 2 by 2 corner, 1 and K its off-diagonal pair. The
  // self terms are ordinary; only the mutual inductance is infinite.
  line.l[0] = line.l[K + 1] = 3e-7;
  line.l[1] = line.l[K] = std::numeric_limits<double>::infinity();
  line.c[0] = line.c[K + 1] = 1e-10;
  response::ModalLine modes;
  std::string error;
  EXPECT_FALSE(response::compute_modes(line, modes, error));
  EXPECT_NE(error.find("COULD NOT BE COMPUTED"), std::string::npos) << error;
}

}  // namespace
}  // namespace response_test
