// The library's public API as WebAssembly exports, for lib/vantaris.js.
//
// An entry crosses as a row of doubles, one for each field of its kind's
// table below, in the table's order. The loader's makers read the rows in the
// same order, and it checks them against the tables' names
// (vantaris_solar_fields, vantaris_lunar_fields) as it loads. A field added
// to an entry is one line in its table here, one in lib/vantaris.js and one in
// lib/vantaris.d.ts.
//
// A call that computes entries leaves them in one result: the rows, and how
// many of them are solar and lunar, solar first. The result lives until the
// next such call.
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "vantaris/canon.hpp"
#include "wasm/export.hpp"

namespace {

using vantaris::lunar_canon_entry;
using vantaris::solar_canon_entry;

// A field of an entry in a row: its name in JavaScript, what the loader makes
// of the double ('i' an integer, 'n' a number, 'b' a boolean, 'c' a letter,
// 'f' a number the entry computes, which line() does not take), and how it is
// read from an entry and, where line() needs it, set.
template <typename Entry>
struct field {
  const char* name;
  char kind;
  double (*get)(const Entry&);
  void (*set)(Entry&, double);  // nullptr: computed, not read back
};

template <typename Entry, auto member>
field<Entry> integer(const char* name) {
  return {name, 'i', [](const Entry& e) { return static_cast<double>(e.*member); },
          [](Entry& e, double value) { e.*member = static_cast<int>(value); }};
}

template <typename Entry, auto member>
field<Entry> number(const char* name) {
  return {name, 'n', [](const Entry& e) { return e.*member; },
          [](Entry& e, double value) { e.*member = value; }};
}

template <typename Entry, auto member>
field<Entry> boolean(const char* name) {
  return {name, 'b', [](const Entry& e) { return e.*member ? 1.0 : 0.0; },
          [](Entry& e, double value) { e.*member = value != 0.0; }};
}

// A letter, held as a char or as an enum of chars.
template <typename Entry, auto member>
field<Entry> letter(const char* name) {
  return {name, 'c',
          [](const Entry& e) { return static_cast<double>(static_cast<unsigned char>(e.*member)); },
          [](Entry& e, double value) {
            e.*member = static_cast<std::remove_reference_t<decltype(e.*member)>>(
                static_cast<char>(static_cast<int>(value)));
          }};
}

// What an entry computes (a const member function): read, never set.
template <typename Entry, auto function>
field<Entry> computed(const char* name) {
  return {name, 'f', [](const Entry& e) { return static_cast<double>((e.*function)()); }, nullptr};
}

// The fields both kinds begin with, in the header's order.
template <typename Entry>
std::vector<field<Entry>> moment_fields() {
  using vantaris::canon_entry;
  return {
      integer<Entry, &canon_entry::year>("year"),
      integer<Entry, &canon_entry::month>("month"),
      integer<Entry, &canon_entry::day>("day"),
      integer<Entry, &canon_entry::weekday>("weekday"),
      integer<Entry, &canon_entry::hour>("hour"),
      integer<Entry, &canon_entry::minute>("minute"),
      integer<Entry, &canon_entry::tenth>("tenth"),
      number<Entry, &canon_entry::jde>("jde"),
      number<Entry, &canon_entry::delta_t>("deltaT"),
      number<Entry, &canon_entry::lunation>("lunation"),
      number<Entry, &canon_entry::gamma>("gamma"),
      number<Entry, &canon_entry::latitude>("latitude"),
      number<Entry, &canon_entry::longitude>("longitude"),
      integer<Entry, &canon_entry::saros>("saros"),
      computed<Entry, &canon_entry::jd_ut>("jdUt"),
  };
}

const std::vector<field<solar_canon_entry>>& solar_fields() {
  static const std::vector<field<solar_canon_entry>> fields = [] {
    std::vector<field<solar_canon_entry>> all = moment_fields<solar_canon_entry>();
    all.push_back(letter<solar_canon_entry, &solar_canon_entry::type>("type"));
    all.push_back(number<solar_canon_entry, &solar_canon_entry::u>("u"));
    all.push_back(number<solar_canon_entry, &solar_canon_entry::magnitude>("magnitude"));
    return all;
  }();
  return fields;
}

const std::vector<field<lunar_canon_entry>>& lunar_fields() {
  static const std::vector<field<lunar_canon_entry>> fields = [] {
    using entry = lunar_canon_entry;
    std::vector<field<entry>> all = moment_fields<entry>();
    all.push_back(letter<entry, &entry::type>("type"));
    all.push_back(number<entry, &entry::penumbral_magnitude>("penumbralMagnitude"));
    all.push_back(number<entry, &entry::umbral_magnitude>("umbralMagnitude"));
    all.push_back(number<entry, &entry::penumbral_semiduration>("penumbralSemiduration"));
    all.push_back(number<entry, &entry::partial_semiduration>("partialSemiduration"));
    all.push_back(number<entry, &entry::total_semiduration>("totalSemiduration"));
    all.push_back(boolean<entry, &entry::has_partial_phase>("hasPartialPhase"));
    all.push_back(boolean<entry, &entry::has_total_phase>("hasTotalPhase"));
    return all;
  }();
  return fields;
}

// A kind's table as the loader reads it: "name:kind" joined by blanks.
template <typename Entry>
std::string described(const std::vector<field<Entry>>& fields) {
  std::string text;
  for (const field<Entry>& f : fields) {
    text += (text.empty() ? "" : " ") + std::string(f.name) + ':' + f.kind;
  }
  return text;
}

// What a call leaves for the loader to read.
struct result {
  const double* rows;
  std::uint32_t solar_count;
  std::uint32_t lunar_count;
};

std::vector<double> rows;
result last_result{};

template <typename Entry>
void append_rows(const std::vector<Entry>& entries, const std::vector<field<Entry>>& fields) {
  for (const Entry& entry : entries) {
    for (const field<Entry>& f : fields) {
      rows.push_back(f.get(entry));
    }
  }
}

const result* keep(const std::vector<solar_canon_entry>& solar,
                   const std::vector<lunar_canon_entry>& lunar) {
  rows.clear();
  rows.reserve(solar.size() * solar_fields().size() + lunar.size() * lunar_fields().size());
  append_rows(solar, solar_fields());
  append_rows(lunar, lunar_fields());
  last_result = {rows.data(), static_cast<std::uint32_t>(solar.size()),
                 static_cast<std::uint32_t>(lunar.size())};
  return &last_result;
}

// A search keeps the entry it found, or none.
template <typename Entry>
std::vector<Entry> found(const std::optional<Entry>& entry) {
  return entry ? std::vector<Entry>{*entry} : std::vector<Entry>{};
}

// One row that the loader writes for line(), and the line made from it.
double entry_row[64];
std::string last_line;

template <typename Entry>
const char* line_of_row(const std::vector<field<Entry>>& fields) {
  if (fields.size() > std::size(entry_row)) {
    __builtin_trap();  // a table longer than the row: make the row longer
  }
  Entry entry;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (fields[i].set != nullptr) {
      fields[i].set(entry, entry_row[i]);
    }
  }
  last_line = entry.line();
  return last_line.c_str();
}

}  // namespace

