// S of trcview: the picture of the view, named on row R as the command
// file is, written as SVG and PNG with the view's limits, title and named
// curves; and what it refuses.
#include "plotter/view_picture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "formats/curve_names.h"
#include "platform/keys.h"
#include "plot_rig.h"
#include "plotter/trcview.h"

namespace plotter {
namespace {

namespace keys = platform::keys;

constexpr int kRows = 25;  // the text screen: no graphics adapter

class ViewPicture : public PlotRig {
 protected:
  void SetUp() override {
    PlotRig::SetUp();
    use_adapter(graphics::Adapter::kNone);
    // Two curves of 40 points over 0 to 39 ns: a ramp to 2 V and a dip.
    write_plot(2, 40, 0, 1e-9f, [](int k, int j, float) { return k == 1 ? 0.05f * j : -0.02f * (j % 20); });
  }
  // NPLOT.DAT for the plot files: v2 end 1 and v3 end 2 of a result of
  // three conductors.
  static void name_curves() {
    formats::PlotHeader h;
    ASSERT_EQ(formats::read_plot_header(formats::kPlotHeaderFile, h), formats::ReadStatus::kOk);
    ASSERT_TRUE(
        formats::write_curve_names(h, formats::CurveNames(3, {formats::CurveId{formats::CurveKind::kVoltage, 1, 2},
                                                              formats::CurveId{formats::CurveKind::kVoltage, 2, 3}})));
  }
  void run_keys() {
    con.push_key(keys::kF10);
    key_loop(plot, state);
    EXPECT_EQ(con.pending(), 0u);
  }
  void picture(const std::string& name) {
    con.type("S");
    con.type(name);
    con.push_key(keys::kEnter);
  }
  std::vector<std::string> pictures() const {
    std::vector<std::string> out;
    for (const auto& e : std::filesystem::directory_iterator("."))
      if (e.path().extension() == ".svg" || e.path().extension() == ".png") out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
  }
};

TEST_F(ViewPicture, SWritesTheViewAsSvgAndPngWithItsTitleAndTheCurvesNamed) {
  name_curves();
  ASSERT_EQ(load_and_draw(), LoadFailure::kNone);
  con.push_key(keys::kF5);
  con.type("Near & far");
  con.push_key(keys::kEnter);
  picture("view1");
  const platform::VideoState before = con.video();
  con.clear_snaps();
  run_keys();
  EXPECT_EQ(pictures(), (std::vector<std::string>{"view1.png", "view1.svg"}));
  const std::string svg = read_file("view1.svg");
  for (const char* text : {">v2 end 1</text>", ">v3 end 2</text>", ">Near &amp; far</text>", ">Time (ns)</text>"})
    EXPECT_NE(svg.find(text), std::string::npos) << text;
  EXPECT_EQ(read_file("view1.png").substr(1, 3), "PNG");
  // The name asked on row R as the command file's, the plot left as it was
  // and the key bar back.
  EXPECT_NE(con.find(kRows - 2, 0, std::string(kPictureWriting)), nullptr);
  EXPECT_NE(con.find(kRows - 1, 0, "Picture name: \xDB"), nullptr);
  EXPECT_NE(con.find(kRows - 1, 0, "Picture name: view1\xDB"), nullptr);
  for (int row = 2; row < kRows - 1; ++row) EXPECT_EQ(text(row), snap_text(before, row)) << row;
  EXPECT_EQ(text(kRows), std::string(kKeyBar));
}

TEST_F(ViewPicture, TheViewIsDrawnWithItsOwnLimitsAndUnnamedCurvesAreCurveK) {
  ASSERT_EQ(load_and_draw(), LoadFailure::kNone);  // no NPLOT.DAT
  // A manual scale: 10 to 20 ns, -0.5 to 1 V.
  con.push_key(keys::kF3);
  con.type("m");
  for (const char* f : {"1e-8", "2e-8", "-0.5", "1"}) con.field(f);
  picture("zoom");
  run_keys();
  const report::Picture p = view_picture(state);
  EXPECT_EQ(p.time->lower, state.scale.time.lower);
  EXPECT_EQ(p.time->upper, state.scale.time.upper);
  EXPECT_FLOAT_EQ(static_cast<float>(p.time->lower), 1e-8f);
  EXPECT_FLOAT_EQ(static_cast<float>(p.time->upper), 2e-8f);
  EXPECT_FLOAT_EQ(static_cast<float>(p.voltage->lower), -0.5f);
  EXPECT_FLOAT_EQ(static_cast<float>(p.voltage->upper), 1.0f);
  ASSERT_EQ(p.curves.size(), 2u);
  EXPECT_EQ(p.curves[0].name, "curve 1");
  EXPECT_EQ(p.curves[0].t.size(), 40u);
  EXPECT_EQ(p.curves[0].y[39], state.store.value(state.store.index(1, 40)));
  EXPECT_EQ(p.title, "");
  report::Geometry g;
  std::string error;
  ASSERT_TRUE(report::picture_geometry(p, g, error)) << error;
  EXPECT_EQ(g.voltage->lower, p.voltage->lower);
  const std::string svg = read_file("zoom.svg");
  EXPECT_NE(svg.find(">curve 2</text>"), std::string::npos);
  EXPECT_EQ(svg.find("<title>"), std::string::npos);
}

TEST_F(ViewPicture, WhatItRefuses) {
  ASSERT_EQ(load_and_draw(), LoadFailure::kNone);
  std::filesystem::create_directory("taken.svg");
  struct Case {
    const char* what;
    std::vector<platform::Key> keys;
    const char* message;  // on row R, or none
  };
  const auto typed = [](const std::string& s) {
    std::vector<platform::Key> k;
    for (char c : s) k.push_back(platform::key_for_char(c));
    return k;
  };
  std::vector<platform::Key> escape = typed("Sab");
  escape.push_back(keys::kEsc);
  escape.push_back(platform::key_for_char('n'));
  std::vector<platform::Key> empty = typed("S");
  empty.push_back(keys::kEnter);
  empty.push_back(platform::key_for_char(' '));
  std::vector<platform::Key> taken = typed("Staken");
  taken.push_back(keys::kEnter);
  taken.push_back(platform::key_for_char(' '));
  const Case cases[] = {
      {"Escape and no", escape, nullptr},
      {"no name", empty, "Cannot open file.  Press any key to continue!"},
      {"a name taken by a folder", taken, "Cannot write the picture.  Press any key to continue!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    con.push_keys(c.keys);
    con.clear_snaps();
    run_keys();
    EXPECT_EQ(pictures(), std::vector<std::string>{"taken.svg"});
    if (c.message) {
      EXPECT_NE(con.find(kRows - 1, 0, c.message), nullptr);
    }
    EXPECT_EQ(text(kRows), std::string(kKeyBar));
  }
}

}  // namespace
}  // namespace plotter
