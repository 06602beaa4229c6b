// F3 COMPUTE and F5 OUTPUT of the banner.
#pragma once

#include "screen/window.h"

namespace menu {

// The blinking "working ..." box (rows 20..24 from column 1) under which
// the modal program and the solver run.
screen::ScopedWindow open_working_box();

// Takes the user through the whole problem definition and starts the
// solver; returns when the solver has ended or the user gave up.
void compute_driver();
// Lists lresout.dat in the output viewer or saves a copy of it.
void output_menu();

}  // namespace menu
