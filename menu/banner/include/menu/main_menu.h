// The banner screen and its function-key dispatch.
#pragma once

namespace menu {

// The whole life of the program: returns only after F10.
void main_menu();

}  // namespace menu
