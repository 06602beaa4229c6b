/*
 * Lets the user edit the plot's limits and its title on the bottom two rows of the plot screen.
 * Both dialogs work on a copy in their own key loop and write the caller's value only when they
 * end with kDone, so Escape leaves it as it was. In the limits form each number lives as text:
 * keys overwrite characters, Enter reads the field back as a float, checks it and writes it out
 * again in its shortest form. An accepted scale leaves the screen blank, so the plot has to be
 * drawn again, while an accepted title is simply put over the old one on row 1.
 */
#include "plotter/dialogs.h"

#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <utility>

#include "formats/si_number.h"
#include "formats/units.h"
#include "plotter/plot_drawing.h"
#include "screen/input.h"
#include "textio/number_reader.h"

namespace plotter {

namespace {

constexpr int kLeftScan = scan_code(platform::keys::kLeft);
constexpr int kRightScan = scan_code(platform::keys::kRight);

constexpr std::string_view kFormHeading =
    "\xB3      xmin     \xB3      xmax     \xB3      ymin     \xB3      ymax     \xB3";
constexpr int kTitleFirstCol = 3;
constexpr int kTitleLastCol = 78;

// Pads to at least two digits and always writes the sign: 3 gives "+03", -12 gives "-12".
std::string two_digit_exponent(int e) {
  std::string s(1, e < 0 ? '-' : '+');
  const int a = std::abs(e);
  if (a < 10) s.push_back('0');
  s += std::to_string(a);
  return s;
}

// The digits, signs, point and exponent letter of a number, and the SI
// prefix that may follow it ("20n", "2.5u", "-80m", "1.5k").
bool is_form_char(char c) {
  return c == ' ' || c == '+' || c == '-' || c == '.' || (c >= '0' && c <= '9') || c == 'E' || c == 'e' ||
         formats::is_si_prefix_char(c);
}

// The form on the screen.
class FormScreen {
 public:
  FormScreen(PlotScreen& s, ScaleForm& f) : s_(s), f_(f) {}

  // Fields lie 16 columns apart, so position 1 is column 2 in field 1 and column 18 in field 2.
  // That is the blank after the bar, one column left of where draw_row starts a stored text. The
  // two layouts do not clash because the row is redrawn only when the current field is blank or
  // has just been rewritten by close_field.
  int cursor_col() const { return 16 * (f_.field - 1) + f_.position + 1; }
  void draw_row() const {
    std::string row;
    for (const std::string& field : f_.fields) {
      std::string shown = field.substr(0, kFieldShown);
      shown.resize(kFieldShown, ' ');
      row += "\xB3 " + shown;
    }
    row += "\xB3";
    s_.put(s_.rows(), 1, row);
  }
  void block() const { put_char(kBlock); }
  void put_char(char c) const { s_.put(s_.rows(), cursor_col(), std::string(1, c)); }

