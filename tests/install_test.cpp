// The Debian package made by cpack from the install: the surge command on
// PATH as a link to it in the package folder beside the other programs, the data in the share folder, and
// the shared libraries the programs need named as its dependencies.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "testing/run_program.h"
#include "testing/temp_folder.h"

namespace {

surge_testing::RunOptions with_errors() {
  surge_testing::RunOptions o;
  o.with_errors = true;
  o.limit = std::chrono::seconds(300);
  return o;
}

TEST(DebianPackage, HoldsTheInstallUnderUsr) {
  surge_testing::TempFolder out("surge-deb");
  const surge_testing::RunResult pack = surge_testing::run(
      {CPACK_COMMAND, "-G", "DEB", "--config", SURGE_BUILD_DIR "/CPackConfig.cmake", "-B", out.path()}, with_errors());
  ASSERT_EQ(pack.status, 0) << pack.output;
  std::string deb;
  for (const auto& e : std::filesystem::directory_iterator(out.path()))
    if (e.path().extension() == ".deb") deb = e.path().string();
  ASSERT_FALSE(deb.empty()) << pack.output;

  const surge_testing::RunResult contents = surge_testing::run({"dpkg-deb", "--contents", deb}, with_errors());
  ASSERT_EQ(contents.status, 0) << contents.output;
  for (const char* path : {"./usr/bin/surge -> ../lib/surge/surge", "./usr/lib/surge/surge", "./usr/lib/surge/menu",
                           "./usr/lib/surge/graph", "./usr/lib/surge/config", "./usr/lib/surge/trcview",
                           "./usr/share/surge/help.dat", "./usr/share/surge/examples/ribbon.ev3"})
    EXPECT_NE(contents.output.find(std::string(path) + "\n"), std::string::npos) << path << "\n" << contents.output;

  const surge_testing::RunResult info =
      surge_testing::run({"dpkg-deb", "--field", deb, "Package", "Depends"}, with_errors());
  ASSERT_EQ(info.status, 0) << info.output;
  EXPECT_NE(info.output.find("Package: surge"), std::string::npos) << info.output;
  for (const char* lib : {"libsdl2", "libchafa", "libpng"})
    EXPECT_NE(info.output.find(lib), std::string::npos) << lib << "\n" << info.output;
}

}  // namespace
