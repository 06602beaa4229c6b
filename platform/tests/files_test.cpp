/*
 * Checks the platform's file functions on a real folder: DOS wildcards, names looked up without
 * regard to case, and files replaced as a whole or not at all. A test typically fills a
 * TempFolder, enters it through InFolder so that relative names resolve there, calls a function
 * and lists the folder to catch stray entries. It needs a case-sensitive file system, since some
 * folders hold names that differ only in case. The BothWays tests run once for each way of
 * writing, chosen by an environment variable. Where a writer has to die, a forked child does the
 * writing and the parent judges its wait status and what it left behind.
 */
#include "platform/files.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "testing/run_program.h"
#include "testing/temp_folder.h"

namespace {

using surge_testing::InFolder;
using surge_testing::TempFolder;

TEST(WildcardMatch, DosRules) {
  struct Case {
    const char* pattern;
    const char* name;
    bool match;
  };
  // Many rows are near misses. Against *.lc3, line.lc31 is one character too long, line.lc one too
  // short, and lc3 lacks the dot. In ?b*.d?t the first ? must take a character, so xbyz.dat
  // matches with x and b.dat fails, while the ? just before the dot in a?.txt may take none.
  const Case cases[] = {
      {"*.lc3", "line.lc3", true},
      {"*.lc3", "LINE.LC3", true},
      {"*.LC3", "line.lc3", true},
      {"*.lc3", "line.lc31", false},
      {"*.lc3", "line.lc", false},
      {"*.lc3", "lc3", false},
      {"*.lc3", "a.b.lc3", true},
      {"*.tim", "x.tim.bak", false},
      {"*.*", "noext", true},
      {"*.*", "a.b", true},
      {"*", "anything.at.all", true},
      {"a?.txt", "ab.txt", true},
      {"a?.txt", "a.txt", true},  // a trailing ? also matches nothing
      {"a?.txt", "abc.txt", false},
      {"?b*.d?t", "xbyz.dat", true},
      {"?b*.d?t", "b.dat", false},
      {"modan.dat", "MODAN.DAT", true},
      {"modan.dat", "modan.da", false},
      {"", "", true},
      {"", "a", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(platform::wildcard_match(c.pattern, c.name), c.match) << c.pattern << " vs " << c.name;
}

TEST(FindFiles, OrdinaryFilesOnlyWhateverTheCase) {
  TempFolder dir;
  dir.write("one.lc3", "1");
  dir.write("TWO.LC3", "2");
  dir.write("three.lc2", "3");
  // This name fits *.lc3 as text, so its absence from the result shows that a leading dot keeps a
  // file out.
  dir.write(".hidden.lc3", "h");
  // From here on the names fit but the kinds differ. Only filelink.lc3 counts, because its target
  // is an ordinary file; a folder, a link to a folder, a link to nothing and a pipe are left out.
  std::filesystem::create_directory(dir.file("folder.lc3"));
  std::filesystem::create_directory_symlink(dir.file("folder.lc3"), dir.file("dirlink.lc3"));
  std::filesystem::create_symlink(dir.file("one.lc3"), dir.file("filelink.lc3"));
  std::filesystem::create_symlink(dir.file("missing"), dir.file("dangling.lc3"));
  ::mkfifo(dir.file("pipe.lc3").c_str(), 0600);

  InFolder in(dir.path());
  std::vector<std::string> got = platform::find_files("*.lc3");
  // The search promises no sorted order, so the result is sorted for the comparison; capitals come
  // before small letters.
  std::sort(got.begin(), got.end());
  EXPECT_EQ(got, (std::vector<std::string>{"TWO.LC3", "filelink.lc3", "one.lc3"}));
  EXPECT_TRUE(platform::find_files("*.nw3").empty());
}

TEST(FindFiles, KeepsDirectoryOrder) {
  TempFolder dir;
  for (const char* n : {"c.tim", "a.tim", "b.tim", "d.tim"}) dir.write(n, "x");
  InFolder in(dir.path());
  // The order depends on the file system, so the expected list is read from the folder itself. All
  // four names fit *.tim, which lets the two lists be compared whole.
  std::vector<std::string> order;
  for (const auto& e : std::filesystem::directory_iterator(".")) order.push_back(e.path().filename().string());
  EXPECT_EQ(platform::find_files("*.tim"), order);
}

TEST(ResolveName, ExactFirstThenAnyCase) {
  TempFolder dir;
  dir.write("matrix.tmp", "lower");
  dir.write("Config.Dat", "mixed");
  InFolder in(dir.path());
  EXPECT_EQ(platform::resolve_name("matrix.tmp"), "matrix.tmp");
  // Without an exact match the result is the spelling on disk, not the one asked for, and an empty
  // string means that nothing was found.
  EXPECT_EQ(platform::resolve_name("MATRIX.TMP"), "matrix.tmp");
  EXPECT_EQ(platform::resolve_name("config.dat"), "Config.Dat");
  EXPECT_EQ(platform::resolve_name("missing.dat"), "");
  EXPECT_EQ(platform::resolve_name(""), "");

  std::string text;
  // This read also gives the buffer the contents that the failing read below must not touch.
  ASSERT_TRUE(platform::read_whole_file("CONFIG.DAT", text));
  EXPECT_EQ(text, "mixed");
  EXPECT_FALSE(platform::read_whole_file("nothere.dat", text));
  EXPECT_EQ(text, "mixed") << "a failed read leaves the buffer alone";
}

TEST(SameName, EqualWithoutRegardToCase) {
  EXPECT_TRUE(platform::same_name("matrix.tmp", "MATRIX.TMP"));
  EXPECT_TRUE(platform::same_name("Config.Dat", "cONFIG.dAT"));
  EXPECT_TRUE(platform::same_name("", ""));
  // The shorter name is a prefix of the longer one, so this fails if the comparison stops at the
  // end of either string.
  EXPECT_FALSE(platform::same_name("matrix.tmp", "matrix.tm"));
  EXPECT_FALSE(platform::same_name("a.out", "b.out"));
}

TEST(SameEntry, TheSameFolderAndTheSameNameInAnyCase) {
  TempFolder dir;
  dir.write("a.out", "1");
  std::filesystem::create_directory(dir.file("sub"));
  ::symlink("a.out", dir.file("link.out").c_str());
  InFolder in(dir.path());
  // A pair is the same when both paths lead to one folder and the last parts differ at most in
  // case. The entry itself need not exist, as new.csv shows, but its folder must. Links are not
  // followed in the last part, so link.out differs from its target a.out, and sub/ has no last
  // part to compare, so it does not even equal itself.
  const struct {
    std::string a;
    std::string b;
    bool same;
  } cases[] = {
      {"a.out", "a.out", true},          {"a.out", "./A.OUT", true},
      {"sub/../a.out", "a.out", true},   {"new.csv", "NEW.csv", true},
      {"a.out", "sub/a.out", false},     {"a.out", "link.out", false},
      {"a.out", "b.out", false},         {"sub/", "sub/", false},
      {"no/such/a.out", "a.out", false}, {dir.path() + "/a.out", "A.out", true},
  };
  for (const auto& c : cases) EXPECT_EQ(platform::same_entry(c.a, c.b), c.same) << c.a << " " << c.b;
}

TEST(RemoveFile, RemovesTheNameInEveryCase) {
  TempFolder dir;
  dir.write("lresout.dat", "1");
  dir.write("LRESOUT.DAT", "2");
  dir.write("LResout.Dat", "3");
  dir.write("other.dat", "4");
  InFolder in(dir.path());
  // None of the three files has exactly this spelling, so each must be found by the comparison
  // without case.
  EXPECT_TRUE(platform::remove_file("Lresout.dat"));
  std::vector<std::string> left;
  for (const auto& e : std::filesystem::directory_iterator(".")) left.push_back(e.path().filename().string());
  EXPECT_EQ(left, std::vector<std::string>{"other.dat"});
  // The result tells whether the name is free of files afterwards: one that was never there is a
  // success, a folder in the way is a failure.
  EXPECT_TRUE(platform::remove_file("missing.dat"));
  std::filesystem::create_directory("modan.dat");
  EXPECT_FALSE(platform::remove_file("modan.dat"));
  EXPECT_TRUE(std::filesystem::is_directory("modan.dat"));
}

TEST(OpenForReading, RefusesWhatIsNotAnOrdinaryFile) {
  TempFolder dir;
  std::filesystem::create_directory(dir.file("modan.dat"));
  // A pipe with no writer would block an ordinary open for ever.
  ASSERT_EQ(::mkfifo(dir.file("time.tmp").c_str(), 0600), 0);
  InFolder in(dir.path());
  // The folder is asked for by its exact name and the pipe in another case, so the refusal is
  // checked on both kinds of lookup.
  for (const char* name : {"modan.dat", "TIME.TMP"}) {
    EXPECT_EQ(platform::open_for_reading(name), nullptr) << name;
    std::string text = "kept";
    EXPECT_FALSE(platform::read_whole_file(name, text)) << name;
    EXPECT_EQ(text, "kept") << name;
  }
}

TEST(WriteWholeFile, ReplacesTheFileOfAnyCaseAndLeavesNoTemporary) {
  TempFolder dir;
  dir.write("TIME.TMP", "old contents that are longer");
  InFolder in(dir.path());
  // The explicit length carries the data past the zero byte, where a plain C string would end
  // after 10 characters.
  const std::string data("1.0\r\n2.0\r\n\0binary", 16);
  ASSERT_TRUE(platform::write_whole_file("time.tmp", data));
  std::string back;
  ASSERT_TRUE(platform::read_whole_file("TIME.TMP", back));
  EXPECT_EQ(back, data);
  std::vector<std::string> all;
  for (const auto& e : std::filesystem::directory_iterator(".")) all.push_back(e.path().filename().string());
  // The spelling already on disk survives, although the write asked for time.tmp.
  EXPECT_EQ(all, std::vector<std::string>{"TIME.TMP"});

  // Empty data still makes a file, of length zero, rather than counting as nothing to do.
  ASSERT_TRUE(platform::write_whole_file("new.dat", ""));
  EXPECT_TRUE(std::filesystem::is_regular_file("new.dat"));
  EXPECT_EQ(std::filesystem::file_size("new.dat"), 0u);
}

TEST(WriteWholeFile, FailureKeepsTheOldFileAndLeavesNoTemporary) {
  if (::geteuid() == 0) {
    // root writes into read-only folders: use a target that is a folder.
    TempFolder dir;
    std::filesystem::create_directory(dir.file("lresout.dat"));
    InFolder in(dir.path());
    EXPECT_FALSE(platform::write_whole_file("lresout.dat", "x"));
    EXPECT_TRUE(std::filesystem::is_directory("lresout.dat"));
    // The distance between the two iterators is the number of entries, so 1 means the folder
    // lresout.dat alone, with no temporary beside it.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator("."), std::filesystem::directory_iterator()), 1);
    return;
  }
  TempFolder dir;
  dir.write("keep.dat", "original");
  ::chmod(dir.path().c_str(), 0500);
  // With mode 0500 the folder can be entered and listed, but no entry can be made, renamed or
  // removed in it, so a replacement cannot be put in place.
  InFolder in(dir.path());
  EXPECT_FALSE(platform::write_whole_file("keep.dat", "new"));
  ::chmod(dir.path().c_str(), 0700);
  std::string back;
  ASSERT_TRUE(platform::read_whole_file("keep.dat", back));
  EXPECT_EQ(back, "original");
}

TEST(WriteWholeFile, UnsyncedWriteStillReplacesWholeAndLeavesNoTemporary) {
  TempFolder dir;
  dir.write("LRESOUT.DAT", "an old report that is longer than the new one");
  InFolder in(dir.path());
  // The old report is much longer than these 5 bytes, so writing over it in place would leave a
  // tail that the comparison below would show.
  ASSERT_TRUE(platform::write_whole_file("lresout.dat", "new\r\n", platform::Durability::kUnsynced));
  std::string back;
  ASSERT_TRUE(platform::read_whole_file("LRESOUT.DAT", back));
  EXPECT_EQ(back, "new\r\n");
  std::vector<std::string> all;
  for (const auto& e : std::filesystem::directory_iterator(".")) all.push_back(e.path().filename().string());
  EXPECT_EQ(all, std::vector<std::string>{"LRESOUT.DAT"});
  // Failures must be reported on this path too; here the folder for the new file does not exist.
  EXPECT_FALSE(platform::write_whole_file("nofolder/x.dat", "x", platform::Durability::kUnsynced));
}

TEST(FileReplacement, PiecesReplaceTheFileOnlyAtCommit) {
  TempFolder dir;
  dir.write("Report.Dat", "old");
  InFolder in(dir.path());
  // A directory_iterator skips only the . and .. entries, so a hidden temporary would appear in
  // this list.
  auto names = [] {
    std::vector<std::string> all;
    for (const auto& e : std::filesystem::directory_iterator(".")) all.push_back(e.path().filename().string());
    std::sort(all.begin(), all.end());
    return all;
  };
  std::string back;
  {
    // This one leaves its scope without a commit, which must drop the bytes written. The read
    // before that shows that they are not visible under the name yet either.
    platform::FileReplacement abandoned("report.dat");
    ASSERT_TRUE(abandoned.write("never", 5));
    ASSERT_TRUE(platform::read_whole_file("report.dat", back));
    EXPECT_EQ(back, "old");
  }
  EXPECT_EQ(names(), std::vector<std::string>{"Report.Dat"});
  platform::FileReplacement file("report.dat");
  ASSERT_TRUE(file.write("partial", 7));
  // Discarding drops the 7 bytes so far but leaves the object usable, so the commit holds just the
  // two pieces written after it.
  ASSERT_TRUE(file.discard());
  ASSERT_TRUE(file.write("first ", 6) && file.write("second", 6));
  ASSERT_TRUE(file.commit(platform::Durability::kUnsynced));
  ASSERT_TRUE(platform::read_whole_file("report.dat", back));
  EXPECT_EQ(back, "first second");
  EXPECT_EQ(names(), std::vector<std::string>{"Report.Dat"});
  EXPECT_FALSE(file.commit());  // once only

  std::filesystem::create_directory("folder");
  platform::FileReplacement onto_folder("folder");
  // A folder cannot be replaced by a file, and this is known from construction on, before anything
  // is written.
  EXPECT_FALSE(onto_folder.ok());
  // The commit is tried only because the write returns false, so this one expression checks that
  // both fail.
  EXPECT_FALSE(onto_folder.write("x", 1) || onto_folder.commit());
  EXPECT_TRUE(std::filesystem::is_directory("folder"));
}

TEST(WriteWholeFile, IntoAMissingFolderFails) {
  TempFolder dir;
  InFolder in(dir.path());
  // A writer does not create the folders of its path, and the empty name below is refused in the
  // same way.
  EXPECT_FALSE(platform::write_whole_file("nofolder/x.dat", "x"));
  EXPECT_FALSE(platform::write_whole_file("", "x"));
}

// Lists every entry, hidden ones included, so that leftover temporaries are seen. Sorting lets the
// tests compare with a fixed list.
std::vector<std::string> names_in(const std::string& dir) {
  std::vector<std::string> all;
  for (const auto& e : std::filesystem::directory_iterator(dir)) all.push_back(e.path().filename().string());
  std::sort(all.begin(), all.end());
  return all;
}

// Both ways of writing: unnamed files, and named hidden temporaries as on
// a file system without them.
class BothWays : public ::testing::TestWithParam<bool> {
 protected:
  // True stands for unnamed files, used when the variable is absent; the value 0 turns them off.
  // It is set before the test body runs, so forked children inherit it.
  void SetUp() override {
    if (GetParam())
      ::unsetenv(platform::kUnnamedFilesVariable);
    else
      ::setenv(platform::kUnnamedFilesVariable, "0", 1);
  }
  // Clearing the variable keeps the setting of a Named run from reaching the tests after it.
  void TearDown() override { ::unsetenv(platform::kUnnamedFilesVariable); }
};

INSTANTIATE_TEST_SUITE_P(Files, BothWays, ::testing::Values(true, false),
                         [](const auto& test) { return test.param ? "Unnamed" : "Named"; });

TEST_P(BothWays, ReplacesAnExistingFileAndLeavesNothingElse) {
  TempFolder dir;
  dir.write("lresout.dat", "old");
  InFolder in(dir.path());
  {
    platform::FileReplacement file("lresout.dat");
    ASSERT_TRUE(file.write("new report", 10));
    // Between write and commit the two ways look different: a named temporary stands beside the
    // old file, which makes 2 entries, while an unnamed one cannot be listed.
    const std::vector<std::string> during = names_in(".");
    if (GetParam())
      EXPECT_EQ(during, std::vector<std::string>{"lresout.dat"}) << "an unnamed file has no name";
    else
      EXPECT_EQ(during.size(), 2u);
    ASSERT_TRUE(file.commit(platform::Durability::kUnsynced));
  }
  std::string back;
  ASSERT_TRUE(platform::read_whole_file("lresout.dat", back));
  EXPECT_EQ(back, "new report");
  EXPECT_EQ(names_in("."), std::vector<std::string>{"lresout.dat"});
  // The same must hold when there is no old file to replace.
  ASSERT_TRUE(platform::write_whole_file("fresh.dat", "x"));
  EXPECT_EQ(names_in("."), (std::vector<std::string>{"fresh.dat", "lresout.dat"}));
}

// A file-size limit stops the writing half way: the old file stays and
// no temporary is left, whether the limit is a signal or an error.
TEST_P(BothWays, AFullDiskLeavesTheOldFileAndNoTemporary) {
  for (bool ignore_signal : {true, false}) {
    SCOPED_TRACE(ignore_signal ? "EFBIG" : "SIGXFSZ");
    TempFolder dir;
    dir.write("modan.dat", "old");
    // The size limit and the signal setting belong to a whole process, so they are changed in a
    // child and the test program keeps its own.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      if (::chdir(dir.path().c_str()) != 0) _exit(3);
      // Ignoring the signal makes a write past the limit fail with EFBIG, so the function can
      // return false and clean up. Otherwise the signal ends the child in the middle of the write,
      // and the named temporary still has to go.
      if (ignore_signal) ::signal(SIGXFSZ, SIG_IGN);
      const rlimit limit{4096, 4096};
      ::setrlimit(RLIMIT_FSIZE, &limit);
      const std::string big(100000, 'x');
      // Exit code 0 means that the write failed as wanted, 1 that it succeeded, and 3 above that
      // the folder could not be entered. _exit leaves out the exit handlers and output buffers
      // copied from the parent.
      _exit(platform::write_whole_file("modan.dat", big) ? 1 : 0);
    }
    const int status = surge_testing::wait_for_child(child, "the writer");
    if (ignore_signal)
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    else
      EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ) << status;
    EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"modan.dat"});
    std::string back;
    InFolder in(dir.path());
    ASSERT_TRUE(platform::read_whole_file("modan.dat", back));
    EXPECT_EQ(back, "old");
  }
}

