// F7 of trcview: the destination question, the command file with its name
// field, its abort prompt and its failures, and the serial road against a
// simulated plotter on a pseudo-terminal (the handshake, the error
// answers, a full buffer, a plotter that never answers, the abort-plotting
// prompt).
#include "plotter/pen_plot.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include "formats/file_names.h"
#include "platform/keys.h"
#include "plot_rig.h"
#include "plotter/pen_plotter.h"
#include "plotter/trcview.h"
#include "simulated_plotter.h"

namespace plotter {
namespace {

namespace keys = platform::keys;
using pen::RoadEnd;
using Clock = std::chrono::steady_clock;

// Runs F7 on a small drawn plot with queued keys and checks what reaches the plot file or the
// simulated plotter; the same commands, written into memory from the same scale and points, are
// the yardstick for both. A test queues its keys first and then calls f7 or to_port, which returns
// when the step has ended. Prompts take keys through read_key, while the running stream looks for
// Escape through key_waiting, and PenConsole hides queued keys from those polls until the test's
// release condition holds. The screen is judged afterwards, from pictures kept at the key reads
// and from the noted prompt texts.
constexpr int kRows = 25;  // the text screen: no graphics adapter
constexpr int kShortAnswer = 300;

// The console of these tests: the keyboard polls of the stream see a key
// only once `release` says so (until then keys are for the prompts, which
// wait for them), and the texts row R showed at those polls are kept.
class PenConsole : public PlotConsole {
 public:
  explicit PenConsole(surge_testing::SnapConsole& text) : PlotConsole(text, graphics::Adapter::kNone), snap_(text) {}
  // The poll is counted before release is asked, so a condition such as polls >= 40 already holds
  // at the 40th poll. When release says no, the key stays queued for a later read_key.
  bool key_waiting() override {
    ++polls;
    note_prompt();
    if (!release()) return false;
    return PlotConsole::key_waiting();
  }
  platform::Key read_key() override {
    note_prompt();
    return PlotConsole::read_key();
  }
  // The default hides queued keys from the stream for the whole run; otherwise it would take a key
  // meant for a later message as one pressed while it was running.
  std::function<bool()> release = [] { return false; };
  // The texts of row R at the polls and key reads, each change once.
  std::vector<std::string> prompts;
  long polls = 0;

 private:
  void note_prompt() {
    // The console counts rows from 0, so kRows - 1 is the bottom row here. The fixture's text and
    // snap_text count from 1, and there the same number means the row above it.
    const std::string row = snap_.text(kRows - 1);
    if (prompts.empty() || prompts.back() != row) prompts.push_back(row);
  }

  surge_testing::SnapConsole& snap_;
};

std::vector<platform::Key> keys_of(const std::string& text) {
  std::vector<platform::Key> k;
  for (char c : text) k.push_back(platform::key_for_char(c));
  return k;
}
std::vector<platform::Key> join(std::vector<platform::Key> a, const std::vector<platform::Key>& b,
                                const std::vector<platform::Key>& c) {
  a.insert(a.end(), b.begin(), b.end());
  a.insert(a.end(), c.begin(), c.end());
  return a;
}

// s may have at most 80 characters: the number of blanks is unsigned and would wrap to a huge
// count for a longer text.
std::string padded(const std::string& s) { return s + std::string(80 - s.size(), ' '); }

class PenPlot : public PlotRig {
 protected:
  void SetUp() override {
    PlotRig::SetUp();
    // The rig's VGA console is unregistered before the assignment to graphics destroys it, so the
    // platform does not keep a pointer to a dead object.
    platform::set_console(nullptr);
    auto pen = std::make_unique<PenConsole>(con);
    // graphics owns the object, and console is a plain pointer to it for release, polls and
    // prompts. It is no longer valid once use_adapter has replaced graphics.
    console = pen.get();
    graphics = std::move(pen);
    platform::set_console(graphics.get());
    // Two curves of 30 points over 0 to 2.9 us.
    write_plot(2, 30, 0, 1e-7f, [](int k, int j, float) { return static_cast<float>((j * k) % 7) - 2.5f; });
    ASSERT_EQ(load_and_draw(), LoadFailure::kNone);
    ASSERT_EQ(plot.rows(), kRows);
  }

