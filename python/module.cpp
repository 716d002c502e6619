// vantaris._vantaris: the canon of vantaris/canon.hpp for Python. Entries as
// objects with the C++ fields as read-only attributes, and the same fields as
// the columns of NumPy structured arrays. Every computation runs with the GIL
// released; only visit_canon, which calls back into Python for each eclipse,
// holds it. An entry object that cannot be allocated raises MemoryError.
#include <Python.h>
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <optional>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>
#include <vantaris/canon.hpp>
#include <variant>
#include <vector>

namespace py = pybind11;

namespace {

using vantaris::lunar_canon_entry;
using vantaris::lunar_eclipse_type;
using vantaris::solar_canon_entry;
using vantaris::solar_eclipse_type;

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
// A value computed from the entry, not held: jd_ut.
template <typename Entry>
struct computed {
  double (*of)(const Entry&);
};

// The instant of jd_ut as NumPy's datetime64[ms] counts it: milliseconds
// from 1970 January 1, 0 h UT. A column of the tables only.
struct ut_instant {};

template <typename Entry>
struct field {
  const char* name;
  std::variant<int Entry::*, double Entry::*, bool Entry::*, solar_eclipse_type Entry::*,
               lunar_eclipse_type Entry::*, computed<Entry>, ut_instant>
      member;
  const char* doc;
};

// Whether a field is held in the entry, not computed from it.
template <typename Entry, typename Member>
constexpr bool is_held =
    !std::is_same_v<Member, computed<Entry>> && !std::is_same_v<Member, ut_instant>;

// A field's value in an entry.
template <typename Entry, typename Value>
Value value_of(const Entry& entry, Value Entry::*member) {
  return entry.*member;
}
template <typename Entry>
double value_of(const Entry& entry, computed<Entry> member) {
  return member.of(entry);
}
template <typename Entry>
std::int64_t value_of(const Entry& entry, ut_instant /*member*/) {
  constexpr double unix_epoch_jd = 2440587.5;  // 1970 January 1, 0 h
  constexpr double milliseconds_per_day = 86400000.0;
  return std::llround((entry.jd_ut() - unix_epoch_jd) * milliseconds_per_day);
}

// The fields both kinds of entry begin with: the moment of greatest eclipse,
// gamma, the saros series and the point on the Earth.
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
      {"latitude", &Entry::latitude,
       "Degrees, geodetic, north positive, -90 to 90: for a solar eclipse the point of greatest\n"
       "eclipse (the limb point nearest the shadow axis when the axis misses the Earth), for a\n"
       "lunar eclipse the point with the Moon in the zenith. Rounded to 0.001 degrees."},
      {"longitude", &Entry::longitude,
       "Degrees, east positive, in (-180, 180], of the same point. Rounded to 0.001 degrees;\n"
       "each minute by which the canon's UT errs moves it 0.25 degrees."},
      {"saros", &Entry::saros,
       "The saros series, in the numbering of NASA's Five Millennium Canons (solar and lunar\n"
       "series counted apart)."},
      {"jd_ut", computed<Entry>{[](const Entry& entry) { return entry.jd_ut(); }},
       "Days: the instant of greatest eclipse as a Julian day of universal time,\n"
       "jde - delta_t / 86400, unrounded."},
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
       "The E column's letter: 'T' total, 'A' annular, 'H' hybrid, 't' total and 'a'\n"
       "annular but not central, 'p' partial."},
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
      {"type", &entry::type,
       "NASA's letter: 'N' penumbral, 'P' partial, 'T' total (the deepest shadow the Moon\n"
       "enters; the line shows it by its length)."},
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

// What a repr begins with: "<SolarCanonEntry 1999/08/11 11:03.4 UT".
std::string repr_start(const char* kind, const std::string& line) {
  return std::string("<") + kind + " " + columns(line, 1, 11) + " " + columns(line, 16, 22) + " UT";
}

// The reprs show the line's own figures.
std::string repr_of(const solar_canon_entry& entry) {
  const std::string line = entry.line();
  std::string repr = repr_start("SolarCanonEntry", line) + " " + static_cast<char>(entry.type) +
                     " gamma=" + columns(line, 51, 56) + " u=" + columns(line, 58, 63);
  if (entry.type == solar_eclipse_type::partial) {
    repr += " magnitude=" + columns(line, 67, 71);
  }
  return repr + ">";
}

std::string repr_of(const lunar_canon_entry& entry) {
  const std::string line = entry.line();
  const char* kind = entry.type == lunar_eclipse_type::total     ? "total"
                     : entry.type == lunar_eclipse_type::partial ? "partial"
                                                                 : "penumbral";
  return repr_start("LunarCanonEntry", line) + " " + kind + " gamma=" + columns(line, 51, 55) +
         " penumbral_magnitude=" + columns(line, 57, 61) +
         " umbral_magnitude=" + columns(line, 63, 68) + ">";
}

