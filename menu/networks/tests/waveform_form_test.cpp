/*
 * Drives the generator and nonlinear resistor forms with scripted keys and checks what they leave
 * behind. A test queues its whole key script, and any import files or stored points, before it
 * calls generator or nonlinear, because the form runs to its end inside that call. Afterwards it
 * looks at the returned ElementEnd, the slot in table, the files written, the count of beeps and
 * the screens captured while keys were awaited. Fields are typed and shown in the units passed in,
 * while slots and files hold plain seconds, volts and amperes, so many expected numbers are
 * scaled.
 */
#include <gtest/gtest.h>

#include "network_fixture.h"

namespace {

using namespace networks;
using networks_testing::NetworkTest;
using networks_testing::SnapConsole;
namespace keys = platform::keys;

// GoogleTest builds a new fixture object for every test, so the table cleared in the constructor
// never carries a slot over from one test to the next.
class WaveformTest : public NetworkTest {
 protected:
  WaveformTest() { table.clear(); }

  // A script that is too short ends in ScriptExhausted. The wrapper records a failure and returns
  // kAbandoned, so a test that expects kAbandoned still fails instead of passing by accident.
  ElementEnd generator(int slot, int n, EditMode mode, const formats::Units& u) {
    try {
      return generator_form(slot, n, table, mode, u);
    } catch (const platform::ScriptExhausted&) {
      ADD_FAILURE() << "the form wanted more keys";
      return ElementEnd::kAbandoned;
    }
  }
  ElementEnd nonlinear(int slot, int n, EditMode mode, const formats::Units& u) {
    try {
      return nonlinear_resistor_form(slot, n, table, mode, u);
    } catch (const platform::ScriptExhausted&) {
      ADD_FAILURE() << "the form wanted more keys";
      return ElementEnd::kAbandoned;
    }
  }

