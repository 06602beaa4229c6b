// Build-time tool: turns the console fonts (PSF 1 or 2, gzip or plain)
// into the compiled code page 437 glyph tables of fonts.cpp.
//
//     psf_to_cpp OUT.cpp VGA16.psf.gz VGA14.psf.gz VGA8.psf.gz \
//                DOUBLE16.psf.gz DOUBLE14.psf.gz DOUBLE8.psf.gz
//
// Each character byte of code page 437 is looked up through the font's
// Unicode table, by the code point the terminal shows it as (or another
// code point of the same character).  Uni2-VGA16 lacks some of the PC's
// symbols and block elements that the smaller fonts have: such a glyph is
// taken from the nearest other font that has it, its rows scaled to the
// height.  A character none of them has stops the build with a message.
// The double-line box characters come from the DOUBLE fonts (see below).
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "graphics/box_drawing.h"
#include "platform/cp437.h"

namespace {

struct PsfFont {
  int height = 0;
  int width = 8;
  std::size_t bytes_per_glyph = 0;
  std::vector<std::uint8_t> glyphs;
  std::map<char32_t, std::size_t> index;  // code point -> glyph number
};

bool read_all(const char* path, std::vector<std::uint8_t>& out) {
  gzFile f = gzopen(path, "rb");
  if (!f) return false;
  std::uint8_t buf[8192];
  int n;
  while ((n = gzread(f, buf, sizeof buf)) > 0) out.insert(out.end(), buf, buf + n);
  const bool ok = n == 0;
  gzclose(f);
  return ok;
}

std::uint32_t le32(const std::vector<std::uint8_t>& d, std::size_t at) {
  return d[at] | d[at + 1] << 8 | d[at + 2] << 16 | static_cast<std::uint32_t>(d[at + 3]) << 24;
}

// One UTF-8 code point of the PSF 2 table at `at`; advances `at`.
char32_t utf8_at(const std::vector<std::uint8_t>& d, std::size_t& at) {
  const std::uint8_t b = d[at++];
  int more = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : b >= 0xC0 ? 1 : 0;
  char32_t cp = more == 3 ? b & 0x07 : more == 2 ? b & 0x0F : more == 1 ? b & 0x1F : b;
  while (more-- > 0 && at < d.size()) cp = cp << 6 | (d[at++] & 0x3F);
  return cp;
}

bool parse(const std::vector<std::uint8_t>& d, PsfFont& f, std::string& why) {
  if (d.size() >= 4 && d[0] == 0x36 && d[1] == 0x04) {
    const int mode = d[2];
    f.height = d[3];
    f.bytes_per_glyph = static_cast<std::size_t>(f.height);
    const std::size_t count = (mode & 1) ? 512 : 256;
    const std::size_t end = 4 + count * f.bytes_per_glyph;
    if (d.size() < end) return why = "truncated glyphs", false;
    f.glyphs.assign(d.begin() + 4, d.begin() + static_cast<std::ptrdiff_t>(end));
    if (!(mode & 6)) return why = "no Unicode table", false;
    std::size_t at = end;
    for (std::size_t g = 0; g < count && at + 1 < d.size(); ++g) {
      bool in_sequence = false;
      while (at + 1 < d.size()) {
        const std::uint16_t u = static_cast<std::uint16_t>(d[at] | d[at + 1] << 8);
        at += 2;
        if (u == 0xFFFF) break;
        if (u == 0xFFFE)
          in_sequence = true;
        else if (!in_sequence)
          f.index.emplace(u, g);
      }
    }
    return true;
  }
  if (d.size() >= 32 && le32(d, 0) == 0x864AB572u) {
    const std::uint32_t header = le32(d, 8), flags = le32(d, 12), count = le32(d, 16);
    f.bytes_per_glyph = le32(d, 20);
    f.height = static_cast<int>(le32(d, 24));
    f.width = static_cast<int>(le32(d, 28));
    if (f.width != 8) return why = "glyphs are not 8 pixels wide", false;
    const std::size_t end = header + count * f.bytes_per_glyph;
    if (d.size() < end) return why = "truncated glyphs", false;
    f.glyphs.assign(d.begin() + header, d.begin() + static_cast<std::ptrdiff_t>(end));
    if (!(flags & 1)) return why = "no Unicode table", false;
    std::size_t at = end;
    for (std::uint32_t g = 0; g < count && at < d.size(); ++g) {
      bool in_sequence = false;
      while (at < d.size()) {
        if (d[at] == 0xFF) {
          ++at;
          break;
        }
        if (d[at] == 0xFE) {
          ++at;
          in_sequence = true;
          continue;
        }
        const char32_t cp = utf8_at(d, at);
        if (!in_sequence) f.index.emplace(cp, g);
      }
    }
    return true;
  }
  return why = "not a PSF font", false;
}

// Other code points that stand for the same character.
struct Alias {
  char32_t cp, same;
};
constexpr Alias kAliases[] = {{0x25BA, 0x25B6}, {0x25BA, 0x25B8}, {0x25C4, 0x25C0}, {0x25C4, 0x25C2}};

// The glyph of `cp` in `f`, or null.
const std::uint8_t* find_glyph(const PsfFont& f, char32_t cp) {
  auto it = f.index.find(cp);
  for (const Alias& a : kAliases)
    if (it == f.index.end() && a.cp == cp) it = f.index.find(a.same);
  return it == f.index.end() ? nullptr : &f.glyphs[it->second * f.bytes_per_glyph];
}

// --- the double-line box characters --------------------------------------
//
// The Uni2-VGA fonts show the double-line box characters with their
// single-line glyphs.  Such a glyph is taken from the double-line font of
// its size where that font has one whose lines meet those of its
// neighbours (the single lines of the Uni2-VGA font, the double lines of
// that font's own ═ and ║), and built from the character's definition
// otherwise, with the same lines.

struct Run {
  int lo, hi;
  bool operator==(const Run&) const = default;
};

// The runs of set pixels along one row (bit 7 first) or one column.
std::vector<Run> runs_of(const std::vector<bool>& lit) {
  std::vector<Run> out;
  for (int i = 0; i < static_cast<int>(lit.size()); ++i) {
    if (!lit[static_cast<std::size_t>(i)]) continue;
    if (!out.empty() && out.back().hi == i - 1)
      out.back().hi = i;
    else
      out.push_back({i, i});
  }
  return out;
}
std::vector<Run> row_runs(const std::uint8_t* rows, int row) {
  std::vector<bool> lit(8);
  for (int x = 0; x < 8; ++x) lit[static_cast<std::size_t>(x)] = (rows[row] >> (7 - x)) & 1;
  return runs_of(lit);
}
std::vector<Run> column_runs(const std::uint8_t* rows, int height, int column) {
  std::vector<bool> lit(static_cast<std::size_t>(height));
  for (int y = 0; y < height; ++y) lit[static_cast<std::size_t>(y)] = (rows[y] >> (7 - column)) & 1;
  return runs_of(lit);
}

// Where the lines of a box character lie: the rows of a horizontal line
// (single, or the upper and lower of a double one) and the columns of a
// vertical one (single, or the left and right of a double one).
struct BoxGeometry {
  int height = 0;
  Run row_single{}, row_double[2]{};
  Run col_single{}, col_double[2]{};
};

// The runs that a glyph with `arms` shows at each edge of its cell.
bool meets_neighbours(const std::uint8_t* rows, const graphics::BoxArms& a, const BoxGeometry& g) {
  auto expected = [](graphics::BoxLine l, Run single, const Run* twin) {
    if (l == graphics::BoxLine::kNone) return std::vector<Run>{};
    if (l == graphics::BoxLine::kSingle) return std::vector<Run>{single};
    return std::vector<Run>{twin[0], twin[1]};
  };
  return row_runs(rows, 0) == expected(a.up, g.col_single, g.col_double) &&
         row_runs(rows, g.height - 1) == expected(a.down, g.col_single, g.col_double) &&
         column_runs(rows, g.height, 0) == expected(a.left, g.row_single, g.row_double) &&
         column_runs(rows, g.height, 7) == expected(a.right, g.row_single, g.row_double);
}

// The glyph of a box character drawn from its arms.  A line ends where it
// meets the lines across it: a single line at the far stroke of a double
// line across, or at the near one where the double line runs on past it
// and nothing continues on the other side; each stroke of a double line
// at the inner or the outer stroke across, as the corner it turns with
// the arm on its side (inner when that arm is double too).
std::vector<std::uint8_t> build_box_glyph(const graphics::BoxArms& a, const BoxGeometry& g) {
  using graphics::BoxLine;
  std::vector<std::uint8_t> rows(static_cast<std::size_t>(g.height), 0);
  auto fill = [&](int y0, int y1, int x0, int x1) {
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x) rows[static_cast<std::size_t>(y)] |= static_cast<std::uint8_t>(0x80 >> x);
  };
  const BoxLine vertical = std::max(a.up, a.down), horizontal = std::max(a.left, a.right);
  for (int side = 0; side < 2; ++side) {  // left, right
    const BoxLine arm = side == 0 ? a.left : a.right, across = side == 0 ? a.right : a.left;
    if (arm == BoxLine::kNone) continue;
    const int strokes = arm == BoxLine::kSingle ? 1 : 2;
    for (int i = 0; i < strokes; ++i) {
      const Run rows_of = arm == BoxLine::kSingle ? g.row_single : g.row_double[i];
      int end;  // the last column of a left arm, the first of a right one
      if (vertical == BoxLine::kNone) {
        end = side == 0 ? 4 : 3;
      } else if (vertical == BoxLine::kSingle) {
        end = side == 0 ? g.col_single.hi : g.col_single.lo;
      } else {
        const bool near = arm == BoxLine::kSingle
                              ? a.up != BoxLine::kNone && a.down != BoxLine::kNone && across == BoxLine::kNone
                              : (i == 0 ? a.up : a.down) == BoxLine::kDouble;
        end = side == 0 ? g.col_double[near ? 0 : 1].hi : g.col_double[near ? 1 : 0].lo;
      }
      if (side == 0)
        fill(rows_of.lo, rows_of.hi, 0, end);
      else
        fill(rows_of.lo, rows_of.hi, end, 7);
    }
  }
  for (int side = 0; side < 2; ++side) {  // up, down
    const BoxLine arm = side == 0 ? a.up : a.down, across = side == 0 ? a.down : a.up;
    if (arm == BoxLine::kNone) continue;
    const int strokes = arm == BoxLine::kSingle ? 1 : 2;
    for (int i = 0; i < strokes; ++i) {
      const Run cols = arm == BoxLine::kSingle ? g.col_single : g.col_double[i];
      int end;  // the last row of an upper arm, the first of a lower one
      if (horizontal == BoxLine::kNone) {
        end = side == 0 ? g.height / 2 : g.height / 2 - 1;
      } else if (horizontal == BoxLine::kSingle) {
        end = side == 0 ? g.row_single.hi : g.row_single.lo;
      } else {
        const bool near = arm == BoxLine::kSingle
                              ? a.left != BoxLine::kNone && a.right != BoxLine::kNone && across == BoxLine::kNone
                              : (i == 0 ? a.left : a.right) == BoxLine::kDouble;
        end = side == 0 ? g.row_double[near ? 0 : 1].hi : g.row_double[near ? 1 : 0].lo;
      }
      if (side == 0)
        fill(0, end, cols.lo, cols.hi);
      else
        fill(end, g.height - 1, cols.lo, cols.hi);
    }
  }
  return rows;
}

