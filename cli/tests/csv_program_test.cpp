// surge csv on the solver's real results, read back by Python's csv
// module, and on input it must refuse.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "surge_run.h"

namespace {

using cli_test::names_in;
using cli_test::solve_example;
using cli_test::surge;
using surge_testing::TempFolder;

// Reads lresout.dat by its own columns and the CSV through Python's csv
// module and compares them: the header row, one row per printed time,
// every number equal as a number and as a text, every printed time the
// header announces.  Prints "ok N conductors".
const char* kCompare = R"(
import csv, sys
result, table = sys.argv[1], sys.argv[2]
lines = open(result, encoding='cp437', newline='').read().split('\r\n')
n = int(next(l for l in lines if 'LINE HAS' in l)[22:25])
def fields(line):
    return [line[12 * j:12 * j + 12].strip() for j in range(n)]
expected = []
for k, line in enumerate(lines):
    if 'LINE VOLTAGES (V)' in line:
        c = next(m for m in range(k, len(lines)) if 'LINE CURRENTS (A)' in lines[m])
        time = lines[k + 1].split()[1]
        expected.append([time] + fields(lines[k + 3]) + fields(lines[k + 4]) + fields(lines[c + 2]) + fields(lines[c + 3]))
with open(table, newline='', encoding='utf-8') as f:
    rows = list(csv.reader(f))
header = ['t_s'] + ['%s%d_end%d_%s' % (q, j, e, u) for q, u in (('v', 'V'), ('i', 'A')) for e in (1, 2) for j in range(1, n + 1)]
assert rows[0] == header, rows[0]
assert rows[1:] == expected, 'rows differ'
assert all(float(a) == float(b) for r, s in zip(rows[1:], expected) for a, b in zip(r, s))
steps = int(next(l for l in lines if 'TIME STEP' in l)[40:46])
interval = int(next(l for l in lines if 'PRINTOUT MADE' in l)[26:31])
assert len(rows) - 1 == steps // interval + 1, 'not every printed time'
print('ok', n, 'conductors')
)";

// Solves three examples with 3, 9 and 1 conductors and checks each table twice: as bytes, file
// against standard output, and as values, through the Python script.
TEST(SurgeCsv, TheExamplesReadBackByPythonsCsvModule) {
  struct Case {
    const char* example;
    const char* digit;
    const char* shape;  // rows and columns
  };
  for (const Case& c :
       {Case{"ribbon", "3", "ok 201 13"}, Case{"bus", "9", "ok 201 37"}, Case{"matched", "1", "ok 101 5"}}) {
    SCOPED_TRACE(c.example);
    TempFolder work;
    solve_example(work, c.example, c.digit);
    work.write("compare.py", kCompare);
    // To a file, and the same bytes on standard output.
    const cli_test::SurgeRun to_file = surge(work.path(), {"csv", "-o", "table.csv"});
    EXPECT_EQ(to_file.status, 0) << to_file.err;
    // With -o the table goes to the file alone, so standard output must stay empty.
    EXPECT_EQ(to_file.out, "");
    EXPECT_EQ(to_file.err, "");
    // This call names lresout.dat while the one above gave no input. Equal bytes therefore also
    // show that lresout.dat is the default.
    const cli_test::SurgeRun to_stdout = surge(work.path(), {"csv", "lresout.dat"});
    EXPECT_EQ(to_stdout.status, 0) << to_stdout.err;
    EXPECT_EQ(to_stdout.out, work.read("table.csv"));
    surge_testing::RunOptions o;
    o.dir = work.path();
    o.with_errors = true;
    const surge_testing::RunResult py = surge_testing::run({"python3", "compare.py", "lresout.dat", "table.csv"}, o);
    // The script prints this line after its last assertion, so the match stands for all of its
    // checks. The digit doubles as the number of conductors.
    EXPECT_EQ(py.output, std::string("ok ") + c.digit + " conductors\n");
  }
}

// A result that is marked or incomplete is still converted with status 0; the user learns of the
// trouble from a warning on stderr. Both variants are made by editing the text of one solved
// result.
TEST(SurgeCsv, SaysWhenAResultIsMarkedOrCutShort) {
  TempFolder work;
  // 400 steps of 50 ps printed every other one: 201 printed times.
  solve_example(work, "ribbon", "3", "5.00000000e-011\r\n    400\r\n      2\r\n");
  const std::string whole = work.read("lresout.dat");
  // The solver's mark, as it writes it after the header.
  std::string marked = whole;
  // Finds the end of the "PRINTOUT MADE" line; the + 2 steps over its CR LF, so the mark is
  // inserted at the start of the next line.
  const std::size_t after = marked.find("\r\n", marked.find("PRINTOUT MADE")) + 2;
  marked.insert(after,
                " ACCURACY LIMITED: THE RESULTS ASK FOR 5000 INTERNAL STEPS PER TIME STEP,\r\n"
                " AND HALF AS MANY CHANGE THEM BY 1.2000E-04 OF THEIR PEAK\r\n");
  work.write("marked.out", marked);
  // Cut inside its 101st printed time.
  std::size_t cut = 0;
  // Each search starts one past the last match, otherwise it would find the same heading again.
  // After 101 passes cut is where the 101st heading starts, with 100 whole printed times before
  // it.
  for (int k = 0; k < 101; ++k) cut = whole.find("LINE VOLTAGES (V)", cut + 1);
  work.write("cut.out", whole.substr(0, cut + 100));

  const cli_test::SurgeRun m = surge(work.path(), {"csv", "marked.out", "-o", "marked.csv"});
  EXPECT_EQ(m.status, 0);
  // The mark's two lines come back as one: the leading spaces and the line break are gone, and a
  // single space joins the parts.
  EXPECT_EQ(m.err,
            "surge csv: warning: marked.out: ACCURACY LIMITED: THE RESULTS ASK FOR 5000 INTERNAL STEPS PER TIME "
            "STEP, AND HALF AS MANY CHANGE THEM BY 1.2000E-04 OF THEIR PEAK\n");
  // The mark must change only stderr: the table equals the one from the unmarked result.
  EXPECT_EQ(work.read("marked.csv"), surge(work.path(), {"csv"}).out);

  const cli_test::SurgeRun c = surge(work.path(), {"csv", "cut.out"});
  EXPECT_EQ(c.status, 0);
  // The last whole time follows from the steps above: printed times lie 2 x 50 ps = 100 ps apart
  // and start at 0, so the 100th is 99 x 100 ps = 9.9 ns.
  EXPECT_NE(c.err.find("surge csv: warning: cut.out: the result is cut short: it holds 100 of the 201 printed times "
                       "its header announces, up to t = 9.90000E-09 s"),
            std::string::npos)
      << c.err;
  const std::string all = surge(work.path(), {"csv"}).out;
  std::size_t end = 0;
  // 101 passes take the header line and 100 rows; end is left one past the newline of the last of
  // them.
  for (int row = 0; row < 101; ++row) end = all.find('\n', end) + 1;
  EXPECT_EQ(c.out, all.substr(0, end)) << "the header and the 100 whole printed times";
}

