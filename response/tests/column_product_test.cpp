// The step products of every instruction set this processor runs: each
// against a plain loop, and all of them against each other to the last
// bit, so that a result does not depend on the machine that computed it.
#include "response/column_product.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace {

using response::ColumnProducts;
using response::kBlockSteps;
using response::kMostPaddedRows;

// The name goes only into failure messages. The table is borrowed: it points at what the response
// functions handed out, and nothing here frees it.
struct Form {
  std::string name;
  const ColumnProducts* table;
};

// The forms built here whose instructions this processor has: the one
// column_products() chose is among them, and so is the baseline.
std::vector<Form> runnable_forms() {
  // The baseline goes in without any test of the processor, so the list is never empty. Being
  // first, it also becomes the reference that the later forms are compared with.
  std::vector<Form> forms{{"baseline", &response::baseline_column_products()}};
#if defined(__x86_64__)
  // __builtin_cpu_supports reads data that this call fills in, so it has to come first.
  __builtin_cpu_init();
  // A null table means the form is not on offer. The processor is asked as well, because running
  // an instruction it lacks would kill the test program instead of failing a test.
  if (response::avx2_column_products() && __builtin_cpu_supports("avx2"))
    forms.push_back({"avx2", response::avx2_column_products()});
  // This form is listed only when both AVX2 and AVX-512F are reported; one of them alone is not
  // enough.
  if (response::avx512_column_products() && __builtin_cpu_supports("avx2") && __builtin_cpu_supports("avx512f"))
    forms.push_back({"avx512", response::avx512_column_products()});
#endif
  return forms;
}

// Values of mixed signs and magnitudes, whose sums round differently in
// another order or with a fused multiply-add.
std::vector<double> values(std::mt19937_64& rng, std::size_t count) {
  // A mantissa of size at most 1 times a power of two from 2^-8 to 2^8 keeps each value within 256
  // in size, so sums mix large and small terms but cannot overflow.
  std::uniform_real_distribution<double> mantissa(-1, 1);
  std::uniform_int_distribution<int> exponent(-8, 8);
  std::vector<double> v(count);
  for (double& x : v) x = std::ldexp(mantissa(rng), exponent(rng));
  return v;
}

// Rows of a block: kBlockSteps apart, 32-byte aligned.
struct BlockRows {
  // The four spare doubles make room for the shift in aligned(), which skips at most three of
  // them.
  explicit BlockRows(int rows) : data(static_cast<std::size_t>(rows) * kBlockSteps + 4) {}
  double* row(int r) { return aligned() + static_cast<std::ptrdiff_t>(r) * kBlockSteps; }
  // The shift is worked out from the vector's present address at each call. If the address is 16
  // past a multiple of 32, (32 - 16) % 32 = 16 bytes, or two doubles, are skipped; the outer
  // remainder turns 32 into 0 when nothing needs skipping. A copied BlockRows could need another
  // shift than its source, so the tests fill each one through row().
  double* aligned() {
    auto p = reinterpret_cast<std::uintptr_t>(data.data());
    return data.data() + ((32 - p % 32) % 32) / sizeof(double);
  }
  std::vector<double> data;
};

// The tolerance is relative, because a form may add its terms in another order than the plain
// loop: a sum of 100 may be off by 1e-10. The 1e-300 terms keep the bound above zero when the
// expected value is zero.
void expect_near(double got, double want, const std::string& where) {
  EXPECT_NEAR(got, want, 1e-12 * (std::fabs(want) + 1e-300) + 1e-300) << where;
}

