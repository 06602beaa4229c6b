/*
 * Checks the name rules, the copy, the file list, the save dialogue and the status texts on real
 * files in a temporary folder. Keys are queued before a dialogue is called, and the console keeps
 * a picture of the screen each time a key is taken, so the pictures show the dialogue while it was
 * open and the live console shows what it left. Many tests also list the whole folder, which
 * brings out any partial or extra file. Full disks are imitated in a forked child with a file-size
 * limit, and the result comes back as its exit status.
 */
#include "menu/file_box.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "dialog_fixture.h"
#include "formats/file_names.h"
#include "screen/window.h"
#include "testing/run_program.h"

namespace {

using menu_testing::DialogTest;
using menu_testing::SnapConsole;
namespace keys = platform::keys;

// The values repeat after 256 bytes and take in every byte value, among them 0, line feed and
// carriage return, so a copy in text mode or one that stops at a zero byte would show.
std::string bytes(std::size_t n) {
  std::string s;
  for (std::size_t i = 0; i < n; ++i) s.push_back(static_cast<char>((i * 7 + 3) & 0xFF));
  return s;
}

// Letters, digits, "_" and "$" pass. The empty name passes too, which is why save_as puts in its
// default name before it asks.
TEST(FileNames, ValidFileName) {
  const struct {
    const char* name;
    bool valid;
  } cases[] = {{"", true},         {"LINE_2", true}, {"A$B", true},  {"abcXYZ019", true}, {"a.b", false},
               {"my file", false}, {"x-1", false},   {"a/b", false}, {"\xE6", false},     {"~x", false}};
  for (const auto& c : cases) EXPECT_EQ(formats::valid_file_name(c.name), c.valid) << '"' << c.name << '"';
}

TEST(FileNames, SetExtensionCutsAtTheFirstPoint) {
  const struct {
    const char* name;
    const char* ext;
    const char* result;
  } cases[] = {{"line", "lc3", "line.lc3"}, {"a.b.c", "tim", "a.tim"}, {"", "out", ".out"}, {"x.", "ev2", "x.ev2"}};
  for (const auto& c : cases) {
    std::string s = c.name;
    menu::set_extension(s, c.ext);
    EXPECT_EQ(s, c.result) << c.name;
  }
}

// --- copy_file ------------------------------------------------------------

TEST_F(DialogTest, CopyFileCopiesEveryByte) {
  // Sizes around the 512-byte block: nothing, less than a block, exact multiples, which end with
  // an empty read, and 1500 with a rest of 476.
  for (std::size_t size : {0u, 1u, 511u, 512u, 1024u, 1500u}) {
    const std::string data = bytes(size);
    write_file("src.dat", data);
    ASSERT_TRUE(menu::copy_file("src.dat", "dst.out")) << size;
    EXPECT_EQ(read_file("dst.out"), data) << size;
  }
  // Each round replaced the same target; two names in the folder mean that no temporary file was
  // left.
  EXPECT_EQ(folder(), (std::vector<std::string>{"dst.out", "src.dat"}));
}

TEST_F(DialogTest, CopyFileFindsTheSourceAndReplacesTheTargetWhateverTheirCase) {
  write_file("MODAN.DAT", "report");
  write_file("NONAME.EV2", "old");
  ASSERT_TRUE(menu::copy_file("modan.dat", "noname.ev2"));
  // The target keeps its old spelling, and no second file in small letters appears beside it.
  EXPECT_EQ(folder(), (std::vector<std::string>{"MODAN.DAT", "NONAME.EV2"}));
  EXPECT_EQ(read_file("NONAME.EV2"), "report");
}

TEST_F(DialogTest, CopyFileKeepsTheModeOfTheFileItReplaces) {
  write_file("lresout.dat", "results");
  write_file("mine.out", "old");
  ASSERT_EQ(::chmod("mine.out", 0640), 0);
  // The target is named in another case than on disk, so the mode has to come from the file found,
  // not from the name given.
  ASSERT_TRUE(menu::copy_file("lresout.dat", "MINE.OUT"));
  struct stat st {};
  ASSERT_EQ(::stat("mine.out", &st), 0);
  // The mask drops the file type bits that stat returns along with the permissions.
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(read_file("mine.out"), "results");
}

// The source is opened before the replacement is begun, so a missing source leaves the old target
// as it was.
TEST_F(DialogTest, CopyFileWithoutSourceFailsAndKeepsTheTarget) {
  write_file("keep.out", "precious");
  EXPECT_FALSE(menu::copy_file("missing.dat", "keep.out"));
  EXPECT_EQ(read_file("keep.out"), "precious");
  EXPECT_EQ(folder(), (std::vector<std::string>{"keep.out"}));
}

// A folder stands where the target should go. It must keep its contents, and the listing would
// show a partial copy left beside it.
TEST_F(DialogTest, CopyFileOntoADirectoryFailsAndLeavesNothingBehind) {
  write_file("src.dat", bytes(2000));
  std::filesystem::create_directory("x.out");
  write_file("x.out/inside", "kept");
  EXPECT_FALSE(menu::copy_file("src.dat", "x.out"));
  EXPECT_TRUE(std::filesystem::is_directory("x.out"));
  EXPECT_EQ(read_file("x.out/inside"), "kept");
  EXPECT_EQ(folder(), (std::vector<std::string>{"src.dat", "x.out"}));
}

// On Linux a directory can be opened for reading with fopen and fails only at the first read, so
// copy_file has to check for read errors as well as for a failed open.
TEST_F(DialogTest, CopyFileFromADirectoryFails) {
  std::filesystem::create_directory("dir.dat");
  EXPECT_FALSE(menu::copy_file("dir.dat", "y.out"));
  EXPECT_FALSE(exists("y.out"));
}

// A disk that fills up in the middle of the copy: the file-size limit makes
// the write of the third block fail, as a full disk would.
TEST_F(DialogTest, CopyFileOnAFullDiskFailsAndKeepsTheOldTarget) {
  write_file("big.dat", bytes(5000));
  write_file("old.out", "old contents");
  // The limit holds for the whole process, so it is set in a child and the test program itself can
  // go on writing.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // By default this signal ends the process; when it is ignored, the write fails with an error
    // that the copy can report.
    signal(SIGXFSZ, SIG_IGN);
    // 1200 lies between two blocks (1024 bytes) and three (1536).
    rlimit limit{1200, 1200};
    setrlimit(RLIMIT_FSIZE, &limit);
    // _exit leaves without running the test program's exit handlers or flushing its copied
    // buffers. Status 0 stands for a copy that reported failure.
    _exit(menu::copy_file("big.dat", "old.out") ? 1 : 0);
  }
  const int status = surge_testing::wait_for_child(child, "the copy on a full disk");
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "copy claimed success on a full disk";
  EXPECT_EQ(read_file("old.out"), "old contents");
  EXPECT_EQ(folder(), (std::vector<std::string>{"big.dat", "old.out"}));
}

