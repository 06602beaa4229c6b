/*
 * Turns the text of the configuration file into a record of integers and answers from it which
 * prefix each quantity uses. The reader fills the values in file order; the lookups then take a
 * missing or out-of-range selector as the quantity's default.
 */
#include "formats/config_file.h"

#include "formats/file_names.h"
#include "platform/files.h"
#include "textio/number_reader.h"

namespace formats {

int ConfigRecord::selector(Quantity q) const {
  const int index = static_cast<int>(q);
  const UnitTable& table = kUnitTables[static_cast<std::size_t>(index)];
  // The selectors stand after two other values: kTime, index 2, is values[4], and a file with only
  // four values leaves it at its default.
  const long v = values[static_cast<std::size_t>(2 + index)];
  if (2 + index >= count || v < 1 || v > table.count) return table.default_selector;
  return static_cast<int>(v);
}

UnitPrefix ConfigRecord::unit(Quantity q) const {
  return kUnitTables[static_cast<std::size_t>(q)].columns[static_cast<std::size_t>(selector(q) - 1)];
}

Units ConfigRecord::units() const {
  Units u;
  for (int q = 0; q < kQuantities; ++q) u.prefixes[static_cast<std::size_t>(q)] = unit(static_cast<Quantity>(q));
  return u;
}

ConfigRecord parse_config(std::string_view text) {
  ConfigRecord r;
  r.found = true;
  textio::NumberReader reader(text);
  long value = 0;
  // The count test comes first, so surplus numbers in the file cannot run past the array.
  while (r.count < kConfigValues && reader.next_int(value) == textio::ReadStatus::kOk)
    r.values[static_cast<std::size_t>(r.count++)] = value;
  return r;
}

ConfigRecord read_config() {
  std::string text;
  if (!platform::read_whole_file(kConfigFile, text)) return ConfigRecord{};
  return parse_config(text);
}

std::string config_text(const ConfigRecord& record) {
  std::string out;
  for (long v : record.values) out += std::to_string(v) + "\r\n";
  return out;
}

}  // namespace formats
