// The package's installed data (the help text): looked for in the current
// directory first, then in the data folders of the package.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace viewer {

// The package's data folders in the order they are searched: the share
// folder of an installed package relative to the programs' folder, then
// the share folder beside the programs' folder (the build tree has one,
// laid out as an installed package, for programs run from build/bin).
std::vector<std::string> data_folders();

// Opens `name` for reading (binary): from the current directory, whatever
// the case of the name, else -- for a bare file name -- from the first data
// folder that holds it.  nullptr when it is nowhere.
std::FILE* open_data_file(const std::string& name);

}  // namespace viewer