// --- list_files and pick_file ---------------------------------------------

TEST_F(DialogTest, ListFilesPadsNamesAndOffersOnlyTheMatchingExtension) {
  write_file("a.lc2", "");
  write_file("LONGNAME.LC2", "");
  write_file("b.lc3", "");
  write_file("c.lc22", "");
  std::filesystem::create_directory("d.lc2");
  std::vector<std::string> got = menu::list_files("*.lc2");
  // Directory order is not fixed, so the names are sorted; capitals come before small letters. The
  // longer extension and the folder d.lc2 must be missing.
  std::sort(got.begin(), got.end());
  EXPECT_EQ(got, (std::vector<std::string>{"LONGNAME.LC2", "a.lc2       "}));
  EXPECT_EQ(menu::listed_name("a.lc2       "), "a.lc2");
}

TEST_F(DialogTest, PickFileWithoutMatchesShowsTheNoticeAndWaitsForOneKey) {
  write_file("x.lc3", "");
  // pick_file flushes the keyboard before it waits, so the key queued after the barrier has to
  // count as pressed after that flush.
  con.flush_barrier();
  con.push_key(keys::kF1);  // an extended key counts as one key
  std::string name = "unchanged";
  EXPECT_EQ(menu::pick_file(8, 33, 0x17, "*.lc2", name), 0);
  EXPECT_EQ(name, "unchanged");
  ASSERT_EQ(con.snaps().size(), 1u);
  const auto& v = con.snaps()[0];
  EXPECT_EQ(SnapConsole::row_text(v, 8, 33, 14), "\xC9\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xBB");
  EXPECT_EQ(SnapConsole::row_text(v, 9, 33, 14), "\xBA  NO FILES  \xBA");
  // The text has its own attribute from column 34 to 45; the frame at column 33 keeps the
  // caller's.
  EXPECT_EQ(v.cells[9][34].attr, 0x70);
  EXPECT_EQ(v.cells[9][45].attr, 0x70);
  EXPECT_EQ(v.cells[9][33].attr, 0x17);
  // The screen under the notice is back.
  EXPECT_EQ(con.text(9, 33, 14), std::string(14, ' '));
  EXPECT_EQ(con.attr(9, 34), 0x07);
  EXPECT_EQ(con.pending(), 0u);
}