 private:
  PlotScreen& s_;
  ScaleForm& f_;
};

// Leaving a field of the form: its new limit, and for the upper ones
// the swap and the test that the two are far enough apart.  Equal limits,
// or limits closer than 0.1 % of the upper one's magnitude, give the axis
// its file limits back.
void close_field(ScaleForm& f, const PlotLimits& file) {
  const int i = f.field - 1;
  f.limits[static_cast<std::size_t>(i)] = field_value(f.fields[static_cast<std::size_t>(i)]);
  // Even fields are the upper limits, so the pair is complete only here. With an upper limit of
  // 100 the lower one must be below 99.9; with 0 any ordinary negative number will do.
  if (f.field % 2 == 0) {
    float& lower = f.limits[static_cast<std::size_t>(i - 1)];
    float& upper = f.limits[static_cast<std::size_t>(i)];
    if (lower > upper) std::swap(lower, upper);
    if (!(lower < upper - 0.001f * std::fabs(upper))) {
      const AxisLimits& a = f.field == 2 ? file.time : file.value;
      lower = a.lower;
      upper = a.upper;
    }
  }
  // The earlier fields are rewritten too, since the swap or the fallback may have changed the
  // lower limit beside this one.
  for (int k = 0; k <= i; ++k)
    f.fields[static_cast<std::size_t>(k)] = shortest_text(f.limits[static_cast<std::size_t>(k)]);
}

void finish_scale(PlotScreen& s) {
  s.clear_prompt_rows();
  s.clear();
}

}  // namespace

std::string shortest_text(float value) {
  if (value == 0 || !std::isfinite(value)) return " 0";
  char buf[64];
  // Without a precision, to_chars gives the fewest digits that read back as the same float, so a
  // field left untouched keeps its value.
  const auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
  const std::string sci(buf, res.ptr);  // d[.ddd]e±XX
  const std::size_t e_at = sci.find('e');
  const bool negative = sci[0] == '-';
  std::string digits;
  for (std::size_t i = negative ? 1 : 0; i < e_at; ++i)
    if (sci[i] != '.') digits.push_back(sci[i]);
  const int exponent = std::atoi(sci.c_str() + e_at + 1);  // value = d.ddd x 10^exponent
  const int n = static_cast<int>(digits.size());
  const std::string sign = negative ? "-" : " ";

  std::string fixed;
  // The exponent places the point among the digits: 1500 has digits "15" and exponent 3 and
  // becomes "1500", 12.5 becomes "12.5", and 0.05 becomes "0.05".
  if (exponent >= n - 1) {
    fixed = digits + std::string(static_cast<std::size_t>(exponent - (n - 1)), '0');
  } else if (exponent >= 0) {
    fixed = digits.substr(0, static_cast<std::size_t>(exponent + 1)) + "." +
            digits.substr(static_cast<std::size_t>(exponent + 1));
  } else {
    fixed = "0." + std::string(static_cast<std::size_t>(-exponent - 1), '0') + digits;
  }
  std::string mantissa = digits.substr(0, 1);
  if (n > 1) mantissa += "." + digits.substr(1);
  const std::string scientific = mantissa + "E" + two_digit_exponent(exponent);
  // A tie goes to the plain form. 2.5e-8 would take 11 characters as "0.000000025", so "2.5E-08"
  // wins.
  std::string best = fixed.size() <= scientific.size() ? fixed : scientific;
  // The extra 1 is the sign column. Dropping the point saves one more character, with the exponent
  // lowered to match: 1.23456789E-08 becomes 123456789E-16.
  if (best.size() + 1 > static_cast<std::size_t>(kFieldShown))
    best = digits + "E" + two_digit_exponent(exponent - (n - 1));
  return sign + best;
}

float field_value(std::string_view text) {
  std::string packed;
  // Blanks are dropped anywhere in the text, because a typed field is padded with them and
  // Backspace leaves one behind.
  for (char c : text)
    if (c != ' ') packed.push_back(c);
  // The original's numbers as before; then a number with a prefix, the
  // micro sign of the screen read as "u".
  double v = 0;
  if (!textio::parse_real(packed, v)) {
    for (char& c : packed)
      if (c == static_cast<char>(formats::kMicroSign)) c = 'u';
    if (packed.empty() || !formats::parse_si_number(packed, "", v)) return 0;
  }
  // A double beyond the float range is clamped first, as converting it would be undefined.
  if (v > FLT_MAX) return FLT_MAX;
  if (v < -FLT_MAX) return -FLT_MAX;
  return static_cast<float>(v);
}

DialogEnd scale_dialog(PlotScreen& s, PlotLimits& working, const PlotLimits& file) {
  const int r = s.rows();
  s.mark_key_bar_hidden();
  s.clear_prompt_rows();
  s.put(r - 1, 1, "Scale plot");
  s.put(r, 1, std::string("Automatic or manual scale (A/m)? ") + kBlock);
  const platform::Key answer = screen::read_key();
  if (key_char(answer) == kEscChar) return s.abandon();
  s.clear_prompt_rows();
  // Any answer but m or M (Escape is already handled) means automatic, which takes the file
  // limits.
  if (key_char(answer) != 'm' && key_char(answer) != 'M') {
    working = file;
    finish_scale(s);
    return DialogEnd::kDone;
  }

  ScaleForm f;
  f.limits = {working.time.lower, working.time.upper, working.value.lower, working.value.upper};
  for (std::size_t i = 0; i < f.fields.size(); ++i) f.fields[i] = shortest_text(f.limits[i]);
  FormScreen form(s, f);
  s.put(r - 1, 1, kFormHeading);
  form.draw_row();
  form.block();
  for (;;) {
    const platform::Key k = screen::read_key();
    if (is_extended(k)) continue;
    const char c = key_char(k);
    // Fetched again for each key, since Enter moves on to another field.
    std::string& field = f.fields[static_cast<std::size_t>(f.field - 1)];
    if (c == kEscChar) return s.abandon();
    if (is_form_char(c)) {
      // The first character typed blanks the whole field, so a new number replaces the old one
      // instead of editing it. Enter without typing keeps the old one.
      if (!f.typed) {
        field.assign(kFieldWidth, ' ');
        form.draw_row();
        f.typed = true;
      }
      form.put_char(c);
      field[static_cast<std::size_t>(f.position - 1)] = c;
      if (f.position < kFieldWidth) {
        ++f.position;
        form.block();
      } else {
        // In the last cell the position cannot advance, so cell_free records that the cell holds a
        // character. A further character overwrites it.
        f.cell_free = false;
      }
    } else if (c == kBackspaceChar) {
      if (!f.typed) continue;
      // Normally the block stands on an empty cell and Backspace steps left before erasing. After
      // the last cell was filled it stays there and erases that cell first.
      if (f.cell_free && f.position > 1) {
        form.put_char(' ');
        --f.position;
        form.block();
      } else if (f.position == kFieldWidth) {
        f.cell_free = true;
        form.block();
      }
      field[static_cast<std::size_t>(f.position - 1)] = ' ';
    } else if (c == kEnterChar) {
      close_field(f, file);
      form.draw_row();
      if (f.field == 4) {
        working = PlotLimits{{f.limits[0], f.limits[1]}, {f.limits[2], f.limits[3]}};
        finish_scale(s);
        return DialogEnd::kDone;
      }
      ++f.field;
      f.position = 1;
      f.typed = false;
      f.cell_free = true;
      form.block();
    }
  }
}

DialogEnd title_dialog(PlotScreen& s, std::string& title) {
  const int r = s.rows();
  std::string edit = title;
  edit.resize(kTitleWidth, ' ');
  s.mark_key_bar_hidden();
  s.clear_prompt_rows();
  s.put(r, 1, " \xBA");
  s.put(r, 79, "\xBA ");
  s.put(r, kTitleFirstCol, edit);
  s.put(r - 1, 1, "Enter title");
  int col = kTitleFirstCol;
  const auto block = [&] { s.put(r, col, std::string(1, kBlock)); };
  // Puts back the character the block was covering; needed before the column changes, or the block
  // would stay behind.
  const auto unblock = [&] { s.put(r, col, edit.substr(static_cast<std::size_t>(col - kTitleFirstCol), 1)); };
  block();
  for (;;) {
    const platform::Key k = screen::read_key();
    const char c = key_char(k);
    if (is_extended(k)) {
      if (scan_code(k) == kLeftScan && col > kTitleFirstCol) {
        unblock();
        --col;
        block();
      } else if (scan_code(k) == kRightScan && col < kTitleLastCol) {
        unblock();
        ++col;
        block();
      }
      continue;
    }
    if (c == kEscChar) return s.abandon();
    if (c == kEnterChar) break;
    if (c >= 32 && c <= 126) {
      s.put(r, col, std::string(1, c));
      edit[static_cast<std::size_t>(col - kTitleFirstCol)] = c;
      // At the last column the cursor stays, and the next character replaces the one there.
      if (col < kTitleLastCol) {
        ++col;
        block();
      }
    }
  }
  s.put(1, kTitleFirstCol, edit);
  s.clear_prompt_rows();
  title = edit;
  return DialogEnd::kDone;
}

}  // namespace plotter
