// The numerical kernel: inversion, product, Jacobi and the generalized
// problem, checked on residuals and on the cases whose exact result is
// known.
#include "modan/eigen.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

namespace {

using modan::invert_matrix;
using modan::jacobi_eigen;
using modan::JacobiMode;
using modan::multiply_matrices;
using modan::solve_generalized_eigen;
using modan::Status;

// These tests run the kernel on small hand-worked matrices and on random ones of order 1 to 9. The
// inversion and product work on 81-element float arrays with a fixed stride of nine, whatever the
// order, while the eigen-solvers take doubles with stride n, packed for Jacobi and dense for the
// generalized problem. The routines overwrite their matrices, so the random tests pass a copy and
// form the residual from the untouched original. Each generator has a fixed seed, so a failing
// case comes back on the next run.
constexpr int kLd = 9;

// Element (i, j), counting from 0, of a column-stored array.
float& el(std::vector<float>& a, int i, int j) { return a[j * kLd + i]; }

// Upper packed storage from a dense symmetric n x n (0-based).
std::vector<double> pack(const std::vector<double>& dense, int n) {
  std::vector<double> ap(n * (n + 1) / 2);
  // Column j starts at j(j + 1) / 2 because the columns before it hold 1, 2, ... j elements;
  // element (1, 2) of a 3 x 3 lands at 1 + 3 = 4.
  for (int j = 0; j < n; ++j)
    for (int i = 0; i <= j; ++i) ap[i + j * (j + 1) / 2] = dense[j * n + i];
  return ap;
}
// Diagonal elements lie at 0, 2, 5, 9 and so on. After jacobi_eigen the same places hold the
// eigenvalues, largest first.
double packed_diag(const std::vector<double>& ap, int i) { return ap[i + i * (i + 1) / 2]; }

// One draw serves both mirrored places, so the symmetry is exact. The shift goes on the diagonal
// only: with 2n each diagonal is at least 2n - 1 while the rest of its row sums to at most n - 1
// in magnitude, which makes the matrix positive definite.
std::vector<double> random_symmetric(std::mt19937& rng, int n, double shift) {
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  std::vector<double> a(n * n);
  for (int j = 0; j < n; ++j)
    for (int i = 0; i <= j; ++i) a[j * n + i] = a[i * n + j] = u(rng) + (i == j ? shift : 0.0);
  return a;
}

TEST(InvertMatrix, PermutationNeedsRowExchangeAndInvertsToItself) {
  std::vector<float> a(81, 0.0f);
  el(a, 0, 1) = 1.0f;
  el(a, 1, 0) = 1.0f;
  // The filler -7 shows whether the routine writes both entries, including the one for the last
  // step, where no exchange takes place and 0 is expected.
  int piv[2] = {-7, -7};
  ASSERT_EQ(invert_matrix(a.data(), 2, kLd, piv), Status::kSuccess);
  EXPECT_EQ(piv[0], 2);  // rows 1 and 2 exchanged at k = 1
  EXPECT_EQ(piv[1], 0);
  EXPECT_EQ(el(a, 0, 0), 0.0f);
  EXPECT_EQ(el(a, 0, 1), 1.0f);
  EXPECT_EQ(el(a, 1, 0), 1.0f);
  EXPECT_EQ(el(a, 1, 1), 0.0f);
}

TEST(InvertMatrix, ExactlyZeroPivotFails) {
  struct Case {
    const char* what;
    int n;
    std::vector<float> rows;  // row by row
  };
  // The values are small integers, so the lost pivot is exactly zero and needs no tolerance: in
  // the first case, eliminating with the row (2, 4) leaves 2 - 0.5 * 4 = 0. A column of zeros
  // stays zero through every elimination step.
  const Case cases[] = {
      {"[[1,2],[2,4]] at k = 2", 2, {1, 2, 2, 4}},
      {"zero 1 x 1", 1, {0}},
      {"zero column", 3, {1, 0, 2, 3, 0, 1, 4, 0, 5}},
  };
  for (const auto& c : cases) {
    std::vector<float> a(81, 0.0f);
    for (int i = 0; i < c.n; ++i)
      for (int j = 0; j < c.n; ++j) el(a, i, j) = c.rows[i * c.n + j];
    int piv[9];
    EXPECT_EQ(invert_matrix(a.data(), c.n, kLd, piv), Status::kNumericalIssue) << c.what;
  }
}

TEST(InvertMatrix, APivotWithinTheToleranceFails) {
  // [[1, 1], [1, 1 + 1e-7]]: the second pivot is the rounding of 1e-7.
  std::vector<float> a(81, 0.0f);
  el(a, 0, 0) = el(a, 0, 1) = el(a, 1, 0) = 1.0f;
  // In single precision 1 + 1e-7 rounds to the next value above 1, about 1 + 1.19e-7, so the
  // second pivot is about 1.19e-7: not zero, but below the 2.4e-7 passed further down. That bound
  // is close to n epsilon times the largest element, the rule compute_modal_parameters applies to
  // [L].
  el(a, 1, 1) = 1.0f + 1e-7f;
  std::vector<float> b = a;
  int piv[9];
  EXPECT_EQ(invert_matrix(a.data(), 2, kLd, piv), Status::kSuccess) << "exactly: not zero";
  EXPECT_EQ(invert_matrix(b.data(), 2, kLd, piv, 2.4e-7f), Status::kNumericalIssue) << "relative to the size: singular";
}

TEST(InvertMatrix, RandomMatricesGiveTheInverse) {
  std::mt19937 rng(11);
  std::uniform_real_distribution<float> u(-1.0f, 1.0f);
  for (int n = 1; n <= 9; ++n) {
    // The 0.25 filler marks the elements outside the block, so that a write beyond order n can be
    // seen afterwards.
    std::vector<float> a(81, 0.25f), inv;
    for (int i = 0; i < n; ++i)
      for (int j = 0; j < n; ++j) el(a, i, j) = u(rng) + (i == j ? 2.0f : 0.0f);
    inv = a;
    int piv[9];
    ASSERT_EQ(invert_matrix(inv.data(), n, kLd, piv), Status::kSuccess) << "n " << n;
    std::vector<float> prod(81, 0.0f);
    multiply_matrices(a.data(), inv.data(), prod.data(), n, n, n, kLd, kLd, kLd);
    for (int i = 0; i < n; ++i)
      for (int j = 0; j < n; ++j) EXPECT_NEAR(el(prod, i, j), i == j ? 1.0f : 0.0f, 1e-5f) << "n " << n;
    // Elements outside the n x n block are left alone.
    if (n < 9) {
      // At order 9 the block fills the whole array and nothing is left outside to look at.
      EXPECT_EQ(el(inv, 0, 8), 0.25f) << "n " << n;
    }
  }
}

TEST(MultiplyMatrices, RectangularProductWithLeadingDimension) {
  // a 2 x 3, b 3 x 2, all stored with leading dimension 9.
  std::vector<float> a(81, 99.0f), b(81, 99.0f), c(81, -1.0f);
  const float av[2][3] = {{1, 2, 3}, {4, 5, 6}};
  const float bv[3][2] = {{7, 8}, {9, 10}, {11, 12}};
  for (int i = 0; i < 2; ++i)
    for (int j = 0; j < 3; ++j) el(a, i, j) = av[i][j];
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 2; ++j) el(b, i, j) = bv[i][j];
  // The sizes are the rows of a, the shared dimension and the columns of b. The first element is 1
  // * 7 + 2 * 9 + 3 * 11 = 58.
  multiply_matrices(a.data(), b.data(), c.data(), 2, 3, 2, kLd, kLd, kLd);
  EXPECT_EQ(el(c, 0, 0), 58.0f);
  EXPECT_EQ(el(c, 0, 1), 64.0f);
  EXPECT_EQ(el(c, 1, 0), 139.0f);
  EXPECT_EQ(el(c, 1, 1), 154.0f);
  EXPECT_EQ(el(c, 2, 0), -1.0f);  // outside the 2 x 2 result
}

