/*
 * Reads the configuration anew on each call for its units.
 */
#include "formats/units.h"

#include "formats/config_file.h"

namespace formats {

Units read_units() { return read_config().units(); }

}  // namespace formats
