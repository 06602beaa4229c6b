// The terminal-network dialogue of the F3 computation.
#pragma once

#include "formats/units.h"

namespace networks {

// Defines both terminal networks of an n-conductor line and writes
// network.tmp, in the configured units of every quantity but the line
// length.  1 when done, 0 when the user abandoned with Esc.
int define_networks(int n, const formats::Units& units);

}  // namespace networks