  // The stream of the plot as it should be.
  std::string stream() const {
    // The expected text comes from the HP-GL writer itself, so these tests check the road the
    // commands take and not the drawing commands as such.
    hpgl::MemorySink sink;
    EXPECT_TRUE(hpgl::write_plot(sink, state.scale, state.store, state.title));
    return sink.text;
  }
  int handshakes() const {
    hpgl::MemorySink sink;
    hpgl::write_plot(sink, state.scale, state.store, state.title);
    return sink.handshakes;
  }

  // Flag 1 goes straight to the file name, flag 2 first asks whether the commands go to a file. A
  // failure that was shown and acknowledged ends in kDone, just as a finished plot does.
  DialogEnd f7(long flag = 1, int answer_ms = kShortAnswer) {
    const PlotterSettings settings{flag, true};
    return pen::plot(plot, state.scale, state.store, state.title, settings, answer_ms);
  }
  // F7 to the port: not the file, Enter when ready, then `then`.
  DialogEnd to_port(const std::vector<platform::Key>& then = {}, int answer_ms = kShortAnswer) {
    // The keys are queued in the order the prompts read them: n at the file question, Enter at the
    // prepare prompt, then those for a message or the abort prompt.
    con.type("n");
    con.push_key(keys::kEnter);
    con.push_keys(then);
    return f7(2, answer_ms);
  }
  static std::vector<platform::Key> any_key() { return {platform::key_for_char(' ')}; }

  std::vector<std::string> files() const {
    std::vector<std::string> names;
    // The whole folder is listed except the two plot data files, so a leftover temporary file
    // fails a comparison just as a half-written plot does.
    for (const auto& e : std::filesystem::directory_iterator(".")) {
      const std::string n = e.path().filename().string();
      if (n != formats::kPlotPointsFile && n != formats::kPlotHeaderFile) names.push_back(n);
    }
    return names;
  }
  void prompt_rows_clear() const {
    // The row above the bottom one is checked up to column 65 only, since the character plot keeps
    // its time unit label further right, at column 75.
    EXPECT_EQ(text(kRows), std::string(80, ' '));
    EXPECT_EQ(text(kRows - 1, 1, 65), std::string(65, ' '));
  }
  // F7 to `plotter` with Escape pressed once the grid is being drawn, and
  // `answer` at the abort prompt.
  DialogEnd escape_at_the_grid(SimulatedPlotter& plotter, const std::string& answer) {
    plotter.on_commands = [this](const std::string& c) {
      if (c.find("LT2,2;") != std::string::npos) grid_started_ = true;
    };
    plotter.start();
    // Escape shows up at the polls once the plotter has received the start of the grid, which
    // places the abort inside the drawing. The flag is not cleared again, so this helper is good
    // for one call per test.
    console->release = [this] { return grid_started_.load(); };
    con.type("n");
    con.push_keys({keys::kEnter, keys::kEsc});
    con.type(answer);
    const DialogEnd end = f7(2);
    EXPECT_TRUE(plotter.finish());
    return end;
  }
  // The picture at a key read that showed `s` on row R.
  bool row_r_showed(const std::string& s) const { return con.find(kRows - 1, 0, s) != nullptr; }

