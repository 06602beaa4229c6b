#include "platform/key_decoder.h"

#include <gtest/gtest.h>

#include <random>

#include "platform/keys.h"
#include "testing/fuzz.h"

namespace {

using platform::InputEvent;
using platform::Key;
using platform::KeyDecoder;
namespace keys = platform::keys;

// Keeps the keys in their order and leaves mouse events out.
std::vector<Key> keys_of(const std::vector<InputEvent>& events) {
  std::vector<Key> out;
  for (const auto& e : events)
    if (e.kind == InputEvent::Kind::kKey) out.push_back(e.key);
  return out;
}

std::string hex(const std::string& s) {
  std::string out;
  char buf[8];
  // Unsigned matters here: as a signed char, a byte such as E2 would be negative and print as
  // ffffffe2, cut off by the small buffer.
  for (unsigned char c : s) {
    std::snprintf(buf, sizeof buf, c < 0x20 || c >= 0x7f ? "\\x%02x" : "%c", c);
    out += buf;
  }
  return out;
}

TEST(KeyDecoder, TerminalSequencesGiveBiosCodes) {
  struct Case {
    std::string bytes;
    std::vector<Key> keys;
  };
  const Case cases[] = {
      {"\x1bOP", {keys::kF1}},
      {"\x1bOQ\x1bOR\x1bOS", {keys::kF2, keys::kF3, keys::kF4}},
      {"\x1b[11~\x1b[12~\x1b[13~\x1b[14~\x1b[15~", {keys::kF1, keys::kF2, keys::kF3, keys::kF4, keys::kF5}},
      {"\x1b[17~\x1b[18~\x1b[19~\x1b[20~\x1b[21~", {keys::kF6, keys::kF7, keys::kF8, keys::kF9, keys::kF10}},
      {"\x1b[[A\x1b[[B\x1b[[C\x1b[[D\x1b[[E", {keys::kF1, keys::kF2, keys::kF3, keys::kF4, keys::kF5}},
      {"\x1b[A\x1b[B\x1b[C\x1b[D", {keys::kUp, keys::kDown, keys::kRight, keys::kLeft}},
      {"\x1bOA\x1bOB\x1bOC\x1bOD", {keys::kUp, keys::kDown, keys::kRight, keys::kLeft}},
      {"\x1b[H\x1b[F\x1b[1~\x1b[4~\x1bOH\x1bOF",
       {keys::kHome, keys::kEnd, keys::kHome, keys::kEnd, keys::kHome, keys::kEnd}},
      {"\x1b[5~\x1b[6~\x1b[2~\x1b[3~", {keys::kPgUp, keys::kPgDn, keys::kIns, keys::kDel}},
      {"\x1b[23~\x1b[24~\x1b[Z", {keys::kF11, keys::kF12, keys::kShiftTab}},
      {"\x1b[1;5A\x1b[3;2~\x1b[1;2P", {keys::kUp, keys::kDel, keys::kF1}},  // modifiers are dropped
      {"\t\x7f\x08", {keys::kTab, keys::kBackspace, keys::kBackspace}},
      {"\n\r\n", {keys::kEnter, keys::kEnter}},  // LF alone is Enter, CR LF once
      {"\r\r\n", {keys::kEnter, keys::kEnter}},
      {"aZ1 !", {0x1E61, 0x2C5A, 0x0231, 0x3920, 0x0221}},
      {"\x01\x1a\x03", {0x1E01, 0x2C1A, 0x2E03}},  // Ctrl-A, Ctrl-Z, Ctrl-C
      {std::string("\0\x1c\x1d\x1e\x1f", 5),
       {keys::kCtrl2, keys::kCtrlBackslash, keys::kCtrlRightBracket, keys::kCtrl6, keys::kCtrlMinus}},
      {"\xc2\xb5\xce\xa9\xe2\x95\x94", {0x00E6, 0x00EA, 0x00C9}},  // micro, ohm, frame corner
      {"\xe2\x82\xac", {}},                                        // the euro sign has no code page 437 character
      {"\x1b[?1;2c\x1b[200~", {}},                                 // replies and unknown forms are dropped
      {"\x1b", {keys::kEsc}},
      {"\x1b\x1b", {keys::kEsc, keys::kEsc}},
      {"\x1bx", {keys::kEsc, 0x2D78}},
      {"\x1b[", {keys::kEsc, 0x1A5B}},  // an unfinished sequence: Esc, then what was typed
  };
  for (const Case& c : cases) {
    KeyDecoder d;
    EXPECT_EQ(keys_of(d.feed_all(c.bytes, 1000)), c.keys) << hex(c.bytes);
    EXPECT_FALSE(d.pending()) << hex(c.bytes);
  }
}

// The key of a character is a constant expression, for the case labels
// of the programs' key loops.
static_assert(platform::key_for_char('c') == 0x2E63 && platform::key_for_char('C') == 0x2E43);
static_assert(platform::key_for_char('+') == 0x0D2B && platform::key_for_char('<') == 0x333C);
static_assert(platform::ctrl_key('c') == 0x2E03);

TEST(KeyDecoder, LoneEscWaitsOnlyForTheTimeout) {
  KeyDecoder d;
  EXPECT_TRUE(d.feed(0x1B, 100).empty());
  EXPECT_TRUE(d.pending());
  EXPECT_EQ(d.deadline(), 100u + KeyDecoder::kEscTimeoutMs);
  // The deadline itself counts as expired: one millisecond earlier gives nothing, the exact time
  // gives Esc.
  EXPECT_TRUE(d.tick(100 + KeyDecoder::kEscTimeoutMs - 1).empty());
  EXPECT_EQ(keys_of(d.tick(100 + KeyDecoder::kEscTimeoutMs)), std::vector<Key>{keys::kEsc});
  EXPECT_FALSE(d.pending());
  // A sequence whose bytes come in time is one key, however split.
  EXPECT_TRUE(d.feed(0x1B, 200).empty());
  EXPECT_TRUE(d.feed('[', 210).empty());
  EXPECT_TRUE(d.feed('1', 215).empty());
  EXPECT_TRUE(d.feed('1', 220).empty());
  EXPECT_EQ(keys_of(d.feed('~', 225)), std::vector<Key>{keys::kF1});
}

TEST(KeyDecoder, MouseReportsGiveDriverStates) {
  KeyDecoder d;
  // SGR: press left at column 11, row 6 (1-based), drag, release.
  auto ev = d.feed_all("\x1b[<0;11;6M", 0);
  ASSERT_EQ(ev.size(), 1u);
  EXPECT_EQ(ev[0].kind, InputEvent::Kind::kMouse);
  EXPECT_EQ(ev[0].mouse.buttons, 1);
  EXPECT_EQ(ev[0].mouse.x, 80);
  EXPECT_EQ(ev[0].mouse.y, 40);
  EXPECT_EQ(ev[0].mouse.presses, 1);  // and where
  EXPECT_EQ(ev[0].mouse.press_x, 80);
  ev = d.feed_all("\x1b[<32;12;7M", 0);
  ASSERT_EQ(ev.size(), 1u);
  EXPECT_EQ(ev[0].mouse.buttons, 1);
  EXPECT_EQ(ev[0].mouse.x, 88);
  EXPECT_EQ(ev[0].mouse.presses, 0);   // a drag is no press
  ev = d.feed_all("\x1b[<2;1;1M", 0);  // right as well
  EXPECT_EQ(ev.at(0).mouse.buttons, 3);
  ev = d.feed_all("\x1b[<0;1;1m", 0);
  EXPECT_EQ(ev.at(0).mouse.buttons, 2);
  ev = d.feed_all("\x1b[<2;200;300m", 0);  // outside the screen: clamped
  EXPECT_EQ(ev.at(0).mouse.buttons, 0);
  EXPECT_EQ(ev.at(0).mouse.x, 79 * 8);
  EXPECT_EQ(ev.at(0).mouse.y, 24 * 8);
  // The wheel: a notch away from the user, one towards, at the pointer;
  // tilted sideways, nothing.  The terminal cell comes as it is.
  ev = d.feed_all("\x1b[<64;5;5M\x1b[<65;120;40M\x1b[<66;5;5M", 0);
  ASSERT_EQ(ev.size(), 2u);
  EXPECT_EQ(ev[0].mouse.wheel, -1);
  EXPECT_EQ(ev[0].mouse.buttons, 0);
  EXPECT_EQ(ev[0].mouse.x, 32);
  EXPECT_EQ(ev[1].mouse.wheel, 1);
  EXPECT_EQ(ev[1].mouse.x, 79 * 8);
  EXPECT_EQ(ev[1].cell_row, 39);
  EXPECT_EQ(ev[1].cell_col, 119);

  // X10: ESC [ M, then button, column, row each + 32.
  ev = d.feed_all(std::string("\x1b[M") + char(32 + 2) + char(32 + 3) + char(32 + 4), 0);
  ASSERT_EQ(ev.size(), 1u);
  EXPECT_EQ(ev[0].mouse.buttons, 2);
  EXPECT_EQ(ev[0].mouse.x, 16);
  EXPECT_EQ(ev[0].mouse.y, 24);
  ev = d.feed_all(std::string("\x1b[M") + char(32 + 3) + char(33) + char(33), 0);
  EXPECT_EQ(ev.at(0).mouse.buttons, 0);
}

TEST(KeyDecoderFuzz, RandomBytesNeverCrashOrYieldGarbage) {
  // Bytes weighted towards the ones that steer the state machine.
  const std::string steering = "\x1b[O<;~0123456789MmABCDPQRS\r\n\x7f\xc2\xe2\x95";
  for (surge_testing::FuzzCases cases(12345, 200); cases.next();) {
    SCOPED_TRACE(cases.where());
    std::mt19937& rng = cases.rng();
    KeyDecoder d;
    std::uint64_t now = 0;
    std::size_t fed = 0;
    std::size_t events = 0;
    for (int i = 0; i < 2000; ++i) {
      // Half the bytes come from the steering set, since evenly random ones would seldom form a
      // sequence.
      const std::uint8_t b = (rng() % 2) ? static_cast<std::uint8_t>(steering[rng() % steering.size()])
                                         : static_cast<std::uint8_t>(rng() % 256);
      // Steps of 0 to 39 ms, so bytes arrive at uneven intervals.
      now += rng() % 40;
      // One round in ten only moves the clock; its byte is dropped though fed still counts it.
      auto ev = (rng() % 10 == 0) ? d.tick(now) : d.feed(b, now);
      ++fed;
      // A sequence that is given up comes out as separate keys, so one call can return many
      // events, but no more than the decoder can hold and a few besides.
      ASSERT_LE(ev.size(), KeyDecoder::kMaxSequence + 2);
      for (const auto& e : ev) {
        if (e.kind == InputEvent::Kind::kKey) {
          EXPECT_NE(e.key, 0);
        } else {
          EXPECT_GE(e.mouse.x, 0);
          EXPECT_LE(e.mouse.x, 79 * 8);
          EXPECT_GE(e.mouse.y, 0);
          EXPECT_LE(e.mouse.y, 24 * 8);
          // Only the three lowest bits, one for each button, may be set.
          EXPECT_EQ(e.mouse.buttons & ~7, 0);
        }
      }
      events += ev.size();
    }
    // A second of silence must settle whatever the last bytes left unfinished.
    d.tick(now + 1000);
    EXPECT_FALSE(d.pending());
    // A byte gives about one event at most, and a recognised sequence turns several into one. The
    // extra allowance is one sequence long.
    EXPECT_LE(events, fed + KeyDecoder::kMaxSequence);
  }
}

}  // namespace
