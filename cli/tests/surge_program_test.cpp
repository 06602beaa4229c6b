// The surge command as a user starts it: the launcher road (the work
// folder check, then the package's menu found beside the program, as in
// an install where bin/surge is a link into lib/surge), and the command
// line's own help and errors.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "testing/run_program.h"
#include "testing/temp_folder.h"

namespace {

using surge_testing::RunOptions;
using surge_testing::RunResult;
using surge_testing::TempFolder;

// Puts a folder's permission bits back at the end, so that it can be removed.
struct ModeGuard {
  std::string path;
  ~ModeGuard() { ::chmod(path.c_str(), 0755); }
};

// The work folder cannot be written: its permission bits say so, and for
// root, whom they do not stop, a file-size limit of 0 does (as on a full
// disk; the signal of that limit ignored, so that writes fail instead).
std::string unwritable_prefix() { return std::string("trap '' XFSZ; ") + (::geteuid() == 0 ? "ulimit -f 0; " : ""); }

// An installed package: lib/surge/surge and a stand-in menu that says
// where it runs and with which arguments, bin/surge a relative link.
struct Package {
  TempFolder top{"surge-package"};
  Package(bool with_menu = true) {
    std::filesystem::create_directories(top.file("bin"));
    std::filesystem::create_directories(top.file("lib/surge"));
    std::filesystem::copy_file(surge_testing::built_program("surge"), top.file("lib/surge/surge"));
    std::filesystem::create_symlink("../lib/surge/surge", top.file("bin/surge"));
    if (with_menu) {
      top.write("lib/surge/menu", "#!/bin/sh\necho \"menu started in $(pwd) with $# arguments\"\n");
      ::chmod(top.file("lib/surge/menu").c_str(), 0755);
    }
  }
  std::string surge() const { return top.file("bin/surge"); }
};

RunOptions with_errors() {
  RunOptions o;
  o.with_errors = true;
  return o;
}

RunResult run_in(const std::string& dir, const std::string& shell_line, const std::string& program) {
  return surge_testing::run({"/bin/sh", "-c", "cd \"$1\" && " + shell_line, "sh", dir, program}, with_errors());
}

TEST(Launcher, StartsTheMenuBesideItselfAndSaysWhenTheWorkFolderCannotBeWritten) {
  const Package package;
  // A menu on PATH and one in the work folder are never the ones started.
  TempFolder decoy;
  decoy.write("menu", "#!/bin/sh\necho decoy started\n");
  ::chmod(decoy.file("menu").c_str(), 0755);
  for (const bool writable : {true, false}) {
    SCOPED_TRACE(writable ? "writable" : "not writable");
    TempFolder work;
    work.write("menu", "#!/bin/sh\necho decoy started\n");
    ::chmod(work.file("menu").c_str(), 0755);
    ModeGuard guard{work.path()};
    if (!writable) ::chmod(work.path().c_str(), 0555);
    const RunResult run =
        run_in(work.path(),
               "PATH=\"" + decoy.path() + ":$PATH\"; " + (writable ? "" : unwritable_prefix()) + "exec \"$2\" 2>&1",
               package.surge());
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("menu started in " + work.path() + " with 0 arguments"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("decoy"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("surge: warning: the work folder cannot be written: " + work.path()) != std::string::npos,
              !writable)
        << run.output;
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(work.path()), std::filesystem::directory_iterator()), 1)
        << "only the decoy: the probe is gone";
  }
}

TEST(Launcher, SaysWhenTheMenuIsMissing) {
  const Package package(false);
  TempFolder work;
  const RunResult run = run_in(work.path(), "exec \"$2\" 2>&1", package.surge());
  EXPECT_EQ(run.status, 1) << run.output;
  EXPECT_NE(run.output.find("surge: the package's main program is missing: "), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("/lib/surge/menu"), std::string::npos) << run.output;
}

TEST(CommandLine, HelpOnStdoutErrorsOnStderrWithAFailureCode) {
  TempFolder work;
  const std::string surge = surge_testing::built_program("surge");
  struct Case {
    std::string args;
    int status;
    std::string out;  // a text on stdout
    std::string err;  // a text on stderr
  };
  const Case cases[] = {
      {"--help", 0, "Without a command, surge starts the package's screens", ""},
      {"--version", 0, "surge 1.", ""},
      {"plot --help", 0, "--size WxH                  the picture's width and height in pixels (default: 1200x750)",
       ""},
      {"frobnicate", 2, "", "surge: 'frobnicate' is not a surge command; 'surge --help' lists them"},
      {"--frobnicate", 2, "", "surge: The following argument was not expected: --frobnicate"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    const RunResult run = run_in(work.path(), "exec \"$2\" " + c.args + " 2>err", surge);
    const std::string err = work.read("err");
    EXPECT_EQ(run.status, c.status) << run.output << err;
    EXPECT_NE(run.output.find(c.out), std::string::npos) << run.output;
    EXPECT_NE(err.find(c.err), std::string::npos) << err;
    if (c.status != 0) {
      EXPECT_EQ(run.output, "");
    } else {
      EXPECT_EQ(err, "");
    }
  }
}

}  // namespace
