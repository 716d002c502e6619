// The rows of a catalogue extract in anchors/: one header line naming the
// columns, comma-separated fields, no quoting.
#pragma once

#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace vantaris::test {

using anchor_row = std::map<std::string, std::string>;

inline std::vector<std::string> csv_fields(const std::string& line) {
  std::vector<std::string> fields;
  std::istringstream in(line);
  std::string field;
  while (std::getline(in, field, ',')) {
    fields.push_back(field);
  }
  if (!line.empty() && line.back() == ',') {
    fields.emplace_back();
  }
  return fields;
}

// anchor_rows: every row of anchors/<name>, each field under its column's name.
inline std::vector<anchor_row> anchor_rows(const std::string& name) {
  std::ifstream in(std::string(VANTARIS_ANCHORS) + "/" + name);
  std::string line;
  if (!std::getline(in, line)) {
    throw std::runtime_error("cannot read anchors/" + name);
  }
  const std::vector<std::string> columns = csv_fields(line);
  std::vector<anchor_row> rows;
  while (std::getline(in, line)) {
    const std::vector<std::string> fields = csv_fields(line);
    if (fields.size() != columns.size()) {
      std::string message = "anchors/";
      message += name;
      message += ": a row of ";
      message += std::to_string(fields.size());
      message += " fields: ";
      message += line;
      throw std::runtime_error(message);
    }
    anchor_row& row = rows.emplace_back();
    for (std::size_t i = 0; i < columns.size(); ++i) {
      row[columns[i]] = fields[i];
    }
  }
  return rows;
}

}  // namespace vantaris::test
