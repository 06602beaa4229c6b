// The whole result as printed, read for surge csv and surge plot: the
// fields' texts, the solver's notes, reports that are no result, results
// cut short; and the CSV made of it.
#include "formats/printed_result.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formats/result_csv.h"
#include "formats/result_curves.h"
#include "testing/temp_folder.h"

namespace {

using formats::CurveId;
using formats::CurveKind;
using formats::PrintedBlock;
using formats::PrintedResult;
using formats::ResultKind;

// A result of two conductors in the solver's layout: `note` lines after
// the header, then one block per entry of `rows`, each the time and the
// eight fields (voltages end 1, end 2, currents end 1, end 2) as printed.
std::string result_text(int steps, int interval, const std::vector<std::vector<std::string>>& rows,
                        const std::string& note = "") {
  // The counts and the time step come from the same formatting functions the library offers, so a
  // change of their layout reaches this text too. The header announces steps / interval + 1
  // printed times, as time 0 is printed as well: 20 steps at interval 10 give 3.
  std::string s =
      "\r\n TIME-DOMAIN RESPONSE OF A LOSSLESS MULTICONDUCTOR TRANSMISSION LINE\r\n\r\n\r\n"
      " NUMBER OF SIGNAL CONDUCTORS  2\r\n\r\n\r\n" +
      formats::conductors_line(2) + "\r\n" + formats::time_step_line(1e-10, steps) + "\r\n" +
      formats::printout_line(interval) + "\r\n INTERNAL STEP 1.0000E-11 s, 10 PER TIME STEP\r\n" + note +
      " LINE CURRENTS FLOW FROM THE NETWORKS INTO THE CONDUCTORS\r\n\r\n";
  // Sets two fields, right-aligned in 12 columns each, and then the end's name. A field must not
  // be longer than 12 characters: the difference is unsigned and would wrap round to a huge count
  // of blanks.
  auto fields = [](const std::vector<std::string>& r, std::size_t first, const char* end) {
    std::string line;
    for (std::size_t k = first; k < first + 2; ++k) line += std::string(12 - r[k].size(), ' ') + r[k];
    return line + end;
  };
  for (const auto& r : rows) {
    s += " LINE VOLTAGES (V)\r\n TIME " + r[0] + " s\r\n     COND. 1     COND. 2\r\n";
    s += fields(r, 1, "   END 1\r\n") + fields(r, 3, "   END 2\r\n");
    s += " LINE CURRENTS (A)\r\n     COND. 1     COND. 2\r\n";
    s += fields(r, 5, "   END 1\r\n") + fields(r, 7, "   END 2\r\n") + "\r\n";
  }
  return s;
}

// The second row has a different value in nearly every field, so that swapped ends or conductors
// show up. The third has exponents of three digits, which make a field one character longer.
const std::vector<std::vector<std::string>> kRows = {
    {"0.00000E+00", "0.0000E+00", "0.0000E+00", "0.0000E+00", "0.0000E+00", "0.0000E+00", "0.0000E+00", "0.0000E+00",
     "0.0000E+00"},
    {"1.00000E-09", "5.0000E-01", "-1.2345E-03", "2.5000E-01", "7.0000E-05", "5.0000E-03", "-1.2345E-05", "-2.5000E-03",
     "0.0000E+00"},
    {"2.00000E-09", "5.0001E-01", "1.0000E-100", "2.4999E-01", "-7.0000E-05", "4.9999E-03", "1.0000E-99", "-2.4999E-03",
     "7.0000E-07"},
};

struct Read {
  ResultKind kind;
  std::vector<std::vector<std::string>> rows;
  std::string reason, note, cut;
};

// Collects all that a PrintedResult tells. The kind, the reason and the note are taken before the
// first next(), so they must be known once the header is read; whether the result is cut short is
// asked only after next() has returned false.
Read read(formats::ResultLines& lines) {
  PrintedResult r(lines);
  Read out{r.kind(), {}, r.reason(), r.accuracy_note(), ""};
  PrintedBlock b;
  while (r.next(b)) {
    std::vector<std::string> row;
    // Field 0 is the time and the curves follow. Each text is copied into the row, because the
    // same block is filled again by the next call.
    for (int k = 0; k < b.fields(); ++k) row.emplace_back(b.field(k));
    out.rows.push_back(row);
  }
  EXPECT_EQ(r.blocks(), static_cast<long>(out.rows.size()));
  if (r.cut_short()) out.cut = r.cut_note();
  return out;
}

Read read(const std::string& text) {
  formats::TextLines lines(text);
  return read(lines);
}

TEST(PrintedResult, GivesEveryFieldAsPrinted) {
  const Read r = read(result_text(20, 10, kRows));
  EXPECT_EQ(r.kind, ResultKind::kResult);
  EXPECT_EQ(r.rows, kRows);
  EXPECT_EQ(r.note, "");
  EXPECT_EQ(r.cut, "");
  // The values as numbers, field by curve.
  const std::string text = result_text(20, 10, kRows);
  formats::TextLines lines(text);
  PrintedResult result(lines);
  PrintedBlock b;
  // Two calls, to get past time 0, where every value is zero and a wrong field would go unseen.
  ASSERT_TRUE(result.next(b) && result.next(b));
  EXPECT_EQ(b.value(0), 1e-9);
  // The 1 steps over the time. For 2 conductors the voltage at end 1 of conductor 2 has index 1
  // and so is field 2; the current at end 2 of conductor 1 has index 6 and is field 7.
  EXPECT_EQ(b.value(1 + formats::curve_index(CurveId{CurveKind::kVoltage, 1, 2}, 2)), -1.2345e-3);
  EXPECT_EQ(b.value(1 + formats::curve_index(CurveId{CurveKind::kCurrent, 2, 1}, 2)), -2.5e-3);
}

TEST(PrintedResult, SaysWhatIsNoResultAndWhy) {
  struct Case {
    const char* what;
    std::string text;
    ResultKind kind;
    std::string reason;
  };
  // The binary text is given its length of 10, as it holds zero bytes that would otherwise end it.
  // Its literal is split after \x7f because the E that follows is a hexadecimal digit and would be
  // taken into the escape.
  const Case cases[] = {
      {"empty", "", ResultKind::kNotAResult, "it lacks the solver's header lines"},
      {"a modal report", "\r\n MODAL ANALYSIS\r\n MATRIX [L] (H/m)\r\n", ResultKind::kNotAResult,
       "it lacks the solver's header lines"},
      {"binary",
       std::string("\x7f"
                   "ELF\x02\x01\x01\0\0\0",
                   10) +
           std::string(200000, '\0'),
       ResultKind::kNotAResult, "it lacks the solver's header lines"},
      {"the solver's report of a failed run",
       "\r\n TIME-DOMAIN RESPONSE OF A LOSSLESS MULTICONDUCTOR TRANSMISSION LINE\r\n\r\n\r\n"
       " THE RESPONSE WAS NOT COMPUTED:\r\n\r\n THE FILE NETWORK.TMP CANNOT BE READ\r\n",
       ResultKind::kNotComputed, "the solver computed nothing: THE FILE NETWORK.TMP CANNOT BE READ"},
      {"a header without printed times", result_text(20, 10, {}), ResultKind::kNotAResult,
       "it holds no whole printed time"},
      {"a header of 0 conductors",
       " TRANSMISSION LINE HAS  0 SIGNAL CONDUCTORS\r\n" + formats::time_step_line(1e-10, 20) + "\r\n" +
           formats::printout_line(10) + "\r\n",
       ResultKind::kNotAResult, "it lacks the solver's header lines"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Read r = read(c.text);
    EXPECT_EQ(r.kind, c.kind);
    // Only the start of the reason is compared, so it may go on with more detail.
    EXPECT_EQ(r.reason.substr(0, c.reason.size()), c.reason);
    EXPECT_TRUE(r.rows.empty());
  }
}

TEST(PrintedResult, TellsTheSolversAccuracyNote) {
  // The note takes two lines in the result and is told as one, joined by a single blank. The three
  // printed times after it must still be found.
  const Read r = read(result_text(20, 10, kRows,
                                  " ACCURACY LIMITED: THE RESULTS ASK FOR 5000 INTERNAL STEPS PER TIME STEP,\r\n"
                                  " AND HALF AS MANY CHANGE THEM BY 1.2000E-04 OF THEIR PEAK\r\n"));
  EXPECT_EQ(r.kind, ResultKind::kResult);
  EXPECT_EQ(r.note,
            "ACCURACY LIMITED: THE RESULTS ASK FOR 5000 INTERNAL STEPS PER TIME STEP, AND HALF AS MANY CHANGE THEM "
            "BY 1.2000E-04 OF THEIR PEAK");
  EXPECT_EQ(r.rows.size(), 3u);
}

TEST(PrintedResult, EndsAtTheFirstPrintedTimeThatIsNotWhole) {
  const std::string whole = result_text(20, 10, kRows);
  // The last opening line is that of the third printed time.
  const std::size_t third = whole.rfind(" LINE VOLTAGES (V)");
  std::string bad_field = whole;
  // The first match lies in the third printed time, as the second has this value without the
  // minus. The time and the voltages at end 1 before it are good, yet the whole printed time must
  // be dropped.
  bad_field.replace(bad_field.find("-7.0000E-05"), 11, " -7.0x00E-05");
  struct Case {
    const char* what;
    std::string text;
    std::size_t rows;
    std::string cut;
  };
  // 40 steps at interval 10 announce 5 printed times, of which 3 are there. Taking 40 bytes off
  // the end removes the empty line (2), the last line of currents (34) and the last 4 bytes of the
  // line before it.
  const Case cases[] = {
      {"all there", whole, 3, ""},
      {"more announced than printed", result_text(40, 10, kRows), 3,
       "the result is cut short: it holds 3 of the 5 printed times its header announces, up to t = 2.00000E-09 s"},
      {"ends inside the third", whole.substr(0, whole.size() - 40), 2,
       "the result is cut short: it holds 2 of the 3 printed times its header announces, up to t = 1.00000E-09 s; "
       "line "},
      {"ends after the third's opening line", whole.substr(0, third + 20), 2, "it holds 2 of the 3"},
      {"a field that is no number", bad_field, 2, "does not continue a whole printed time"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Read r = read(c.text);
    // A result cut short is still a result: its whole printed times are given, and the cut is told
    // apart from them.
    EXPECT_EQ(r.kind, ResultKind::kResult);
    ASSERT_EQ(r.rows.size(), c.rows);
    for (std::size_t k = 0; k < c.rows; ++k) EXPECT_EQ(r.rows[k], kRows[k]);
    if (c.cut.empty())
      EXPECT_EQ(r.cut, "");
    else
      EXPECT_NE(r.cut.find(c.cut), std::string::npos) << r.cut;
  }
}

TEST(PrintedResult, AFileReadInPiecesGivesWhatItsTextGives) {
  // A file is read in pieces of 64 kB: the printed time that spans the
  // first piece's end, at every line of it, the file cut right after it.
  std::vector<std::vector<std::string>> rows;
  // The times differ from block to block, so a printed time lost or read twice at a boundary would
  // show. 4000 steps at interval 10 announce 401 printed times against the 300 here, so the result
  // counts as cut short in any case.
  for (int k = 0; k < 300; ++k) {
    std::vector<std::string> r = kRows[1 + k % 2];
    r[0] = std::to_string(k) + ".00000E-10";
    rows.push_back(r);
  }
  surge_testing::TempFolder dir;
  // The padding line moves all that follows by 7 bytes a round, up to 399. A printed time takes
  // about 250 bytes, so the end of the first piece passes through all of its lines.
  for (std::size_t pad = 0; pad < 400; pad += 7) {
    std::string text = result_text(4000, 10, rows, " " + std::string(pad, '-') + "\r\n");
    const std::size_t next = text.find(" LINE VOLTAGES (V)", 64 * 1024);
    ASSERT_NE(next, std::string::npos);
    // Keeps the opening line, 20 bytes with its line end, and 10 bytes of the line with the time.
    text.resize(next + 30);  // the next one cut short
    SCOPED_TRACE(pad);
    dir.write("cut.out", text);
    formats::FileLines file(dir.file("cut.out"));
    ASSERT_TRUE(file.is_open());
    const Read f = read(file);
    const Read r = read(text);
    EXPECT_EQ(f.rows, r.rows);
    EXPECT_EQ(f.cut, r.cut);
    // The note must name the last whole printed time, not the one that was begun after it.
    EXPECT_NE(r.cut.find("up to t = " + r.rows.back()[0] + " s"), std::string::npos) << r.cut;
  }
}

TEST(ResultCsv, OneHeaderRowThenTheFieldsAsPrinted) {
  // The columns stand in the order of the printed fields: voltages at end 1, then at end 2, then
  // the currents likewise. So a row needs no reordering.
  EXPECT_EQ(formats::csv_header(2),
            "t_s,v1_end1_V,v2_end1_V,v1_end2_V,v2_end2_V,i1_end1_A,i2_end1_A,i1_end2_A,i2_end2_A\n");
  std::vector<std::vector<std::string>> rows = {kRows[1]};
  rows[0][3] = "2.5000D-01";  // a D exponent comes out with E
  // 0 steps announce just the one printed time given here.
  const std::string text = result_text(0, 10, rows);
  formats::TextLines lines(text);
  PrintedResult r(lines);
  PrintedBlock b;
  ASSERT_TRUE(r.next(b));
  std::string csv;
  formats::append_csv_row(csv, b);
  EXPECT_EQ(csv,
            "1.00000E-09,5.0000E-01,-1.2345E-03,2.5000E-01,7.0000E-05,5.0000E-03,-1.2345E-05,-2.5000E-03,0.0000E+00\n");
}

TEST(ResultCurves, KeysColumnsAndLabels) {
  struct Case {
    CurveId id;
    const char* key;
    const char* column;
    const char* label;
    int index;  // in a result of 3 conductors
  };
  const Case cases[] = {
      {{CurveKind::kVoltage, 1, 1}, "v1_end1", "v1_end1_V", "v1 end 1", 0},
      {{CurveKind::kVoltage, 2, 3}, "v3_end2", "v3_end2_V", "v3 end 2", 5},
      {{CurveKind::kCurrent, 1, 2}, "i2_end1", "i2_end1_A", "i2 end 1", 7},
      {{CurveKind::kCurrent, 2, 3}, "i3_end2", "i3_end2_A", "i3 end 2", 11},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    EXPECT_EQ(formats::curve_key(c.id), c.key);
    EXPECT_EQ(formats::curve_column(c.id), c.column);
    EXPECT_EQ(formats::curve_label(c.id), c.label);
    // The index counts conductors within an end, ends within a kind, and voltages before currents.
    // With 3 conductors, i3 at end 2 is 6 + 3 + 2 = 11, and curve_at must lead back from there.
    EXPECT_EQ(formats::curve_index(c.id, 3), c.index);
    EXPECT_EQ(formats::curve_at(c.index, 3), c.id);
    CurveId back;
    EXPECT_TRUE(formats::parse_curve_key(c.key, 3, back));
    EXPECT_EQ(back, c.id);
    // The unit may be there or not, but it must suit the kind: v1_end1_A is among the refused keys
    // below.
    EXPECT_TRUE(formats::parse_curve_key(c.column, 3, back));
    EXPECT_EQ(back, c.id);
  }
  // v4 is refused because there are only 3 conductors. v01 and v+1 would pass as numbers, but each
  // curve has one spelling only, and nothing may follow it, not even a blank.
  for (const char* bad : {"", "v", "v0_end1", "v4_end1", "v1_end3", "v1_end", "x1_end1", "v1end1", "v1_end1_A",
                          "i1_end1_V", "v1_end1 ", "v01_end1", "v+1_end1", "v1_end12"}) {
    CurveId id;
    EXPECT_FALSE(formats::parse_curve_key(bad, 3, id)) << '"' << bad << '"';
  }
  // plot_curve counts from 1 and curve_index from 0: with 3 conductors, curve 5 is past the three
  // of end 1 and is the second of end 2.
  EXPECT_EQ(formats::plot_curve(1, 3), (CurveId{CurveKind::kVoltage, 1, 1}));
  EXPECT_EQ(formats::plot_curve(5, 3), (CurveId{CurveKind::kVoltage, 2, 2}));
}

}  // namespace