// Whether two entries hold the same fields.
template <typename Entry>
bool same_fields(const Entry& one, const Entry& other) {
  static const std::vector<field<Entry>> fields = fields_of<Entry>();
  for (const field<Entry>& each : fields) {
    if (!std::visit([&](auto member) { return value_of(one, member) == value_of(other, member); },
                    each.member)) {
      return false;
    }
  }
  return true;
}

// A field's value as Python sees it: a type as its letter, a str.
template <typename Value>
Value python_value(Value value) {
  return value;
}
std::string python_value(solar_eclipse_type type) { return {static_cast<char>(type)}; }
std::string python_value(lunar_eclipse_type type) { return {static_cast<char>(type)}; }

// Each field of a list as a read-only attribute of a class.
template <typename Class, typename Entry>
void bind_fields(Class& bound, const std::vector<field<Entry>>& fields) {
  for (const field<Entry>& each : fields) {
    std::visit(
        [&](auto member) {
          bound.def_property_readonly(
              each.name,
              [member](const Entry& entry) { return python_value(value_of(entry, member)); },
              each.doc);
        },
        each.member);
  }
}

// ---- Pickling -----------------------------------------------------------------

// A type from its letter, or ValueError.
template <typename Type>
Type type_of_letter(const std::string& letter, const char* letters) {
  if (letter.size() != 1 || std::strchr(letters, letter[0]) == nullptr) {
    throw py::value_error("vantaris: '" + letter + "' is not one of the letters " + letters);
  }
  return static_cast<Type>(letter[0]);
}

template <typename Value>
Value from_python(const py::handle& value) {
  return value.cast<Value>();
}
template <>
solar_eclipse_type from_python(const py::handle& value) {
  return type_of_letter<solar_eclipse_type>(value.cast<std::string>(), "TAHtap");
}
template <>
lunar_eclipse_type from_python(const py::handle& value) {
  return type_of_letter<lunar_eclipse_type>(value.cast<std::string>(), "NPT");
}

// The state of an entry: the values of its held fields, in their order.
template <typename Entry>
py::tuple state_of(const Entry& entry) {
  static const std::vector<field<Entry>> fields = fields_of<Entry>();
  py::list values;
  for (const field<Entry>& each : fields) {
    std::visit(
        [&](auto member) {
          if constexpr (is_held<Entry, decltype(member)>) {
            values.append(python_value(entry.*member));
          }
        },
        each.member);
  }
  return py::tuple(values);
}

// The entry of a state, or ValueError for one that is not an entry's.
template <typename Entry>
Entry entry_of(const py::tuple& state) {
  static const std::vector<field<Entry>> fields = fields_of<Entry>();
  Entry entry;
  std::size_t at = 0;
  for (const field<Entry>& each : fields) {
    std::visit(
        [&](auto member) {
          if constexpr (is_held<Entry, decltype(member)>) {
            if (at >= state.size()) {
              throw py::value_error("vantaris: an entry's state is a tuple of its fields");
            }
            entry.*member =
                from_python<std::remove_reference_t<decltype(entry.*member)>>(state[at]);
            ++at;
          }
        },
        each.member);
  }
  if (at != state.size()) {
    throw py::value_error("vantaris: an entry's state is a tuple of its fields");
  }
  return entry;
}

// ---- Allocating entry objects ---------------------------------------------------

// pybind11 makes an object with the type's tp_alloc and uses it without a
// check, so that an allocation refused under a memory limit would crash.
// While this module makes entry objects itself (entry_object), the entry
// classes' tp_alloc throws instead, which pybind11 passes on as
// MemoryError. Elsewhere (Python's own copy and unpickling) it returns
// NULL as before: a throw there would cross the interpreter's C frames.
thread_local bool making_entries = false;

PyObject* checked_alloc(PyTypeObject* type, Py_ssize_t items) {
  PyObject* object = PyType_GenericAlloc(type, items);
  if (object == nullptr && making_entries) {
    PyErr_Clear();
    throw std::bad_alloc();
  }
  return object;
}

void allocate_checked(const py::handle& bound) {
  reinterpret_cast<PyTypeObject*>(bound.ptr())->tp_alloc = checked_alloc;
}

