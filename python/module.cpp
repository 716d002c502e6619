// vantaris._vantaris: the canon of vantaris/canon.hpp for Python. Entries as
// objects with the C++ fields as read-only attributes, and the same fields as
// the columns of NumPy structured arrays. Every computation runs with the GIL
// released; only visit_canon, which calls back into Python for each eclipse,
// holds it.
#include <Python.h>
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include <climits>
#include <cstddef>
#include <cstring>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vantaris/canon.hpp>
#include <variant>
#include <vector>

namespace py = pybind11;

namespace {

using vantaris::lunar_canon_entry;
using vantaris::solar_canon_entry;

// ---- Years ------------------------------------------------------------------

// A year argument as the int the library takes. A Python int beyond the
// range of int stands as INT_MIN or INT_MAX, which the library refuses as it
// refuses any year outside -2000..4000; its own digits are kept for the
// message.
struct year_argument {
  int value = 0;
  std::optional<std::string> digits;  // the number as Python writes it, beyond int
};

// Whether a Python object is a truth value, bool or numpy.bool_, which
// __index__ would read as 0 or 1.
bool is_truth_value(const py::handle& object) {
  if (PyBool_Check(object.ptr()) != 0) {
    return true;
  }
  const py::dict modules = py::module_::import("sys").attr("modules");
  return modules.contains("numpy") &&
         py::isinstance(object, modules["numpy"].attr("bool_").cast<py::object>());
}

// year_of: the year argument name gives, or TypeError. An int, or an integer
// type with __index__ (numpy.int64); a str, a float, None or a truth value is
// refused, never converted or truncated.
year_argument year_of(const py::handle& object, const char* name) {
  if (PyLong_CheckExact(object.ptr()) == 0 &&
      (PyIndex_Check(object.ptr()) == 0 || is_truth_value(object))) {
    throw py::type_error(std::string("vantaris: ") + name + " must be an integer, not " +
                         Py_TYPE(object.ptr())->tp_name);
  }
  const auto number = py::reinterpret_steal<py::object>(PyNumber_Index(object.ptr()));
  if (!number) {
    throw py::error_already_set();
  }
  int overflow = 0;
  const long long value = PyLong_AsLongLongAndOverflow(number.ptr(), &overflow);
  year_argument year;
  if (overflow == 0 && value >= INT_MIN && value <= INT_MAX) {
    year.value = static_cast<int>(value);
  } else {
    year.value = overflow < 0 || value < 0 ? INT_MIN : INT_MAX;
    year.digits = py::str(number).cast<std::string>();
  }
  return year;
}

// The library's message for a refused span, with the digits of a year beyond
// int where the bound that stood in for it is named.
std::string with_digits(std::string message, const year_argument& year, const char* label) {
  if (year.digits) {
    const std::string stood_in = label + std::to_string(year.value);
    const std::size_t at = message.find(stood_in);
    if (at != std::string::npos) {
      message.replace(at, stood_in.size(), label + *year.digits);
    }
  }
  return message;
}

// on_span: compute(first_year, last_year) once both arguments are read as
// years, with the GIL released unless hold_gil; a span the library refuses
// (std::invalid_argument) raises ValueError with its message.
template <typename Compute>
auto on_span(const py::handle& first_argument, const py::handle& last_argument, Compute&& compute,
             bool hold_gil = false) {
  const year_argument first = year_of(first_argument, "first_year");
  const year_argument last = year_of(last_argument, "last_year");
  try {
    std::optional<py::gil_scoped_release> released;
    if (!hold_gil) {
      released.emplace();
    }
    return compute(first.value, last.value);
  } catch (const std::invalid_argument& refused) {
    throw py::value_error(
        with_digits(with_digits(refused.what(), first, "first year "), last, "last year "));
  }
}

// ---- Fields -------------------------------------------------------------------

// A field of an entry: its name, where it is, and its docstring. One list for
// each kind of entry makes both its attributes and the columns of its table.
template <typename Entry>
struct field {
  const char* name;
  std::variant<int Entry::*, double Entry::*, char Entry::*, bool Entry::*> member;
  const char* doc;
};

// The fields both kinds of entry begin with: the moment of greatest eclipse
// and gamma.
template <typename Entry>
std::vector<field<Entry>> moment_fields() {
  return {
      {"year", &Entry::year, "Astronomical year of the date, UT: 0 is 1 BC (-2001 to 4000)."},
      {"month", &Entry::month, "Month of the date, UT, 1 to 12."},
      {"day", &Entry::day, "Day of the month, UT, 1 to 31."},
      {"weekday", &Entry::weekday, "Day of the week, 0 Sunday to 6 Saturday ('Su' to 'Sa')."},
      {"hour", &Entry::hour, "Hour of greatest eclipse, UT, 0 to 23."},
      {"minute", &Entry::minute, "Minute of greatest eclipse, UT, 0 to 59."},
      {"tenth", &Entry::tenth, "Tenth of the minute, rounded, 0 to 9."},
      {"jde", &Entry::jde, "Days: the same instant as a Julian Ephemeris Day (dynamical time)."},
      {"delta_t", &Entry::delta_t, "Seconds: Delta T, ET - UT (the line shows minutes)."},
      {"lunation", &Entry::lunation,
       "Lunations since the new moon of 1900 January 1: k for a new moon, k + 0.5 for a full."},
      {"gamma", &Entry::gamma,
       "Earth radii, positive north: least distance of the shadow axis from the Earth's centre\n"
       "(solar) or of the Moon's centre from the axis of the Earth's shadow (lunar)."},
  };
}

// The fields each kind of entry adds.
template <typename Entry>
std::vector<field<Entry>> own_fields();

template <>
std::vector<field<solar_canon_entry>> own_fields() {
  using entry = solar_canon_entry;
  return {
      {"type", &entry::type,
       "'T' total, 'A' annular, 'H' hybrid, 't' total and 'a' annular but not central,\n"
       "'p' partial."},
      {"u", &entry::u,
       "Earth radii: radius of the Moon's umbral cone on the fundamental plane; negative, the\n"
       "umbra reaches the Earth."},
      {"magnitude", &entry::magnitude,
       "For 'p', the fraction of the Sun's diameter covered at greatest eclipse; 0 for every\n"
       "other type."},
  };
}

template <>
std::vector<field<lunar_canon_entry>> own_fields() {
  using entry = lunar_canon_entry;
  return {
      {"penumbral_magnitude", &entry::penumbral_magnitude,
       "Fraction of the Moon's diameter in the penumbra, above 0."},
      {"umbral_magnitude", &entry::umbral_magnitude,
       "Fraction of the Moon's diameter in the umbra; negative for a penumbral eclipse."},
      {"penumbral_semiduration", &entry::penumbral_semiduration,
       "Minutes: half the time in the penumbra."},
      {"partial_semiduration", &entry::partial_semiduration,
       "Minutes: half the partial (umbral) phase; 0 without one."},
      {"total_semiduration", &entry::total_semiduration,
       "Minutes: half the total phase; 0 without one."},
      {"has_partial_phase", &entry::has_partial_phase,
       "Whether the Moon reaches the umbra (the line has TPU)."},
      {"has_total_phase", &entry::has_total_phase,
       "Whether the Moon is wholly in the umbra (the line has TU)."},
  };
}

// Every field of an entry, in the order of its declaration.
template <typename Entry>
std::vector<field<Entry>> fields_of() {
  std::vector<field<Entry>> fields = moment_fields<Entry>();
  const std::vector<field<Entry>> own = own_fields<Entry>();
  fields.insert(fields.end(), own.begin(), own.end());
  return fields;
}

// ---- Entries as objects -------------------------------------------------------

// The text of columns first..last (counted from 1) of a canon line, leading
// blanks trimmed.
std::string columns(const std::string& line, std::size_t first, std::size_t last) {
  std::string text = line.substr(first - 1, last - first + 1);
  text.erase(0, text.find_first_not_of(' '));
  return text;
}

// What a repr begins with: "<solar_canon_entry 1999/08/11 11:03.4 UT".
std::string repr_start(const char* kind, const std::string& line) {
  return std::string("<") + kind + " " + columns(line, 1, 11) + " " + columns(line, 16, 22) + " UT";
}

// The reprs show the line's own figures.
std::string repr_of(const solar_canon_entry& entry) {
  const std::string line = entry.line();
  std::string repr = repr_start("solar_canon_entry", line) + " " + entry.type +
                     " gamma=" + columns(line, 51, 56) + " u=" + columns(line, 58, 63);
  if (entry.type == 'p') {
    repr += " magnitude=" + columns(line, 67, 71);
  }
  return repr + ">";
}

std::string repr_of(const lunar_canon_entry& entry) {
  const std::string line = entry.line();
  const char* kind = entry.has_total_phase     ? "total"
                     : entry.has_partial_phase ? "partial"
                                               : "penumbral";
  return repr_start("lunar_canon_entry", line) + " " + kind + " gamma=" + columns(line, 51, 55) +
         " penumbral_magnitude=" + columns(line, 57, 61) +
         " umbral_magnitude=" + columns(line, 63, 68) + ">";
}

// Whether two entries hold the same fields.
template <typename Entry>
bool same_fields(const Entry& one, const Entry& other) {
  static const std::vector<field<Entry>> fields = fields_of<Entry>();
  for (const field<Entry>& each : fields) {
    if (!std::visit([&](auto member) { return one.*member == other.*member; }, each.member)) {
      return false;
    }
  }
  return true;
}

// Each field of a list as a read-only attribute of a class.
template <typename Class, typename Entry>
void bind_fields(Class& bound, const std::vector<field<Entry>>& fields) {
  for (const field<Entry>& each : fields) {
    std::visit([&](auto member) { bound.def_readonly(each.name, member, each.doc); }, each.member);
  }
}

// The class of an entry, derived from canon_entry: its own fields as
// read-only attributes, then line, ==, a hash (of the lunation, which names
// the syzygy) and the repr.
template <typename Entry>
void bind_entry(py::module_& module, const char* name, const char* doc) {
  py::class_<Entry, vantaris::canon_entry> entry(module, name, doc);
  bind_fields(entry, own_fields<Entry>());
  entry.def_property_readonly("line", &Entry::line,
                              "The entry's line of the canon file, without its CR LF: byte for\n"
                              "byte the program's.");
  entry.def(
      "__eq__", [](const Entry& one, const Entry& other) { return same_fields(one, other); },
      py::is_operator());
  entry.def("__hash__", [](const Entry& self) { return py::hash(py::float_(self.lunation)); });
  entry.def("__repr__", [](const Entry& self) { return repr_of(self); });
  entry.attr("__module__") = "vantaris";
}

// The entries as a list of objects, each a copy.
template <typename Entry>
py::list list_of(const std::vector<Entry>& entries) {
  py::list list(entries.size());
  for (std::size_t i = 0; i < entries.size(); ++i) {
    PyList_SET_ITEM(list.ptr(), static_cast<py::ssize_t>(i), py::cast(entries[i]).release().ptr());
  }
  return list;
}

// ---- Entries as tables --------------------------------------------------------

// The NumPy format of a field, and its value as the column holds it: the type
// letter as one UCS-4 character ('U1'), so that it compares with a str.
template <typename Entry>
const char* numpy_format(int Entry::* /*member*/) {
  return "i4";
}
template <typename Entry>
const char* numpy_format(double Entry::* /*member*/) {
  return "f8";
}
template <typename Entry>
const char* numpy_format(char Entry::* /*member*/) {
  return "U1";
}
template <typename Entry>
const char* numpy_format(bool Entry::* /*member*/) {
  return "?";
}
static_assert(sizeof(int) == 4 && sizeof(double) == 8 && sizeof(bool) == 1);

template <typename Value>
Value cell(Value value) {
  return value;
}
char32_t cell(char letter) { return static_cast<unsigned char>(letter); }

// The table of one kind of entry: the structured dtype of its fields in their
// order, aligned as a C compiler would, and where each lies in a row.
template <typename Entry>
struct table_layout {
  std::vector<field<Entry>> fields = fields_of<Entry>();
  std::vector<std::size_t> offsets;
  std::size_t row_bytes = 0;
  py::dtype dtype;
};

template <typename Entry>
table_layout<Entry> layout_of() {
  table_layout<Entry> layout;
  py::list names;
  py::list formats;
  for (const field<Entry>& each : layout.fields) {
    names.append(each.name);
    formats.append(std::visit([](auto member) { return numpy_format(member); }, each.member));
  }
  py::dict description;
  description["names"] = names;
  description["formats"] = formats;
  layout.dtype = py::module_::import("numpy").attr("dtype")(description, py::arg("align") = true);
  const py::dict positions = layout.dtype.attr("fields");
  for (const field<Entry>& each : layout.fields) {
    const py::tuple position = positions[each.name];  // (format, offset)
    layout.offsets.push_back(position[1].cast<std::size_t>());
  }
  layout.row_bytes = static_cast<std::size_t>(layout.dtype.itemsize());
  return layout;
}

// rows_of: the entries as the rows of a table, filled column by column; no
// Python object is touched, so it runs without the GIL.
template <typename Entry>
std::vector<unsigned char> rows_of(const table_layout<Entry>& layout,
                                   const std::vector<Entry>& entries) {
  std::vector<unsigned char> rows(entries.size() * layout.row_bytes);
  for (std::size_t column = 0; column < layout.fields.size(); ++column) {
    std::visit(
        [&](auto member) {
          unsigned char* at = rows.data() + layout.offsets[column];
          for (const Entry& entry : entries) {
            const auto value = cell(entry.*member);
            std::memcpy(at, &value, sizeof value);
            at += layout.row_bytes;
          }
        },
        layout.fields[column].member);
  }
  return rows;
}

// The rows as a one-dimensional structured array that owns them.
template <typename Entry>
py::array array_of(const table_layout<Entry>& layout, std::vector<unsigned char>&& rows) {
  auto owned = std::make_unique<std::vector<unsigned char>>(std::move(rows));
  const auto count = static_cast<py::ssize_t>(owned->size() / layout.row_bytes);
  const unsigned char* data = owned->data();
  const py::capsule owner(
      owned.get(), [](void* held) { delete static_cast<std::vector<unsigned char>*>(held); });
  static_cast<void>(owned.release());
  return {layout.dtype, {count}, {static_cast<py::ssize_t>(layout.row_bytes)}, data, owner};
}

// table_of: the table of one kind of entry for a span, from compute, the
// library's function for that kind.
template <typename Entry>
py::array table_of(const py::handle& first_year, const py::handle& last_year,
                   const table_layout<Entry>& layout, std::vector<Entry> (*compute)(int, int)) {
  return array_of(layout, on_span(first_year, last_year, [&](int first, int last) {
                    return rows_of(layout, compute(first, last));
                  }));
}

// The two layouts, made when the module is imported (with NumPy), released
// with the module.
struct table_layouts {
  table_layout<solar_canon_entry> solar = layout_of<solar_canon_entry>();
  table_layout<lunar_canon_entry> lunar = layout_of<lunar_canon_entry>();
};
table_layouts* layouts = nullptr;

// ---- visit_canon ----------------------------------------------------------------

// Hands each entry, a copy, to a Python callable; the GIL is held.
class python_visitor final : public vantaris::canon_visitor {
 public:
  python_visitor(py::function on_solar, py::function on_lunar)
      : on_solar_(std::move(on_solar)), on_lunar_(std::move(on_lunar)) {}
  void solar(const solar_canon_entry& entry) override { on_solar_(entry); }
  void lunar(const lunar_canon_entry& entry) override { on_lunar_(entry); }