#if defined(__SANITIZE_ADDRESS__)
// AddressSanitizer may handle a crash signal itself and end the program with its own exit code, so
// the signal test loosens its check then.
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

// Every signal that ends a program, sent while a file is half written,
// and a real fault: the program ends by that signal (under the sanitizers
// a crash signal ends it through the sanitizer's report instead), with
// the old file and nothing else.
TEST_P(BothWays, ATerminatingSignalLeavesTheOldFileAndNoTemporary) {
  std::vector<int> signals = platform::terminating_signals();
  // 0 is no signal number, so it can serve as the marker for this extra case.
  signals.push_back(0);  // a real fault of the program
  for (int sig : signals) {
    SCOPED_TRACE(sig);
    TempFolder dir;
    dir.write("lresout.dat", "old");
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      if (::chdir(dir.path().c_str()) != 0) _exit(3);
      platform::FileReplacement file("lresout.dat");
      if (!file.write("partial", 7)) _exit(4);
      if (sig == 0) {
        // A PROT_NONE page refuses every access, so the store below faults in the program's own
        // code instead of through kill. The volatile pointer keeps the compiler from dropping a
        // store that nothing reads.
        void* page = ::mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (page == MAP_FAILED) _exit(6);
        static_cast<volatile char*>(page)[0] = 1;
      }
      ::kill(::getpid(), sig);
      // Reached only if the signal did not end the child. The codes 3 to 6 tell which step went
      // wrong.
      _exit(5);
    }
    const int status = surge_testing::wait_for_child(child, "the writer");
    const int expected = sig == 0 ? SIGSEGV : sig;
    const bool crash = expected == SIGSEGV || expected == SIGBUS || expected == SIGFPE || expected == SIGILL;
    // A sanitizer may end the child by an exit code or by a signal, so this only rules out codes
    // from 3 up, which include the child's own.
    if (kSanitized && crash)
      EXPECT_FALSE(WIFEXITED(status) && WEXITSTATUS(status) >= 3) << status;
    else
      EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == expected) << status;
    EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"lresout.dat"});
  }
}