TEST(ColumnProducts, EveryFormGivesTheSumsOfThePlainLoopToTheLastBitOfEachOther) {
  const std::vector<Form> forms = runnable_forms();
  std::mt19937_64 rng(20261224);
  // The tables hold one function for each row count that is a multiple of 4, indexed from zero: 12
  // rows are quarter 3 and use entry 2.
  for (int quarter = 1; quarter <= kMostPaddedRows / 4; ++quarter) {
    const int rows = 4 * quarter;
    for (int cols : {1, 2, 5, 9, 18, 27}) {
      const std::vector<double> a = values(rng, static_cast<std::size_t>(rows) * cols), x = values(rng, cols),
                                start = values(rng, rows);
      std::vector<double> first_multiply, first_add;
      for (const Form& f : forms) {
        const std::string where = f.name + ", rows " + std::to_string(rows) + ", cols " + std::to_string(cols);
        // multiply overwrites its output while add accumulates into it, so z begins as a copy of
        // start and the plain loop for t begins at start[r].
        std::vector<double> y(rows), z = start;
        f.table->multiply[quarter - 1](a.data(), cols, x.data(), y.data());
        f.table->add[quarter - 1](a.data(), cols, x.data(), z.data());
        for (int r = 0; r < rows; ++r) {
          double s = 0, t = start[r];
          for (int c = 0; c < cols; ++c) {
            // The matrix is stored column by column here: with 8 rows, row 3 of column 2 is
            // element 2 * 8 + 3 = 19.
            s += a[static_cast<std::size_t>(c) * rows + r] * x[c];
            t += a[static_cast<std::size_t>(c) * rows + r] * x[c];
          }
          expect_near(y[r], s, where + ", multiply row " + std::to_string(r));
          expect_near(z[r], t, where + ", add row " + std::to_string(r));
        }
        // The tolerance above is for the plain loop only. Between forms the whole result vectors
        // must be equal, with no tolerance at all.
        if (first_multiply.empty()) {
          first_multiply = y;
          first_add = z;
        } else {
          EXPECT_EQ(y, first_multiply) << where;
          EXPECT_EQ(z, first_add) << where;
        }
      }
    }
  }
}

TEST(ColumnProducts, TheStepOfTheStatesGathersItsPartAndRecordsWhatItRead) {
  const std::vector<Form> forms = runnable_forms();
  std::mt19937_64 rng(7);
  for (int quarter = 1; quarter <= kMostPaddedRows / 4; ++quarter) {
    const int padded = 4 * quarter;
    // These are the smallest and the largest row count that round up to the same padded height:
    // for quarter 3, 9 and 12 rows both use columns 12 apart.
    for (int rows : {padded - 3, padded}) {
      const int cols = rows;
      const std::vector<double> a = values(rng, static_cast<std::size_t>(padded) * cols), x = values(rng, cols);
      BlockRows part(padded);
      const std::vector<double> p = values(rng, padded);
      // The part to be added lies down step 5 of a block, so its consecutive elements are
      // kBlockSteps apart. The padding rows are filled too, so a form that reads whole vectors
      // finds values there.
      for (int r = 0; r < padded; ++r) part.row(r)[5] = p[r];
      std::vector<double> first;
      for (const Form& f : forms) {
        const std::string where = f.name + ", rows " + std::to_string(rows);
        BlockRows record(cols);
        // The -1 must not show up in the result: the expected sum starts from p[r], so y is
        // written and not accumulated into.
        std::vector<double> y(padded, -1);
        // The part is read at step 5 and the record written at step 3. With different offsets, a
        // form that mixed up the two columns would not pass.
        f.table->add_to_column[quarter - 1](a.data(), rows, cols, x.data(), part.row(0) + 5, y.data(),
                                            record.row(0) + 3);
        for (int r = 0; r < rows; ++r) {
          double s = p[r];
          for (int c = 0; c < cols; ++c) s += a[static_cast<std::size_t>(c) * padded + r] * x[c];
          expect_near(y[r], s, where + ", row " + std::to_string(r));
        }
        for (int c = 0; c < cols; ++c) EXPECT_EQ(record.row(c)[3], x[c]) << where << ", column " << c;
        // The padding rows are cut off before the forms are compared; what a form leaves in them
        // is not checked.
        y.resize(rows);
        if (first.empty())
          first = y;
        else
          EXPECT_EQ(y, first) << where;
      }
    }
  }
}