TEST_F(DialogTest, PickFileScrollsElevenNamesInTenRows) {
  for (int i = 0; i < 11; ++i) write_file("f" + std::to_string(i) + ".tim", "");
  // The expected order is taken from list_files itself, since the directory order cannot be known
  // beforehand.
  const std::vector<std::string> order = menu::list_files("*.tim");
  ASSERT_EQ(order.size(), 11u);
  // Ten steps down from the first name reach the eleventh, one more than the window shows.
  for (int i = 0; i < 10; ++i) con.push_key(keys::kDown);
  con.enter();
  std::string name;
  // The length of the padded entry, not the 6 or 7 characters of the file name.
  EXPECT_EQ(menu::pick_file(8, 33, 0x17, "*.tim", name), 12);
  EXPECT_EQ(name, order[10]);
  // First picture: the 12-row window with the first ten names, first highlighted.
  const auto& first = con.snaps().front();
  // The window starts at row 8 and is 12 rows high, so its bottom frame is on row 19.
  EXPECT_EQ(SnapConsole::row_text(first, 19, 33, 14), "\xC8\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xBC");
  for (int i = 0; i < 10; ++i) EXPECT_EQ(SnapConsole::row_text(first, 9 + i, 34, 12), order[i]);
  // 0x71 is 0x17 with text and background colours exchanged: the highlighted line.
  EXPECT_EQ(first.cells[9][34].attr, 0x71);
  EXPECT_EQ(first.cells[10][34].attr, 0x17);
  // Last picture: scrolled by one, the eleventh name highlighted on the last row.
  const auto& last = con.snaps().back();
  EXPECT_EQ(SnapConsole::row_text(last, 18, 34, 12), order[10]);
  EXPECT_EQ(last.cells[18][34].attr, 0x71);
  // Scrolled by one, the first row shows the second name.
  EXPECT_EQ(SnapConsole::row_text(last, 9, 34, 12), order[1]);
}

