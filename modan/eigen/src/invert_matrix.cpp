// Gauss-Jordan inversion in place.  Column storage, single precision:
// element (i, j), counting from 1, is a[(j - 1) lda + i - 1].
#include <cmath>

#include "modan/eigen.h"

namespace modan {

Status invert_matrix(float* a, int n, int lda, int* pivots, float tolerance) {
  if (n < 1 || n > lda) return Status::kInvalidInput;
  auto at = [a, lda](int i, int j) -> float& { return a[(j - 1) * lda + (i - 1)]; };
  for (int k = 1; k <= n; ++k) pivots[k - 1] = 0;

  for (int k = 1; k <= n; ++k) {
    // Pivot search down column k; only a strictly larger magnitude wins.
    float p = at(k, k);
    float best = std::fabs(p);
    int r = k;
    for (int i = k + 1; i <= n; ++i) {
      if (std::fabs(at(i, k)) > best) {
        best = std::fabs(at(i, k));
        r = i;
      }
    }
    if (r != k) {
      pivots[k - 1] = r;
      for (int j = 1; j <= n; ++j) {
        const float t = at(k, j);
        at(k, j) = at(r, j);
        at(r, j) = t;
      }
      p = at(k, k);
    }
    if (p == 0.0f || std::fabs(p) <= tolerance) return Status::kNumericalIssue;
    p = 1.0f / p;

    for (int i = 1; i <= n; ++i)
      if (i != k) at(i, k) = -at(i, k) * p;
    for (int j = 1; j <= n; ++j) {
      if (j == k) continue;
      for (int i = 1; i <= n; ++i) {
        if (i == k) continue;
        at(j, i) = static_cast<float>(static_cast<double>(at(j, i)) +
                                      static_cast<double>(at(j, k)) * static_cast<double>(at(k, i)));
      }
    }
    for (int i = 1; i <= n; ++i)
      if (i != k) at(k, i) = at(k, i) * p;
    at(k, k) = p;
  }

  // Undo the row interchanges as column interchanges, last first.
  for (int k = n - 1; k >= 1; --k) {
    const int r = pivots[k - 1];
    if (r == 0) continue;
    for (int i = 1; i <= n; ++i) {
      const float t = at(i, k);
      at(i, k) = at(i, r);
      at(i, r) = t;
    }
  }
  return Status::kSuccess;
}

}  // namespace modan