TEST(ColumnProducts, BlockProductsOfEveryShapeAndBlockLength) {
  const std::vector<Form> forms = runnable_forms();
  std::mt19937_64 rng(11);
  // The step counts lie on both sides of multiples of 4 and 8, so whole vectors and the remainders
  // after them are both run.
  for (int rows : {1, 3, 9, 18, 27})
    for (int cols : {1, 2, 10, 27})
      for (int steps : {1, 3, 4, 7, 8, 13, 16, 31, 32}) {
        const int lda = cols + 1;  // rows of a apart by more than their length
        // Unlike the column products above, the block products take the matrix row by row: element
        // (r, c) is at r * lda + c.
        const std::vector<double> a = values(rng, static_cast<std::size_t>(rows) * lda);
        BlockRows x(cols), start(rows);
        // All kBlockSteps columns are filled, also those past the steps asked for, so a form that
        // used too many steps would work on real numbers and not on zeros.
        for (int c = 0; c < cols; ++c)
          for (int j = 0; j < kBlockSteps; ++j) x.row(c)[j] = values(rng, 1)[0];
        for (int r = 0; r < rows; ++r)
          for (int j = 0; j < kBlockSteps; ++j) start.row(r)[j] = values(rng, 1)[0];
        std::vector<double> first_multiply, first_add;
        for (const Form& f : forms) {
          const std::string where = f.name + ", rows " + std::to_string(rows) + ", cols " + std::to_string(cols) +
                                    ", steps " + std::to_string(steps);
          BlockRows y(rows), z(rows);
          for (int r = 0; r < rows; ++r)
            for (int j = 0; j < kBlockSteps; ++j) z.row(r)[j] = start.row(r)[j];
          f.table->block_multiply(a.data(), rows, cols, lda, x.row(0), y.row(0), steps);
          f.table->block_add(a.data(), rows, cols, lda, x.row(0), z.row(0), steps);
          // Only the steps asked for are collected for the comparison between forms, since a form
          // may write on up to the next multiple of 8.
          std::vector<double> got_multiply, got_add;
          for (int r = 0; r < rows; ++r)
            for (int j = 0; j < steps; ++j) {
              double s = 0, t = start.row(r)[j];
              for (int c = 0; c < cols; ++c) {
                s += a[static_cast<std::size_t>(r) * lda + c] * x.row(c)[j];
                t += a[static_cast<std::size_t>(r) * lda + c] * x.row(c)[j];
              }
              expect_near(y.row(r)[j], s, where + ", multiply " + std::to_string(r) + "/" + std::to_string(j));
              expect_near(z.row(r)[j], t, where + ", add " + std::to_string(r) + "/" + std::to_string(j));
              got_multiply.push_back(y.row(r)[j]);
              got_add.push_back(z.row(r)[j]);
            }
          // Beyond the block's steps and the next multiple of 8, a row is
          // left as it was.
          const int touched = (steps + 7) / 8 * 8;
          // For 13 steps touched is 16, so steps 13 to 15 may change while those from 16 on must
          // still equal start. For lengths that round up to kBlockSteps the loop is empty.
          for (int r = 0; r < rows; ++r)
            for (int j = touched; j < kBlockSteps; ++j)
              ASSERT_EQ(z.row(r)[j], start.row(r)[j]) << where << ", row " << r << ", step " << j;
          if (first_multiply.empty()) {
            first_multiply = got_multiply;
            first_add = got_add;
          } else {
            EXPECT_EQ(got_multiply, first_multiply) << where;
            EXPECT_EQ(got_add, first_add) << where;
          }
        }
      }
}

TEST(ColumnProducts, InterpolationOfADelayedWaveOverABlock) {
  const std::vector<Form> forms = runnable_forms();
  std::mt19937_64 rng(3);
  // Both weights are exact in binary (5/16 and 11/16), so the only rounding is in the products and
  // their sum.
  const double newer = 0.3125, older = 1 - newer;
  for (int count = 1; count <= kBlockSteps; ++count) {
    // Output i reads x[i] and x[i + 1], so count outputs need count + 1 inputs.
    const std::vector<double> x = values(rng, count + 1);
    std::vector<double> first;
    for (const Form& f : forms) {
      std::vector<double> y(count);
      f.table->interpolate(newer, older, x.data(), y.data(), count);
      // Equality is exact here, even against the plain expression: with two products and one
      // addition there is no order of summation to differ in, provided neither side fuses a
      // multiplication with the addition.
      for (int i = 0; i < count; ++i)
        EXPECT_EQ(y[i], newer * x[i + 1] + older * x[i]) << f.name << ", count " << count << ", " << i;
      if (first.empty())
        first = y;
      else
        EXPECT_EQ(y, first) << f.name << ", count " << count;
    }
  }
  // The weights are multiples of 1/128 and add up to 1: (-7 + 99 + 45 - 9) / 128.
  const double w[4] = {-0.0546875, 0.7734375, 0.3515625, -0.0703125};
  for (int count = 1; count <= kBlockSteps; ++count) {
    // Each output reads four neighbouring inputs, hence three more inputs than outputs.
    const std::vector<double> x = values(rng, count + 3);
    for (const Form& f : forms) {
      std::vector<double> y(count);
      f.table->interpolate_cubic(w, x.data(), y.data(), count);
      // The expected expression adds its four products from left to right. A form has to keep that
      // order to match it exactly.
      for (int i = 0; i < count; ++i)
        EXPECT_EQ(y[i], w[0] * x[i] + w[1] * x[i + 1] + w[2] * x[i + 2] + w[3] * x[i + 3])
            << f.name << ", count " << count << ", " << i;
    }
  }
}

}  // namespace