TEST_F(DialogTest, PickFileMarksANameCutToTheListAndHandsBackTheWholeName) {
  write_file("coupled_first.ev2", "");
  write_file("coupled_second.ev2", "");
  write_file("exactly12.ev2", "");  // 13 characters: cut as well
  write_file("twelve12.ev2", "");   // 12 characters: shown whole
  const std::vector<std::string> order = menu::list_files("*.ev2");
  ASSERT_EQ(order.size(), 4u);
  for (std::size_t pick = 0; pick < order.size(); ++pick) {
    SCOPED_TRACE(order[pick]);
    // The highlight starts at the first name, so reaching entry number pick takes that many steps
    // down.
    for (std::size_t i = 0; i < pick; ++i) con.push_key(keys::kDown);
    con.enter();
    std::string name;
    // A long name returns its full length, 17 for "coupled_first.ev2", although the list shows 12
    // characters.
    EXPECT_EQ(menu::pick_file(8, 33, 0x17, "*.ev2", name), static_cast<int>(order[pick].size()));
    EXPECT_EQ(name, order[pick]);
    const auto& v = con.snaps().front();
    for (std::size_t i = 0; i < order.size(); ++i) {
      const std::string shown = SnapConsole::row_text(v, 9 + static_cast<int>(i), 34, 12);
      if (order[i].size() > 12)
        EXPECT_EQ(shown, order[i].substr(0, 11) + "~");
      else
        EXPECT_EQ(shown, order[i]);
    }
    // Column 46 is 33 + 14 - 1, the right frame, which a name written without the cut would
    // overwrite.
    EXPECT_EQ(SnapConsole::row_text(v, 9, 46, 1), "\xBA") << "the frame stays whole";
    // The next round reads the first picture, which would otherwise still be this round's.
    con.clear_snaps();
  }
}

TEST_F(DialogTest, PickFileEscChoosesNothing) {
  write_file("a.tim", "");
  con.esc();
  std::string name;
  EXPECT_EQ(menu::pick_file(8, 33, 0x17, "*.tim", name), 0);
  EXPECT_EQ(con.text(9, 33, 14), std::string(14, ' '));
}

// --- save_as --------------------------------------------------------------

TEST_F(DialogTest, SaveAsEmptyNameWritesNoname) {
  write_file("time.tmp", "1.00000000e-009\r\n");
  con.enter();
  EXPECT_TRUE(menu::save_as(17, 27, "time.tmp", "tim"));
  EXPECT_EQ(read_file("noname.tim"), "1.00000000e-009\r\n");
  const auto& v = con.snaps().front();
  EXPECT_EQ(SnapConsole::row_text(v, 17, 27, 26),
            "\xC9\xCD\xCD\xCD\xCD"
            "Enter file name:\xCD\xCD\xCD\xCD\xBB");
  // The box starts at row 17, column 27, so typing begins one cell further in each direction.
  EXPECT_EQ(v.cursor_row, 18);
  EXPECT_EQ(v.cursor_col, 28);
  EXPECT_EQ(con.beeps(), 0);
  EXPECT_EQ(con.text(17, 27, 26), std::string(26, ' '));
}

TEST_F(DialogTest, SaveAsRefusesBadNamesAndBlanksTheLine) {
  for (const char* bad : {"a.b", "my file", "x-1"}) {
    SCOPED_TRACE(bad);
    // The console is kept for all three names, so beeps and pictures are counted from where this
    // round starts.
    const int beeps = con.beeps();
    const std::size_t first_snap = con.snaps().size();
    write_file("lresout.dat", "results");
    con.field(bad);
    con.field("Run_1");
    EXPECT_TRUE(menu::save_as(10, 27, "lresout.dat", "out"));
    EXPECT_EQ(con.beeps(), beeps + 1);
    EXPECT_EQ(read_file("Run_1.out"), "results");
    // The refused name was on the line; when the next one is begun it is gone.
    const std::size_t typed = std::string(bad).size();
    // For "a.b" pictures 0 to 2 come before its characters, picture 3 before Enter with the whole
    // name on the line, and picture 4 before the "R" of the next name, when the line must be
    // blank.
    EXPECT_EQ(SnapConsole::row_text(con.snaps()[first_snap + typed], 11, 28, typed), bad);
    EXPECT_EQ(SnapConsole::row_text(con.snaps()[first_snap + typed + 1], 11, 28, 24), std::string(24, ' '));
    // Removed so that the next round cannot pass on this round's file.
    std::filesystem::remove("Run_1.out");
  }
}

TEST_F(DialogTest, SaveAsCutsALongNameToEightCharacters) {
  write_file("network.tmp", "net");
  con.field("ABCDEFGHIJKLMNOPQRSTUVWX");  // 24 characters: the whole line
  // The 24 characters pass as a name; they are cut to 8 afterwards, just before the extension is
  // added.
  EXPECT_TRUE(menu::save_as(17, 27, "network.tmp", "nw3"));
  EXPECT_EQ(read_file("ABCDEFGH.nw3"), "net");
}

