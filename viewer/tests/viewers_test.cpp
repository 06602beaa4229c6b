/*
 * Runs both viewers inside the test process, from opening the file to the state of the screen they
 * leave. The keys are queued before the call, since a viewer that shows its file returns only
 * after Esc, and the console saves the screen before handing out each key. Tests therefore look at
 * these pictures for what was shown and at the live console for what was left: blank after outview
 * has shown a file, the earlier picture after helpview. The last tests cover the search for the
 * help file and the form of the packaged help text.
 */
#include "viewer/viewers.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "platform/keys.h"
#include "testing/memory_console.h"
#include "testing/temp_folder.h"
#include "textio/text_lines.h"
#include "viewer/data_file.h"

namespace viewer {
namespace {

namespace keys = platform::keys;

using Shot = platform::VideoState;

// Reads from a saved picture, not from the live console, which the viewer has cleared or restored
// by the time a test can look.
std::string text(const Shot& s, int row, int col, int len) {
  std::string out;
  for (int c = col; c < col + len; ++c) out.push_back(static_cast<char>(s.cells[row][c].ch));
  return out;
}

// Keeps a picture of the screen each time a key is taken: what the user
// saw when pressing it.
class RecordingConsole : public platform::MemoryConsole {
 public:
  platform::Key read_key() override {
    // The picture is taken before the key has any effect: with PgDn and Esc queued, shots[0] is
    // the first page and shots[1] the page after PgDn. A read with nothing queued adds no picture,
    // so the count of shots equals the keys taken.
    if (pending() > 0) shots.push_back(video());
    return MemoryConsole::read_key();
  }
  std::vector<Shot> shots;
};

// Each test runs in a fresh empty directory on a memory console whose
// screen holds a recognisable picture, as menu would have left it.
class ViewerRun : public ::testing::Test {
 protected:
  void SetUp() override {
    work = std::make_unique<surge_testing::TempWorkFolder>("viewer-test");
    platform::set_console(&con);
    // A reference, so the loop below fills the live screen. The letters differ from cell to cell,
    // and the attributes run from 0x10 to 0x6F, never the 0x07 that screen_blank() asks for, so a
    // screen left untouched cannot pass as cleared.
    platform::VideoState& v = con.video();
    for (int r = 0; r < platform::kRows; ++r)
      for (int c = 0; c < platform::kCols; ++c)
        v.cells[r][c] = platform::Cell{static_cast<std::uint8_t>('A' + (r * 7 + c) % 26),
                                       static_cast<std::uint8_t>(0x10 + (r + c) % 0x60)};
    v.cursor_row = 5;
    v.cursor_col = 9;
    v.cursor_start = 6;
    v.cursor_end = 7;
    // Copied last, so that it includes the cursor set above.
    before = v;
  }
  void TearDown() override {
    platform::set_console(nullptr);
    work.reset();
  }
  // Binary mode keeps the CR LF pairs as given. The temporary stream closes at the end of the
  // statement, so the file is complete before a viewer opens it.
  void write(const std::string& name, const std::string& content) { std::ofstream(name, std::ios::binary) << content; }
  // The last line has its line end too, so a viewer that loads the whole text shows one more,
  // empty line after it.
  static std::string numbered(int count, const char* eol = "\r\n") {
    std::string s;
    for (int i = 1; i <= count; ++i) s += "line " + std::to_string(i) + eol;
    return s;
  }
  // Compares characters and attributes together, then video mode, cursor position and cursor
  // shape, since the program that started the viewer counts on all of them.
  bool screen_as_before() {
    const platform::VideoState& v = con.video();
    return std::memcmp(v.cells, before.cells, sizeof v.cells) == 0 && v.mode == before.mode &&
           v.cursor_row == before.cursor_row && v.cursor_col == before.cursor_col &&
           v.cursor_start == before.cursor_start && v.cursor_end == before.cursor_end;
  }
  bool screen_blank() {
    for (int r = 0; r < platform::kRows; ++r)
      for (int c = 0; c < platform::kCols; ++c)
        if (con.ch(r, c) != ' ' || con.attr(r, c) != 0x07) return false;
    return true;
  }
  // Interior text of row `r` when the last key was taken.
  std::string row(int r) { return std::string(textio::trim_end(text(con.shots.back(), r, 1, 78))); }
  // Needs at least one key taken in the test, as there is no picture before that.
  const Shot& last() { return con.shots.back(); }

