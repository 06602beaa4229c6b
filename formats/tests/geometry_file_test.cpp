// The geometry file: what it reads, and every kind of refusal naming its
// table.
#include "formats/geometry_file.h"

#include <gtest/gtest.h>

#include <string>

namespace formats {
namespace {

// The file gives lengths in millimetres and CrossSection holds metres, so 0.4 mm must come out as
// 0.4e-3. Whole numbers such as 4 and decimals such as 3.0 are both taken as numbers.
TEST(GeometryFile, ReadsEveryTableInMetres) {
  const std::string text = R"(
top_plane_mm = 4
[[layer]]
thickness_mm = 1.6
epsr = 4.4
[[layer]]
thickness_mm = 0.4
epsr = 3
[[wire]]
x_mm = -2
y_mm = 3.0
radius_mm = 0.2
insulation_mm = 0.25
epsr = 2.1
[[wire]]
x_mm = 1
y_mm = 3
radius_mm = 0.1
[[trace]]
x_mm = 0.5
y_mm = 1.6
width_mm = 1.2
thickness_mm = 0.035
)";
  CrossSection s;
  std::string error;
  ASSERT_TRUE(read_geometry(text, "g.toml", s, error)) << error;
  // The text has no reference key, so this is the default.
  EXPECT_EQ(s.reference, Reference::kGroundPlane);
  EXPECT_DOUBLE_EQ(s.top_plane, 4e-3);
  ASSERT_EQ(s.layers.size(), 2u);
  EXPECT_DOUBLE_EQ(s.layers[1].thickness, 0.4e-3);
  EXPECT_DOUBLE_EQ(s.layers[1].epsr, 3.0);
  ASSERT_EQ(s.wires.size(), 2u);
  EXPECT_DOUBLE_EQ(s.wires[0].x, -2e-3);
  EXPECT_DOUBLE_EQ(s.wires[0].insulation, 0.25e-3);
  EXPECT_DOUBLE_EQ(s.wires[0].epsr, 2.1);
  // The second wire gives neither insulation_mm nor epsr: a bare wire is read as a coat of
  // thickness 0.
  EXPECT_DOUBLE_EQ(s.wires[1].insulation, 0.0);
  ASSERT_EQ(s.traces.size(), 1u);
  EXPECT_DOUBLE_EQ(s.traces[0].width, 1.2e-3);
  // Two wires and one trace. With a ground plane as reference, every wire counts as a signal
  // conductor.
  EXPECT_EQ(s.signal_conductors(), 3);

