/*
 * Reads a cross section from TOML text, converts its millimetres to metres and hands it over only
 * when it is complete and passes check_cross_section. The text is parsed first; then the top-level
 * keys, layers, wires and traces are read in that order, stopping at the first fault. Faults in
 * the tables go through one helper that builds the message with source, line, table and key and
 * returns false, so that callers can return its result directly.
 */
#include "formats/geometry_file.h"

#include <toml++/toml.h>

#include <cmath>
#include <initializer_list>

#include "platform/files.h"

namespace formats {

namespace {

constexpr double kMm = 1e-3;

// Holds references to the source name and the error text, so both must outlive it. Its methods
// return false once the error is set.
class Reader {
 public:
  Reader(const std::string& source, std::string& error) : source_(source), error_(error) {}

  bool read(const toml::table& root, CrossSection& s) {
    // Unknown keys are refused before values are read, so a misspelled optional key is reported
    // instead of being silently left at its default.
    if (!only_keys(root, "", {"reference", "top_plane_mm", "wire", "trace", "layer"})) return false;
    // Without the key the section keeps the reference it was constructed with.
    if (const toml::node* n = root.get("reference")) {
      const auto name = n->value<std::string>();
      if (name && *name == "ground plane")
        s.reference = Reference::kGroundPlane;
      else if (name && *name == "wire")
        s.reference = Reference::kLastWire;
      else
        return fail(n, "", "reference", "\"ground plane\" or \"wire\" (the last [[wire]])");
    }
    if (const toml::node* n = root.get("top_plane_mm"))
      if (!number(n, "", "top_plane_mm", s.top_plane)) return false;
    // Points into the parsed document, which must stay alive meanwhile. The vector is reused for
    // the three kinds; array() empties it each time.
    std::vector<const toml::table*> tables;
    if (!array(root, "layer", tables)) return false;
    for (std::size_t i = 0; i < tables.size(); ++i) {
      const std::string where = name("layer", i);
      // Both keys are required: get() gives null for an absent one, and the value readers report
      // that as "missing".
      Layer l;
      if (!only_keys(*tables[i], where, {"thickness_mm", "epsr"}) ||
          !number(tables[i]->get("thickness_mm"), where, "thickness_mm", l.thickness) ||
          !plain(tables[i]->get("epsr"), where, "epsr", l.epsr))
        return false;
      s.layers.push_back(l);
    }
    if (!array(root, "wire", tables)) return false;
    for (std::size_t i = 0; i < tables.size(); ++i) {
      const std::string where = name("wire", i);
      const toml::table& t = *tables[i];
      Wire w;
      if (!only_keys(t, where, {"x_mm", "y_mm", "radius_mm", "insulation_mm", "epsr"}) ||
          !number(t.get("x_mm"), where, "x_mm", w.x) || !number(t.get("y_mm"), where, "y_mm", w.y) ||
          !number(t.get("radius_mm"), where, "radius_mm", w.radius))
        return false;
      const toml::node* coat = t.get("insulation_mm");
      const toml::node* epsr = t.get("epsr");
      // Coat thickness and epsr are given together or not at all; a wire with neither keeps the
      // defaults of Wire.
      if (coat && !epsr) return fail(coat, where, "insulation_mm", "needs the coat's epsr beside it");
      if (epsr && !coat) return fail(epsr, where, "epsr", "is the permittivity of a coat: give insulation_mm too");
      if (coat && (!number(coat, where, "insulation_mm", w.insulation) || !plain(epsr, where, "epsr", w.epsr)))
        return false;
      s.wires.push_back(w);
    }
    if (!array(root, "trace", tables)) return false;
    for (std::size_t i = 0; i < tables.size(); ++i) {
      const std::string where = name("trace", i);
      const toml::table& t = *tables[i];
      Trace r;
      if (!only_keys(t, where, {"x_mm", "y_mm", "width_mm", "thickness_mm"}) ||
          !number(t.get("x_mm"), where, "x_mm", r.x) || !number(t.get("y_mm"), where, "y_mm", r.y) ||
          !number(t.get("width_mm"), where, "width_mm", r.width) ||
          !number(t.get("thickness_mm"), where, "thickness_mm", r.thickness))
        return false;
      s.traces.push_back(r);
    }
    // These rules concern the section as a whole, so they wait until every table is read, and
    // their message names the table but no line.
    const std::string fault = check_cross_section(s);
    if (!fault.empty()) {
      error_ = source_ + ": " + fault;
      return false;
    }
    return true;
  }

