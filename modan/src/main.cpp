// modan: the modal analysis of the line in MATRIX.TMP, reported in
// modan.dat.  It takes no arguments and writes nothing to the screen.
#include <new>

#include "modan/modal_analysis.h"

int main() {
  try {
    return modan::run_modan();
  } catch (const std::bad_alloc&) {
    return modan::run_out_of_memory();
  }
}
