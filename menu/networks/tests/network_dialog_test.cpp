#include "networks/network_dialog.h"

#include <gtest/gtest.h>

#include "network_fixture.h"

namespace {

using namespace networks;
using networks_testing::NetworkTest;
using networks_testing::SnapConsole;
namespace keys = platform::keys;

const std::string kExampleFile =
    "3\r\n 2\r\n5.00000000e+001\r\n0.00000000e+000 0.00000000e+000\r\n9.99999972e-010 1.00000000e+000\r\n\r\n"
    "5\r\n\r\n"
    "2\r\n5.00000000e+001\r\n\r\n"
    "9\r\n1\r\n\r\n";

// The keys that define the two-conductor example node by node.
void type_example(SnapConsole& con) {
  con.no();  // Import?
  // Node 1 of network #1: a generator, R kept at 50, typed points (0, 0), (1 ns, 1 V).
  con.palette(GENERATOR);
  con.enter();  // R
  con.no();     // Import?
  con.enter();  // 2 points
  con.enter();  // t1 = 0
  con.enter();  // e1 = 0
  con.field("1");
  con.field("1");
  con.yes();  // Is it OK?
  con.no();   // Save?
  con.palette(OPEN_CIRCUIT);
  con.palette(RESISTOR_R);
  con.enter();  // 50
  con.palette(INTERCONNECTION);
  con.enter();  // node 1
}

TEST_F(NetworkTest, ExampleDefinedNodeByNodeIsWrittenByteForByte) {
  type_example(con);
  con.yes();  // Is it OK?
  con.no();   // Save?
  EXPECT_EQ(run_dialogue(2, si_units()), 1);
  EXPECT_EQ(read_file("network.tmp"), kExampleFile);
  EXPECT_EQ(con.pending(), 0u);

  // The screen: title, network titles, conductors, summaries.
  EXPECT_EQ(con.text(0, 24, 32), "** DEFINING TERMINAL NETWORKS **");
  EXPECT_EQ(con.text(1, 24, 32), std::string(32, ' '));
  EXPECT_EQ(con.text(2, 9, 10), "NETWORK #1");
  EXPECT_EQ(con.text(2, 61, 10), "NETWORK #2");
  for (int row : {5, 7}) EXPECT_EQ(con.text(row, 20, 40), "o" + std::string(38, '\xC4') + "o") << row;
  EXPECT_EQ(con.text(9, 20, 40), std::string(40, ' '));
  EXPECT_EQ(con.text(5, 0, 80), " " + std::string("         GENERATOR") + " o" + std::string(38, '\xC4') + "o " +
                                    "RESISTOR (R)      " + " ");
  EXPECT_EQ(con.text(6, 0, 80),
            " R=50.00000  \xEA, 2  points" + std::string(30, ' ') + "      R=50.00000  \xEA     " + " ");
  EXPECT_EQ(con.text(7, 1, 18), "      OPEN CIRCUIT");
  EXPECT_EQ(con.text(8, 1, 24), std::string(24, ' '));
  EXPECT_EQ(con.text(7, 61, 18), "INTERCONNECTION   ");
  EXPECT_EQ(con.text(8, 55, 24), "      to node 1         ");
}

TEST_F(NetworkTest, SaveOfferCopiesNetworkTmpUnderTheTypedName) {
  type_example(con);
  con.yes();  // Is it OK?
  con.yes();  // Save?
  con.field("pair");
  EXPECT_EQ(run_dialogue(2, si_units()), 1);
  EXPECT_EQ(read_file("pair.nw2"), kExampleFile);
  EXPECT_EQ(read_file("network.tmp"), kExampleFile);
}

TEST_F(NetworkTest, EscInTheSaveOfferReportsFailureButNetworkTmpIsWritten) {
  type_example(con);
  con.yes();
  con.esc();
  EXPECT_EQ(run_dialogue(2, si_units()), 0);
  EXPECT_EQ(read_file("network.tmp"), kExampleFile);
}

TEST_F(NetworkTest, ConductorRowsForOneAndNineConductors) {
  con.esc();
  EXPECT_EQ(run_dialogue(1, si_units()), 0);
  EXPECT_EQ(con.text(5, 20, 40), "o" + std::string(38, '\xC4') + "o");
  EXPECT_EQ(con.text(7, 20, 40), std::string(40, ' '));

  con.esc();
  EXPECT_EQ(run_dialogue(9, si_units()), 0);
  for (int k = 1; k <= 9; ++k) EXPECT_EQ(con.ch(2 * k + 3, 20), 'o') << k;
  EXPECT_EQ(con.ch(21, 59), 'o');
  EXPECT_EQ(con.text(23, 20, 40), std::string(40, ' '));
}

TEST_F(NetworkTest, NineConductorsWriteEighteenRecordsWithSummariesOnRow22) {
  con.no();
  for (int i = 0; i < 18; ++i) con.palette(i % 2 ? OPEN_CIRCUIT : SHORT_CIRCUIT);
  con.yes();
  con.no();
  EXPECT_EQ(run_dialogue(9, si_units()), 1);
  std::string expected;
  for (int i = 0; i < 18; ++i) expected += i % 2 ? "5\r\n\r\n" : "1\r\n\r\n";
  EXPECT_EQ(read_file("network.tmp"), expected);
  EXPECT_EQ(con.text(21, 1, 18), "     SHORT CIRCUIT");   // slot 9
  EXPECT_EQ(con.text(21, 61, 18), "OPEN CIRCUIT      ");  // slot 18
  EXPECT_EQ(con.text(19, 61, 18), "SHORT CIRCUIT     ");  // slot 17
}

TEST_F(NetworkTest, KiloOhmAndMillisiemensAreShownTypedAndStoredInSI) {
  formats::Units u = si_units();
  u[formats::Quantity::kResistance] = formats::kKilo;
  u[formats::Quantity::kConductance] = formats::kMilli;
  con.no();
  con.palette(RESISTOR_R);
  con.enter();  // the default 50 ohm shows as 0.050000 kilo-ohm
  con.palette(RESISTOR_G);
  con.enter();  // the default 0.02 S shows as 20.00000 mS
  con.no();     // Is it OK?  -> modification pass
  con.no();     // Modify? node 1: no
  con.yes();    // Modify? node 1 of network #2
  con.palette(RESISTOR_G);
  con.field("40");
  con.yes();  // Is it OK?
  con.no();   // Save?
  EXPECT_EQ(run_dialogue(1, u), 1);
  EXPECT_EQ(read_file("network.tmp"), "2\r\n5.00000000e+001\r\n\r\n6\r\n3.99999991e-002\r\n\r\n");

  // The forms as they waited for their field.
  auto r_form = con.find_all(10, 33, "Resistance (k\xEA)");
  ASSERT_FALSE(r_form.empty());
  EXPECT_EQ(SnapConsole::row_text(*r_form.front(), 12, 34, 11), "R: 0.050000");
  auto g_form = con.find_all(10, 32, "Conductance (mS)");
  ASSERT_EQ(g_form.size(), 4u);  // one key in the new form, three when modified
  EXPECT_EQ(SnapConsole::row_text(*g_form[0], 12, 37, 8), "20.00000");
  EXPECT_EQ(SnapConsole::row_text(*g_form[1], 12, 37, 8), "20.00000");
  // Summaries in the configured units.
  EXPECT_EQ(con.text(6, 1, 24), "     R=0.050000 k\xEA      ");
  EXPECT_EQ(con.text(6, 55, 24), "      G=40.00000 mS     ");
}

TEST_F(NetworkTest, EscInAFormAsksRepeatAndNoAbandonsTheDialogue) {
  con.no();
  con.palette(RESISTOR_R);
  con.esc();  // in the field
  con.yes();  // Repeat?
  con.esc();  // in the palette
  con.no();   // Repeat?
  EXPECT_EQ(run_dialogue(1, si_units()), 0);
  EXPECT_FALSE(exists("network.tmp"));
  EXPECT_EQ(con.find_all(10, 32, "\xC9").size() > 0, true);
  auto repeat = con.find_all(10, 32 + 7 - 3, "Repeat?");
  EXPECT_EQ(repeat.size(), 3u);  // YES takes two keys, NO one
}

TEST_F(NetworkTest, PaletteTitleAndPointerPattern) {
  con.no();
  con.esc();
  con.no();
  EXPECT_EQ(run_dialogue(2, si_units()), 0);
  const auto& palette = con.snaps()[1];  // waiting in the palette of slot 1
  EXPECT_EQ(SnapConsole::row_text(palette, 3, 29, 22),
            "\xC9\xCD\xCD\xCD\xCD\xCD\xB2\xB1\xB2\xB1\xB2 node:\xCD\xCD\xCD\xCD\xBB");
  EXPECT_EQ(SnapConsole::row_text(palette, 5, 1, 18),
            "\xB2\xB1\xB2\xB1\xB2\xB1\xB2\xB1\xB2\xB1\xB2\xB1\xB2\xB1\xB2\xB1\xB2\xB1");
  EXPECT_EQ(SnapConsole::row_text(palette, 4, 30, 20), "   SHORT CIRCUIT    ");
  EXPECT_EQ(palette.cells[4][30].attr, 0x71);  // highlighted
  EXPECT_EQ(SnapConsole::row_text(palette, 12, 30, 20), "  INTERCONNECTION   ");
}

TEST_F(NetworkTest, InterconnectionRefusals) {
  // N = 3, network #1: node 1 -> node 3; node 2 may not join node 1 (an
  // interconnection), itself, or a node beyond N, and joins node 3; node 3
  // is the target of node 1 and is refused the kind: palette again.
  con.no();
  con.palette(INTERCONNECTION);
  con.field("3");
  con.palette(INTERCONNECTION);
  con.field("1");
  con.field("2");
  con.field("4");
  con.field("3");
  con.palette(INTERCONNECTION);  // refused: 3 and the palette again
  con.palette(CAPACITOR);
  con.enter();
  con.enter();
  con.enter();
  for (int i = 0; i < 3; ++i) con.palette(SHORT_CIRCUIT);
  con.yes();
  con.no();
  EXPECT_EQ(run_dialogue(3, si_units()), 1);
  EXPECT_EQ(con.beeps(), 4);
  EXPECT_EQ(read_file("network.tmp"),
            "9\r\n3\r\n\r\n9\r\n3\r\n\r\n7\r\n9.99999996e-013\r\n0.00000000e+000\r\n0.00000000e+000\r\n\r\n"
            "1\r\n\r\n1\r\n\r\n1\r\n\r\n");
  EXPECT_EQ(con.text(8, 1, 24), "         to node 3      ");
  EXPECT_EQ(con.text(9, 1, 18), "         CAPACITOR");
  EXPECT_EQ(con.text(10, 1, 24), "     C=1.000000 pF      ");
  // Each refusal said why on the status line.
  for (const char* why :
       {"NODE 1 IS AN INTERCONNECTION", "** NOT TO ITSELF **", "** NODE 1 TO 3 **", "NODE 2 IS CONNECTED TO THIS ONE"})
    EXPECT_TRUE(status_said(why)) << why;
  // Said until node 3 had its element: at the next node the line is as
  // it was.
  const auto next_node = con.find_all(conductor_row(1), 61, "\xB2\xB1\xB2\xB1");
  ASSERT_FALSE(next_node.empty());
  EXPECT_EQ(SnapConsole::row_text(*next_node.front(), 1), std::string(80, ' '));
}

TEST_F(NetworkTest, OneConductorCanNeverEnterAnInterconnection) {
  con.palette(INTERCONNECTION);
  for (int i = 0; i < 5; ++i) con.field(i % 2 ? "1" : "");
  con.esc();
  NetworkTable table;
  table.clear();
  ElementEnd result = ElementEnd::kStored;
  try {
    result = edit_element(1, 1, table, EditMode::kNew, si_units());
  } catch (const platform::ScriptExhausted&) {
    FAIL() << "wanted more keys";
  }
  EXPECT_EQ(result, ElementEnd::kAbandoned);
  EXPECT_EQ(table.slot(1).kind, NOT_DEFINED);
  EXPECT_EQ(con.beeps(), 5);
  // The form as it first waited for the node number.
  const auto forms = con.find_all(5, 33, "INTERCONNECTION");
  ASSERT_FALSE(forms.empty());
  const auto& f = *forms.front();
  EXPECT_EQ(SnapConsole::row_text(f, 7, 35, 10), "Network #1");
  EXPECT_EQ(SnapConsole::row_text(f, 8, 37, 7), "Node #1");
  EXPECT_EQ(SnapConsole::row_text(f, 10, 35, 12), "connected to");
  EXPECT_EQ(SnapConsole::row_text(f, 11, 37, 7), "node #1");
}

TEST_F(NetworkTest, InterconnectionToANodeThatAHigherNodeJoinsIsRefusedWhenModifying) {
  // Network #1 of N = 3: node 1 resistor, node 2 short, node 3 -> node 1.
  // Making node 1 an interconnection afterwards would chain 3 -> 1 -> 2.
  NetworkTable table;
  table.clear();
  table.slot(1).kind = RESISTOR_R;
  table.slot(1).value(1) = 50;
  table.slot(2).kind = SHORT_CIRCUIT;
  table.slot(3).kind = INTERCONNECTION;
  table.slot(3).value(1) = 1;
  con.palette(INTERCONNECTION);
  EXPECT_EQ(edit_element(1, 3, table, EditMode::kModify, si_units()), ElementEnd::kRefused);
  EXPECT_EQ(table.slot(1).kind, RESISTOR_R);
  EXPECT_EQ(con.beeps(), 1);
}

TEST_F(NetworkTest, FieldBoundsInDisplayUnits) {
  // R: 0 and 10000001 refused (and said so), 10000000 accepted; the
  // inductor's R and G take 0.
  con.palette(RESISTOR_R);
  con.field("0");
  con.field("10000001");
  con.field("10000000");
  NetworkTable table;
  table.clear();
  formats::Units u = si_units();
  u[formats::Quantity::kResistance] = formats::kKilo;
  EXPECT_EQ(edit_element(1, 1, table, EditMode::kNew, u), ElementEnd::kStored);
  EXPECT_EQ(table.slot(1).value(1), 1e10f);
  EXPECT_EQ(con.beeps(), 2);
  EXPECT_TRUE(status_said("FROM 0.000001 TO 10000000 k\xEA"));

  con.palette(INDUCTOR);
  con.field("0");  // L refused
  con.field("2.5");
  con.field("0");
  con.field("0");
  EXPECT_EQ(edit_element(2, 1, table, EditMode::kNew, u), ElementEnd::kStored);
  EXPECT_EQ(con.beeps(), 3);
  EXPECT_EQ(table.slot(2).kind, INDUCTOR);
  EXPECT_EQ(table.slot(2).value(1), 2.5f * 1e-9f);
  EXPECT_EQ(table.slot(2).value(2), 0.0f);
  EXPECT_EQ(con.text(6, 55, 24), "      L=2.500000 nH     ");
}

TEST_F(NetworkTest, ChangingAResistorIntoACapacitorStartsFromTheDefaults) {
  NetworkTable table;
  table.clear();
  table.slot(1).kind = RESISTOR_R;
  table.slot(1).value(1) = 470;
  table.slot(1).value(2) = 9;
  table.slot(1).value(3) = 9;
  con.palette(CAPACITOR);
  con.enter();
  con.enter();
  con.enter();
  EXPECT_EQ(edit_element(1, 1, table, EditMode::kModify, si_units()), ElementEnd::kStored);
  EXPECT_EQ(table.slot(1).kind, CAPACITOR);
  EXPECT_EQ(table.slot(1).value(1), 1e-12f);
  EXPECT_EQ(table.slot(1).value(2), 0.0f);
  EXPECT_EQ(table.slot(1).value(3), 0.0f);
  const auto forms = con.find_all(5, 36, "CAPACITOR");
  ASSERT_EQ(forms.size(), 3u);
  const auto& f = *forms.front();
  EXPECT_EQ(SnapConsole::row_text(f, 11, 32, 16), "Capacitance (pF)");
  EXPECT_EQ(SnapConsole::row_text(f, 12, 34, 11), "C: 1.000000");
  EXPECT_EQ(SnapConsole::row_text(f, 14, 32, 16), "Conductance ( S)");
  EXPECT_EQ(SnapConsole::row_text(f, 17, 33, 15), "Resistance ( \xEA)");
  EXPECT_EQ(SnapConsole::row_text(f, 18, 34, 2), "R:");
  // Modifying the capacitor then starts from what it holds.
  table.slot(1).value(3) = 2200;
  con.palette(CAPACITOR);
  con.enter();
  con.enter();
  con.enter();
  EXPECT_EQ(edit_element(1, 1, table, EditMode::kModify, si_units()), ElementEnd::kStored);
  const auto again = con.find_all(5, 36, "CAPACITOR");
  EXPECT_EQ(SnapConsole::row_text(*again.back(), 18, 37, 8), "2200.000");
  EXPECT_EQ(table.slot(1).value(3), 2200.0f);
}

// --- import -------------------------------------------------------------

TEST_F(NetworkTest, ImportAcceptedUnchangedIsAByteCopy) {
  // Free-form spacing and LF line ends: kept exactly as they are.
  const std::string file = "2 50\n 5\n\n4 1e-9 0 0\n1\n";
  write_file("saved.nw2", file);
  write_file("other.nw3", "5\n5\n5\n5\n5\n5\n");
  con.yes();    // Import?
  con.enter();  // the first (only) listed file
  con.yes();    // Is it OK?
  EXPECT_EQ(run_dialogue(2, si_units()), 1);
  EXPECT_EQ(read_file("network.tmp"), file);
  // The list showed only the file for two conductors.
  const auto lists = con.find_all(9, 34, "saved.nw2   ");
  ASSERT_FALSE(lists.empty());
  EXPECT_EQ(SnapConsole::row_text(*lists.front(), 10, 34, 12), "\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD");
  EXPECT_EQ(SnapConsole::row_text(*lists.front(), 1, 24, 32), "     ** IMPORTING NETWORK **    ");
  // The summaries of what was read.
  EXPECT_EQ(con.text(5, 1, 18), "      RESISTOR (R)");
  EXPECT_EQ(con.text(7, 1, 18), "      OPEN CIRCUIT");
  EXPECT_EQ(con.text(5, 61, 18), "INDUCTOR          ");
  EXPECT_EQ(con.text(6, 55, 24), "      L=1.000000 nH     ");
  EXPECT_EQ(con.text(7, 61, 18), "SHORT CIRCUIT     ");
  EXPECT_EQ(con.text(1, 24, 32), std::string(32, ' '));
}

TEST_F(NetworkTest, EscInTheFileListReturnsToImport) {
  write_file("saved.nw1", "1\n1\n");
  con.yes();
  con.esc();  // the list
  con.no();   // Import? again: define
  con.palette(SHORT_CIRCUIT);
  con.palette(OPEN_CIRCUIT);
  con.yes();
  con.no();
  EXPECT_EQ(run_dialogue(1, si_units()), 1);
  EXPECT_EQ(read_file("network.tmp"), "1\r\n\r\n5\r\n\r\n");
}

TEST_F(NetworkTest, ImportFileGoneSinceItWasListedCountsAsNoFileChosen) {
  write_file("gone.nw1", "1\n1\n");
  con.on_key = [](SnapConsole& c) {
    if (c.text(9, 34, 8) == "gone.nw1") std::filesystem::remove("gone.nw1");
  };
  con.yes();
  con.enter();  // picks the file, which is gone by now
  con.esc();    // Import? again
  EXPECT_EQ(run_dialogue(1, si_units()), 0);
  EXPECT_FALSE(exists("network.tmp"));
  EXPECT_EQ(con.find_all(10, 32, "\xC9").size() >= 2, true);
}

TEST_F(NetworkTest, ModificationPassShowsMarkersAndRewritesTheImport) {
  write_file("saved.nw1", "2 50\n5\n");
  con.yes();
  con.enter();
  con.no();       // Is it OK?  -> modify
  con.no();       // Modify? node 1 of network #1
  con.no();       // Modify? node 1 of network #2
  con.yes();      // Is it OK?
  con.yes();      // Save?
  con.field("");  // noname
  EXPECT_EQ(run_dialogue(1, si_units()), 1);
  const std::string written = "2\r\n5.00000000e+001\r\n\r\n5\r\n\r\n";
  EXPECT_EQ(read_file("network.tmp"), written);
  EXPECT_EQ(read_file("noname.nw1"), written);

  auto first = con.find_all(5, 0, "\x10");
  auto second = con.find_all(5, 79, "\x11");
  ASSERT_FALSE(first.empty());
  ASSERT_FALSE(second.empty());
  EXPECT_EQ(SnapConsole::row_text(*first.front(), 1, 24, 32), "    ** MODIFYING ELEMENTS **    ");
  EXPECT_EQ(SnapConsole::row_text(*first.front(), 5, 79, 1), " ");
  EXPECT_EQ(SnapConsole::row_text(*second.front(), 5, 0, 1), " ");
  EXPECT_EQ(SnapConsole::row_text(*second.front(), 4, 33, 14).substr(4, 7), "Modify?");
  EXPECT_EQ(con.ch(5, 0), ' ');
  EXPECT_EQ(con.ch(5, 79), ' ');
}

TEST_F(NetworkTest, ImportWithAnUndefinedSlotMustBeModifiedBeforeItIsAccepted) {
  write_file("short.nw1", "2 50\n");  // network #2 missing
  con.yes();
  con.enter();
  con.yes();  // Is it OK?  refused with a beep: modification pass
  con.no();   // node 1 of network #1 stays
  con.yes();  // node 1 of network #2
  con.palette(OPEN_CIRCUIT);
  con.yes();
  con.no();
  EXPECT_EQ(run_dialogue(1, si_units()), 1);
  EXPECT_EQ(con.beeps(), 1);
  EXPECT_EQ(read_file("network.tmp"), "2\r\n5.00000000e+001\r\n\r\n5\r\n\r\n");
}

TEST_F(NetworkTest, NetworkTmpThatCannotBeWrittenIsReported) {
  std::filesystem::create_directory("network.tmp");
  con.no();
  con.palette(SHORT_CIRCUIT);
  con.palette(SHORT_CIRCUIT);
  con.yes();
  EXPECT_EQ(run_dialogue(1, si_units()), 0);
  EXPECT_EQ(con.text(1, 24, 32), " ** CANNOT WRITE NETWORK.TMP ** ");
  EXPECT_EQ(con.beeps(), 2);
}

}  // namespace
