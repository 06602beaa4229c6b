// What a new user meets first, through the real programs in a real
// terminal: keys typed ahead reach the program that reads next, one right
// click answers one question, and a folder that cannot be written is named
// on the banner and on the status line of F3 and of F5 (the launcher
// is tested with the surge command).
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>

#include "e2e/session.h"
#include "menu_e2e.h"
#include "platform/video_memory.h"
#include "testing/run_program.h"
#include "textio/text_lines.h"

namespace {

using namespace std::chrono_literals;

// Terminal input as the xterm sends it.
const std::string kDown = "\x1b[B";
const std::string kPgDn = "\x1b[6~";

std::string example(const std::string& name) {
  std::ifstream in(std::string(SURGE_SOURCE_DIR "/data/") + name, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

class FirstUse : public menu_e2e::MenuE2E {
 protected:
  // F3 with two conductors, up to the first "Import?".
  void to_first_import() {
    s().send_keys({"F3"});
    ASSERT_TRUE(at(7, 24, "Number of conductors (MAX 9):"));
    s().type("2");
    s().send_keys({"Enter"});
    ASSERT_TRUE(at(10, 36, "Import?"));
  }
  // From "Import?": the saved report coupled.ev2 up to its "List?".
  void to_list_question() {
    yes();
    ASSERT_TRUE(at(9, 34, "coupled.ev2 "));
    no();  // Enter chooses it
    ASSERT_TRUE(at(10, 37, "List?"));
  }
};

// The viewer of coupled.ev2 shows `line` (as in the file) on screen row `row`.
bool viewer_row(const e2e::Screen& sc, int row, const std::string& line) {
  return sc.ch(0, 0) == 0xC9 && sc.text(0, 34, 11) == "coupled.ev2" && textio::trim_end(sc.text(row, 1, 78)) == line;
}

// Keys typed at once with the Enter that starts the viewer are the
// viewer's; the menu finds none of them when it asks "Is it OK?".
TEST_F(FirstUse, KeysTypedAheadOfTheViewerReachTheViewer) {
  work_.write("coupled.ev2", example("coupled.ev2"));
  start();
  to_first_import();
  to_list_question();

  s().send_bytes(kDown + "\r" + kDown);  // YES, and one line down in the viewer
  ASSERT_TRUE(s().wait_until([](const e2e::Screen& sc) {
    return viewer_row(sc, 2, " CHARACTERISTICS OF TRANSMISSION LINE");
  })) << "the page did not move\n"
      << s().screen().dump();
  s().send_keys({"Escape"});
  ASSERT_TRUE(at(10, 35, "Is it OK?"));
  const e2e::Screen ok = s().screen();
  EXPECT_EQ(ok.attr(11, 34), 0x71) << "NO is highlighted first";
  EXPECT_EQ(ok.attr(12, 34), 0x17);
  no();  // NO: the line definition starts again, it is not taken
  ASSERT_TRUE(at(1, 24, "** IMPORTING CHARACTERISTICS **"));
  ASSERT_TRUE(at(10, 36, "Import?"));

  to_list_question();
  s().send_bytes(kDown + "\r" + kPgDn);  // YES, and the next page
  ASSERT_TRUE(s().wait_until([](const e2e::Screen& sc) {
    return viewer_row(sc, 2, " TRANSMISSION LINE CHARACTERISTIC PARAMETERS");
  })) << "the viewer did not page\n"
      << s().screen().dump();
  s().send_keys({"Escape"});
  ASSERT_TRUE(at(10, 35, "Is it OK?"));
  EXPECT_EQ(s().screen().attr(11, 34), 0x71);
  s().send_keys({"Escape"});
  ASSERT_TRUE(at(8, 38, "Exit?"));
  yes();
  back_to_banner();
}

// A right click of about 100 ms, as a hand makes it, answers the question
// it is made on and no other.
TEST_F(FirstUse, OneRightClickAnswersOneQuestion) {
  work_.write("coupled.lc2", example("coupled.lc2"));
  start();
  to_first_import();
  s().send_bytes("\x1b[<2;40;12M");
  // How long the button is held is part of the input, not a wait for the
  // program: polling goes on meanwhile.
  std::this_thread::sleep_for(100ms);
  s().send_bytes("\x1b[<2;40;12m");
  // NO to the first "Import?": the matrices, whose own "Import?" waits.
  ASSERT_TRUE(s().wait_until([](const e2e::Screen& sc) {
    return sc.text(2, 31, 17) == "MATRIX [L] (nH/m)" && sc.text(10, 36, 7) == "Import?";
  })) << s().screen().dump();
  yes();
  ASSERT_TRUE(at(9, 34, "coupled.lc2 ")) << "the click answered the matrices' question as well";
  s().send_keys({"Escape"});
  ASSERT_TRUE(at(10, 36, "Import?"));
  s().send_keys({"Escape"});
  ASSERT_TRUE(at(8, 38, "Exit?"));
  yes();
  back_to_banner();
}

// Puts a folder's permission bits back at the end, so that it can be removed.
struct ModeGuard {
  std::string path;
  ~ModeGuard() { ::chmod(path.c_str(), 0755); }
};

// The work folder cannot be written: its permission bits say so, and for
// root, whom they do not stop, a file-size limit of 0 does (as on a full
// disk; the signal of that limit ignored, so that writes fail instead).
// The video memory file is made before the limit applies.
std::string unwritable_prefix() { return std::string("trap '' XFSZ; ") + (::geteuid() == 0 ? "ulimit -f 0; " : ""); }

TEST_F(FirstUse, AFolderThatCannotBeWrittenIsNamedOnTheBannerAndWhereAStepFails) {
  work_.write("coupled.ev2", example("coupled.ev2"));
  ASSERT_EQ(::chmod(work_.path().c_str(), 0555), 0);
  const ModeGuard guard{work_.path()};
  e2e::Session::Options o;
  o.command = "/bin/sh";
  o.args = {"-c", "head -c \"$2\" /dev/zero > \"$SURGE_VIDEO_FILE\"; " + unwritable_prefix() + "exec \"$1\"", "sh",
            surge_testing::built_program("menu"), std::to_string(platform::kSharedStateSize)};
  o.workdir = work_.path();
  s_ = std::make_unique<e2e::Session>(o);
  ASSERT_TRUE(s().wait_for_text("SURGE ANALYSIS")) << s().capture();
  ASSERT_TRUE(at(17, 23, "the work folder cannot be written"));

  to_first_import();
  to_list_question();
  no();  // List?: the report is to be copied to modan.tmp, which fails
  ASSERT_TRUE(at(8, 38, "Exit?"));
  EXPECT_EQ(s().screen().text(1, 24, 32), "  ** CANNOT WRITE MODAN.TMP **  ");
  yes();

  ASSERT_TRUE(at(17, 23, "the work folder cannot be written"));
  s().send_keys({"F5"});
  ASSERT_TRUE(at(10, 38, "Choice:"));
  no();  // LIST: there is no result to list
  ASSERT_TRUE(at(1, 24, " ** CANNOT READ LRESOUT.DAT **  "));
  ASSERT_TRUE(at(11, 34, "     LIST     "));
  s().send_keys({"Escape"});
  back_to_banner();
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(work_.path()), std::filesystem::directory_iterator()), 1)
      << "only coupled.ev2";
}

}  // namespace
