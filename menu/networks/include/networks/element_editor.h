// The network screen and the element editor that fills one slot of the
// network table: the palette of the nine kinds and the form of each kind.
#pragma once

#include <string>

#include "formats/units.h"
#include "networks/network_table.h"

namespace menu {
class RefusalNote;
}

namespace networks {

enum class EditMode { kNew, kModify };

// How the element editor ended: an element stored (its summary written),
// Esc, or an interconnection refused before its form opened.
enum class ElementEnd { kStored, kAbandoned, kRefused };

// Screen row of conductor k (1..9): its name field and, one row below,
// its value line.
constexpr int conductor_row(int k) { return 2 * k + 3; }

// The network of slot i (1 or 2) and the node number within it.
constexpr int network_of(int slot, int n) { return slot <= n ? 1 : 2; }
constexpr int node_of(int slot, int n) { return slot <= n ? slot : slot - n; }

// Clears the screen and draws the title, the network titles and the n
// conductors.
void draw_network_layout(int n);
// Writes the two-line summary of slot i (nothing for a code outside 1..9).
void show_summary(int slot, int n, const NetworkTable& table, const formats::Units& units);

// The first 8 characters of the "%f" text of `v`, padded to 8.
std::string value_field_text(float v);

// Defines or changes the element of one slot.  An interconnection refused
// says why through `refusal` (the caller keeps it until the slot has its
// element), or on the status line when none is given.
ElementEnd edit_element(int slot, int n, NetworkTable& table, EditMode mode, const formats::Units& units,
                        menu::RefusalNote* refusal = nullptr);

// The forms of the generator and the nonlinear resistor, entered from the
// palette; the same results as edit_element.
ElementEnd generator_form(int slot, int n, NetworkTable& table, EditMode mode, const formats::Units& units);
ElementEnd nonlinear_resistor_form(int slot, int n, NetworkTable& table, EditMode mode, const formats::Units& units);

// Writes network.tmp from the table and offers to save it as *.nw<n>:
// 1 done, 0 when the user pressed Esc in the offer, the copy failed, or
// network.tmp could not be written (the status line says so).
int write_networks(int n, const NetworkTable& table);

// The whole dialogue of both networks (see network_dialog.h).
int network_dialogue(int n, const formats::Units& units);

}  // namespace networks