  // The same CrossSection is read into again. The count of 1 below holds only if nothing of the
  // first geometry stays in it: two wires, less the last one, which is the reference.
  ASSERT_TRUE(
      read_geometry("reference = \"wire\"\n"
                    "[[wire]]\nx_mm = 0\ny_mm = 0\nradius_mm = 0.5\n"
                    "[[wire]]\nx_mm = 3\ny_mm = -1\nradius_mm = 0.5\n",
                    "pair.toml", s, error))
      << error;
  EXPECT_EQ(s.reference, Reference::kLastWire);
  EXPECT_EQ(s.signal_conductors(), 1);
}

std::string wire(double x, double y, double r, const std::string& more = "") {
  return "[[wire]]\nx_mm = " + std::to_string(x) + "\ny_mm = " + std::to_string(y) +
         "\nradius_mm = " + std::to_string(r) + "\n" + more;
}

// y is the lower face of the trace: with y = 1 and a thickness of 1 it reaches a top plane at 2
// mm.
std::string trace(double x, double y, double w, double t) {
  return "[[trace]]\nx_mm = " + std::to_string(x) + "\ny_mm = " + std::to_string(y) +
         "\nwidth_mm = " + std::to_string(w) + "\nthickness_mm = " + std::to_string(t) + "\n";
}

TEST(GeometryFile, RefusesWhatTheSolverCannotTakeNamingTheTable) {
  const std::string layer = "[[layer]]\nthickness_mm = 1\nepsr = 4\n";
  std::string ten;
  // Wires 2 mm apart with a radius of 0.5 mm leave gaps of 1 mm and clear the ground by 0.5 mm, so
  // their number is the only thing to refuse.
  for (int i = 0; i < 10; ++i) ten += wire(2.0 * i, 1, 0.5);
  // Each geometry should break one rule only, so that the message can't come from another check.
  // For the coat that overlaps, the radii alone need 1.0 mm of the 1.2 mm between centres; with
  // the coat of 0.3 mm they need 1.3 mm. Touching is refused like overlapping: two radii of 0.5 mm
  // at a distance of 1 mm.
  const struct {
    std::string text;
    std::string message;
  } cases[] = {
      {"x = [", "g.toml:1: not a TOML file"},
      {"referense = \"wire\"\n" + wire(0, 1, 0.5), "g.toml:1: referense: unknown key"},
      {"reference = \"plane\"\n" + wire(0, 1, 0.5), "reference: \"ground plane\" or \"wire\""},
      {"wire = 3\n", "wire: not an array of tables"},
      {"[[wire]]\nx_mm = 0\ny_mm = 1\n", "g.toml: [[wire]] 1: radius_mm: missing"},
      {wire(0, 1, 0.5) + "[[wire]]\nx_mm = 3\ny_mm = 1\nradius_mm = \"thin\"\n",
       "g.toml:8: [[wire]] 2: radius_mm: not a number"},
      {wire(0, 1, 0.5, "radus_mm = 3\n"), "g.toml:5: [[wire]] 1: radus_mm: unknown key"},
      {wire(0, 1, 0.5, "insulation_mm = 0.2\n"), "[[wire]] 1: insulation_mm: needs the coat's epsr"},
      {wire(0, 1, 0.5, "epsr = 3\n"), "[[wire]] 1: epsr: is the permittivity of a coat"},
      {wire(0, 1, 0), "[[wire]] 1: radius_mm is 0; it must lie within 0.0001 to 1e+06 mm"},
      {wire(0, 1, 0.2, "insulation_mm = 0.1\nepsr = 0.5\n"), "[[wire]] 1: epsr is 0.5"},
      {"", "no signal conductor"},
      {"reference = \"wire\"\n" + wire(0, 1, 0.5), "no signal conductor"},
      {"reference = \"wire\"\n", "takes the last [[wire]] as the reference, and there is none"},
      {ten, "10 signal conductors; a line has at most 9"},
      {"reference = \"wire\"\n" + layer + wire(0, 1, 0.5) + wire(3, 1, 0.5), "[[layer]] tables lie on a ground plane"},
      {"reference = \"wire\"\ntop_plane_mm = 3\n" + wire(0, 1, 0.5) + wire(3, 1, 0.5), "top_plane_mm needs"},
      {wire(0, 1, 0.5) + wire(1, 1, 0.5), "[[wire]] 1 overlaps or touches [[wire]] 2"},
      {wire(0, 2, 0.5, "insulation_mm = 0.3\nepsr = 3\n") + wire(1.2, 2, 0.5),
       "the insulation of [[wire]] 1 overlaps or touches [[wire]] 2: the solver needs a gap"},
      {wire(0, 0.4, 0.5), "[[wire]] 1 reaches the ground plane"},
      {wire(0, 0.7, 0.5, "insulation_mm = 0.3\nepsr = 3\n"), "the insulation of [[wire]] 1 reaches the ground plane"},
      {layer + wire(0, 1.2, 0.5), "[[wire]] 1 crosses or touches the top of [[layer]] 1"},
      {trace(0, 0, 1, 0.1), "[[trace]] 1 reaches the ground plane"},
      {trace(0, 1, 1, 0.1) + trace(1, 1.05, 1, 0.1), "[[trace]] 1 overlaps or touches [[trace]] 2"},
      {wire(0, 1, 0.5) + trace(0, 1.4, 1, 0.1), "[[wire]] 1 overlaps or touches [[trace]] 1"},
      {"top_plane_mm = 2\n" + trace(0, 1, 1, 1), "[[trace]] 1 reaches the top plane"},
      {"top_plane_mm = 2\n" + wire(0, 1.6, 0.5), "[[wire]] 1 reaches the top plane"},
      {"top_plane_mm = 0.5\n" + layer + trace(0, 0.2, 1, 0.1), "the layers reach above the top plane"},
      {"[[layer]]\nthickness_mm = 1\n" + wire(0, 3, 0.5), "[[layer]] 1: epsr: missing"},
  };
  for (const auto& c : cases) {
    CrossSection s;
    std::string error;
    EXPECT_FALSE(read_geometry(c.text, "g.toml", s, error)) << c.text;
    // The expected text may stand anywhere in the error, so a case can leave out the file name or
    // the end of the message.
    EXPECT_NE(error.find(c.message), std::string::npos) << c.text << "\ngave: " << error;
  }
}

TEST(GeometryFile, AMissingFileSaysSo) {
  CrossSection s;
  std::string error;
  // read_geometry_file reports through the same error string as read_geometry, but here the whole
  // message is compared, with the path as it was given.
  EXPECT_FALSE(read_geometry_file("/nonexistent/cable.toml", s, error));
  EXPECT_EQ(error, "cannot read /nonexistent/cable.toml");
}

}  // namespace
}  // namespace formats