  NetworkTable table;
};

TEST_F(WaveformTest, GeneratorFormLayoutAndDefaults) {
  formats::Units u = default_units();
  // With kilo-ohms configured the default of 50 ohms must appear as 0.050000, which shows that
  // defaults are scaled for display too.
  u[formats::Quantity::kResistance] = formats::kKilo;
  con.esc();  // in the R field
  // Slot 4 with three conductors is the first slot past network 1, hence the heading Network #2,
  // Node #1 expected below.
  EXPECT_EQ(generator(4, 3, EditMode::kNew, u), ElementEnd::kAbandoned);
  EXPECT_EQ(table.slot(4).kind, NOT_DEFINED);
  // The first snapshot is the screen as it stood when the R field waited for its key, before the
  // later labels were drawn.
  const auto& f = con.snaps().front();
  EXPECT_EQ(SnapConsole::row_text(f, 0, 27, 27),
            "\xC9" + std::string(8, '\xCD') + "GENERATOR" + std::string(8, '\xCD') + "\xBB");
  EXPECT_EQ(SnapConsole::row_text(f, 1, 31, 19), "Network #2, Node #1");
  EXPECT_EQ(SnapConsole::row_text(f, 2, 32, 14), "R: 0.050000 k\xEA");
  EXPECT_EQ(f.cells[2][35].attr, 0x17);
  EXPECT_EQ(SnapConsole::row_text(f, 3, 29, 21), std::string(21, ' '));  // written after R
  EXPECT_EQ(SnapConsole::row_text(f, 24, 27, 1), "\xC8");
  // Everything closed again.
  EXPECT_EQ(con.text(2, 27, 27), std::string(27, ' '));
}

// A refused R said on the status line, which the form covers; the form
// left with Esc takes all of itself away, the note with it.
TEST_F(WaveformTest, ARefusedValueAndEscLeaveNothingOfTheForm) {
  con.field("-5");
  con.esc();
  EXPECT_EQ(generator(4, 3, EditMode::kNew, default_units()), ElementEnd::kAbandoned);
  EXPECT_EQ(con.beeps(), 1);
  EXPECT_TRUE(status_said("** FROM 0 TO 10000000 \xEA **"));
  for (int row = 0; row < 3; ++row) EXPECT_EQ(con.text(row), std::string(80, ' ')) << row;
}

// Two entries are refused, the sentinel and the repeated time, and each is followed by a good
// value for the same field. That accounts for the two beeps.
TEST_F(WaveformTest, TypedWaveformIsCheckedStoredAndSaved) {
  formats::Units u = default_units();  // ns and mV
  con.field("75");                     // R
  con.no();                            // Import?
  con.field("3");                      // points
  con.field("-1000000");               // not above the sentinel: refused
  con.field("-5");
  con.field("-1000");  // mV
  con.field("-5");     // equal time: refused at the second point
  con.field("0");
  con.field("1000");
  con.field("2");
  con.field("-250.5");
  con.yes();  // Is it OK?
  con.yes();  // Save?
  con.field("wave");
  ASSERT_EQ(generator(1, 1, EditMode::kNew, u), ElementEnd::kStored);
  EXPECT_EQ(con.beeps(), 2);
  EXPECT_TRUE(status_said("** TIMES MUST INCREASE **"));
  const NetworkSlot& s = table.slot(1);
  EXPECT_EQ(s.kind, GENERATOR);
  // A generator slot holds the point count in value 1, R in value 2, then time and voltage of
  // point j in values 2j+1 and 2j+2. The voltage of point 3 is therefore value 8.
  EXPECT_EQ(s.value(1), 3.0f);
  EXPECT_EQ(s.value(2), 75.0f);
  // The product is formed in double and rounded once to float. The exact comparison relies on the
  // form rounding the same way; scaling by a float 1e-9f could differ in the last bit.
  EXPECT_EQ(s.value(3), static_cast<float>(-5.0f * 1e-9));
  EXPECT_EQ(s.value(4), -1.0f);
  EXPECT_EQ(s.value(8), static_cast<float>(-250.5f * 1e-3));
  const std::string emf =
      " 3\r\n-4.99999997e-009 -1.00000000e+000\r\n0.00000000e+000 1.00000000e+000\r\n"
      "1.99999994e-009 -2.50499994e-001\r\n";
  EXPECT_EQ(read_file("emf.tmp"), emf);
  EXPECT_EQ(read_file("wave.emf"), emf);
  // The summary on the network screen and the labels of the form.
  EXPECT_EQ(con.text(5, 1, 18), "         GENERATOR");
  EXPECT_EQ(con.text(6, 1, 24), "R=75.00000  \xEA, 3  points");
  // Looks up the screens on which the question was awaited, since the form is gone by now. The
  // assertion guards the front() that follows.
  const auto asked = con.find_all(12, 45, "Is it OK?");
  ASSERT_FALSE(asked.empty());
  const auto& f = *asked.front();
  EXPECT_EQ(SnapConsole::row_text(f, 3, 29, 23), "# of points (MAX 18):3 ");
  EXPECT_EQ(SnapConsole::row_text(f, 4, 33, 16), "Time     Voltage");
  EXPECT_EQ(SnapConsole::row_text(f, 5, 33, 15), "(ns)       (mV)");
  EXPECT_EQ(SnapConsole::row_text(f, 6, 31, 8), "-5.00000");
  EXPECT_EQ(SnapConsole::row_text(f, 8, 42, 8), "-250.500");
}

// The file mixes blanks, a comma and both exponent styles, and its values are in seconds and volts
// whatever units are configured: 1e-9 s shows as 0.001000 microseconds.
TEST_F(WaveformTest, ImportedWaveformInTheConfiguredUnitsAndAcceptedUnchanged) {
  write_file("pulse.emf", "3\n0 0\n1e-9 1\n2.0E-9, 0\n");
  formats::Units u = si_units();
  u[formats::Quantity::kTime] = formats::kMicro;
  con.enter();  // R 50
  con.yes();    // Import?
  con.enter();  // pulse.emf
  con.yes();    // Is it OK?  -- no save offer follows
  ASSERT_EQ(generator(1, 1, EditMode::kNew, u), ElementEnd::kStored);
  // An import accepted as it stands writes no emf.tmp, unlike the typed waveform above.
  EXPECT_FALSE(exists("emf.tmp"));
  EXPECT_EQ(table.slot(1).value(1), 3.0f);
  EXPECT_FLOAT_EQ(table.slot(1).value(5), 1e-9f);
  const auto asked = con.find_all(12, 45, "Is it OK?");
  ASSERT_FALSE(asked.empty());
  EXPECT_EQ(SnapConsole::row_text(*asked.front(), 3, 50, 2), "3 ");
  EXPECT_EQ(SnapConsole::row_text(*asked.front(), 7, 31, 19), "0.001000   1.000000");
  EXPECT_EQ(SnapConsole::row_text(*asked.front(), 5, 33, 15), "(\xE6s)       ( V)");
}

// Editing an import applies a tighter lower limit to the times than typing a new waveform, where
// -5 is accepted. A refused entry also becomes the field's new starting value, so Enter alone
// repeats the refusal.
TEST_F(WaveformTest, EditedImportKeepsTimesAboveAHairBelowZero) {
  write_file("pulse.emf", " 2\r\n0.00000000e+000 0.00000000e+000\r\n9.99999972e-010 1.00000000e+000\r\n");
  con.enter();  // R
  con.yes();
  con.enter();
  con.no();         // Is it OK?  -> edit
  con.enter();      // 2 points
  con.field("-1");  // below -0.0000001: refused
  con.enter();      // keeps the refused -1: refused again
  con.field("0");
  con.enter();  // e1
  con.enter();  // t2 = 1
  con.enter();  // e2
  con.yes();
  con.no();  // Save? (offered, because the import was edited)
  ASSERT_EQ(generator(1, 1, EditMode::kNew, si_units()), ElementEnd::kStored);
  EXPECT_EQ(con.beeps(), 2);  // -1, then -1 again kept by Enter
  EXPECT_EQ(table.slot(1).value(3), 0.0f);
  EXPECT_EQ(table.slot(1).value(5), static_cast<float>(1.0f * 1e-9));
  EXPECT_EQ(con.find_all(16, 47, "Save?").size(), 1u);
}

// Files of 25 points and of 1 point fall outside what the form takes, whose maximum is 18. Each
// refusal beeps once and returns to the Import question, so the script answers yes twice before
// Esc.
TEST_F(WaveformTest, UnusableWaveFilesGoBackToImport) {
  std::string big = "25\n";
  for (int j = 0; j < 25; ++j) big += std::to_string(j) + " 1\n";
  write_file("big.emf", big);
  write_file("one.emf", "1\n0 0\n");
  con.enter();  // R
  con.yes();
  con.enter();  // big.emf (first in the list or not: both are refused)
  con.yes();
  con.push_keys({keys::kDown, keys::kEnter});  // the other file
  con.esc();                                   // Import?
  EXPECT_EQ(generator(1, 1, EditMode::kNew, si_units()), ElementEnd::kAbandoned);
  EXPECT_EQ(con.beeps(), 2);
  EXPECT_EQ(table.slot(1).kind, NOT_DEFINED);
}

// Lowering the count from 5 to 2 leaves the old points in the slot, so whatever writes a slot out
// must stop at value 1. Value 12 is the voltage of point 5.
TEST_F(WaveformTest, ShorterWaveformSavesOnlyItsOwnPoints) {
  NetworkSlot& s = table.slot(1);
  s.kind = GENERATOR;
  s.value(1) = 5;
  s.value(2) = 50;
  for (int j = 1; j <= 5; ++j) {
    s.value(2 * j + 1) = static_cast<float>(j) * 1e-9f;
    s.value(2 * j + 2) = static_cast<float>(j);
  }
  con.enter();  // R
  con.no();     // Import?
  con.field("2");
  for (int i = 0; i < 4; ++i) con.enter();  // the stored points 1 and 2 shown again
  con.yes();
  con.yes();
  con.field("two");
  ASSERT_EQ(generator(1, 1, EditMode::kModify, si_units()), ElementEnd::kStored);
  EXPECT_EQ(read_file("two.emf"), " 2\r\n9.99999972e-010 1.00000000e+000\r\n1.99999994e-009 2.00000000e+000\r\n");
  EXPECT_EQ(s.value(1), 2.0f);
  EXPECT_EQ(s.value(12), 5.0f);  // beyond n: kept, never written
  EXPECT_EQ(network_text(1, table).find("5.00000000e+000"), std::string::npos);
}

// Point 2 tells the sources apart: the file gives 5 V where the slot held 2 V. Point 3 comes from
// the slot, and its 3 ns lies above the file's last 1 ns, so the order check passes without a
// beep.
TEST_F(WaveformTest, ImportReplacesOnlyThePointsTheFileHolds) {
  // A stored generator of four points; the file holds two.  Raising the
  // count while editing the import brings the stored third point back.
  NetworkSlot& s = table.slot(1);
  s.kind = GENERATOR;
  s.value(1) = 4;
  s.value(2) = 50;
  for (int j = 1; j <= 4; ++j) {
    s.value(2 * j + 1) = static_cast<float>(j) * 1e-9f;
    s.value(2 * j + 2) = static_cast<float>(j);
  }
  write_file("two.emf", "2\n0 0\n1e-9 5\n");
  con.enter();  // R
  con.yes();    // Import?
  con.enter();  // two.emf
  con.no();     // Is it OK?  -> edit
  con.field("3");
  for (int i = 0; i < 6; ++i) con.enter();  // (0, 0), (1, 5) and the stored (3, 3)
  con.yes();
  con.no();  // Save?
  ASSERT_EQ(generator(1, 1, EditMode::kModify, si_units()), ElementEnd::kStored);
  EXPECT_EQ(con.beeps(), 0);
  EXPECT_EQ(s.value(1), 3.0f);
  EXPECT_EQ(s.value(6), 5.0f);
  EXPECT_FLOAT_EQ(s.value(7), 3e-9f);
  EXPECT_EQ(s.value(8), 3.0f);
}

// The slot is filled before the save offer, so Esc there returns kAbandoned although the generator
// is already stored and its summary drawn. A caller cannot take kAbandoned to mean that the slot
// is unchanged.
TEST_F(WaveformTest, EscInTheSaveOfferKeepsTheStoredGenerator) {
  con.enter();
  con.no();
  con.enter();
  con.enter();
  con.enter();
  // This is the second time, after Enter has accepted the default count and the first point; it
  // has to exceed the first time.
  con.field("1");
  con.enter();
  con.yes();
  con.esc();  // Save?
  EXPECT_EQ(generator(1, 1, EditMode::kNew, si_units()), ElementEnd::kAbandoned);
  EXPECT_EQ(table.slot(1).kind, GENERATOR);
  EXPECT_EQ(con.text(5, 1, 18), "         GENERATOR");
}

// A current equal to the previous point's is refused, here -1 after -1, and only that field is
// asked again. The voltage 0 already entered stays.
TEST_F(WaveformTest, NonlinearResistorThroughTheOriginAndFlatSegmentsRefused) {
  con.no();  // Import?
  con.field("3");
  con.field("-1");
  con.field("-1");
  con.field("0");
  con.field("-1");  // flat current: refused
  con.field("0");
  con.field("1");
  con.field("1");
  con.yes();
  con.yes();
  con.field("curve");
  ASSERT_EQ(nonlinear(2, 1, EditMode::kNew, si_units()), ElementEnd::kStored);
  EXPECT_EQ(con.beeps(), 1);
  const NetworkSlot& s = table.slot(2);
  EXPECT_EQ(s.kind, NONLINEAR_RESISTOR);
  // With no R to store, point j has its voltage in value 2j and its current in value 2j+1, so
  // value 7 is the current of point 3.
  EXPECT_EQ(s.value(1), 3.0f);
  EXPECT_EQ(s.value(2), -1.0f);
  EXPECT_EQ(s.value(3), -1.0f);
  EXPECT_EQ(s.value(7), 1.0f);
  const std::string nlr =
      " 3\r\n-1.00000000e+000 -1.00000000e+000\r\n0.00000000e+000 0.00000000e+000\r\n"
      "1.00000000e+000 1.00000000e+000\r\n";
  EXPECT_EQ(read_file("nlr.tmp"), nlr);
  EXPECT_EQ(read_file("curve.nlr"), nlr);
  // Slot 2 belongs to the second network, whose summary stands at the right of the screen, where
  // slot 1 has its own at the left.
  EXPECT_EQ(con.text(5, 61, 18), "NONLINEAR RESISTOR");
  EXPECT_EQ(con.text(6, 55, 24), "       3 points         ");

  const auto& f = con.snaps().front();
  EXPECT_EQ(SnapConsole::row_text(f, 0, 27, 27),
            "\xC9" + std::string(3, '\xCD') + "NONLINEAR RESISTOR" + std::string(4, '\xCD') + "\xBB");
  EXPECT_EQ(SnapConsole::row_text(f, 1, 31, 19), "Network #2, Node #1");
  // This form has no R row, so its labels stand one row higher than in the generator form.
  EXPECT_EQ(SnapConsole::row_text(f, 2, 29, 21), "# of points (MAX 18):");
  EXPECT_EQ(SnapConsole::row_text(f, 3, 31, 19), "Voltage     Current");
  EXPECT_EQ(SnapConsole::row_text(f, 4, 31, 19), "  ( V)       ( A)  ");
  EXPECT_EQ(SnapConsole::row_text(f, 23, 27, 1), "\xC8");
}

// The limit is exclusive and holds for voltage and current alike: -1000000 is refused and -999999
// passes.
TEST_F(WaveformTest, NonlinearResistorFirstPointAboveTheSentinels) {
  con.no();
  con.field("2");
  con.field("-1000000");  // V refused
  con.field("-999999");
  con.field("-1000000");  // I refused
  con.field("-999999");
  con.field("1");
  con.field("1");
  con.yes();
  con.no();
  ASSERT_EQ(nonlinear(1, 1, EditMode::kNew, si_units()), ElementEnd::kStored);
  EXPECT_EQ(con.beeps(), 2);
}

TEST_F(WaveformTest, ImportedCurveInMilliamperes) {
  write_file("diode.nlr", "2\n-1 -0.002\n1 0.002\n");
  con.yes();
  con.enter();
  con.no();  // edit it: the shown values are the starting values
  // Five Enters accept the point count and the two pairs. The shown -1000.00 mV and -2.00000 mA
  // must convert back to the file's -1 V and -0.002 A.
  for (int i = 0; i < 5; ++i) con.enter();
  con.yes();
  con.no();
  ASSERT_EQ(nonlinear(1, 1, EditMode::kNew, default_units()), ElementEnd::kStored);
  const auto asked = con.find_all(12, 45, "Is it OK?");
  ASSERT_FALSE(asked.empty());
  EXPECT_EQ(SnapConsole::row_text(*asked.front(), 5, 30, 19), "-1000.00   -2.00000");
  EXPECT_EQ(SnapConsole::row_text(*asked.front(), 4, 31, 19), "  (mV)       (mA)  ");
  // Value 5 is the current of point 2: 2 mA in the field, stored as 0.002 A.
  EXPECT_EQ(table.slot(1).value(5), static_cast<float>(2.0f * 1e-3));
}

}  // namespace