  std::unique_ptr<surge_testing::TempWorkFolder> work;
  RecordingConsole con;
  Shot before{};
};

TEST_F(ViewerRun, OutviewShowsTitleFrameAndFirstPage) {
  write("lresout.dat", numbered(30));
  con.push_keys({keys::kPgDn, keys::kEsc});
  EXPECT_EQ(run_outview("lresout.dat"), kShown);
  ASSERT_EQ(con.shots.size(), 2u);
  // The title is centred: (80 - 11) / 2 gives column 34, and the frame goes on in columns 33 and
  // 45 on either side.
  EXPECT_EQ(text(last(), 0, 34, 11), "lresout.dat");
  EXPECT_EQ(last().cells[0][33].ch, 0xCD);
  EXPECT_EQ(last().cells[0][45].ch, 0xCD);
  EXPECT_EQ(last().cells[0][0].ch, 0xC9);
  EXPECT_EQ(last().cells[0][79].ch, 0xBB);
  EXPECT_EQ(last().cells[24][0].ch, 0xC8);
  EXPECT_EQ(last().cells[24][79].ch, 0xBC);
  EXPECT_EQ(textio::trim_end(text(con.shots[0], 1, 1, 78)), "line 1");
  // 30 lines and the empty one after the final line end: the last page.
  EXPECT_EQ(row(1), "line 9");
  EXPECT_EQ(row(22), "line 30");
  EXPECT_EQ(row(23), "");
  EXPECT_EQ(last().cursor_start & 0x20, 0x20);  // cursor hidden meanwhile
}

TEST_F(ViewerRun, OutviewFindsTheFileWhateverItsCase) {
  write("LRESOUT.DAT", numbered(3));
  con.push_key(keys::kEsc);
  EXPECT_EQ(run_outview("lresout.dat"), kShown);
  EXPECT_EQ(row(1), "line 1");
}

TEST_F(ViewerRun, OutviewClearsTheScreenAtTheEnd) {
  write("report.ev3", numbered(5));
  con.push_key(keys::kEsc);
  EXPECT_EQ(run_outview("report.ev3"), kShown);
  EXPECT_TRUE(screen_blank());
}

// No key is queued: both calls must return before they draw anything or wait for the user.
TEST_F(ViewerRun, OutviewWithoutFileOrNameLeavesTheScreenAlone) {
  EXPECT_EQ(run_outview("missing.dat"), kNoFile);
  EXPECT_EQ(run_outview(""), kNoName);
  EXPECT_TRUE(screen_as_before());
  EXPECT_EQ(con.pending(), 0u);
}

TEST_F(ViewerRun, OutviewClipsWhenMemoryRunsOut) {
  write("big.out", numbered(200));
  con.push_keys({keys::kEnd, keys::kEsc});
  // Room for lines 1 to 40 exactly: 9 texts of 8 bytes, 31 of 9.
  EXPECT_EQ(run_outview("big.out", 9 * line_cost(7) + 31 * line_cost(8)), kShown);
  EXPECT_EQ(text(last(), 24, 3, 12), "FILE CLIPPED");
  EXPECT_EQ(last().cells[24][2].ch, 0xCD);
  EXPECT_EQ(last().cells[24][15].ch, 0xCD);
  EXPECT_EQ(last().cells[24][3].attr, 0x07);
  // What was loaded is viewable, and the bottom line keeps the message.
  EXPECT_EQ(row(23), "line 40");
  EXPECT_EQ(row(1), "line 18");
}

TEST_F(ViewerRun, OutviewEndsWhenNotEvenOneLineFits) {
  write("big.out", numbered(3));
  // Unlike the clipped case there is nothing to page through, so outview returns without taking a
  // key, but it has cleared the screen by then.
  EXPECT_EQ(run_outview("big.out", 8), kNoMemory);
  EXPECT_TRUE(screen_blank());
}

TEST_F(ViewerRun, OutviewTitleOfLongNamesStaysOnTheTopLine) {
  const std::string name80(80, 'n');
  write(name80.substr(0, 80), "x\n");
  con.push_key(keys::kEsc);
  EXPECT_EQ(run_outview(name80), kShown);
  // 80 characters leave no room for centring: the name starts in column 0 and covers both corners,
  // while the side of the frame below it stays whole.
  EXPECT_EQ(text(last(), 0, 0, 80), name80);
  EXPECT_EQ(last().cells[1][0].ch, 0xBA);
}

TEST_F(ViewerRun, HelpviewLeavesTheScreenExactlyAsItFoundIt) {
  std::string text = numbered(60);
  // Wider than the 78 columns, so a line that ran over the frame would be part of what has to be
  // restored.
  text += std::string(100, 'w') + "\n";
  write("help.dat", text);
  con.push_keys({keys::kPgDn, keys::kPgDn, keys::kPgDn, keys::kHome, keys::kEsc});
  EXPECT_EQ(run_helpview("help.dat"), kShown);
  EXPECT_TRUE(screen_as_before());
}

TEST_F(ViewerRun, HelpviewTitleAndPages) {
  write("help.dat", numbered(60));
  con.push_keys({keys::kPgDn, keys::kDown, keys::kEnd, keys::kEsc});
  EXPECT_EQ(run_helpview("help.dat"), kShown);
  ASSERT_EQ(con.shots.size(), 4u);
  const Shot& first = con.shots[0];
  // Eight characters centred: (80 - 8) / 2 = 36, with the frame in columns 35 and 44.
  EXPECT_EQ(text(first, 0, 36, 8), "help.dat");
  EXPECT_EQ(first.cells[0][35].ch, 0xCD);
  EXPECT_EQ(first.cells[0][44].ch, 0xCD);
  EXPECT_EQ(textio::trim_end(text(first, 1, 1, 78)), "line 1");
  EXPECT_EQ(first.cells[12][40].attr, 0x07);
  for (int i = 1; i < 4; ++i) {  // PgDn, then Down and End do nothing
    EXPECT_EQ(textio::trim_end(text(con.shots[i], 1, 1, 78)), "line 24") << i;
    EXPECT_EQ(textio::trim_end(text(con.shots[i], 23, 1, 78)), "line 46") << i;
  }
  EXPECT_TRUE(screen_as_before());
}

TEST_F(ViewerRun, HelpviewMissingFileShowsTheErrorBox) {
  // Any key closes the box, and the single picture checked below proves that just one was taken.
  con.push_key(platform::key_for_char('x'));
  EXPECT_EQ(run_helpview("nohelp.dat"), kNoFile);
  ASSERT_EQ(con.shots.size(), 1u);
  const Shot& box = con.shots[0];
  EXPECT_EQ(text(box, 10, 20, 40), "\xC9" + std::string(38, '\xCD') + "\xBB");
  // The box is 40 columns wide with 38 inside: 26 characters of message and 12 blanks. The side
  // character has a string literal of its own because a hex escape takes in every hex digit after
  // it, and the E of ERROR is one.
  EXPECT_EQ(text(box, 11, 20, 40),
            "\xBA"
            "ERROR: NO nohelp.dat  FILE" +
                std::string(12, ' ') + "\xBA");
  EXPECT_EQ(text(box, 12, 20, 40),
            "\xBA"
            "Press any key to continue..." +
                std::string(10, ' ') + "\xBA");
  EXPECT_EQ(text(box, 13, 20, 40), "\xC8" + std::string(38, '\xCD') + "\xBC");
  EXPECT_EQ(box.cells[11][21].attr, 0x07);
  // The row above the box still holds the earlier picture: the box is drawn over the screen
  // without clearing it.
  EXPECT_EQ(text(box, 9, 20, 40), text(before, 9, 20, 40));
  EXPECT_TRUE(screen_as_before());
}

TEST_F(ViewerRun, HelpviewEndsAtOnceWhenMemoryRunsOut) {
  write("help.dat", numbered(100));
  // Where outview shows what fitted, helpview gives up on a file that does not load whole, and it
  // does so without waiting for a key.
  EXPECT_EQ(run_helpview("help.dat", 50 * line_cost(15)), kNoMemory);
  EXPECT_TRUE(con.shots.empty());
  EXPECT_TRUE(screen_as_before());
  EXPECT_EQ(run_helpview(""), kNoName);
  EXPECT_TRUE(screen_as_before());
}

TEST_F(ViewerRun, HelpFileComesFromTheCurrentDirectoryFirst) {
  // No help.dat here: the package's own help text is found.
  std::FILE* f = open_data_file("help.dat");
  ASSERT_NE(f, nullptr);
  char head[64] = {};
  ASSERT_NE(std::fgets(head, sizeof head, f), nullptr);
  std::fclose(f);
  // Shows that the first text came from elsewhere, so the match further down can only be due to
  // the file written next.
  EXPECT_STRNE(head, "local help\n");

  // Written in capitals but asked for in small letters: the local file must win and also be found
  // whatever its case.
  write("HELP.DAT", "local help\n");
  f = open_data_file("help.dat");
  ASSERT_NE(f, nullptr);
  ASSERT_NE(std::fgets(head, sizeof head, f), nullptr);
  std::fclose(f);
  EXPECT_STREQ(head, "local help\n");

  EXPECT_EQ(open_data_file("../nothing/help.dat"), nullptr);
  EXPECT_EQ(open_data_file("no-such-file.dat"), nullptr);
}

// The help text the package ships is shown whole by the help viewer,
// which has no sideways scrolling: every line must fit its 78 columns.
TEST(PackagedHelp, EveryLineFitsTheViewerAsPlainText) {
  // Read as binary, so that the CR of each line end is there to be checked.
  std::FILE* f = std::fopen(SURGE_SOURCE_DIR "/data/help.dat", "rb");
  ASSERT_NE(f, nullptr);
  std::string text;
  char buf[4096];
  std::size_t got;
  while ((got = std::fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, got);
  std::fclose(f);
  ASSERT_FALSE(text.empty());
  ASSERT_EQ(text.substr(text.size() - 2), "\r\n");
  int number = 0;
  // Each round takes the text up to the next CR LF. The check above that the file ends with one
  // means that the last line is found in the same way as the others.
  for (std::size_t start = 0; start < text.size();) {
    const std::size_t end = text.find("\r\n", start);
    ASSERT_NE(end, std::string::npos) << "line " << number + 1 << " has no CR LF";
    const std::string line = text.substr(start, end - start);
    ++number;
    EXPECT_LE(line.size(), 78u) << "line " << number;
    // Only the characters from blank to tilde pass, so a tab, a lone CR or LF and bytes above 126
    // all fail. The cast makes the message show such a byte as a positive number.
    for (char c : line)
      ASSERT_TRUE(c >= ' ' && c <= '~') << "line " << number << " holds byte " << int(static_cast<unsigned char>(c));
    // Steps over both characters of the CR LF; after the last line this equals text.size() and
    // ends the loop.
    start = end + 2;
  }
}

}  // namespace
}  // namespace viewer
