// The column products compiled for AVX2 (this file is built with -mavx2 and
// only on x86-64; column_products() uses it where the processor has it).
#include "response/column_product.h"

namespace response {

const ColumnProducts* avx2_column_products() {
  static constexpr ColumnProducts table = make_column_products<Quad, Quad, 1, 2, 3, 4, 5>();
  return &table;
}

}  // namespace response