// entry_object: an entry as a new Python object, a copy; MemoryError where
// memory runs out.
template <typename Entry>
py::object entry_object(const Entry& entry) {
  struct making {
    making() { making_entries = true; }
    ~making() { making_entries = false; }
    making(const making&) = delete;
    making& operator=(const making&) = delete;
  } const scope;
  return py::cast(entry);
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
  entry.def(py::pickle([](const Entry& self) { return state_of(self); },
                       [](const py::tuple& state) { return entry_of<Entry>(state); }));
  // Protocols 0 and 1 would have copyreg call the base's constructor, which
  // pybind11 classes do not have: every protocol reduces as 2 does.
  entry.def("__reduce_ex__", [](const py::object& self, int protocol) {
    return py::module_::import("builtins")
        .attr("object")
        .attr("__reduce_ex__")(self, std::max(protocol, 2));
  });
  entry.attr("__module__") = "vantaris";
  allocate_checked(entry);
}

// The entries as a list of objects, each a copy; MemoryError where memory
// runs out.
template <typename Entry>
py::list list_of(const std::vector<Entry>& entries) {
  auto list = py::reinterpret_steal<py::list>(PyList_New(static_cast<py::ssize_t>(entries.size())));
  if (!list) {
    throw py::error_already_set();
  }
  for (std::size_t i = 0; i < entries.size(); ++i) {
    PyList_SET_ITEM(list.ptr(), static_cast<py::ssize_t>(i),
                    entry_object(entries[i]).release().ptr());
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
const char* numpy_format(solar_eclipse_type Entry::* /*member*/) {
  return "U1";
}
template <typename Entry>
const char* numpy_format(lunar_eclipse_type Entry::* /*member*/) {
  return "U1";
}
template <typename Entry>
const char* numpy_format(bool Entry::* /*member*/) {
  return "?";
}
template <typename Entry>
const char* numpy_format(computed<Entry> /*member*/) {
  return "f8";
}
const char* numpy_format(ut_instant /*member*/) { return "M8[ms]"; }
static_assert(sizeof(int) == 4 && sizeof(double) == 8 && sizeof(bool) == 1);

template <typename Value>
Value cell(Value value) {
  return value;
}
char32_t cell(solar_eclipse_type type) { return static_cast<unsigned char>(type); }
char32_t cell(lunar_eclipse_type type) { return static_cast<unsigned char>(type); }

// The columns of a table: every field, then the instant as a datetime64.
template <typename Entry>
std::vector<field<Entry>> columns_of() {
  std::vector<field<Entry>> columns = fields_of<Entry>();
  columns.push_back({"ut", ut_instant{}, ""});
  return columns;
}

// The table of one kind of entry: the structured dtype of its fields in their
// order, aligned as a C compiler would, and where each lies in a row.
template <typename Entry>
struct table_layout {
  std::vector<field<Entry>> fields = columns_of<Entry>();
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
            const auto value = cell(value_of(entry, member));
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

// Whether a visit goes on after callable(entry).
template <typename Entry>
bool goes_on(const py::function& callable, const Entry& entry) {
  return callable(entry_object(entry)).ptr() != Py_False;
}

// Hands each entry, a copy, to a Python callable; the GIL is held. A
// callable that returns False ends the visit; None, or anything else, goes on.
class python_visitor final : public vantaris::canon_visitor {
 public:
  python_visitor(py::function on_solar, py::function on_lunar)
      : on_solar_(std::move(on_solar)), on_lunar_(std::move(on_lunar)) {}
  bool solar(const solar_canon_entry& entry) override { return goes_on(on_solar_, entry); }
  bool lunar(const lunar_canon_entry& entry) override { return goes_on(on_lunar_, entry); }

 private:
  py::function on_solar_;
  py::function on_lunar_;
};

// ---- Searches and dates ---------------------------------------------------------

// search: the entry find(jd_ut) gives, or None; the library's refusal of an
// instant reaches Python as ValueError (pybind11's own translation of
// std::invalid_argument). The GIL is released while it searches.
template <typename Entry>
py::object search(double jd_ut, std::optional<Entry> (*find)(double)) {
  std::optional<Entry> found;
  {
    const py::gil_scoped_release released;
    found = find(jd_ut);
  }
  return found ? entry_object(*found) : py::none();
}

// def_search: a search of the library as a function of the module.
template <typename Entry>
void def_search(py::module_& module, const char* name, std::optional<Entry> (*find)(double),
                const char* class_name, const char* what) {
  const std::string doc = std::string(name) + "(jd_ut: float) -> " + class_name + " | None\n\n" +
                          what +
                          "\n\njd_ut is a Julian day of universal time (julian_day gives one), a "
                          "float or an int;\nNaN or an infinity raises ValueError. The canon is "
                          "that of -2000..4000; the search\ncosts a few lunations and runs with "
                          "the GIL released.";
  module.def(
      name, [find](double jd_ut) { return search(jd_ut, find); }, py::arg("jd_ut"), doc.c_str());
}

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
      module, "CanonEntry",
      "What SolarCanonEntry and LunarCanonEntry share: the moment of greatest eclipse, gamma,\n"
      "the saros series and the point on the Earth under the eclipse. Dates and times are\n"
      "universal time, in the Julian calendar before 1582 October 15 and in the Gregorian from\n"
      "then on.");
  bind_fields(base, moment_fields<vantaris::canon_entry>());
  base.attr("__module__") = "vantaris";
  bind_entry<solar_canon_entry>(module, "SolarCanonEntry",
                                "A solar eclipse: the facts of a line of eclsolar.txt as numbers,\n"
                                "and the line. Read-only; made by the canon functions.");
  bind_entry<lunar_canon_entry>(module, "LunarCanonEntry",
                                "A lunar eclipse: the facts of a line of ecllunar.txt as numbers,\n"
                                "and the line. Read-only; made by the canon functions.");
  // The names of version 1.
  module.attr("canon_entry") = module.attr("CanonEntry");
  module.attr("solar_canon_entry") = module.attr("SolarCanonEntry");
  module.attr("lunar_canon_entry") = module.attr("LunarCanonEntry");

  module.def(
      "solar_canon",
      [](const py::handle& first_year, const py::handle& last_year) {
        return list_of(on_span(first_year, last_year, &vantaris::solar_canon));
      },
      py::arg("first_year"), py::arg("last_year"),
      doc("solar_canon(first_year: int, last_year: int) -> list[SolarCanonEntry]",
          "The solar eclipses of a span in order of time: the lines of eclsolar.txt.", released)
          .c_str());
  module.def(
      "lunar_canon",
      [](const py::handle& first_year, const py::handle& last_year) {
        return list_of(on_span(first_year, last_year, &vantaris::lunar_canon));
      },
      py::arg("first_year"), py::arg("last_year"),
      doc("lunar_canon(first_year: int, last_year: int) -> list[LunarCanonEntry]",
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
          "order of time, and a field for each attribute of SolarCanonEntry, with its name, in\n"
          "its order (int32, float64, 'U1' for type), then ut, the instant of jd_ut as\n"
          "datetime64[ms].",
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
          "order of time, and a field for each attribute of LunarCanonEntry, with its name, in\n"
          "its order (int32, float64, 'U1' for type, bool for the two phase flags), then ut, the\n"
          "instant of jd_ut as datetime64[ms].",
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
      doc("visit_canon(first_year: int, last_year: int, on_solar: Callable[[SolarCanonEntry], "
          "object], on_lunar: Callable[[LunarCanonEntry], object]) -> None",
          "Every eclipse of a span, solar and lunar in one sequence, in order of time (a\n"
          "lunation's new moon before its full moon), nothing stored: on_solar(entry) for each\n"
          "solar eclipse, on_lunar(entry) for each lunar one. A callable that returns False ends\n"
          "the visit there (None or any other value goes on); an exception either raises ends\n"
          "the visit and comes out of it.",
          "It holds the GIL, as it calls into Python for every eclipse.")
          .c_str());
  def_search(
      module, "next_solar_eclipse", &vantaris::next_solar_eclipse, "SolarCanonEntry",
      "The first solar eclipse of the canon whose jd_ut is after jd_ut; None after the last.");
  def_search(module, "previous_solar_eclipse", &vantaris::previous_solar_eclipse, "SolarCanonEntry",
             "The last solar eclipse of the canon whose jd_ut is before jd_ut; None before the "
             "first.");
  def_search(
      module, "next_lunar_eclipse", &vantaris::next_lunar_eclipse, "LunarCanonEntry",
      "The first lunar eclipse of the canon whose jd_ut is after jd_ut; None after the last.");
  def_search(module, "previous_lunar_eclipse", &vantaris::previous_lunar_eclipse, "LunarCanonEntry",
             "The last lunar eclipse of the canon whose jd_ut is before jd_ut; None before the "
             "first.");
  module.def(
      "julian_day",
      [](int year, int month, int day, double hour) {
        return vantaris::julian_day(year, month, day, hour);
      },
      py::arg("year"), py::arg("month"), py::arg("day"), py::arg("hour") = 0.0,
      "julian_day(year: int, month: int, day: int, hour: float = 0.0) -> float\n\n"
      "The Julian day of a moment of a date in the canon's calendar: Julian before 1582\n"
      "October 15, Gregorian from then on; astronomical years (0 is 1 BC). hour counts from\n"
      "midnight, 0 <= hour < 24. A date neither calendar has (a 13th month, February 30,\n"
      "1582 October 5 to 14) or an hour outside [0, 24) raises ValueError.\n"
      "julian_day(2000, 1, 1, 12) == 2451545.0.");
}