// The lines of the single-line glyphs of `base` and of ═ and ║ in
// `doubles`; false with a reason when they are not one line and two.
bool box_geometry(const std::vector<std::uint8_t>& base, const PsfFont& doubles, int height, BoxGeometry& g,
                  std::string& why) {
  g.height = height;
  const std::uint8_t* horizontal = &base[0xC4 * static_cast<std::size_t>(height)];
  const std::uint8_t* vertical = &base[0xB3 * static_cast<std::size_t>(height)];
  const std::uint8_t* double_horizontal = find_glyph(doubles, 0x2550);
  const std::uint8_t* double_vertical = find_glyph(doubles, 0x2551);
  if (!double_horizontal || !double_vertical) return why = "no double lines", false;
  const std::vector<Run> hs = column_runs(horizontal, height, 0), vs = row_runs(vertical, 0);
  const std::vector<Run> hd = column_runs(double_horizontal, height, 0), vd = row_runs(double_vertical, 0);
  if (hs.size() != 1 || vs.size() != 1) return why = "the single lines are not one line", false;
  if (hd.size() != 2 || vd.size() != 2) return why = "the double lines are not two lines", false;
  g.row_single = hs[0];
  g.col_single = vs[0];
  g.row_double[0] = hd[0];
  g.row_double[1] = hd[1];
  g.col_double[0] = vd[0];
  g.col_double[1] = vd[1];
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 8) {
    std::fprintf(stderr, "usage: psf_to_cpp OUT.cpp VGA16 VGA14 VGA8 DOUBLE16 DOUBLE14 DOUBLE8\n");
    return 2;
  }
  const char* names[3] = {"kGlyphs8x16", "kGlyphs8x14", "kGlyphs8x8"};
  const int heights[3] = {16, 14, 8};
  // For each font, the others by nearness of height.
  const int fallbacks[3][2] = {{1, 2}, {0, 2}, {1, 0}};
  PsfFont fonts[3], doubles[3];
  for (int i = 0; i < 6; ++i) {
    PsfFont& font = i < 3 ? fonts[i] : doubles[i - 3];
    std::vector<std::uint8_t> data;
    std::string why;
    if (!read_all(argv[i + 2], data)) {
      std::fprintf(stderr, "psf_to_cpp: cannot read %s\n", argv[i + 2]);
      return 1;
    }
    if (!parse(data, font, why) || font.height != heights[i % 3]) {
      std::fprintf(stderr, "psf_to_cpp: %s: %s\n", argv[i + 2], why.empty() ? "unexpected glyph height" : why.c_str());
      return 1;
    }
  }
  std::string out =
      "// Generated at build time from the console fonts by psf_to_cpp: do not edit.\n"
      "#include \"graphics/font.h\"\n\nnamespace graphics {\n\nnamespace {\n";
  for (int i = 0; i < 3; ++i) {
    const std::size_t h = static_cast<std::size_t>(heights[i]);
    std::vector<std::uint8_t> table(256 * h);
    std::vector<std::string> notes(256);
    for (int b = 0; b < 256; ++b) {
      const char32_t cp = platform::cp437::kToUnicode[b];
      const std::uint8_t* rows = find_glyph(fonts[i], cp);
      int from = i;
      for (int f = 0; f < 2 && !rows; ++f) {
        from = fallbacks[i][f];
        rows = find_glyph(fonts[from], cp);
      }
      if (!rows) {
        std::fprintf(stderr, "psf_to_cpp: no font has a glyph for U+%04X (code page 437 byte 0x%02X)\n",
                     static_cast<unsigned>(cp), b);
        return 1;
      }
      for (std::size_t r = 0; r < h; ++r) table[b * h + r] = rows[r * static_cast<std::size_t>(heights[from]) / h];
      if (from != i) notes[static_cast<std::size_t>(b)] = ", scaled from " + std::to_string(heights[from]) + " rows";
    }
    BoxGeometry geometry;
    std::string why;
    if (!box_geometry(table, doubles[i], heights[i], geometry, why)) {
      std::fprintf(stderr, "psf_to_cpp: %s: %s\n", argv[i + 5], why.c_str());
      return 1;
    }
    for (int b = graphics::kFirstBoxCharacter; b <= graphics::kLastBoxCharacter; ++b) {
      const std::uint8_t ch = static_cast<std::uint8_t>(b);
      if (!graphics::has_double_line(ch)) continue;
      std::uint8_t* glyph = &table[b * h];
      const std::uint8_t* twin = &table[graphics::single_line_twin(ch) * h];
      if (!std::equal(glyph, glyph + h, twin)) continue;  // the font has it
      const graphics::BoxArms arms = graphics::box_arms(ch);
      const std::uint8_t* taken = find_glyph(doubles[i], platform::cp437::kToUnicode[b]);
      if (taken && meets_neighbours(taken, arms, geometry)) {
        std::copy(taken, taken + h, glyph);
        notes[static_cast<std::size_t>(b)] = ", from the double-line font";
      } else {
        const std::vector<std::uint8_t> built = build_box_glyph(arms, geometry);
        std::copy(built.begin(), built.end(), glyph);
        notes[static_cast<std::size_t>(b)] = ", built from its lines";
      }
    }
    out += "constexpr std::uint8_t " + std::string(names[i]) + "[256 * " + std::to_string(heights[i]) + "] = {\n";
    for (int b = 0; b < 256; ++b) {
      out += "   ";
      for (std::size_t r = 0; r < h; ++r) {
        char hex[8];
        std::snprintf(hex, sizeof hex, " 0x%02X,", table[b * h + r]);
        out += hex;
      }
      char note[16];
      std::snprintf(note, sizeof note, "  // %02X", b);
      out += note + notes[static_cast<std::size_t>(b)] + "\n";
    }
    out += "};\n";
  }
  out +=
      "\n}  // namespace\n\n"
      "const Font& font_8x16() {\n  static constexpr Font f{16, kGlyphs8x16};\n  return f;\n}\n"
      "const Font& font_8x14() {\n  static constexpr Font f{14, kGlyphs8x14};\n  return f;\n}\n"
      "const Font& font_8x8() {\n  static constexpr Font f{8, kGlyphs8x8};\n  return f;\n}\n"
      "\n}  // namespace graphics\n";
  FILE* f = std::fopen(argv[1], "wb");
  if (!f || std::fwrite(out.data(), 1, out.size(), f) != out.size() || std::fclose(f) != 0) {
    std::fprintf(stderr, "psf_to_cpp: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
