/*
 * Checks how one program starts another in the DOS manner: how an argument string becomes a
 * counted command tail and separate arguments, where the program is looked for, and which error a
 * refusal gives. Successful runs start child_probe, which must lie beside the test executable and
 * writes what it received to probe.txt in the current directory. Those tests therefore work inside
 * a TempFolder and compare that file as a whole.
 */
#include "platform/process.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "testing/memory_console.h"
#include "testing/temp_folder.h"

namespace {

using surge_testing::InFolder;
using surge_testing::TempFolder;

std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(CommandTail, CountCharactersCarriageReturn) {
  EXPECT_EQ(platform::command_tail(" "), std::string("\x01 \r"));
  EXPECT_EQ(platform::command_tail("help.dat"), std::string("\x08help.dat\r"));
  // The explicit length is needed because the count byte is zero and would end a C string at once.
  EXPECT_EQ(platform::command_tail(""), std::string("\x00\r", 2));
  // The count stops at 126, so with the count byte and the carriage return the tail fills 128
  // bytes; the rest of the 200 characters is cut.
  const std::string tail = platform::command_tail(std::string(200, 'x'));
  EXPECT_EQ(static_cast<unsigned char>(tail[0]), 126);
  EXPECT_EQ(tail.size(), 128u);
  EXPECT_EQ(tail.back(), '\r');
}

TEST(CommandTail, SplitAtBlanks) {
  struct Case {
    const char* argument;
    std::vector<std::string> args;
  };
  // Runs of blanks and tabs separate once, and those at either end give no empty arguments.
  const Case cases[] = {
      {" ", {}},
      {"", {}},
      {"help.dat", {"help.dat"}},
      {"  lresout.dat  ", {"lresout.dat"}},
      {"a\tb  c", {"a", "b", "c"}},
  };
  for (const Case& c : cases) EXPECT_EQ(platform::split_command_tail(c.argument), c.args) << '"' << c.argument << '"';
}

TEST(ExecutableDir, IsTheFolderOfThisTest) {
  const std::string dir = platform::executable_dir();
  ASSERT_FALSE(dir.empty());
  EXPECT_NE(dir.back(), '/');
  EXPECT_TRUE(std::filesystem::exists(dir + "/child_probe"));
}

// Counts the calls so that a test can check that the console is given up and taken back once each
// around a child.
class CountingConsole : public platform::MemoryConsole {
 public:
  void suspend() override { ++suspends; }
  void resume() override { ++resumes; }
  int suspends = 0;
  int resumes = 0;
};

TEST(RunProgram, StartsTheChildFromTheProgramFolderWithItsArguments) {
  TempFolder work;
  InFolder in(work.path());
  ::setenv("SURGE_TEST_MARK", "inherited", 1);
  CountingConsole con;
  // The console is registered by address, so it is taken out again below before con goes out of
  // scope.
  platform::set_console(&con);
  // The exit code of the child (3) is not the result: it ran.
  EXPECT_EQ(platform::run_program("CHILD_PROBE.EXE", "one  two"), 0);
  platform::set_console(nullptr);
  ::unsetenv("SURGE_TEST_MARK");
  EXPECT_EQ(con.suspends, 1);
  EXPECT_EQ(con.resumes, 1);
  // The program name counts as well, so two arguments give argc=3.
  EXPECT_EQ(slurp("probe.txt"), "argc=3\n[one]\n[two]\nmark=inherited\n");

  // Without this, output left by the first run could pass for that of the second.
  std::filesystem::remove("probe.txt");
  EXPECT_EQ(platform::run_program("child_probe.exe", " "), 0);
  EXPECT_EQ(slurp("probe.txt"), "argc=1\nmark=(none)\n");
}

TEST(RunProgram, NeverRunsAProgramOfTheCurrentDirectory) {
  TempFolder work;
  // An executable in the current directory with the asked-for name.
  work.write("graph", "#!/bin/sh\ntouch ran\n");
  ::chmod(work.file("graph").c_str(), 0755);
  InFolder in(work.path());
  // The search covers the folder of the test executable, not the current one, so the script is not
  // found.
  EXPECT_EQ(platform::run_program("graph.exe", " "), platform::kErrFileNotFound);
  EXPECT_FALSE(std::filesystem::exists("ran"));
}

TEST(RunProgram, RefusalsAndFailures) {
  TempFolder folder;
  folder.write("plain", "not a program");
  // The literal is split because a hex escape takes in every hex digit after it, and E is one.
  folder.write("garbage",
               "\x7f"
               "ELF garbage");
  ::chmod(folder.file("garbage").c_str(), 0755);
  std::filesystem::create_directory(folder.file("adir"));
  const std::string self_dir = platform::executable_dir();
  struct Case {
    std::string folder;
    std::string program;
    int result;
  };
  // A name with a path part is refused for its form, even /bin/true. An empty folder does not
  // stand for the current one.
  const Case cases[] = {
      {folder.path(), "missing.exe", platform::kErrFileNotFound},
      {folder.path(), "", platform::kErrFileNotFound},
      {folder.path(), ".exe", platform::kErrFileNotFound},
      {folder.path(), "../child_probe", platform::kErrPathNotFound},
      {folder.path(), "/bin/true", platform::kErrPathNotFound},
      {self_dir, "sub/child_probe", platform::kErrPathNotFound},
      {folder.path(), "adir", platform::kErrAccessDenied},
      {"", "child_probe", platform::kErrFileNotFound},
  };
  for (const Case& c : cases) EXPECT_EQ(platform::run_program_from(c.folder, c.program, " "), c.result) << c.program;
  // Root is left out because permission checks treat it differently.
  if (::geteuid() != 0) {
    EXPECT_EQ(platform::run_program_from(folder.path(), "plain", " "), platform::kErrAccessDenied);
  }
  // Here the execute permission is present, so it is the contents that are rejected.
  EXPECT_EQ(platform::run_program_from(folder.path(), "garbage", " "), platform::kErrBadFormat);
}

}  // namespace