// Runs a table of refused calls in one folder and checks after each that the status and message
// fit and that no file has appeared, gone or changed.
TEST(SurgeCsv, RefusesWhatItCannotUseAndLeavesNothingUnderTheOutputName) {
  TempFolder work;
  solve_example(work, "ribbon", "3");
  // Several cases write to this name, so its unchanged text shows that a refused call does not
  // truncate or replace an existing output.
  work.write("old.csv", "what was there\n");
  work.write("notes.txt", "a text that is no result\r\n");
  std::filesystem::create_directory(work.file("locked"));
  ::chmod(work.file("locked").c_str(), 0555);
  // The solver's report of a run without its network file.
  TempFolder failed;
  // Only two of the solver's input files are copied. Without network.tmp the solver writes an
  // lresout.dat that holds its complaint and no results, which becomes failed.out.
  failed.write("modan.tmp", work.read("modan.tmp"));
  failed.write("time.tmp", work.read("time.tmp"));
  surge_testing::RunOptions o;
  o.dir = failed.path();
  surge_testing::run({surge_testing::built_program("response")}, o);
  work.write("failed.out", failed.read("lresout.dat"));

  struct Case {
    std::vector<std::string> args;
    int status;
    std::string err;
  };
  const bool root = ::geteuid() == 0;  // whom the permission bits do not stop
  // Status 1 is for input or output that cannot be used, 2 for a command line the parser rejects.
  // Each err is the beginning of the message; "cannot write locked" stops early and leaves the
  // reason that follows open.
  const Case cases[] = {
      {{"csv", "missing.out", "-o", "old.csv"}, 1, "surge csv: there is no file missing.out\n"},
      {{"csv", "notes.txt", "-o", "old.csv"},
       1,
       "surge csv: notes.txt is not a result: it lacks the solver's header lines (\"LINE HAS\", \"TIME STEP\", "
       "\"PRINTOUT MADE\") or their values\n"},
      {{"csv", "failed.out", "-o", "old.csv"},
       1,
       "surge csv: failed.out is not a result: the solver computed nothing: THE FILE NETWORK.TMP CANNOT BE READ\n"},
      {{"csv", "locked", "-o", "old.csv"}, 1, "surge csv: locked is a folder, not a result\n"},
      {{"csv", "-o", "no/such/folder.csv"},
       1,
       "surge csv: cannot write no/such/folder.csv (No such file or directory)\n"},
      {{"csv", "-o", "locked"}, 1, "surge csv: cannot write locked"},
      {{"csv", "lresout.dat", "-o", "LRESOUT.DAT"},
       1,
       "surge csv: -o LRESOUT.DAT would replace the result lresout.dat itself: name another file\n"},
      {{"csv", "--frobnicate"}, 2, "surge csv: The following argument was not expected: --frobnicate\n"},
      {{"csv", "a.out", "b.out"}, 2, "surge csv: The following argument was not expected: b.out\n"},
  };
  // Taken after all the files above are in place, so that any later difference, a leftover
  // temporary file included, comes from a refused call.
  const std::vector<std::string> before = names_in(work.path());
  const std::string result = work.read("lresout.dat");
  for (const Case& c : cases) {
    // Uses the second argument as the label, so every case needs at least two.
    SCOPED_TRACE(c.args[1]);
    const cli_test::SurgeRun r = surge(work.path(), c.args);
    EXPECT_EQ(r.status, c.status);
    // Compares from the first character, so nothing may come before the message. If the real text
    // is shorter than expected, substr() returns what there is and the comparison fails.
    EXPECT_EQ(r.err.substr(0, c.err.size()), c.err) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(work.read("old.csv"), "what was there\n");
    EXPECT_EQ(work.read("lresout.dat"), result);
    // Also covers LRESOUT.DAT: where file names are case-sensitive that would be a new file, and
    // it must not appear.
    EXPECT_EQ(names_in(work.path()), before);
  }
  // Kept out of the table because root could write into the folder in spite of its mode, and the
  // call would then succeed.
  if (!root) {
    const cli_test::SurgeRun r = surge(work.path(), {"csv", "-o", "locked/table.csv"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "surge csv: cannot write locked/table.csv (Permission denied)\n");
  }
  ::chmod(work.file("locked").c_str(), 0755);
}

}  // namespace