 private:
  static std::string name(const char* kind, std::size_t index) {
    return std::string("[[") + kind + "]] " + std::to_string(index + 1);
  }

  // "ribbon.toml:12: [[wire]] 2: radius_mm: message"
  bool fail(const toml::node* at, const std::string& table, std::string_view key, const std::string& message) {
    error_ = source_;
    // A missing key has no node and so no line; the message then goes from the source straight to
    // the table.
    if (at && at->source().begin.line > 0) error_ += ":" + std::to_string(at->source().begin.line);
    error_ += ": ";
    if (!table.empty()) error_ += table + ": ";
    if (!key.empty()) error_ += std::string(key) + ": ";
    error_ += message;
    return false;
  }

  bool only_keys(const toml::table& t, const std::string& table, std::initializer_list<std::string_view> keys) {
    for (const auto& [k, v] : t) {
      bool known = false;
      // The accepted keys are also listed in the message, so a new key has to be added at the call
      // for both purposes.
      for (std::string_view want : keys) known = known || k.str() == want;
      if (known) continue;
      std::string list;
      for (std::string_view want : keys) list += (list.empty() ? "" : ", ") + std::string(want);
      return fail(&v, table, k.str(), "unknown key (known: " + list + ")");
    }
    return true;
  }

  // A number as written (epsr).
  bool plain(const toml::node* n, const std::string& table, std::string_view key, double& v) {
    if (!n) return fail(nullptr, table, key, "missing");
    const auto d = n->value<double>();
    // An integer such as 4 is taken as well as 4.0. TOML can also spell inf and nan, which are
    // refused here.
    if (!n->is_number() || !d || !std::isfinite(*d)) return fail(n, table, key, "not a number");
    v = *d;
    return true;
  }

  // A length in mm, held in metres.
  bool number(const toml::node* n, const std::string& table, std::string_view key, double& v) {
    if (!plain(n, table, key, v)) return false;
    // 0.25 in the file becomes 0.00025. On a failure above, v is left as it was.
    v *= kMm;
    return true;
  }

  // The tables of an array of tables ([[wire]]); none when it is absent.
  bool array(const toml::table& root, std::string_view key, std::vector<const toml::table*>& tables) {
    tables.clear();
    const toml::node* n = root.get(key);
    if (!n) return true;
    // A table written with single brackets, [wire], is not an array and is refused, even if there
    // is only one.
    const toml::array* a = n->as_array();
    if (!a) return fail(n, "", key, "not an array of tables: write each one as [[" + std::string(key) + "]]");
    // An array can also hold plain values, as in wire = [1, 2], so each element is checked to be a
    // table.
    for (const toml::node& e : *a) {
      const toml::table* t = e.as_table();
      if (!t) return fail(&e, "", key, "not an array of tables: write each one as [[" + std::string(key) + "]]");
      tables.push_back(t);
    }
    return true;
  }

  const std::string& source_;
  std::string& error_;
};

}  // namespace

bool read_geometry(std::string_view text, const std::string& source, CrossSection& section, std::string& error) {
  toml::table root;
  try {
    // The source name is passed for the positions in the document; a syntax error arrives as an
    // exception and is turned into the same kind of message.
    root = toml::parse(text, source);
  } catch (const toml::parse_error& e) {
    error = source + ":" + std::to_string(e.source().begin.line) + ": not a TOML file: " + std::string(e.description());
    return false;
  }
  // Read into a local section, so the caller's one is unchanged when something fails.
  CrossSection s;
  if (!Reader(source, error).read(root, s)) return false;
  section = s;
  return true;
}

bool read_geometry_file(const std::string& path, CrossSection& section, std::string& error) {
  std::string text;
  if (!platform::read_whole_file(path, text)) {
    error = "cannot read " + path;
    return false;
  }
  return read_geometry(text, path, section, error);
}

}  // namespace formats
