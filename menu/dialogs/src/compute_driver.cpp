#include "menu/compute_driver.h"

namespace menu {

// The problem-definition dialogue is not written yet: back to the banner.
void compute_driver() {}
void output_menu() {}

}  // namespace menu
