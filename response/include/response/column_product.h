// The products of the solver's steps.  Column products: a matrix held by
// columns with a vector, for every row count up to 2 kMaxConductors padded
// to a multiple of 4, the row count known to the compiler so that it keeps
// the sums in registers.  Block products: a matrix held by rows with the
// vectors of a block of steps, held by rows too (each row the values of
// one input over the steps), the sums of several steps side by side in
// registers.  The same code is compiled for the baseline instruction set
// and, on x86-64, for AVX2 (column_product_avx2.cpp) and for the block
// products AVX-512 (column_product_avx512.cpp, where a block's row of sums
// is four vectors instead of eight or sixteen); each sum is formed in the
// same order every way, term by term from the first column, so the results
// are the same to the last bit.
#pragma once

#include <cstddef>

#include "response/problem.h"

namespace response {

// y = A x, or y += A x, for a matrix of `cols` columns whose padded row
// count the product was made for.
using ColumnProduct = void (*)(const double* a, int cols, const double* x, double* y);

// Steps in a block, and the stride of a block's rows.
constexpr int kBlockSteps = 32;

// Rows padded to a multiple of 4.
constexpr int padded_rows(int rows) { return (rows + 3) / 4 * 4; }
constexpr int kMostPaddedRows = padded_rows(2 * kMaxConductors);

// y[r][j] = sum over c of a[r][c] x[c][j], or y[r][j] += that sum, for
// r < rows, c < cols and j < steps (at most kBlockSteps), with row r of a
// at a + r * lda and rows of x and y kBlockSteps apart, 32-byte aligned.
// Values of y beyond `steps` in a row, up to the next multiple of 8 (the
// widest vector), may be overwritten with what the same sums give there,
// from the values of x there.
using BlockProduct = void (*)(const double* a, int rows, int cols, int lda, const double* x, double* y, int steps);

// y = p + A x for a matrix of `rows` rows held by columns as a
// ColumnProduct's, where p is a column of a block: p[r * kBlockSteps] for
// r < rows (the padded rows start from 0); x is written to the column
// `record` of a block as it is read, record[c * kBlockSteps] = x[c].  The
// step of the states, one step after the other, from their part of the
// block, recording the states each step starts from.
using GatherProduct = void (*)(const double* a, int rows, int cols, const double* x, const double* p, double* y,
                               double* record);

// y[i] = newer x[i + 1] + older x[i] for i < count: the linear
// interpolation of a delayed wave over a block of steps.
using Interpolation = void (*)(double newer, double older, const double* x, double* y, int count);
// y[i] = w[0] x[i] + w[1] x[i + 1] + w[2] x[i + 2] + w[3] x[i + 3], summed
// in that order, for i < count: the cubic interpolation of a delayed wave.
using CubicInterpolation = void (*)(const double* w, const double* x, double* y, int count);

// The products for padded row counts 4, 8, ..., kMostPaddedRows at
// [rows / 4 - 1], the block products and the interpolation.
struct ColumnProducts {
  ColumnProduct multiply[kMostPaddedRows / 4];
  ColumnProduct add[kMostPaddedRows / 4];
  GatherProduct add_to_column[kMostPaddedRows / 4];
  BlockProduct block_multiply, block_add;
  Interpolation interpolate;
  CubicInterpolation interpolate_cubic;
};

// The table for this processor.
const ColumnProducts& column_products();

// The tables of each instruction set.
const ColumnProducts& baseline_column_products();
const ColumnProducts* avx2_column_products();    // nullptr where not built
const ColumnProducts* avx512_column_products();  // nullptr where not built

namespace {  // one copy per instruction set: each file that includes this

// Two, four and eight doubles: the widths of the baseline, of AVX2 and of
// AVX-512.
typedef double Pair __attribute__((vector_size(16)));
typedef double Quad __attribute__((vector_size(32)));
typedef double Octet __attribute__((vector_size(64)));

// A vector of lanes that are all x: one broadcast instruction.
template <typename V>
V broadcast(double x) {
  if constexpr (sizeof(V) == sizeof(Octet))
    return V{x, x, x, x, x, x, x, x};
  else if constexpr (sizeof(V) == sizeof(Quad))
    return V{x, x, x, x};
  else
    return V{x, x};
}

// Rows is a multiple of 4 here; the matrix holds that many rows.  V is the
// vector the sums are kept in.
template <typename V, int Rows, bool Add, bool Gather>
void sum_columns(const double* __restrict a, int cols, const double* __restrict x, double* __restrict y,
                 const double* __restrict p, int rows, double* __restrict record) {
  constexpr int kLanes = sizeof(V) / sizeof(double), kVectors = Rows / kLanes;
  V sum[kVectors];
#pragma GCC unroll 16
  for (int q = 0; q < kVectors; ++q) {
    if (Gather) {
#pragma GCC unroll 4
      for (int l = 0; l < kLanes; ++l)
        sum[q][l] = kLanes * q + l < rows ? p[static_cast<std::ptrdiff_t>(kLanes * q + l) * kBlockSteps] : 0.0;
    } else if (Add) {
      __builtin_memcpy(&sum[q], y + kLanes * q, sizeof(V));
    } else {
      sum[q] = V{};
    }
  }
#pragma GCC unroll 2
  for (int c = 0; c < cols; ++c) {
    const double xc = x[c];
    if (Gather) record[static_cast<std::ptrdiff_t>(c) * kBlockSteps] = xc;
    const V xv = broadcast<V>(xc);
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

// Rows of a block product, Vectors vectors of steps at a time.
template <typename V, int Vectors, bool Add>
void block_rows(const double* __restrict a, int rows, int cols, int lda, const double* __restrict x,
                double* __restrict y) {
  constexpr int kLanes = sizeof(V) / sizeof(double);
  for (int r = 0; r < rows; ++r) {
    V sum[Vectors];
    double* yr = y + static_cast<std::ptrdiff_t>(r) * kBlockSteps;
#pragma GCC unroll 16
    for (int t = 0; t < Vectors; ++t) {
      if (Add)
        __builtin_memcpy(&sum[t], yr + kLanes * t, sizeof(V));
      else
        sum[t] = V{};
    }
    const double* ar = a + static_cast<std::ptrdiff_t>(r) * lda;
    for (int c = 0; c < cols; ++c) {
      const V m = broadcast<V>(ar[c]);
      const double* xc = x + static_cast<std::ptrdiff_t>(c) * kBlockSteps;
#pragma GCC unroll 16
      for (int t = 0; t < Vectors; ++t) {
        V v;  // loaded as memory of any alignment: a row of steps is 32-byte aligned at most
        __builtin_memcpy(&v, xc + kLanes * t, sizeof(V));
        sum[t] += m * v;
      }
    }
#pragma GCC unroll 16
    for (int t = 0; t < Vectors; ++t) __builtin_memcpy(yr + kLanes * t, &sum[t], sizeof(V));
  }
}

// At most eight vectors of sums at a time: the registers of every
// instruction set hold them beside a column's broadcast.
template <typename V, bool Add>
void block_product(const double* a, int rows, int cols, int lda, const double* x, double* y, int steps) {
  constexpr int kLanes = sizeof(V) / sizeof(double);
  static_assert(kBlockSteps % kLanes == 0);
  int vectors = (steps + kLanes - 1) / kLanes;
  for (int at = 0; vectors > 0; at += 8 * kLanes, vectors -= 8) {
    const double* xa = x + at;
    double* ya = y + at;
    switch (vectors) {
      case 1:
        block_rows<V, 1, Add>(a, rows, cols, lda, xa, ya);
        break;
      case 2:
        block_rows<V, 2, Add>(a, rows, cols, lda, xa, ya);
        break;
      case 3:
        block_rows<V, 3, Add>(a, rows, cols, lda, xa, ya);
        break;
      case 4:
        block_rows<V, 4, Add>(a, rows, cols, lda, xa, ya);
        break;
      case 5:
        block_rows<V, 5, Add>(a, rows, cols, lda, xa, ya);
        break;
      case 6:
        block_rows<V, 6, Add>(a, rows, cols, lda, xa, ya);
        break;
      case 7:
        block_rows<V, 7, Add>(a, rows, cols, lda, xa, ya);
        break;
      default:
        block_rows<V, 8, Add>(a, rows, cols, lda, xa, ya);
        break;
    }
  }
}

template <typename V>
void interpolate(double newer, double older, const double* __restrict x, double* __restrict y, int count) {
  constexpr int kLanes = sizeof(V) / sizeof(double);
  const V wn = broadcast<V>(newer), wo = broadcast<V>(older);
  int i = 0;
  for (; i + kLanes <= count; i += kLanes) {
    V a, b;
    __builtin_memcpy(&a, x + i + 1, sizeof(V));
    __builtin_memcpy(&b, x + i, sizeof(V));
    const V v = wn * a + wo * b;
    __builtin_memcpy(y + i, &v, sizeof(V));
  }
  for (; i < count; ++i) y[i] = newer * x[i + 1] + older * x[i];
}

template <typename V>
void interpolate_cubic(const double* w, const double* __restrict x, double* __restrict y, int count) {
  constexpr int kLanes = sizeof(V) / sizeof(double);
  const V w0 = broadcast<V>(w[0]), w1 = broadcast<V>(w[1]), w2 = broadcast<V>(w[2]), w3 = broadcast<V>(w[3]);
  int i = 0;
  for (; i + kLanes <= count; i += kLanes) {
    V a, b, c, d;
    __builtin_memcpy(&a, x + i, sizeof(V));
    __builtin_memcpy(&b, x + i + 1, sizeof(V));
    __builtin_memcpy(&c, x + i + 2, sizeof(V));
    __builtin_memcpy(&d, x + i + 3, sizeof(V));
    const V v = w0 * a + w1 * b + w2 * c + w3 * d;
    __builtin_memcpy(y + i, &v, sizeof(V));
  }
  for (; i < count; ++i) y[i] = w[0] * x[i] + w[1] * x[i + 1] + w[2] * x[i + 2] + w[3] * x[i + 3];
}

template <typename V, int Rows, bool Add>
void column_product(const double* a, int cols, const double* x, double* y) {
  sum_columns<V, Rows, Add, false>(a, cols, x, y, nullptr, Rows, nullptr);
}

template <typename V, int Rows>
void gather_product(const double* a, int rows, int cols, const double* x, const double* p, double* y, double* record) {
  sum_columns<V, Rows, true, true>(a, cols, x, y, p, rows, record);
}

// V for the products of one step, W for those of a block.
template <typename V, typename W, int... Quarter>
constexpr ColumnProducts make_column_products() {
  return {{column_product<V, 4 * Quarter, false>...},
          {column_product<V, 4 * Quarter, true>...},
          {gather_product<V, 4 * Quarter>...},
          block_product<W, false>,
          block_product<W, true>,
          interpolate<W>,
          interpolate_cubic<W>};
}

}  // namespace

}  // namespace response
