// The element palette and the forms of the elements with fixed fields:
// resistor (R), resistor (G), inductor, capacitor, short and open circuit,
// and the interconnection.
#include <string>
#include <vector>

#include "formats/units.h"
#include "menu/file_box.h"
#include "networks/element_editor.h"
#include "networks/form_ranges.h"
#include "screen/input.h"
#include "screen/window.h"

namespace networks {

using formats::Quantity;

namespace {

constexpr std::uint8_t kFormAttr = 0x17;

using screen::put_text;

// The byte travels as a one-character string, so codes above 127, such as a unit's prefix
// character, reach put_text unchanged.
void char_at(int row, int col, std::uint8_t ch) { put_text(row, col, std::string(1, static_cast<char>(ch))); }

void digit_at(int row, int col, int v) { put_text(row, col, std::to_string(v)); }

// "Network # ," and "Node #" with their numbers, at the rows of the
// fixed-field forms.
void write_network_and_node(int slot, int n) {
  // The text leaves a blank at column 44, between "#" and the comma, and the next call drops the
  // network number into it.
  put_text(7, 35, "Network # ,");
  digit_at(7, 44, network_of(slot, n));
  put_text(8, 37, "Node #");
  digit_at(8, 43, node_of(slot, n));
}

// The screen of a field; its range is the form's (form_ranges.h), field
// for field.
struct FormField {
  int label_row;
  int label_col;
  std::string_view label;   // with a blank for the prefix at column 45
  std::string_view letter;  // at (field_row, 34); the field at (field_row, 37)
  int field_row;
  // With a prefix scale of 1000, an SI default of 50 appears as 0.05. A default in display units
  // appears as written whatever the prefix, so an inductance of 1 under a scale of 1e-9 is stored
  // as 1e-9.
  bool default_in_si;  // the default below is SI (else display units)
  float default_value;
};

// The order of the fields carries meaning: field f is paired with entry f of form_fields(kind) and
// with value f + 1 of the slot's row. A field added or moved here must be added or moved there
// too, and fixed_field_form has room for three.
struct FieldFormLayout {
  int kind;
  int height;
  std::string_view title;
  std::vector<FormField> fields;  // value 1, 2, 3 of the row in this order
};

// The layouts are built on the first call and live until the program ends, so the returned
// reference stays valid. RESISTOR_R is reached through the default case.
const FieldFormLayout& field_form_layout(int kind) {
  // Labels start at column 32 or 33 according to the length of the word, so that the blank after
  // "(" falls on column 45: 33 + 10 letters + " (" ends at column 44.
  static const FieldFormLayout kResistorR{
      RESISTOR_R, 10, "RESISTOR", {{10, 33, "Resistance ( \xEA)", "R:", 12, true, 50.0f}}};
  static const FieldFormLayout kResistorG{
      RESISTOR_G, 10, "RESISTOR", {{10, 32, "Conductance ( S)", "G:", 12, true, 0.02f}}};
  static const FieldFormLayout kInductor{INDUCTOR,
                                         15,
                                         "INDUCTOR",
                                         {{11, 33, "Inductance ( H)", "L:", 12, false, 1.0f},
                                          {14, 33, "Resistance ( \xEA)", "R:", 15, false, 0.0f},
                                          {17, 32, "Conductance ( S)", "G:", 18, false, 0.0f}}};
  static const FieldFormLayout kCapacitor{CAPACITOR,
                                          15,
                                          "CAPACITOR",
                                          {{11, 32, "Capacitance ( F)", "C:", 12, false, 1.0f},
                                           {14, 32, "Conductance ( S)", "G:", 15, false, 0.0f},
                                           {17, 33, "Resistance ( \xEA)", "R:", 18, false, 0.0f}}};
  switch (kind) {
    case RESISTOR_G:
      return kResistorG;
    case INDUCTOR:
      return kInductor;
    case CAPACITOR:
      return kCapacitor;
    default:
      return kResistorR;
  }
}

// Edits a copy of the values in display units and writes the slot only after the last field is
// accepted. Esc in any field therefore leaves the earlier element whole, even when the fields
// before it were already changed.
ElementEnd fixed_field_form(int kind, int slot, int n, NetworkTable& table, EditMode mode,
                            const formats::Units& units) {
  const FieldFormLayout& layout = field_form_layout(kind);
  const std::span<const FieldRange> ranges = form_fields(kind);
  NetworkSlot& s = table.slot(slot);
  // When the kind changes, the row still holds the old element's numbers, which mean other
  // quantities in this form, so the defaults are used instead.
  const bool from_stored = mode == EditMode::kModify && s.kind == kind;

  float values[3] = {0.0f, 0.0f, 0.0f};
  for (std::size_t f = 0; f < layout.fields.size(); ++f) {
    const FormField& field = layout.fields[f];
    const double scale = units[ranges[f].quantity].scale;
    if (from_stored)
      values[f] = s.value(static_cast<int>(f) + 1) / scale;
    else
      values[f] = field.default_in_si ? field.default_value / scale : field.default_value;
  }

  screen::ScopedWindow win(5, 30, layout.height, 20, kFormAttr);
  // A window that cannot be opened ends like Esc, with the slot untouched.
  if (!win) return ElementEnd::kAbandoned;
  screen::draw_frame(win.get());
  screen::put_title(win.get(), 7, layout.title);
  write_network_and_node(slot, n);
  for (std::size_t f = 0; f < layout.fields.size(); ++f) {
    const FormField& field = layout.fields[f];
    put_text(field.label_row, field.label_col, field.label);
    char_at(field.label_row, 45, units[ranges[f].quantity].character);
    put_text(field.field_row, 34, field.letter);
  }

  std::string buf;
  for (std::size_t f = 0; f < layout.fields.size(); ++f) {
    const FormField& field = layout.fields[f];
    const FieldRange& range = ranges[f];
    screen::block_cursor();
    screen::move_cursor(field.field_row, 37);
    // Declared inside the loop so that a refusal's note lasts no longer than the field it belongs
    // to.
    menu::RefusalNote note;
    // The bounds are in display units, like values[f], so no scaling comes between the typed
    // number and the check.
    if (screen::input_real(buf, 8, &values[f], range.lower, range.upper, [&](double) {
          note.show(menu::range_status(range.lower, range.upper, formats::unit_text(units, range.quantity)));
        }) == 0) {
      win.close();
      screen::hide_cursor();
      return ElementEnd::kAbandoned;
    }
  }
  win.close();
  screen::hide_cursor();

  // Kind and values change together, past the last exit by Esc. Row values beyond this form's
  // fields keep what they held.
  s.kind = static_cast<std::int16_t>(kind);
  for (std::size_t f = 0; f < layout.fields.size(); ++f)
    s.value(static_cast<int>(f) + 1) = values[f] * units[ranges[f].quantity].scale;
  show_summary(slot, n, table, units);
  return ElementEnd::kStored;
}

// The node number held by an interconnection row, or 0 when it is not a
// usable number.
int stored_node(const NetworkSlot& s) {
  float v = s.value(1);
  // Written as a negated range test so that a NaN also gives 0, and made before the cast, which is
  // undefined for a float outside int's range. 3.7 gives node 3.
  if (!(v >= 1.0f && v <= static_cast<float>(kMaxConductors))) return 0;
  return static_cast<int>(v);
}

// Keeps interconnections one step deep by two tests: this node may not be the target of another
// one, and the node typed may not be an interconnection itself. With n = 3, slot 5 is node 2 of
// network 2, whose slots start at first_slot = 4.
ElementEnd interconnection_form(int slot, int n, NetworkTable& table, EditMode mode, const formats::Units& units,
                                menu::RefusalNote* refusal) {
  const int k = node_of(slot, n);
  const int first_slot = network_of(slot, n) == 1 ? 1 : n + 1;

  // A node that another node of the same network is connected to cannot
  // itself be an interconnection.  During the first definition only the
  // lower-numbered nodes are defined; in the modification pass the higher
  // ones count as well, so that no chain of interconnections can arise.
  for (int other = n; other >= 1; --other) {
    if (other == k) continue;
    const NetworkSlot& o = table.slot(first_slot + other - 1);
    // An unusable stored number reads as 0 and so matches no node. As the loop runs downward, the
    // message names the highest node connected here.
    if (o.kind == INTERCONNECTION && stored_node(o) == k) {
      screen::beep();
      const std::string why = menu::status_text("NODE " + std::to_string(other) + " IS CONNECTED TO THIS ONE");
      if (refusal)
        refusal->show(why);
      else
        menu::show_status(why);
      return ElementEnd::kRefused;
    }
  }

  NetworkSlot& s = table.slot(slot);
  // For node 1 this default is the node itself, so entering it unchanged is refused below.
  std::int16_t m = 1;
  if (mode == EditMode::kModify && s.kind == INTERCONNECTION && stored_node(s) != 0)
    m = static_cast<std::int16_t>(stored_node(s));

  screen::ScopedWindow win(5, 30, 10, 20, kFormAttr);
  if (!win) return ElementEnd::kAbandoned;
  screen::draw_frame(win.get());
  screen::put_title(win.get(), 7, "INTERCONNECTION");
  put_text(7, 35, "Network #");
  digit_at(7, 44, network_of(slot, n));
  put_text(8, 37, "Node #");
  digit_at(8, 43, k);
  put_text(10, 35, "connected to");
  put_text(11, 37, "node #");

  std::string buf;
  // Outside the loop, unlike in fixed_field_form, because each round asks for the same field again
  // and the reason has to stay visible meanwhile.
  menu::RefusalNote note;
  for (;;) {
    screen::block_cursor();
    screen::move_cursor(11, 43);
    if (screen::input_int(buf, 1, &m) == 0) {
      win.close();
      screen::hide_cursor();
      return ElementEnd::kAbandoned;
    }
    const bool in_network = m >= 1 && m <= n;
    // in_network is tested before the table is read: with n = 2 in network 1, node 3 would look up
    // slot 3, which is node 1 of network 2, and node 0 would make slot() throw. A node not yet
    // defined is accepted; the loop above then keeps it from becoming an interconnection later.
    if (m != k && in_network && table.slot(first_slot + m - 1).kind != INTERCONNECTION) break;
    screen::beep();
    if (m == k)
      note.show(menu::status_text("NOT TO ITSELF"));
    else if (!in_network)
      note.show(menu::status_text("NODE 1 TO " + std::to_string(n)));
    else
      note.show(menu::status_text("NODE " + std::to_string(m) + " IS AN INTERCONNECTION"));
  }
  win.close();
  screen::hide_cursor();

  s.kind = INTERCONNECTION;
  s.value(1) = static_cast<float>(m);
  show_summary(slot, n, table, units);
  return ElementEnd::kStored;
}

}  // namespace

// Shows the palette, closes it, then either stores the choice at once or hands the slot to the
// form of that kind, whose result is returned as it is. Nothing in the table changes before a
// choice is made.
ElementEnd edit_element(int slot, int n, NetworkTable& table, EditMode mode, const formats::Units& units,
                        menu::RefusalNote* refusal) {
  screen::ScopedWindow palette(3, 29, 11, 22, kFormAttr);
  if (!palette) return ElementEnd::kAbandoned;
  screen::draw_frame(palette.get());
  screen::put_title(palette.get(), 7, "\xB2\xB1\xB2\xB1\xB2 node:");
  screen::hide_cursor();

  const int row = conductor_row(node_of(slot, n));
  // Marks the node being edited with the pattern shown in the palette's title, which serves as its
  // legend. Node 2 of network 1 is marked at row 7, column 1.
  put_text(row, network_of(slot, n) == 1 ? 1 : 61,
           "\xB2\xB1\xB2\xB1\xB2\xB1\xB2\xB1\xB2\xB1\xB2\xB1\xB2\xB1\xB2\xB1\xB2\xB1");

  std::vector<std::string> items;
  // Items are added in kind-code order, so the position chosen in the menu is used directly as the
  // kind code; reordering the palette would break the switch below.
  for (int kind = SHORT_CIRCUIT; kind <= INTERCONNECTION; ++kind) items.emplace_back(palette_text(kind));
  const int choice = screen::menu_select(palette.get(), static_cast<int>(items.size()), items);
  palette.close();
  if (choice == 0) return ElementEnd::kAbandoned;

  NetworkSlot& s = table.slot(slot);
  switch (choice) {
    case SHORT_CIRCUIT:
    case OPEN_CIRCUIT:
      // These two kinds have no values to ask for, so the code alone defines them and the row is
      // left as it was.
      s.kind = static_cast<std::int16_t>(choice);
      show_summary(slot, n, table, units);
      return ElementEnd::kStored;
    case RESISTOR_R:
    case RESISTOR_G:
    case INDUCTOR:
    case CAPACITOR:
      return fixed_field_form(choice, slot, n, table, mode, units);
    case GENERATOR:
      return generator_form(slot, n, table, mode, units);
    case NONLINEAR_RESISTOR:
      return nonlinear_resistor_form(slot, n, table, mode, units);
    case INTERCONNECTION:
      return interconnection_form(slot, n, table, mode, units, refusal);
    default:
      return ElementEnd::kAbandoned;
  }
}

}  // namespace networks