TEST(JacobiEigen, DiagonalMatrixIsOnlySortedAndEqualValuesKeepTheirOrder) {
  // diag(1, 2, 2): the two 2s must come out with the columns e2 then e3.
  std::vector<double> ap = {1, 0, 2, 0, 0, 2};
  // The vector array starts with 5s, so the routine has to set it up itself and cannot count on an
  // identity from the caller.
  std::vector<double> r(9, 5.0);
  ASSERT_EQ(jacobi_eigen(ap.data(), r.data(), 3, JacobiMode::kEigenvectors), Status::kSuccess);
  EXPECT_EQ(packed_diag(ap, 0), 2.0);
  EXPECT_EQ(packed_diag(ap, 1), 2.0);
  EXPECT_EQ(packed_diag(ap, 2), 1.0);
  // A diagonal matrix needs no rotation, so the vectors are columns of the identity in a new order
  // and can be compared exactly.
  const double expected[9] = {0, 1, 0, /**/ 0, 0, 1, /**/ 1, 0, 0};  // columns e2, e3, e1
  for (int k = 0; k < 9; ++k) EXPECT_EQ(r[k], expected[k]) << "index " << k;
}

TEST(JacobiEigen, TwoByTwoWithUnitCoupling) {
  std::vector<double> ap = {2, 1, 2};
  std::vector<double> r(4);
  ASSERT_EQ(jacobi_eigen(ap.data(), r.data(), 2, JacobiMode::kEigenvectors), Status::kSuccess);
  EXPECT_NEAR(packed_diag(ap, 0), 3.0, 1e-14);
  EXPECT_NEAR(packed_diag(ap, 1), 1.0, 1e-14);
  // An eigenvector's sign is arbitrary, so only magnitudes are compared here, and the products
  // below test relative signs.
  for (double x : r) EXPECT_NEAR(std::fabs(x), 1.0 / std::sqrt(2.0), 1e-14);
  EXPECT_NEAR(r[0] * r[2] + r[1] * r[3], 0.0, 1e-14);
  EXPECT_GT(r[0] * r[1], 0.0);  // the eigenvector of 3 is along (1, 1)
}

