// surge solve, surge sweep and surge spice as a user runs them: the real
// surge command with the package's modal analysis and solver beside it,
// in a temporary folder holding copies of the shipped examples.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <thread>

#include "surge_run.h"

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

namespace fs = std::filesystem;
using cli_test::surge;
using surge_testing::TempFolder;

// The shipped examples, and their problem files, in a work folder.
void copy_examples(const TempFolder& work) {
  for (const auto& e : fs::directory_iterator(SURGE_SOURCE_DIR "/data"))
    if (e.path().filename() != "help.dat") fs::copy_file(e.path(), work.file(e.path().filename().string()));
}

std::string run_by_hand(const TempFolder& work, const std::string& folder, const std::vector<std::string>& programs) {
  surge_testing::RunOptions o;
  o.dir = work.file(folder);
  for (const std::string& p : programs) surge_testing::run({surge_testing::built_program(p)}, o);
  return work.read(folder + "/lresout.dat");
}

// A line the modal analysis refuses: the partial sum of row 1 of [C] is
// negative.
constexpr const char* kNonphysical = R"(
[line]
L_H_per_m = [[400e-9], [100e-9, 400e-9]]
C_F_per_m = [[100e-12], [-150e-12, 400e-12]]
length_mm = 1000
[time]
step_s = 1e-10
steps = 10
printout = 1
[end1]
conductor1 = { kind = "resistor", R = 50 }
conductor2 = { kind = "open" }
[end2]
conductor1 = { kind = "open" }
conductor2 = { kind = "open" }
)";

