// Build-time tool: turns the console fonts (PSF 1 or 2, gzip or plain)
// into the compiled code page 437 glyph tables of fonts.cpp.
//
//     psf_to_cpp OUT.cpp VGA16.psf.gz VGA14.psf.gz VGA8.psf.gz
//
// Each character byte of code page 437 is looked up through the font's
// Unicode table, by the code point the terminal shows it as (or another
// code point of the same character).  Uni2-VGA16 lacks some of the PC's
// symbols and block elements that the smaller fonts have: such a glyph is
// taken from the nearest other font that has it, its rows scaled to the
// height.  A character none of them has stops the build with a message.
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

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

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: psf_to_cpp OUT.cpp VGA16 VGA14 VGA8\n");
    return 2;
  }
  const char* names[3] = {"kGlyphs8x16", "kGlyphs8x14", "kGlyphs8x8"};
  const int heights[3] = {16, 14, 8};
  // For each font, the others by nearness of height.
  const int fallbacks[3][2] = {{1, 2}, {0, 2}, {1, 0}};
  PsfFont fonts[3];
  for (int i = 0; i < 3; ++i) {
    std::vector<std::uint8_t> data;
    std::string why;
    if (!read_all(argv[i + 2], data)) {
      std::fprintf(stderr, "psf_to_cpp: cannot read %s\n", argv[i + 2]);
      return 1;
    }
    if (!parse(data, fonts[i], why) || fonts[i].height != heights[i]) {
      std::fprintf(stderr, "psf_to_cpp: %s: %s\n", argv[i + 2], why.empty() ? "unexpected glyph height" : why.c_str());
      return 1;
    }
  }
  std::string out =
      "// Generated at build time from the console fonts by psf_to_cpp: do not edit.\n"
      "#include \"graphics/font.h\"\n\nnamespace graphics {\n\nnamespace {\n";
  for (int i = 0; i < 3; ++i) {
    out += "constexpr std::uint8_t " + std::string(names[i]) + "[256 * " + std::to_string(heights[i]) + "] = {\n";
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
      out += "   ";
      for (int r = 0; r < heights[i]; ++r) {
        const int src = r * heights[from] / heights[i];
        char hex[8];
        std::snprintf(hex, sizeof hex, " 0x%02X,", rows[src]);
        out += hex;
      }
      char note[48];
      std::snprintf(note, sizeof note, from == i ? "  // %02X\n" : "  // %02X, scaled from %d rows\n", b,
                    heights[from]);
      out += note;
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