// The sign check in read_line_data passes a one-element array in this mode, so a write to the
// vectors would run past its end.
TEST(JacobiEigen, EigenvaluesOnlyLeavesTheVectorArrayAlone) {
  std::vector<double> ap = {2, 1, 2};
  std::vector<double> r(4, 7.0);
  ASSERT_EQ(jacobi_eigen(ap.data(), r.data(), 2, JacobiMode::kEigenvaluesOnly), Status::kSuccess);
  EXPECT_NEAR(packed_diag(ap, 0), 3.0, 1e-14);
  for (double x : r) EXPECT_EQ(x, 7.0);
}

TEST(JacobiEigen, RandomSymmetricResidualsOrthonormalityAndOrder) {
  std::mt19937 rng(5);
  for (int n = 1; n <= 9; ++n) {
    for (int rep = 0; rep < 20; ++rep) {
      const std::vector<double> a = random_symmetric(rng, n, 0.0);
      std::vector<double> ap = pack(a, n), r(n * n);
      ASSERT_EQ(jacobi_eigen(ap.data(), r.data(), n, JacobiMode::kEigenvectors), Status::kSuccess);
      for (int k = 0; k < n; ++k) {
        const double lam = packed_diag(ap, k);
        if (k > 0) {
          EXPECT_LE(lam, packed_diag(ap, k - 1));
        }
        for (int i = 0; i < n; ++i) {
          double av = 0.0;
          // Row i of the original times column k of the vectors; the next check wants the
          // eigenvalue times the same vector element.
          for (int m = 0; m < n; ++m) av += a[m * n + i] * r[k * n + m];
          EXPECT_NEAR(av, lam * r[k * n + i], 1e-11) << "n " << n;
        }
        for (int l = 0; l < n; ++l) {
          double dot = 0.0;
          for (int i = 0; i < n; ++i) dot += r[k * n + i] * r[l * n + i];
          EXPECT_NEAR(dot, k == l ? 1.0 : 0.0, 1e-12) << "n " << n;
        }
      }
    }
  }
}

