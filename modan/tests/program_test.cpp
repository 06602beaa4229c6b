// The real program in a folder of its own: the report byte for byte,
// whatever the case of the file names, and the files it cannot use.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "modan_test_util.h"
#include "testing/temp_folder.h"

namespace {

using modan_test::crlf;
using modan_test::fixture;
using modan_test::kGoldenCases;

// The real program in a folder of its own.
class ModanProgram : public ::testing::Test {
 protected:
  surge_testing::TempFolder dir;
  std::filesystem::path at(const char* name) const { return dir.file(name); }
};

TEST_F(ModanProgram, ReadsMatrixTmpWhateverItsCaseAndWritesTheReport) {
  for (const char* name : kGoldenCases) {
    std::filesystem::remove(at("matrix.tmp"));
    modan_test::write_file(at("matrix.tmp"), fixture(std::string(name) + ".tmp"));
    ASSERT_EQ(modan_test::run_modan_in(dir.path()), 0) << name;
    EXPECT_EQ(modan_test::read_file(at("modan.dat")), fixture(std::string(name) + ".dat")) << name;
  }
}

TEST_F(ModanProgram, MissingMatrixFileIsReported) {
  ASSERT_EQ(modan_test::run_modan_in(dir.path()), 0);
  EXPECT_EQ(modan_test::read_file(at("modan.dat")), fixture("missing.dat"));
}

TEST_F(ModanProgram, OverwritesAnOldReportOfAnyCase) {
  modan_test::write_file(at("MODAN.DAT"), std::string(5000, 'x'));
  modan_test::write_file(at("MATRIX.TMP"), fixture("single.tmp"));
  ASSERT_EQ(modan_test::run_modan_in(dir.path()), 0);
  EXPECT_EQ(modan_test::read_file(at("MODAN.DAT")), fixture("single.dat"));
  // No second report under another case, no temporary file left behind.
  std::size_t files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
    (void)entry;
    ++files;
  }
  EXPECT_EQ(files, 2u);
}

TEST_F(ModanProgram, DirectoryNamedMatrixTmpCannotBeRead) {
  std::filesystem::create_directory(at("matrix.tmp"));
  ASSERT_EQ(modan_test::run_modan_in(dir.path()), 0);
  EXPECT_EQ(modan_test::read_file(at("modan.dat")), fixture("missing.dat"));
}

TEST_F(ModanProgram, PipeNamedMatrixTmpIsNotWaitedFor) {
  // A pipe would block the open until some writer appeared; it is not a
  // file the program can read.
  ASSERT_EQ(mkfifo(at("matrix.tmp").c_str(), 0600), 0);
  ASSERT_EQ(modan_test::run_modan_in(dir.path(), 10), 0);
  EXPECT_EQ(modan_test::read_file(at("modan.dat")), fixture("missing.dat"));
}

TEST_F(ModanProgram, ReportThatCannotBeWrittenEndsWithExitCodeOne) {
  std::filesystem::create_directory(at("modan.dat"));
  modan_test::write_file(at("matrix.tmp"), fixture("single.tmp"));
  EXPECT_EQ(modan_test::run_modan_in(dir.path()), 1);
  EXPECT_TRUE(std::filesystem::is_directory(at("modan.dat")));
}

// Memory that runs out (here: a MATRIX.TMP of 50 MB under a limit of
// 40 MB) gives a report that says so, not an abort that leaves the old
// one.  Address space limits do not mix with the sanitizers.
TEST_F(ModanProgram, OutOfMemoryIsReported) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "an address space limit cannot be set under AddressSanitizer";
#endif
  std::string big = fixture("two_conductors.tmp");
  big.append(std::size_t{50} << 20, ' ');
  modan_test::write_file(at("matrix.tmp"), big);
  modan_test::write_file(at("modan.dat"), "an old report");
  EXPECT_EQ(modan_test::run_modan_in(dir.path(), 60, 40000), 0);
  EXPECT_EQ(modan_test::read_file(at("modan.dat")),
            "\r\n\r\n CHARACTERISTICS OF TRANSMISSION LINE\r\n\r\n\r\n" +
                crlf({" NOT ENOUGH MEMORY: THE MODAL ANALYSIS COULD NOT BE COMPUTED", " EXECUTION TERMINATED",
                      " RESPONSE CANNOT BE EVALUATED"}));
}

}  // namespace
