/*
 * Opens a file by its name as given and then in folders derived from the executable's directory,
 * first match winning; the caller must close it.
 */
#include "viewer/data_file.h"

#include "platform/files.h"
#include "platform/process.h"

namespace viewer {

std::vector<std::string> data_folders() {
  std::vector<std::string> folders;
  const std::string exe = platform::executable_dir();
  if (!exe.empty()) {
    folders.push_back(exe + "/" SURGE_INSTALLED_DATA_FROM_PROGRAMS);
    folders.push_back(exe + "/../share/surge");
  }
  return folders;
}

std::FILE* open_data_file(const std::string& name) {
  if (name.empty()) return nullptr;
  if (std::FILE* f = platform::open_for_reading(name, "rb")) return f;
  // A slash marks a path, which is tried only as given.
  if (name.find('/') != std::string::npos) return nullptr;
  for (const std::string& folder : data_folders())
    if (std::FILE* f = platform::open_for_reading(folder + "/" + name, "rb")) return f;
  return nullptr;
}

}  // namespace viewer
