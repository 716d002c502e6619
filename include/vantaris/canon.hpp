// vantaris/canon.hpp: the canon of solar and lunar eclipses of any span of
// years from -2000 to +4000, for C++17 and later.
//
// Each eclipse is one entry: the facts of its line in the vantaris program's
// canon files ("eclsolar.txt", "ecllunar.txt") as numbers, and that line. For
// the same first and last year the entries are the files' lines, in their
// order, from the same computation: every new and full moon of the span, the
// eclipse decided from gamma and u, its moment in universal time.
#pragma once

#include <string>
#include <type_traits>
#include <vector>

// VANTARIS_API: what the library exports. A shared library built with hidden
// visibility exports these and nothing else; on Windows its users define
// VANTARIS_SHARED (the CMake target and vantaris.pc do it for them).
#if defined(_WIN32)
#if !defined(VANTARIS_SHARED)
#define VANTARIS_API
#elif defined(VANTARIS_EXPORTS)
#define VANTARIS_API __declspec(dllexport)
#else
#define VANTARIS_API __declspec(dllimport)
#endif
#elif defined(__GNUC__)
#define VANTARIS_API __attribute__((visibility("default")))
#else
#define VANTARIS_API
#endif

namespace vantaris {

// The years a span may take, astronomical: year 0 is 1 BC, -2000 is 2001 BC.
inline constexpr int canon_first_year = -2000;
inline constexpr int canon_last_year = 4000;

// The header lines of the two files, which name their columns; without CR LF.
inline constexpr char solar_header_line[] =
    "  Date      Dw Time UT Jul. day ET ET-UT  Meeus N Gamma    u    E Phase";
inline constexpr char lunar_header_line[] =
    "  Date      Dw Time UT Jul. day ET ET-UT  Meeus N Gamma PhPU   PhU   TTl TPU TU";

// What both kinds of entry hold: the moment of greatest eclipse and gamma,
// the columns both files have. The date and the time of day are universal
// time, in the Julian calendar before 1582 October 15 and in the Gregorian
// from then on, rounded to the nearest tenth of a minute.
struct canon_entry {
  int year = 0;           // astronomical year of the date, -2001 to 4000
  int month = 0;          // [1, 12]
  int day = 0;            // [1, 31]
  int weekday = 0;        // [0, 6], 0 Sunday: "Su" to "Sa" in the line
  int hour = 0;           // [0, 23]
  int minute = 0;         // [0, 59]
  int tenth = 0;          // tenth of a minute, [0, 9]
  double jde = 0.0;       // days: the same instant as a Julian Ephemeris Day (dynamical time)
  double delta_t = 0.0;   // seconds: Delta T, ET - UT (the line shows minutes)
  double lunation = 0.0;  // lunations from the new moon of 1900 January 1: k for a new
                          // moon, k + 0.5 for a full moon
  double gamma = 0.0;     // Earth radii, signed, positive north: least distance of the
                          // shadow axis from the Earth's centre (solar) or of the Moon's
                          // centre from the axis of the Earth's shadow (lunar)
};

// A solar eclipse: a line of "eclsolar.txt".
struct solar_canon_entry : canon_entry {
  char type = 0;           // 'T' total, 'A' annular, 'H' hybrid (annular-total),
                           // 't' total and 'a' annular but not central, 'p' partial
  double u = 0.0;          // Earth radii: radius of the Moon's umbral cone on the
                           // fundamental plane; negative: the umbra reaches the Earth
  double magnitude = 0.0;  // for 'p', the fraction of the Sun's diameter covered at
                           // greatest eclipse; 0 for every other type

  // line: the entry's line of "eclsolar.txt", without its CR LF.
  //
  // Returned:
  //   std::string   71 characters for a partial eclipse, 65 for the others
  //
  // Notes:
  // 1. Made from the fields by the program's own formatter: for an entry as
  //    the canon gives it, byte for byte the file's line. weekday must lie
  //    in [0, 6].
  VANTARIS_API std::string line() const;
};

// A lunar eclipse: a line of "ecllunar.txt".
struct lunar_canon_entry : canon_entry {
  double penumbral_magnitude = 0.0;     // fraction of the Moon's diameter in the penumbra, > 0
  double umbral_magnitude = 0.0;        // in the umbra; negative for a penumbral eclipse
  double penumbral_semiduration = 0.0;  // minutes: half the time in the penumbra
  double partial_semiduration = 0.0;    // minutes: half the partial (umbral) phase; 0 without one
  double total_semiduration = 0.0;      // minutes: half the total phase; 0 without one
  bool has_partial_phase = false;       // the Moon reaches the umbra (the line has TPU)
  bool has_total_phase = false;         // the Moon is wholly in the umbra (the line has TU)