TEST_F(DialogTest, SaveAsEscCopiesNothing) {
  write_file("lc.tmp", "x");
  con.type("abc");
  con.esc();
  EXPECT_FALSE(menu::save_as(7, 45, "lc.tmp", "lc2"));
  EXPECT_EQ(folder(), (std::vector<std::string>{"lc.tmp"}));
  // Esc is not a refusal, so there is no beep, and what was typed before it is given up.
  EXPECT_EQ(con.beeps(), 0);
}

TEST_F(DialogTest, SaveAsFailedCopyBeepsTwiceClosesTheBoxAndSaysWhatFailed) {
  struct Case {
    const char* what;
    bool source;      // lresout.dat exists
    bool dir_target;  // result.out is a folder, which no file can replace
    const char* failure;
  } cases[] = {
      {"no source", false, false, "** CANNOT READ LRESOUT.DAT **"},
      {"target cannot be written", true, true, "** CANNOT WRITE RESULT.OUT **"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new console in each round, so that the count of 2 beeps and the blank cells belong to this
    // case alone.
    SnapConsole fresh;
    platform::set_console(&fresh);
    std::filesystem::remove_all("result.out");
    std::filesystem::remove("lresout.dat");
    if (c.source) write_file("lresout.dat", "results\r\n");
    if (c.dir_target) std::filesystem::create_directory("result.out");
    fresh.field("result");
    // Filled beforehand, to show that old text is replaced and not added to.
    std::string failure = "stale";
    EXPECT_FALSE(menu::save_as(10, 27, "lresout.dat", "out", &failure));
    EXPECT_EQ(failure, c.failure);
    EXPECT_EQ(fresh.beeps(), 2);
    EXPECT_EQ(std::filesystem::is_directory("result.out"), c.dir_target);
    EXPECT_EQ(fresh.text(10, 27, 26), std::string(26, ' '));
    EXPECT_EQ(fresh.text(1, 24, 32), std::string(32, ' ')) << "the caller shows the status";
    EXPECT_EQ(screen::top_window(), nullptr);
  }
  // The last round's console is already destroyed here, so the platform must be given the
  // fixture's own again.
  platform::set_console(&con);
}

TEST_F(DialogTest, StatusTextsAreCentredOnTheStatusLine) {
  menu::report_file_failure(menu::cannot_write_status("matrix.tmp"));
  // 29 characters in 32 columns: one blank on the left, two on the right.
  EXPECT_EQ(con.text(1, 24, 32), " ** CANNOT WRITE MATRIX.TMP **  ");
  EXPECT_EQ(con.beeps(), 2);
  menu::show_status("** A TEXT FAR TOO LONG FOR THE STATUS LINE **");
  EXPECT_EQ(con.text(1, 24, 32), "** A TEXT FAR TOO LONG FOR THE S");
  // Column 56 is the first one after the status line; the cut text must not reach it.
  EXPECT_EQ(con.text(1, 56, 1), " ");
}

// The probe behind the banner's notice: a folder where nothing can be
// written, because the file-size limit is 0 (as on a full disk; this holds
// for root as well), is found out, and the probe leaves nothing behind.
TEST_F(DialogTest, WorkFolderProbeFindsAFolderThatCannotBeWritten) {
  // Asked first in a normal folder, so that a probe which says no everywhere would fail as well.
  EXPECT_TRUE(menu::work_folder_writable());
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    signal(SIGXFSZ, SIG_IGN);
    // With a limit of 0 a file can still be created but takes no byte, so a probe that merely
    // opened one would be misled.
    rlimit limit{0, 0};
    setrlimit(RLIMIT_FSIZE, &limit);
    _exit(menu::work_folder_writable() ? 1 : 0);
  }
  const int status = surge_testing::wait_for_child(child, "the probe");
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "a folder that takes no byte counted as writable";
  EXPECT_EQ(folder(), std::vector<std::string>{});
}

}  // namespace