  PenConsole* console = nullptr;
  std::atomic<bool> grid_started_{false};
};

TEST_F(PenPlot, NameFieldCases) {
  // The field has eight places and a ninth letter overwrites the eighth, so A to J leaves ABCDEFG
  // and J. In the last case Left and F1 change nothing, the first Backspace removes the a and the
  // second finds the field empty and does nothing.
  const struct {
    std::vector<platform::Key> keys;
    const char* file;
  } cases[] = {
      {keys_of("wave1"), "wave1.plt"},
      {keys_of("ABCDEFGHIJ"), "ABCDEFGJ.plt"},  // the 8th place taken by the 9th and 10th
      {keys_of("wa:v.e1"), "wave1.plt"},        // ":" and "." do nothing
      {keys_of("$_09zZ"), "$_09zZ.plt"},
      {join(keys_of("wavX"), {keys::kBackspace}, keys_of("e1")), "wave1.plt"},
      {join(keys_of("ABCDEFGH"), {keys::kBackspace, keys::kBackspace}, keys_of("xy")), "ABCDEFxy.plt"},
      {join(keys_of("a"), {keys::kLeft, keys::kF1, keys::kBackspace, keys::kBackspace}, keys_of("b")), "b.plt"},
  };
  for (const auto& c : cases) {
    std::filesystem::remove(c.file);
    con.push_keys(c.keys);
    con.push_key(keys::kEnter);
    ASSERT_EQ(f7(), DialogEnd::kDone) << c.file;
    EXPECT_EQ(files(), std::vector<std::string>{c.file});
    EXPECT_EQ(read_file(c.file), stream()) << c.file;
    prompt_rows_clear();
    std::filesystem::remove(c.file);
  }
  EXPECT_EQ(con.pending(), 0u);
}

TEST_F(PenPlot, NameFieldOnRowR) {
  con.type("ABCDEFGHI");
  con.push_keys({keys::kBackspace, keys::kBackspace, keys::kEnter});
  con.clear_snaps();
  ASSERT_EQ(f7(), DialogEnd::kDone);
  const auto& s = con.snaps();
  // There is one picture per key read, nine letters and three other keys, each taken before its
  // key acts: s[7] shows seven letters typed, s[9] the field after the ninth.
  ASSERT_EQ(s.size(), 12u);
  EXPECT_EQ(snap_text(s[0], kRows - 1, 1, 24), "Writing plotter commands");
  EXPECT_EQ(snap_text(s[0], kRows), padded("File name:").replace(11, 1, "\xDB"));
  EXPECT_EQ(snap_text(s[7], kRows, 12, 9), "ABCDEFG\xDB ");
  EXPECT_EQ(snap_text(s[8], kRows, 12, 9), "ABCDEFGH ");  // the 8th cell taken
  EXPECT_EQ(snap_text(s[9], kRows, 12, 9), "ABCDEFGI ");
  EXPECT_EQ(snap_text(s[10], kRows, 12, 9), "ABCDEFG\xDB ");  // Backspace frees the cell
  EXPECT_EQ(snap_text(s[11], kRows, 12, 9), "ABCDEF\xDB  ");
  EXPECT_EQ(files(), std::vector<std::string>{"ABCDEF.plt"});
}

TEST_F(PenPlot, ExistingFileIsReplaced) {
  write_file("wave1.plt", "an old plot\r\n");
  con.type("wave1");
  con.push_key(keys::kEnter);
  ASSERT_EQ(f7(), DialogEnd::kDone);
  EXPECT_EQ(read_file("wave1.plt"), stream());
  EXPECT_EQ(files(), std::vector<std::string>{"wave1.plt"});
}

TEST_F(PenPlot, EnterWithoutANameCannotOpen) {
  con.push_keys({keys::kEnter, platform::key_for_char(' ')});
  con.clear_snaps();
  ASSERT_EQ(f7(), DialogEnd::kDone);
  ASSERT_EQ(con.snaps().size(), 2u);
  EXPECT_EQ(snap_text(con.snaps()[1], kRows), padded("Cannot open file.  Press any key to continue!"));
  EXPECT_TRUE(files().empty());
  prompt_rows_clear();
}

TEST_F(PenPlot, ANameTakenByAFolderCannotOpen) {
  std::filesystem::create_directory("wave1.plt");
  con.type("wave1");
  con.push_keys({keys::kEnter, keys::kEsc});
  con.type("n");
  ASSERT_EQ(f7(), DialogEnd::kAbandoned);  // Escape at the message: the exit prompt
  EXPECT_TRUE(row_r_showed("Cannot open file.  Press any key to continue!"));
  // Neither the failed opening nor the tidying up after it may remove or replace the folder.
  EXPECT_TRUE(std::filesystem::is_directory("wave1.plt"));
  EXPECT_EQ(files(), std::vector<std::string>{"wave1.plt"});
}

TEST_F(PenPlot, EscapeInTheNameField) {
  con.type("wav");
  con.push_key(keys::kEsc);
  con.type("n");
  const platform::VideoState before = con.video();
  ASSERT_EQ(f7(), DialogEnd::kAbandoned);
  EXPECT_TRUE(files().empty());
  for (int row = 1; row < kRows - 1; ++row) EXPECT_EQ(text(row), snap_text(before, row)) << row;
  EXPECT_TRUE(row_r_showed(padded("Exit (y/N)? \xDB")));
  prompt_rows_clear();

  con.push_key(keys::kEsc);
  con.type("Y");
  EXPECT_EQ(f7(), DialogEnd::kExit);
  EXPECT_TRUE(files().empty());
}

TEST_F(PenPlot, AbortWritingLeavesNoHalfFile) {
  // The older file shows that the name is not touched until the new stream is complete: after the
  // abort its text must still be there.
  write_file("wave1.plt", "the old plot\r\n");
  // Escape at the 40th command, then y.
  console->release = [this] { return console->polls >= 40; };
  con.type("wave1");
  con.push_keys({keys::kEnter, keys::kEsc});
  con.type("y");
  ASSERT_EQ(f7(), DialogEnd::kDone);
  EXPECT_TRUE(row_r_showed(padded("Abort writing (y/N)? \xDB")));
  EXPECT_EQ(read_file("wave1.plt"), "the old plot\r\n");
  EXPECT_EQ(files(), std::vector<std::string>{"wave1.plt"});
  prompt_rows_clear();

  // Escape, then n: the writing goes on and the file is whole.
  console->polls = 0;
  con.type("wave2");
  con.push_keys({keys::kEnter, keys::kEsc});
  con.type("n");
  ASSERT_EQ(f7(), DialogEnd::kDone);
  EXPECT_EQ(read_file("wave2.plt"), stream());
  EXPECT_NE(std::find(console->prompts.begin(), console->prompts.end(), padded("Writing ...")), console->prompts.end());
  EXPECT_EQ(con.pending(), 0u);
}

TEST_F(PenPlot, WriteErrorLeavesNoFile) {
  // A file size limit below the stream's: the write fails.
  std::signal(SIGXFSZ, SIG_IGN);
  rlimit old;
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
  // Lowering just the soft limit lets the process raise it again afterwards. With SIGXFSZ ignored,
  // a write past 1000 bytes returns an error; under the default action the signal would end the
  // test program.
  rlimit small = old;
  small.rlim_cur = 1000;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  con.type("wave1");
  con.push_keys({keys::kEnter, keys::kEnter});
  // The result is checked after the limit and the signal are back, since a failing ASSERT leaves
  // the test at once and the following tests would inherit both.
  const DialogEnd end = f7();
  ::setrlimit(RLIMIT_FSIZE, &old);
  std::signal(SIGXFSZ, SIG_DFL);
  ASSERT_EQ(end, DialogEnd::kDone);
  EXPECT_TRUE(row_r_showed(padded("Error writing data to file.  Press any key to continue!")));
  EXPECT_TRUE(files().empty());
  prompt_rows_clear();
}

TEST_F(PenPlot, DestinationAskedOnlyWithAPlotterAttached) {
  con.type("wave1");
  con.push_key(keys::kEnter);
  con.clear_snaps();
  ASSERT_EQ(f7(1), DialogEnd::kDone);
  EXPECT_EQ(snap_text(con.snaps()[0], kRows - 1, 1, 24), "Writing plotter commands");
  EXPECT_EQ(snap_text(con.snaps()[0], kRows, 1, 10), "File name:");

  // The y answers the question and the rest goes to the name field, so this is the road of flag 1
  // with one prompt before it.
  con.type("ywave2");
  con.push_key(keys::kEnter);
  con.clear_snaps();
  ASSERT_EQ(f7(2), DialogEnd::kDone);
  EXPECT_EQ(snap_text(con.snaps()[0], kRows - 1, 1, 65), padded("Plotting").substr(0, 65));
  EXPECT_EQ(snap_text(con.snaps()[0], kRows), padded("Send plotter commands to file (y/N)? \xDB"));
  EXPECT_EQ(read_file("wave2.plt"), stream());

  con.push_key(keys::kEsc);
  con.type("n");
  EXPECT_EQ(f7(2), DialogEnd::kAbandoned);
}

TEST_F(PenPlot, PortRoadSendsTheFilesCommandsWithAHandshakeBeforeEach) {
  SimulatedPlotter plotter;
  plotter.start();
  con.type("n");
  con.type("x");  // ignored while the plotter is prepared
  con.push_key(keys::kEnter);
  con.clear_snaps();
  ASSERT_EQ(f7(2), DialogEnd::kDone);
  ASSERT_TRUE(plotter.finish());
  EXPECT_EQ(plotter.commands(), stream());
  // The handshake once before the stream, then before each marked command:
  // every time "OE" and then ESC ".B", with no command between them.
  const auto q = plotter.queries();
  // Each handshake is two queries, and there is one more handshake than the writer marks: h marked
  // commands give 2(h + 1) queries.
  ASSERT_EQ(q.size(), 2u * static_cast<std::size_t>(handshakes() + 1));
  for (std::size_t i = 0; i + 1 < q.size(); i += 2) {
    EXPECT_EQ(q[i].kind, 'E') << i;
    EXPECT_EQ(q[i + 1].kind, 'B') << i;
    // after is the number of command bytes received before the query, so equal values show that
    // nothing was sent between the two.
    EXPECT_EQ(q[i].after, q[i + 1].after) << i;
  }
  EXPECT_EQ(q[0].after, 0u);
  EXPECT_EQ(q[2].after, 0u);  // the first command's own handshake
  EXPECT_EQ(snap_text(con.snaps()[1], kRows), padded("Prepare plotter and press Enter when ready!"));
  EXPECT_NE(std::find(console->prompts.begin(), console->prompts.end(), padded("Plotting ...")),
            console->prompts.end());
  prompt_rows_clear();
  EXPECT_EQ(con.pending(), 0u);
}

TEST_F(PenPlot, ErrorAnswers) {
  // Answers 0 and 3 let the plot go on; 1, 2 and 5 end it at the first query, before a buffer
  // query or a command goes out.
  const struct {
    long error;
    bool goes_on;
  } cases[] = {{0, true}, {3, true}, {1, false}, {2, false}, {5, false}};
  for (const auto& c : cases) {
    SimulatedPlotter plotter;
    plotter.error = c.error;
    plotter.start();
    con.clear_snaps();
    ASSERT_EQ(to_port(c.goes_on ? std::vector<platform::Key>{} : any_key()), DialogEnd::kDone) << c.error;
    ASSERT_TRUE(c.goes_on ? plotter.finish() : plotter.finish_after_first_query()) << c.error;
    if (c.goes_on) {
      EXPECT_EQ(plotter.commands(), stream()) << c.error;
    } else {
      EXPECT_EQ(plotter.commands(), "") << c.error;
      EXPECT_TRUE(row_r_showed(padded("Error in communications with plotter.  Press any key to continue!"))) << c.error;
      EXPECT_EQ(plotter.queries().size(), 1u) << c.error;
    }
    prompt_rows_clear();
  }
}

TEST_F(PenPlot, AFullBufferMakesTheSenderWait) {
  // Answers are chosen by the number of the buffer query, counted from 0, so n == 2 is the third.
  // At 127 the sender still asks again and at 128 it goes on, which pins the least room it needs
  // at 128 bytes.
  SimulatedPlotter plotter;
  // The 3rd handshake's buffer query is told 50, 0, 127 bytes before 128.
  plotter.free_bytes = [](int n) { return n == 2 ? 50 : n == 3 ? 0 : n == 4 ? 127 : n == 5 ? 128 : 4000; };
  plotter.start();
  ASSERT_EQ(to_port(), DialogEnd::kDone);
  ASSERT_TRUE(plotter.finish());
  EXPECT_EQ(plotter.commands(), stream());
  std::vector<SimulatedPlotter::Query> b;
  for (const auto& q : plotter.queries())
    if (q.kind == 'B') b.push_back(q);
  ASSERT_EQ(b.size(), static_cast<std::size_t>(handshakes() + 1 + 3));
  // No command went out while the plotter reported too little room.
  for (int i = 2; i <= 5; ++i) EXPECT_EQ(b[i].after, b[2].after) << i;
  EXPECT_GT(b[6].after, b[5].after);
}

// A plotter whose buffer stays full: Escape reaches the abort prompt while
// the sender waits, and a second Escape and y give up the parking, which
// waits for room too.
TEST_F(PenPlot, APlotterThatStaysFullCanBeGivenUp) {
  SimulatedPlotter plotter;
  plotter.free_bytes = [](int n) { return n < 3 ? 1024 : 0; };
  plotter.start();
  // The three granted handshakes take six queries, so at twelve the sender is stuck waiting for
  // room. The condition stays true afterwards, which lets the second Escape through during the
  // parking.
  console->release = [&] { return plotter.queries().size() >= 12; };
  ASSERT_EQ(to_port({keys::kEsc, platform::key_for_char('y'), keys::kEsc, platform::key_for_char('y')}),
            DialogEnd::kDone);
  const std::string lift = "PU;IW;\r\n";
  // The lift may still be on the line when F7 returns, so it is waited for before the plotter is
  // stopped. It goes out without asking for room; this plotter would not have granted any.
  ASSERT_TRUE(plotter.wait_until([&](const SimulatedPlotter& p) {
    const std::string c = p.commands();
    return c.size() >= lift.size() && c.compare(c.size() - lift.size(), lift.size(), lift) == 0;
  }));
  plotter.stop();
  EXPECT_EQ(con.pending(), 0u) << "both Escapes and both answers taken";
  // The start of the stream, then the lift and nothing more: the parking was given up before a
  // byte of it was sent.
  EXPECT_EQ(plotter.commands(), stream().substr(0, plotter.commands().size() - lift.size()) + lift);
  EXPECT_TRUE(row_r_showed(padded("Abort plotting (y/N)? \xDB")));
  prompt_rows_clear();
}

// The answer is waited for up to the limit given (the program gives the
// port's 10 s), then given up.
TEST_F(PenPlot, APlotterThatNeverAnswers) {
  EXPECT_EQ(pen::answer_limit_ms(), 10000);
  SimulatedPlotter plotter;
  plotter.silent = true;
  plotter.start();
  const Clock::time_point start = Clock::now();
  ASSERT_EQ(to_port(any_key()), DialogEnd::kDone);
  const auto took = Clock::now() - start;
  EXPECT_GE(took, std::chrono::milliseconds(kShortAnswer));
  // Five seconds is well under the port's own ten, so the limit passed in must be the one used.
  EXPECT_LT(took, std::chrono::seconds(5));
  EXPECT_TRUE(row_r_showed(padded("Error in communications with plotter.  Press any key to continue!")));
  ASSERT_TRUE(plotter.finish_after_first_query());
  EXPECT_EQ(plotter.queries().size(), 1u);
  prompt_rows_clear();
}

TEST_F(PenPlot, NoPortToOpen) {
  ::setenv(platform::kSerialVariable, "/nonexistent/plotter", 1);
  ASSERT_EQ(to_port(any_key()), DialogEnd::kDone);
  ::unsetenv(platform::kSerialVariable);
  EXPECT_TRUE(row_r_showed(padded("Cannot open plotter port.  Press any key to continue!")));
  prompt_rows_clear();
}

TEST_F(PenPlot, EscapeWhileWaitingForThePlotter) {
  con.type("n");
  con.push_key(keys::kEsc);
  con.type("n");
  EXPECT_EQ(f7(2), DialogEnd::kAbandoned);
  EXPECT_TRUE(row_r_showed(padded("Exit (y/N)? \xDB")));
}

TEST_F(PenPlot, EscapeThenNGoesOn) {
  SimulatedPlotter plotter;
  ASSERT_EQ(escape_at_the_grid(plotter, "n"), DialogEnd::kDone);
  EXPECT_TRUE(row_r_showed(padded("Abort plotting (y/N)? \xDB")));
  EXPECT_EQ(plotter.commands(), stream());
  const auto& p = console->prompts;
  const auto abort = std::find(p.begin(), p.end(), padded("Abort plotting (y/N)? \xDB"));
  ASSERT_NE(abort, p.end());
  // Unchanged texts are noted once, so the next entry is whatever replaced the prompt.
  EXPECT_EQ(*(abort + 1), padded("Plotting ..."));
  prompt_rows_clear();
}

TEST_F(PenPlot, EscapeThenYLiftsParksAndDeselectsThePen) {
  SimulatedPlotter plotter;
  ASSERT_EQ(escape_at_the_grid(plotter, "y"), DialogEnd::kDone);
  const std::string sent = plotter.commands();
  // In HP-GL, PU lifts the pen and IW resets the window; on the second line PA moves to the
  // parking position, SP0 puts the pen away and IN initialises the plotter.
  const std::string tail = "PU;IW;\r\nPA-1200 ,-1116 ;SP0;IN;\r\n";
  ASSERT_GT(sent.size(), tail.size());
  const std::string before = sent.substr(0, sent.size() - tail.size());
  EXPECT_EQ(sent.substr(before.size()), tail);
  EXPECT_EQ(stream().substr(0, before.size()), before) << "the stream up to the abort";
  EXPECT_LT(before.size(), stream().size() / 2);
  // The handshake between the lifted pen and the parking.
  const auto q = plotter.queries();
  ASSERT_GE(q.size(), 2u);
  EXPECT_EQ(q[q.size() - 2].kind, 'E');
  // The 8 is the length of PU;IW; with its CR and LF, so the last query came after the lift and
  // before the parking.
  EXPECT_EQ(q.back().after, before.size() + 8);
  prompt_rows_clear();
  EXPECT_FALSE(plot.key_bar_shown());
}

TEST_F(PenPlot, OnTheVgaScreenThePromptsAreRowsThirtyAndTwentyNine) {
  // This replaces the PenConsole with a plain PlotConsole, so the console pointer must not be used
  // in this test.
  use_adapter(graphics::Adapter::kVga);
  ASSERT_EQ(load_and_draw(), LoadFailure::kNone);
  ASSERT_EQ(plot.rows(), 30);
  con.type("wave1");
  con.push_key(keys::kEnter);
  graphics->frames.clear();
  ASSERT_EQ(f7(), DialogEnd::kDone);
  // Five letters and Enter are six key reads, so frames[5] shows the field just before Enter.
  ASSERT_EQ(graphics->frames.size(), 6u);
  EXPECT_EQ(marks(graphics->frames[0], 29, 1, 24), "Writing plotter commands");
  EXPECT_EQ(marks(graphics->frames[0], 30, 1, 12), "File name: \xDB");
  EXPECT_EQ(marks(graphics->frames[5], 30, 12, 6), "wave1\xDB");
  EXPECT_EQ(read_file("wave1.plt"), stream());
  EXPECT_EQ(marks(frame(), 30, 1, 80), std::string(80, ' '));
}

TEST_F(PenPlot, F7FromTheKeyLoopKeepsThePlotAndShowsTheKeyBarAgain) {
  const platform::VideoState before = con.video();
  con.push_key(keys::kF7);
  con.type("wave1");
  // F10 ends the key loop. While the file is written it waits in the queue, hidden from the
  // stream's polls by the default release.
  con.push_keys({keys::kEnter, keys::kF10});
  key_loop(plot, state);
  EXPECT_EQ(con.pending(), 0u);
  EXPECT_EQ(read_file("wave1.plt"), stream());
  for (int row = 1; row < kRows - 1; ++row) EXPECT_EQ(text(row), snap_text(before, row)) << row;
  EXPECT_EQ(text(kRows), std::string(kKeyBar));
}

TEST(PlotterAnswer, Numbers) {
  // A number counts once a character that ends it has come, here CR or a comma. Leading CR, LF and
  // blanks are skipped, so a lone CR fails for want of digits. Ten digits are refused, and 12
  // without an end fails when the time is up.
  const struct {
    const char* sent;
    bool ok;
    long value;
  } cases[] = {
      {"0\r", true, 0},   {"3\r", true, 3},           {"1024\r\n", true, 1024}, {"\r\n 512\r", true, 512},
      {"-1\r", true, -1}, {"17,", true, 17},          {"x\r", false, 0},        {"12x\r", false, 0},
      {"\r", false, 0},   {"1234567890\r", false, 0}, {"", false, 0},           {"12", false, 0},
  };
  for (const auto& c : cases) {
    // Each case gets its own terminal, so that bytes one answer leaves unread, such as the LF
    // after 1024, cannot begin the next.
    surge_testing::PseudoTerminal pty;
    ::setenv(platform::kSerialVariable, pty.slave_name().c_str(), 1);
    auto line = platform::open_serial(pen::port_options());
    ::unsetenv(platform::kSerialVariable);
    ASSERT_TRUE(line);
    pty.send(c.sent);
    long v = -99;
    EXPECT_EQ(pen::read_answer(*line, v, 100), c.ok) << c.sent;
    if (c.ok) {
      EXPECT_EQ(v, c.value) << c.sent;
    }
  }
}

}  // namespace
}  // namespace plotter
