// Products of a matrix held by columns with a vector, for every row count
// up to 2 kMaxConductors padded to a multiple of 4, the row count known to
// the compiler so that it keeps the sums in registers.  The same code is compiled for the
// baseline instruction set and, on x86-64, for AVX2 (column_product_avx2.cpp);
// the sums are formed in the same order either way, so the results are the
// same to the last bit.
#pragma once

#include <cstddef>

#include "response/problem.h"

namespace response {

// y = A x, or y += A x, for a matrix of `cols` columns whose padded row
// count the product was made for.
using ColumnProduct = void (*)(const double* a, int cols, const double* x, double* y);

// Rows padded to a multiple of 4.
constexpr int padded_rows(int rows) { return (rows + 3) / 4 * 4; }
constexpr int kMostPaddedRows = padded_rows(2 * kMaxConductors);

// The products for padded row counts 4, 8, ..., kMostPaddedRows at
// [rows / 4 - 1].
struct ColumnProducts {
  ColumnProduct multiply[kMostPaddedRows / 4];
  ColumnProduct add[kMostPaddedRows / 4];
};

// The table for this processor.
const ColumnProducts& column_products();

// The tables of each instruction set.
const ColumnProducts& baseline_column_products();
const ColumnProducts* avx2_column_products();  // nullptr where not built

namespace {  // one copy per instruction set: each file that includes this

// Two and four doubles: the widths of the baseline and of AVX2.
typedef double Pair __attribute__((vector_size(16)));
typedef double Quad __attribute__((vector_size(32)));

// A vector of lanes that are all x: one broadcast instruction.
template <typename V>
V broadcast(double x) {
  if constexpr (sizeof(V) == sizeof(Quad))
    return V{x, x, x, x};
  else
    return V{x, x};
}

// Rows is a multiple of 4 here; the matrix holds that many rows.  V is the
// vector the sums are kept in.
template <typename V, int Rows, bool Add>
void column_product(const double* __restrict a, int cols, const double* __restrict x, double* __restrict y) {
  constexpr int kLanes = sizeof(V) / sizeof(double), kVectors = Rows / kLanes;
  V sum[kVectors];
#pragma GCC unroll 16
  for (int q = 0; q < kVectors; ++q) {
    if (Add)
      __builtin_memcpy(&sum[q], y + kLanes * q, sizeof(V));
    else
      sum[q] = V{};
  }
#pragma GCC unroll 2
  for (int c = 0; c < cols; ++c) {
    const V xv = broadcast<V>(x[c]);
    const double* col = a + static_cast<std::ptrdiff_t>(c) * Rows;
#pragma GCC unroll 16
    for (int q = 0; q < kVectors; ++q) {
      V v;
      __builtin_memcpy(&v, col + kLanes * q, sizeof(V));
      sum[q] += v * xv;
    }
  }
#pragma GCC unroll 16
  for (int q = 0; q < kVectors; ++q) __builtin_memcpy(y + kLanes * q, &sum[q], sizeof(V));
}

template <typename V, int... Quarter>
constexpr ColumnProducts make_column_products() {
  return {{column_product<V, 4 * Quarter, false>...}, {column_product<V, 4 * Quarter, true>...}};
}

}  // namespace

}  // namespace response
