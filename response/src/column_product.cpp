#include "response/column_product.h"

#if defined(__x86_64__) && SURGE_COLUMN_PRODUCT_AVX2
// The C library has asked the processor already: no second CPUID, which
// costs a virtual machine a trap each time.
#include <sys/platform/x86.h>
#endif

namespace response {

const ColumnProducts& baseline_column_products() {
  static constexpr ColumnProducts table = make_column_products<Pair, Pair, 1, 2, 3, 4, 5>();
  return table;
}

#if !SURGE_COLUMN_PRODUCT_AVX2
const ColumnProducts* avx2_column_products() { return nullptr; }
const ColumnProducts* avx512_column_products() { return nullptr; }
#endif

const ColumnProducts& column_products() {
  static const ColumnProducts& chosen = [&]() -> const ColumnProducts& {
#if defined(__x86_64__) && SURGE_COLUMN_PRODUCT_AVX2
    if (CPU_FEATURE_ACTIVE(AVX512F) && CPU_FEATURE_ACTIVE(AVX2) && avx512_column_products())
      return *avx512_column_products();
    if (CPU_FEATURE_ACTIVE(AVX2) && avx2_column_products()) return *avx2_column_products();
#endif
    return baseline_column_products();
  }();
  return chosen;
}

}  // namespace response
