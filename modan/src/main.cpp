// modan: the modal analysis of the line in MATRIX.TMP, reported in
// modan.dat.  It takes no arguments and writes nothing to the screen.
#include "modan/modal_analysis.h"

int main() { return modan::run_modan(); }