// The result is the solver's of the files the dialogue leaves: the saved
// report, time file and networks as they stand for ribbon; [L], [C] and
// the length of coupled in matrix.tmp, through the modal analysis.  No
// scratch folder is left, and result.csv is the CSV of that result.
TEST(SurgeSolve, WritesTheResultOfTheDialoguesFiles) {
  TempFolder work;
  copy_examples(work);
  fs::create_directories(work.file("byhand"));
  fs::copy_file(work.file("ribbon.ev3"), work.file("byhand/modan.tmp"));
  fs::copy_file(work.file("ribbon.tim"), work.file("byhand/time.tmp"));
  fs::copy_file(work.file("ribbon.nw3"), work.file("byhand/network.tmp"));
  const cli_test::SurgeRun r = surge(work.path(), {"solve", "ribbon.toml"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(work.read("ribbon/lresout.dat"), run_by_hand(work, "byhand", {"response"}));
  EXPECT_EQ(cli_test::names_in(work.file("ribbon")), (std::vector<std::string>{"lresout.dat", "result.csv"}));
  const cli_test::SurgeRun csv = surge(work.path(), {"csv", "ribbon/lresout.dat"});
  EXPECT_EQ(work.read("ribbon/result.csv"), csv.out);
  // The picture of surge plot, beside.
  const cli_test::SurgeRun plotted = surge(work.path(), {"solve", "ribbon.toml", "-o", "p", "--plot", "p/ribbon.svg"});
  ASSERT_EQ(plotted.status, 0) << plotted.err;
  EXPECT_NE(work.read("p/ribbon.svg").find("v2 end 1"), std::string::npos);
  EXPECT_EQ(work.read("p/lresout.dat"), work.read("ribbon/lresout.dat"));

  fs::create_directories(work.file("coupled-hand"));
  work.write("coupled-hand/matrix.tmp",
             "2\r\n\r\n 2.50000000e-007  5.00000000e-008\r\n 5.00000000e-008  2.50000000e-007\r\n\r\n"
             " 1.00000000e-010 -2.00000000e-011\r\n-2.00000000e-011  1.00000000e-010\r\n\r\n  1.50000000\r\n");
  fs::copy_file(work.file("fast.tim"), work.file("coupled-hand/time.tmp"));
  fs::copy_file(work.file("pulse.nw2"), work.file("coupled-hand/network.tmp"));
  surge_testing::RunOptions o;
  o.dir = work.file("coupled-hand");
  surge_testing::run({surge_testing::built_program("modan")}, o);
  fs::copy_file(work.file("coupled-hand/modan.dat"), work.file("coupled-hand/modan.tmp"));
  const std::string expected = run_by_hand(work, "coupled-hand", {"response"});
  ASSERT_EQ(surge(work.path(), {"solve", "coupled.toml", "-o", "out/c"}).status, 0);
  EXPECT_EQ(work.read("out/c/lresout.dat"), expected);
}

// A problem that cannot run says why and writes nothing; a problem the
// modal analysis refuses leaves the solver's lresout.dat, which says so
// too, and no result.csv.
TEST(SurgeSolve, RefusesWithAMessage) {
  TempFolder work;
  copy_examples(work);
  cli_test::SurgeRun r = surge(work.path(), {"solve", "none.toml"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "surge solve: there is no problem file none.toml\n");
  work.write("bad.toml", "line = \"ribbon.ev3\"\ntime = \"ribbon.tim\"\nnetworks = \"matched.nw1\"\n");
  r = surge(work.path(), {"solve", "bad.toml"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("bad.toml:3: networks: \"matched.nw1\" is not a networks file of 3 conductors"),
            std::string::npos)
      << r.err;
  EXPECT_FALSE(fs::exists(work.file("bad")));

  work.write("nonphysical.toml", kNonphysical);
  r = surge(work.path(), {"solve", "nonphysical.toml"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("the modal analysis refused the line: NONPHYSICAL MATRIX [L] OR [C]"), std::string::npos)
      << r.err;
  EXPECT_NE(work.read("nonphysical/lresout.dat").find("RESPONSE CANNOT BE EVALUATED"), std::string::npos);
  EXPECT_EQ(cli_test::names_in(work.file("nonphysical")), std::vector<std::string>{"lresout.dat"});
}

// The first block of indented lines of the README after the text
// `after`, without their indent, as lines each ending in a line end.
std::string readme_block(const std::string& readme, const std::string& after) {
  std::size_t pos = readme.find(after);
  if (pos == std::string::npos) return "";
  pos = readme.find("\n\n    ", pos);
  if (pos == std::string::npos) return "";
  pos += 2;
  std::string block;
  while (pos < readme.size()) {
    const std::size_t end = readme.find('\n', pos);
    const std::string line = readme.substr(pos, end - pos);
    if (!line.empty() && !line.starts_with("    ")) break;
    block += (line.empty() ? line : line.substr(4)) + "\n";
    pos = end == std::string::npos ? readme.size() : end + 1;
  }
  while (block.ends_with("\n\n")) block.pop_back();
  return block;
}

// The README's inline problem file runs as "Problems as files" shows it,
// and so does each element kind it lists in place of the last element;
// with an inductor of R = 2e7 the problem is refused with the message it
// shows.
TEST(SurgeSolve, TheReadmesProblemRunsAsShown) {
  TempFolder work;
  copy_examples(work);
  std::ifstream file(SURGE_SOURCE_DIR "/README.md");
  std::stringstream text;
  text << file.rdbuf();
  const std::string readme = text.str().substr(text.str().find("## Problems as files"));
  const std::string problem = readme_block(readme, "or holds the same values inline");
  ASSERT_NE(problem.find("[end2]"), std::string::npos) << problem;
  work.write("p.toml", problem);
  cli_test::SurgeRun r = surge(work.path(), {"solve", "p.toml"});
  EXPECT_EQ(r.status, 0) << r.err;

  const std::string kinds = readme_block(readme, "The element kinds, each with the values");
  const std::regex element(R"(\{ kind = [^}]*\})");
  const std::size_t last = problem.rfind("\nconductor3 = ") + 1;
  const std::size_t last_end = problem.find('\n', last);
  int tried = 0;
  for (auto it = std::sregex_iterator(kinds.begin(), kinds.end(), element); it != std::sregex_iterator(); ++it) {
    work.write("k.toml", problem.substr(0, last) + "conductor3 = " + it->str() + problem.substr(last_end));
    r = surge(work.path(), {"solve", "k.toml"});
    EXPECT_EQ(r.status, 0) << it->str() << ": " << r.err;
    ++tried;
  }
  EXPECT_EQ(tried, 10) << kinds;

  const std::string shown = readme_block(readme, "before anything runs");
  work.write("p.toml", std::regex_replace(problem, std::regex(R"((kind = "inductor"[^}]*R = )[0-9.e+-]+)"), "$012e7"));
  r = surge(work.path(), {"solve", "p.toml"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, shown);
}

constexpr const char* kMatchedSweep = R"(
problem = "matched.toml"
[[vary]]
what = "end2.conductor1.R"
values = [25, 50, 100]
[[vary]]
what = "line.length_mm"
values = [500, 1000]
)";

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> out;
  std::size_t pos = 0;
  while (pos < text.size()) {
    const std::size_t end = text.find('\n', pos);
    out.push_back(text.substr(pos, end - pos));
    pos = end == std::string::npos ? text.size() : end + 1;
  }
  return out;
}

fs::file_time_type modified(const TempFolder& work, const std::string& name) {
  return fs::last_write_time(work.file(name));
}

// A time long before any run of a test: a result dated so and still so
// dated afterwards was not written again.
const fs::file_time_type kLongAgo = fs::file_time_type::clock::now() - std::chrono::hours(24 * 365);

void date_long_ago(const fs::path& file) { fs::last_write_time(file, kLongAgo); }

// Six cases of the matched line, three at once: one row each in case
// order, the matched end (50 ohm) gets the halved step.  Run again,
// nothing runs again; a case whose marker or result went missing runs
// again, the others stay as they are.
TEST(SurgeSweep, RunsEveryCaseOnceAndGoesOnWhereItStopped) {
  TempFolder work;
  copy_examples(work);
  work.write("m.toml", kMatchedSweep);
  cli_test::SurgeRun r = surge(work.path(), {"sweep", "m.toml", "-j", "3"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "") << "no progress bar off a terminal";
  const std::string summary = work.read("m/summary.csv");
  const std::vector<std::string> rows = lines_of(summary);
  ASSERT_EQ(rows.size(), 7u) << summary;
  EXPECT_EQ(
      rows[0],
      "case,end2.conductor1.R,line.length_mm,peak_v1_end1_V,tpeak_v1_end1_s,peak_v1_end2_V,tpeak_v1_end2_s,error");
  EXPECT_EQ(rows[1].substr(0, 10), "1,25,500,5");
  EXPECT_EQ(rows[3], "3,50,500,5.0000E-01,1.00000E-09,5.0000E-01,3.60000E-09,");
  EXPECT_EQ(rows[4], "4,50,1000,5.0000E-01,1.00000E-09,5.0000E-01,6.00000E-09,");
  for (int c = 1; c <= 6; ++c) EXPECT_TRUE(fs::exists(work.file("m/case-000" + std::to_string(c) + "/lresout.dat")));

  date_long_ago(work.file("m/case-0002/lresout.dat"));
  date_long_ago(work.file("m/case-0005/lresout.dat"));
  r = surge(work.path(), {"sweep", "m.toml"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(work.read("m/summary.csv"), summary);
  EXPECT_EQ(modified(work, "m/case-0002/lresout.dat"), kLongAgo) << "a done case ran again";

  fs::remove(work.file("m/case-0002/case.done"));
  work.write("m/case-0004/lresout.dat", "cut");
  r = surge(work.path(), {"sweep", "m.toml"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(work.read("m/summary.csv"), summary);
  EXPECT_NE(modified(work, "m/case-0002/lresout.dat"), kLongAgo) << "a half-done case was taken as done";
  EXPECT_NE(work.read("m/case-0004/lresout.dat"), "cut");
  EXPECT_EQ(modified(work, "m/case-0005/lresout.dat"), kLongAgo);
}

// A case that fails is a row with its error, and the sweep goes on to the
// end: here the modal analysis refuses the line of every case.
TEST(SurgeSweep, AFailedCaseIsARowWithItsError) {
  TempFolder work;
  copy_examples(work);
  work.write("bad.toml", kNonphysical);
  work.write("s.toml", "problem = \"bad.toml\"\n[[vary]]\nwhat = \"line.length_mm\"\nvalues = [100, 200]\n");
  const cli_test::SurgeRun r = surge(work.path(), {"sweep", "s.toml"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("2 of 2 cases failed; their rows in s/summary.csv say why"), std::string::npos) << r.err;
  const std::vector<std::string> rows = lines_of(work.read("s/summary.csv"));
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[2], "2,200,,,,,,,,,the modal analysis refused the line: NONPHYSICAL MATRIX [L] OR [C]");
}

// A case whose programs could not run is a row saying so, and it is run
// again the next time: here surge stands alone in a folder of its own,
// without the modal analysis and the solver beside it.
TEST(SurgeSweep, ACaseThatCouldNotRunIsRunAgain) {
  TempFolder work;
  copy_examples(work);
  work.write("m.toml", kMatchedSweep);
  fs::create_directories(work.file("alone"));
  fs::copy_file(surge_testing::built_program("surge"), work.file("alone/surge"));
  surge_testing::RunOptions o;
  o.dir = work.path();
  o.with_errors = true;
  const surge_testing::RunResult alone = surge_testing::run({work.file("alone/surge"), "sweep", "m.toml"}, o);
  EXPECT_EQ(alone.status, 1) << alone.output;
  const std::vector<std::string> rows = lines_of(work.read("m/summary.csv"));
  ASSERT_EQ(rows.size(), 7u);
  EXPECT_NE(rows[1].find(",the program modan is not beside " + work.file("alone") + "/surge"), std::string::npos)
      << rows[1];
  EXPECT_FALSE(fs::exists(work.file("m/case-0001/case.done")));
  const cli_test::SurgeRun r = surge(work.path(), {"sweep", "m.toml"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(lines_of(work.read("m/summary.csv"))[3], "3,50,500,5.0000E-01,1.00000E-09,5.0000E-01,3.60000E-09,");
}

// Bad sweeps and shards are refused before anything runs.
TEST(SurgeSweep, RefusesBadAsksAndRunsNothing) {
  TempFolder work;
  copy_examples(work);
  work.write("m.toml", kMatchedSweep);
  cli_test::SurgeRun r = surge(work.path(), {"sweep", "m.toml", "--shard", "4/3"});
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("--shard 4/3: shard 4 is beyond 1 to 3"), std::string::npos) << r.err;
  work.write("v.toml", "problem = \"matched.toml\"\n[[vary]]\nwhat = \"end2.conductor1.R\"\nvalues = [50, -1]\n");
  r = surge(work.path(), {"sweep", "v.toml"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("v.toml:2: [[vary]] 1 values[2]: end2.conductor1.R = -1"), std::string::npos) << r.err;
  r = surge(work.path(), {"sweep"});
  EXPECT_EQ(r.status, 2);
  EXPECT_FALSE(fs::exists(work.file("m")) || fs::exists(work.file("m-4-of-3")) || fs::exists(work.file("v")));
}

// A long sweep of a large line keeps to little memory: the working files
// of its cases are made as each case runs, not kept for every case (the
// bus's 20000 cases took some 130 MB so).  Here one case of a shard runs
// in a 64 MB address space.
TEST(SurgeSweep, ALongSweepOfALargeLineKeepsToLittleMemory) {
  if (kSanitized) GTEST_SKIP() << "the sanitizers' shadow memory does not fit a small address space";
  TempFolder work;
  copy_examples(work);
  work.write("big.toml",
             "problem = \"bus.toml\"\n[[vary]]\nwhat = \"end2.conductor4.C\"\nfrom = 1e-12\nto = 1e-10\ncount = 200\n"
             "scale = \"log\"\n[[vary]]\nwhat = \"end1.conductor4.R\"\nfrom = 10\nto = 100\ncount = 100\n");
  surge_testing::RunOptions o;
  o.dir = work.path();
  o.with_errors = true;
  o.memory_kib = 64 * 1024;
  const surge_testing::RunResult r = surge_testing::run(
      {surge_testing::built_program("surge"), "sweep", "big.toml", "--shard", "1/20000", "-j", "1"}, o);
  ASSERT_EQ(r.status, 0) << r.output;
  const std::vector<std::string> rows = lines_of(work.read("big-1-of-20000/summary.csv"));
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_TRUE(rows[1].starts_with("1,1e-12,10,")) << rows[1];
  EXPECT_TRUE(rows[1].ends_with(",")) << rows[1];
}

// Three shards through GNU parallel on this machine, merged: the summary
// a single run writes, byte for byte.
TEST(SurgeSweep, ShardsThroughGnuParallelMergeIntoTheSingleRunsSummary) {
  TempFolder work;
  copy_examples(work);
  work.write("m.toml", kMatchedSweep);
  ASSERT_EQ(surge(work.path(), {"sweep", "m.toml", "-o", "single"}).status, 0);
  surge_testing::RunOptions o;
  o.dir = work.path();
  o.with_errors = true;
  const surge_testing::RunResult p =
      surge_testing::run({"parallel", "--will-cite", "--halt", "now,fail=1", surge_testing::built_program("surge"),
                          "sweep", "m.toml", "-j", "1", "--shard", "{}/3", "-o", "shard-{}", ":::", "1", "2", "3"},
                         o);
  ASSERT_EQ(p.status, 0) << p.output;
  const cli_test::SurgeRun r = surge(work.path(), {"sweep", "merge", "-o", "merged", "shard-3", "shard-1", "shard-2"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(work.read("merged/summary.csv"), work.read("single/summary.csv"));
  EXPECT_EQ(lines_of(work.read("shard-2/summary.csv")).size(), 3u) << "cases 2 and 5";
  const cli_test::SurgeRun lacking = surge(work.path(), {"sweep", "merge", "-o", "part", "shard-1", "shard-3"});
  EXPECT_EQ(lacking.status, 1);
  EXPECT_NE(lacking.err.find("missing shards 2/3"), std::string::npos) << lacking.err;
}

// The case folders of a sweep that hold a done case's marker.
std::vector<fs::path> done_cases(const std::string& folder) {
  std::vector<fs::path> done;
  std::error_code ec;
  for (fs::directory_iterator e(folder, ec), end; !ec && e != end; e.increment(ec))
    if (fs::exists(e->path() / "case.done")) done.push_back(e->path());
  return done;
}

// Ctrl-C in the middle of a sweep: the programs and the sweep end, the
// cases done are kept and nothing is claimed for the others (nor the
// summary of another sweep left in the folder); the same command then
// runs only what is left, to the summary an uninterrupted run writes.
TEST(SurgeSweep, AnInterruptedSweepGoesOnWhereItStopped) {
  TempFolder work;
  copy_examples(work);
  work.write("other.toml", "problem = \"ribbon.toml\"\n[[vary]]\nwhat = \"end2.conductor2.R\"\nvalues = [50]\n");
  ASSERT_EQ(surge(work.path(), {"sweep", "other.toml"}).status, 0);
  fs::create_directories(work.file("long"));
  for (const char* f : {"summary.csv", "sweep-shard.txt"})
    fs::copy_file(work.file("other/") + f, work.file("long/") + f);
  work.write("long.toml",
             "problem = \"ribbon.toml\"\n[[vary]]\nwhat = \"end2.conductor2.R\"\nfrom = 10\nto = 1000\n"
             "count = 400\n");
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    ::setpgid(0, 0);
    if (::chdir(work.path().c_str()) != 0 || !std::freopen("err.txt", "w", stderr)) ::_exit(126);
    const std::string surge_path = surge_testing::built_program("surge");
    ::execl(surge_path.c_str(), "surge", "sweep", "long.toml", "-j", "2", static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::setpgid(pid, pid);
  // Interrupted once three cases are done (whichever: with two at a time
  // the third may end before the second), as Ctrl-C interrupts the
  // terminal's process group.
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (done_cases(work.file("long")).size() < 3 && std::chrono::steady_clock::now() < give_up)
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  ::kill(-pid, SIGINT);
  const int status = surge_testing::wait_for_child(pid, "surge sweep");
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 130);
  EXPECT_EQ(work.read("err.txt"),
            "surge sweep: interrupted: the cases done are kept in long; the same command goes on with the others\n");
  EXPECT_FALSE(fs::exists(work.file("long/summary.csv"))) << "the other sweep's summary stands for this one";
  const std::vector<fs::path> done = done_cases(work.file("long"));
  for (const fs::path& c : done) {
    ASSERT_TRUE(fs::exists(c / "lresout.dat")) << c;
    date_long_ago(c / "lresout.dat");
  }
  EXPECT_GE(done.size(), 3u) << "cases done before the interrupt were lost";
  EXPECT_LT(done.size(), 400u) << "the interrupt came too late to stop anything";

  const cli_test::SurgeRun r = surge(work.path(), {"sweep", "long.toml"});
  ASSERT_EQ(r.status, 0) << r.err;
  for (const auto& e : fs::directory_iterator(work.file("long")))
    EXPECT_TRUE(!e.is_directory() || fs::exists(e.path() / "case.done")) << e.path();
  for (const fs::path& c : done) EXPECT_EQ(fs::last_write_time(c / "lresout.dat"), kLongAgo) << c << " was run again";
  ASSERT_EQ(surge(work.path(), {"sweep", "long.toml", "-o", "whole"}).status, 0);
  EXPECT_EQ(work.read("long/summary.csv"), work.read("whole/summary.csv"));
}

// A case whose solver has run to its end when the interrupt comes is kept
// as done: here the solver beside surge is a stand-in that leaves a result
// of the matched line and then interrupts surge itself, once per case.
TEST(SurgeSweep, ACaseDoneAsTheInterruptComesIsKept) {
  TempFolder work;
  copy_examples(work);
  TempFolder result;
  cli_test::solve_example(result, "matched", "1");
  fs::create_directories(work.file("alone"));
  fs::copy_file(surge_testing::built_program("surge"), work.file("alone/surge"));
  work.write("alone/response", "#!/bin/sh\ncp '" + result.file("lresout.dat") + "' lresout.dat && kill -INT $PPID\n");
  fs::permissions(work.file("alone/response"), fs::perms::owner_all);
  work.write("saved.toml", "line = \"matched.ev1\"\ntime = \"matched.tim\"\nnetworks = \"matched.nw1\"\n");
  work.write("s.toml",
             "problem = \"saved.toml\"\n[[vary]]\nwhat = \"end2.conductor1.R\"\nfrom = 10\nto = 100\ncount = 10\n");
  surge_testing::RunOptions o;
  o.dir = work.path();
  o.with_errors = true;
  const surge_testing::RunResult r = surge_testing::run({work.file("alone/surge"), "sweep", "s.toml", "-j", "1"}, o);
  EXPECT_EQ(r.status, 130) << r.output;
  for (const auto& e : fs::directory_iterator(work.file("s")))
    if (fs::exists(e.path() / "lresout.dat"))
      EXPECT_TRUE(fs::exists(e.path() / "case.done")) << e.path() << ": its whole result was dropped";
  EXPECT_TRUE(fs::exists(work.file("s/case-0001/case.done")));
}

// The line of a saved report, and of a line file with its length, as a
// subcircuit; a problem as a deck; faults said.
TEST(SurgeSpice, WritesTheSubcircuitAndTheDeck) {
  TempFolder work;
  copy_examples(work);
  cli_test::SurgeRun r = surge(work.path(), {"spice", "ribbon.ev3"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("\n.subckt ribbon end1_1 end1_2 end1_3 end2_1 end2_2 end2_3 ref\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("\n.ends ribbon\n"), std::string::npos);
  r = surge(work.path(), {"spice", "coupled.lc2", "--length-mm", "1500", "--name", "pair", "-o", "pair.lib"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(work.read("pair.lib").find(".subckt pair end1_1 end1_2 end2_1 end2_2 ref\n"), std::string::npos);
  EXPECT_NE(work.read("pair.lib").find("TD=7.34846922834953e-09"), std::string::npos) << work.read("pair.lib");
  r = surge(work.path(), {"spice", "bus.toml", "--deck", "-o", "bus.cir"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(work.read("bus.cir").find("\nX1 end1_1 end1_2"), std::string::npos);
  EXPECT_NE(work.read("bus.cir").find("\nBn2_5 end2_5 0 I=pwl(V(end2_5),"), std::string::npos);

  r = surge(work.path(), {"spice", "coupled.lc2"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("length_mm: missing: a line file needs the line's length"), std::string::npos) << r.err;
  r = surge(work.path(), {"spice", "ribbon.ev3", "--deck"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("--deck writes a problem file's deck"), std::string::npos) << r.err;
  r = surge(work.path(), {"spice", "ribbon.ev3", "-o", "no/such/folder/x.lib"});
  EXPECT_EQ(r.status, 1);
}

}  // namespace
