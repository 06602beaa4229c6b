// Matrix product c = a b.  Column storage, single precision: element
// (i, j), counting from 1, of an array with leading dimension ld is at
// index (j - 1) ld + i - 1.
#include "modan/eigen.h"

namespace modan {

void multiply_matrices(const float* a, const float* b, float* c, int rows, int inner, int cols, int lda, int ldb,
                       int ldc) {
  for (int i = 0; i < rows; ++i) {
    for (int j = 0; j < cols; ++j) {
      double sum = 0.0;
      for (int m = 0; m < inner; ++m) sum += static_cast<double>(a[m * lda + i]) * static_cast<double>(b[j * ldb + m]);
      c[j * ldc + i] = static_cast<float>(sum);
    }
  }
}

}  // namespace modan
