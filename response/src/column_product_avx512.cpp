// The products compiled for AVX-512 (this file is built with -mavx512f and
// only on x86-64; column_products() uses it where the processor has it):
// the block products in vectors of eight, those of one step as for AVX2.
#include "response/column_product.h"

namespace response {

const ColumnProducts* avx512_column_products() {
  static constexpr ColumnProducts table = make_column_products<Quad, Octet, 1, 2, 3, 4, 5>();
  return &table;
}

}  // namespace response