TEST_P(BothWays, ASymbolicLinkGivesWayToAFileOfTheOrdinaryMode) {
  TempFolder dir;
  dir.write("private.dat", "secret");
  ASSERT_EQ(::chmod(dir.file("private.dat").c_str(), 0600), 0);
  // The link leads to a file with mode 0600, so writing through it, or copying its mode, would
  // show in the checks below.
  std::filesystem::create_symlink("private.dat", dir.file("lresout.dat"));
  InFolder in(dir.path());
  // A fixed mask makes the expected mode definite: 0666 without the bits of 022 is 0644. The mask
  // holds for the whole process, so it is put back before an assertion can leave the test.
  const mode_t old_mask = ::umask(022);
  const bool written = platform::write_whole_file("lresout.dat", "report");
  ::umask(old_mask);
  ASSERT_TRUE(written);
  struct stat st {};
  // lstat describes the name itself and does not follow a link, so a regular file here proves that
  // the link is gone.
  ASSERT_EQ(::lstat("lresout.dat", &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode));
  EXPECT_EQ(st.st_mode & 07777, 0644u);
  ASSERT_EQ(::stat("private.dat", &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0600u);
  std::string back;
  ASSERT_TRUE(platform::read_whole_file("private.dat", back));
  EXPECT_EQ(back, "secret");
}

TEST_P(BothWays, AWriterRemovesTheOtherCasesOfItsName) {
  TempFolder dir;
  dir.write("matrix.tmp", "old lower");
  dir.write("MATRIX.TMP", "old upper");
  dir.write("Matrix.Tmp", "old mixed");
  dir.write("other.tmp", "kept");
  InFolder in(dir.path());
  // The exact spelling exists and is the one kept. The other two go, so that no later lookup can
  // find old contents under them.
  ASSERT_TRUE(platform::write_whole_file("matrix.tmp", "new"));
  EXPECT_EQ(names_in("."), (std::vector<std::string>{"matrix.tmp", "other.tmp"}));
  std::string back;
  // This spelling was just removed, so the read has to fall back to matrix.tmp.
  ASSERT_TRUE(platform::read_whole_file("MATRIX.TMP", back));
  EXPECT_EQ(back, "new");
}

// The hidden name of a writer killed outright goes with the next commit
// of the same file; that of a writer still running stays.
TEST(FileReplacement, RemovesTheTemporariesOfEndedWriters) {
  const pid_t ended = ::fork();
  ASSERT_GE(ended, 0);
  if (ended == 0) _exit(0);
  // Waiting for the child frees its process number, which gives a number that was real but no
  // longer belongs to a running writer.
  ASSERT_EQ(::waitpid(ended, nullptr, 0), ended);
  TempFolder dir;
  // A temporary is named by a dot, the target, a dot, the process number, a dash and six
  // characters. The capitals check that the target part is matched in any case.
  const std::string dead = ".LRESOUT.DAT." + std::to_string(ended) + "-abcDEF";
  // The parent of the test is alive while the test runs, so its number stands for a writer still
  // at work.
  const std::string alive = ".lresout.dat." + std::to_string(::getppid()) + "-abcDEF";
  // The last two names must also stay: one has no process number, and the other belongs to a
  // different target.
  for (const std::string& name : {dead, alive, std::string(".lresout.dat.keep"), std::string(".modan.dat.1-abcdef")})
    dir.write(name, "x");
  InFolder in(dir.path());
  ASSERT_TRUE(platform::write_whole_file("lresout.dat", "new"));
  EXPECT_EQ(names_in("."), (std::vector<std::string>{".lresout.dat." + std::to_string(::getppid()) + "-abcDEF",
                                                     ".lresout.dat.keep", ".modan.dat.1-abcdef", "lresout.dat"}));
}

TEST(ResolveName, SeveralCasesAndNoExactOneGiveTheNewest) {
  TempFolder dir;
  // Each file holds its own name, so the read at the end shows which one was chosen.
  for (const char* name : {"LRESOUT.DAT", "lresout.dat", "LResout.dat"}) dir.write(name, name);
  // Modification times 10 s apart, the middle one of the listing newest.
  const struct {
    const char* name;
    long seconds;
  } times[] = {{"LRESOUT.DAT", 1000}, {"lresout.dat", 3000}, {"LResout.dat", 2000}};
  for (const auto& t : times) {
    // The pair is the access time and then the modification time, both set to the same second.
    const struct timespec both[2] = {{t.seconds, 0}, {t.seconds, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, dir.file(t.name).c_str(), both, 0), 0);
  }
  InFolder in(dir.path());
  // No file has exactly this spelling, so the time decides: 3000 beats 2000 and 1000. The next
  // lookup is exact and wins although its file is the oldest.
  EXPECT_EQ(platform::resolve_name("Lresout.Dat"), "lresout.dat");
  EXPECT_EQ(platform::resolve_name("LRESOUT.DAT"), "LRESOUT.DAT") << "an exact name comes first";
  std::string back;
  ASSERT_TRUE(platform::read_whole_file("LRESOUT.dat", back));
  EXPECT_EQ(back, "lresout.dat");
}

}  // namespace