TEST(JacobiEigen, DegenerateDataFailsInsteadOfLooping) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    const char* what;
    std::vector<double> ap;  // 2 x 2 packed
  };
  const Case cases[] = {
      {"NaN diagonal", {nan, 1, 2}},
      {"infinite coupling", {1, inf, 2}},
      // The square of the diagonal difference overflows: the rotation
      // can no longer reduce the coupling.
      {"overflowing diagonal", {1e300, 1e-160, -1e300}},
  };
  for (const auto& c : cases) {
    std::vector<double> ap = c.ap, r(4);
    // Which failure is reported is left open; what matters is that the call returns and does not
    // claim success.
    EXPECT_NE(jacobi_eigen(ap.data(), r.data(), 2, JacobiMode::kEigenvectors), Status::kSuccess) << c.what;
  }
}

TEST(SolveGeneralizedEigen, OrderOneIsTheQuotient) {
  double b[1] = {6.0}, a[1] = {4.0}, w[1], v[1];
  ASSERT_EQ(solve_generalized_eigen(1, b, a, w, v), Status::kSuccess);
  EXPECT_DOUBLE_EQ(w[0], 1.5);
  EXPECT_EQ(v[0], 1.0);
}

TEST(SolveGeneralizedEigen, Failures) {
  double b[4] = {1, 0, 0, 1}, a[4] = {0, 0, 0, 0}, w[2], v[4];
  EXPECT_EQ(solve_generalized_eigen(0, b, a, w, v), Status::kInvalidInput) << "order 0";
  EXPECT_EQ(solve_generalized_eigen(2, b, a, w, v), Status::kNumericalIssue) << "A with a zero eigenvalue";
  double b2[4] = {1, 0, 0, 1}, a2[4] = {1, 0.5, 0.5, std::numeric_limits<double>::quiet_NaN()};
  EXPECT_NE(solve_generalized_eigen(2, b2, a2, w, v), Status::kSuccess) << "A with a NaN: the first Jacobi call fails";
  // The arrays hold only four elements, so the order must be rejected before any of them is
  // touched.
  EXPECT_EQ(solve_generalized_eigen(10, b2, a2, w, v), Status::kInvalidInput) << "order beyond 9";
  // An indefinite A is no positive definite one with its sign dropped.
  double b3[4] = {1, 0, 0, 1}, a3[4] = {1, 2, 2, 1};
  // The eigenvalues of A are 3 and -1. solve_pencil relies on this failure to turn to the side of
  // [C].
  EXPECT_EQ(solve_generalized_eigen(2, b3, a3, w, v), Status::kNumericalIssue) << "A with a negative eigenvalue";
}

TEST(SolveGeneralizedEigen, RandomPencilsSatisfyBxEqualsLambdaAx) {
  std::mt19937 rng(23);
  for (int n = 1; n <= 9; ++n) {
    for (int rep = 0; rep < 20; ++rep) {
      // Without a shift B may be indefinite, so eigenvalues of both signs can occur.
      const std::vector<double> bm = random_symmetric(rng, n, 0.0);
      const std::vector<double> am = random_symmetric(rng, n, 2.0 * n);  // positive definite
      std::vector<double> b = bm, a = am, w(n), v(n * n);
      ASSERT_EQ(solve_generalized_eigen(n, b.data(), a.data(), w.data(), v.data()), Status::kSuccess) << "n " << n;
      for (int k = 0; k < n; ++k) {
        if (k > 0) {
          EXPECT_LE(w[k], w[k - 1]);
        }
        double len = 0.0;
        for (int i = 0; i < n; ++i) len += v[k * n + i] * v[k * n + i];
        // The vectors have unit Euclidean length, not unit length in the sense of A.
        EXPECT_NEAR(len, 1.0, 1e-13);
        for (int i = 0; i < n; ++i) {
          double bx = 0.0, ax = 0.0;
          for (int m = 0; m < n; ++m) {
            bx += bm[m * n + i] * v[k * n + m];
            ax += am[m * n + i] * v[k * n + m];
          }
          EXPECT_NEAR(bx, w[k] * ax, 1e-11 * n) << "n " << n << " mode " << k;
        }
      }
    }
  }
}

}  // namespace