VANTARIS_EXPORT(vantaris_first_year) int first_year() { return vantaris::canon_first_year; }
VANTARIS_EXPORT(vantaris_last_year) int last_year() { return vantaris::canon_last_year; }
VANTARIS_EXPORT(vantaris_solar_header) const char* solar_header() {
  return vantaris::solar_header_line;
}
VANTARIS_EXPORT(vantaris_lunar_header) const char* lunar_header() {
  return vantaris::lunar_header_line;
}

VANTARIS_EXPORT(vantaris_solar_fields) const char* solar_field_names() {
  static const std::string text = described(solar_fields());
  return text.c_str();
}
VANTARIS_EXPORT(vantaris_lunar_fields) const char* lunar_field_names() {
  static const std::string text = described(lunar_fields());
  return text.c_str();
}

VANTARIS_EXPORT(vantaris_solar_canon) const result* solar_canon(int first_year, int last_year) {
  return keep(vantaris::solar_canon(first_year, last_year), {});
}
VANTARIS_EXPORT(vantaris_lunar_canon) const result* lunar_canon(int first_year, int last_year) {
  return keep({}, vantaris::lunar_canon(first_year, last_year));
}
VANTARIS_EXPORT(vantaris_canon) const result* canon(int first_year, int last_year) {
  const vantaris::eclipse_canon both = vantaris::canon(first_year, last_year);
  return keep(both.solar, both.lunar);
}

VANTARIS_EXPORT(vantaris_next_solar_eclipse) const result* next_solar_eclipse(double jd_ut) {
  return keep(found(vantaris::next_solar_eclipse(jd_ut)), {});
}
VANTARIS_EXPORT(vantaris_previous_solar_eclipse)
const result* previous_solar_eclipse(double jd_ut) {
  return keep(found(vantaris::previous_solar_eclipse(jd_ut)), {});
}
VANTARIS_EXPORT(vantaris_next_lunar_eclipse) const result* next_lunar_eclipse(double jd_ut) {
  return keep({}, found(vantaris::next_lunar_eclipse(jd_ut)));
}
VANTARIS_EXPORT(vantaris_previous_lunar_eclipse)
const result* previous_lunar_eclipse(double jd_ut) {
  return keep({}, found(vantaris::previous_lunar_eclipse(jd_ut)));
}

VANTARIS_EXPORT(vantaris_julian_day) double julian_day(int year, int month, int day, double hour) {
  return vantaris::julian_day(year, month, day, hour);
}

VANTARIS_EXPORT(vantaris_entry_row) double* row_for_line() { return entry_row; }
VANTARIS_EXPORT(vantaris_solar_line) const char* solar_line() {
  return line_of_row(solar_fields());
}
VANTARIS_EXPORT(vantaris_lunar_line) const char* lunar_line() {
  return line_of_row(lunar_fields());
}