 private:
  py::function on_solar_;
  py::function on_lunar_;
};

// ---- Docstrings -----------------------------------------------------------------

constexpr const char* span_rule =
    "first_year and last_year are astronomical years (0 is 1 BC), ints with -2000 <=\n"
    "first_year <= last_year <= 4000; a str, float, None or bool raises TypeError, and a span\n"
    "outside -2000..4000 or reversed ValueError with the library's message. The span follows\n"
    "lunation numbers: every lunation from (first_year - 1900) * 12.3685 up to, and without,\n"
    "(last_year + 1 - 1900) * 12.3685, both truncated toward zero, so that it may begin in the\n"
    "December before first_year.";

std::string doc(const char* signature, const char* what, const char* gil) {
  return std::string(signature) + "\n\n" + what + "\n\n" + span_rule + " " + gil;
}

constexpr const char* released = "The GIL is released while it computes.";

}  // namespace

PYBIND11_MODULE(_vantaris, module) {
  py::options options;
  options.disable_function_signatures();

  module.doc() =
      "The canon of solar and lunar eclipses of -2000..4000 that the vantaris program writes\n"
      "to eclsolar.txt and ecllunar.txt: entries, their lines, and NumPy tables.";
  module.attr("__version__") = py::str(VANTARIS_VERSION);
  module.attr("canon_first_year") = py::int_(vantaris::canon_first_year);
  module.attr("canon_last_year") = py::int_(vantaris::canon_last_year);
  module.attr("solar_header_line") = py::str(vantaris::solar_header_line);
  module.attr("lunar_header_line") = py::str(vantaris::lunar_header_line);

  layouts = new table_layouts;
  module.add_object("_layouts", py::capsule([] {
                      delete layouts;
                      layouts = nullptr;
                    }));

  py::class_<vantaris::canon_entry> base(
      module, "canon_entry",
      "What solar_canon_entry and lunar_canon_entry share: the moment of greatest eclipse and\n"
      "gamma. Dates and times are universal time, in the Julian calendar before 1582 October\n"
      "15 and in the Gregorian from then on.");
  bind_fields(base, moment_fields<vantaris::canon_entry>());
  base.attr("__module__") = "vantaris";
  bind_entry<solar_canon_entry>(module, "solar_canon_entry",
                                "A solar eclipse: the facts of a line of eclsolar.txt as numbers,\n"
                                "and the line. Read-only; made by the canon functions.");
  bind_entry<lunar_canon_entry>(module, "lunar_canon_entry",
                                "A lunar eclipse: the facts of a line of ecllunar.txt as numbers,\n"
                                "and the line. Read-only; made by the canon functions.");

  module.def(
      "solar_canon",
      [](const py::handle& first_year, const py::handle& last_year) {
        return list_of(on_span(first_year, last_year, &vantaris::solar_canon));
      },
      py::arg("first_year"), py::arg("last_year"),
      doc("solar_canon(first_year: int, last_year: int) -> list[solar_canon_entry]",
          "The solar eclipses of a span in order of time: the lines of eclsolar.txt.", released)
          .c_str());
  module.def(
      "lunar_canon",
      [](const py::handle& first_year, const py::handle& last_year) {
        return list_of(on_span(first_year, last_year, &vantaris::lunar_canon));
      },
      py::arg("first_year"), py::arg("last_year"),
      doc("lunar_canon(first_year: int, last_year: int) -> list[lunar_canon_entry]",
          "The lunar eclipses of a span in order of time: the lines of ecllunar.txt.", released)
          .c_str());
  module.def(
      "_canon",
      [](const py::handle& first_year, const py::handle& last_year) {
        const vantaris::eclipse_canon both = on_span(first_year, last_year, &vantaris::canon);
        return py::make_tuple(list_of(both.solar), list_of(both.lunar));
      },
      py::arg("first_year"), py::arg("last_year"),
      "_canon(first_year: int, last_year: int) -> tuple[list, list]\n\n"
      "solar_canon and lunar_canon from one pass; vantaris.canon names the two.");
  module.def(
      "solar_canon_table",
      [](const py::handle& first_year, const py::handle& last_year) {
        return table_of(first_year, last_year, layouts->solar, &vantaris::solar_canon);
      },
      py::arg("first_year"), py::arg("last_year"),
      doc("solar_canon_table(first_year: int, last_year: int) -> numpy.ndarray",
          "The solar eclipses of a span as a NumPy structured array: a row for each eclipse, in\n"
          "order of time, and a field for each attribute of solar_canon_entry, with its name, in\n"
          "its order: int32 and float64, and 'U1' for type.",
          released)
          .c_str());
  module.def(
      "lunar_canon_table",
      [](const py::handle& first_year, const py::handle& last_year) {
        return table_of(first_year, last_year, layouts->lunar, &vantaris::lunar_canon);
      },
      py::arg("first_year"), py::arg("last_year"),
      doc("lunar_canon_table(first_year: int, last_year: int) -> numpy.ndarray",
          "The lunar eclipses of a span as a NumPy structured array: a row for each eclipse, in\n"
          "order of time, and a field for each attribute of lunar_canon_entry, with its name, in\n"
          "its order: int32 and float64, and bool for the two phase flags.",
          released)
          .c_str());
  module.def(
      "_canon_table",
      [](const py::handle& first_year, const py::handle& last_year) {
        const table_layouts& both_layouts = *layouts;
        auto rows = on_span(first_year, last_year, [&](int first, int last) {
          const vantaris::eclipse_canon both = vantaris::canon(first, last);
          return std::make_pair(rows_of(both_layouts.solar, both.solar),
                                rows_of(both_layouts.lunar, both.lunar));
        });
        return py::make_tuple(array_of(both_layouts.solar, std::move(rows.first)),
                              array_of(both_layouts.lunar, std::move(rows.second)));
      },
      py::arg("first_year"), py::arg("last_year"),
      "_canon_table(first_year: int, last_year: int) -> tuple[numpy.ndarray, numpy.ndarray]\n\n"
      "solar_canon_table and lunar_canon_table from one pass; vantaris.canon_table names the "
      "two.");
  module.def(
      "visit_canon",
      [](const py::handle& first_year, const py::handle& last_year, py::function on_solar,
         py::function on_lunar) {
        python_visitor visitor(std::move(on_solar), std::move(on_lunar));
        on_span(
            first_year, last_year,
            [&](int first, int last) { vantaris::visit_canon(first, last, visitor); }, true);
      },
      py::arg("first_year"), py::arg("last_year"), py::arg("on_solar"), py::arg("on_lunar"),
      doc("visit_canon(first_year: int, last_year: int, on_solar: Callable[[solar_canon_entry], "
          "object], on_lunar: Callable[[lunar_canon_entry], object]) -> None",
          "Every eclipse of a span, solar and lunar in one sequence, in order of time (a\n"
          "lunation's new moon before its full moon), nothing stored: on_solar(entry) for each\n"
          "solar eclipse, on_lunar(entry) for each lunar one. An exception either raises ends\n"
          "the visit and comes out of it.",
          "It holds the GIL, as it calls into Python for every eclipse.")
          .c_str());
}