  // line: the entry's line of "ecllunar.txt", without its CR LF.
  //
  // Returned:
  //   std::string   72 characters for a penumbral eclipse, 76 for a partial
  //                 one, 79 for a total one
  //
  // Notes:
  // 1. As solar_canon_entry::line. A phase whose semiduration is 0 but whose
  //    flag is set (the Moon just touches that shadow) is written as 0.
  VANTARIS_API std::string line() const;
};

// solar_canon, lunar_canon: the solar or the lunar eclipses of a span.
//
// Given:
//   first_year  int   astronomical year, -2000 to 4000
//   last_year   int   first_year to 4000
// Returned:
//               std::vector   the entries, in the order of the file the
//                             program writes for the same two answers
//
// Notes:
// 1. The span follows lunation numbers, not dates: every lunation from
//    (first_year - 1900) * 12.3685 up to, and without, (last_year + 1 -
//    1900) * 12.3685, both truncated toward zero. So a span may begin in the
//    December before first_year and end before the syzygies of the last
//    December (after 1900), or leave out syzygies of its first January and
//    take in those of the next one (before 1900): -2000..4000 begins with
//    the partial solar eclipse of -2001 December 28.
// 2. Throws std::invalid_argument when a year lies outside -2000..4000 or
//    first_year is after last_year; its what() says which.
// 3. Safe to call from several threads at once: each call gives what it
//    gives alone.
VANTARIS_API std::vector<solar_canon_entry> solar_canon(int first_year, int last_year);
VANTARIS_API std::vector<lunar_canon_entry> lunar_canon(int first_year, int last_year);

// Both canons of one span.
struct eclipse_canon {
  std::vector<solar_canon_entry> solar;
  std::vector<lunar_canon_entry> lunar;
};

// canon: solar_canon and lunar_canon of the same span, in one pass over its
// lunations (about the time of one of them).
//
// Given:
//   first_year  int   as solar_canon
//   last_year   int   as solar_canon
// Returned:
//               eclipse_canon
//
// Notes:
// 1. As solar_canon.
VANTARIS_API eclipse_canon canon(int first_year, int last_year);

// What visit_canon hands the eclipses to.
class canon_visitor {
 public:
  virtual void solar(const solar_canon_entry& entry) = 0;
  virtual void lunar(const lunar_canon_entry& entry) = 0;

 protected:
  canon_visitor() = default;
  canon_visitor(const canon_visitor&) = default;
  canon_visitor& operator=(const canon_visitor&) = default;
  ~canon_visitor() = default;
};

// visit_canon: every eclipse of a span, solar and lunar in one sequence, as
// the program finds them, without storing them.
//
// Given:
//   first_year  int             as solar_canon
//   last_year   int             as solar_canon
//   visitor     canon_visitor   solar(entry) for each solar eclipse, lunar(entry)
//                               for each lunar one
//
// Notes:
// 1. The order is that of the syzygies, lunation by lunation, the new moon
//    before the full moon, which is the order of time.
// 2. Nothing is allocated. An entry lives for the length of its call.
// 3. An exception from the visitor ends the visit and leaves it; otherwise
//    as solar_canon (the span, the exceptions, threads).
VANTARIS_API void visit_canon(int first_year, int last_year, canon_visitor& visitor);

namespace detail {

// A canon_visitor that calls two callables.
template <typename Solar, typename Lunar>
class callable_visitor final : public canon_visitor {
 public:
  callable_visitor(Solar& on_solar, Lunar& on_lunar) : on_solar_(on_solar), on_lunar_(on_lunar) {}
  void solar(const solar_canon_entry& entry) override { on_solar_(entry); }
  void lunar(const lunar_canon_entry& entry) override { on_lunar_(entry); }

 private:
  Solar& on_solar_;
  Lunar& on_lunar_;
};

}  // namespace detail

// visit_canon: the same with two callables, on_solar(const solar_canon_entry&)
// and on_lunar(const lunar_canon_entry&).
template <typename Solar, typename Lunar>
void visit_canon(int first_year, int last_year, Solar&& on_solar, Lunar&& on_lunar) {
  detail::callable_visitor<std::remove_reference_t<Solar>, std::remove_reference_t<Lunar>> visitor(
      on_solar, on_lunar);
  visit_canon(first_year, last_year, static_cast<canon_visitor&>(visitor));
}

}  // namespace vantaris
