// vantaris/canon.hpp: the canon of solar and lunar eclipses of any span of
// years from -2000 to +4000, for C++17 and later.
//
// Each eclipse is one entry: the facts of its line in the vantaris program's
// canon files ("eclsolar.txt", "ecllunar.txt") as numbers, and that line. For
// the same first and last year the entries are the files' lines, in their
// order, from the same computation: every new and full moon of the span, the
// eclipse decided from gamma and u, its moment in universal time.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

// The library's version, that of its CMake package and of vantaris.pc. The
// major number changes with every change that breaks a program built
// against an earlier one, in its source or in its binary (the soname is
// libvantaris.so.<major>).
//
// The ABI rule: the entries are aggregates returned by value and read by
// their users' own code, so their layout is part of the binary interface. A
// field added to an entry, removed or moved, or a changed type, is a new
// major version; so is a function whose signature changes. A function added
// beside the others is a new minor version.
#define VANTARIS_VERSION_MAJOR 2
#define VANTARIS_VERSION_MINOR 0
#define VANTARIS_VERSION_PATCH 0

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

// The kinds of solar eclipse. Each value is the letter of the line's E
// column, so static_cast<char>(type) is that letter.
enum class solar_eclipse_type : char {
  total = 'T',               // the umbra reaches the Earth, its axis too
  annular = 'A',             // the antumbra reaches the Earth, its axis too
  hybrid = 'H',              // annular-total: total along part of the central line
  noncentral_total = 't',    // the umbra touches the Earth, its axis misses it
  noncentral_annular = 'a',  // the antumbra touches the Earth, its axis misses it
  partial = 'p',             // only the penumbra reaches the Earth
};

// The kinds of lunar eclipse, by the deepest shadow the Moon enters, with the
// letters of NASA's catalogues. The line has no letter: a penumbral
// eclipse's line ends after TTl, a partial one's after TPU, a total one's
// after TU.
enum class lunar_eclipse_type : char {
  penumbral = 'N',  // the penumbra only
  partial = 'P',    // the umbra, in part (has_partial_phase, not has_total_phase)
  total = 'T',      // the umbra, wholly (has_total_phase)
};

// What both kinds of entry hold: the moment of greatest eclipse and gamma,
// the columns both files have, the saros series, and the point on the Earth
// under the eclipse at that moment. The date and the time of day are universal time, in
// the Julian calendar before 1582 October 15 and in the Gregorian from then
// on, rounded to the nearest tenth of a minute.
struct canon_entry {
  int year = 0;            // astronomical year of the date, -2001 to 4000
  int month = 0;           // [1, 12]
  int day = 0;             // [1, 31]
  int weekday = 0;         // [0, 6], 0 Sunday: "Su" to "Sa" in the line
  int hour = 0;            // [0, 23]
  int minute = 0;          // [0, 59]
  int tenth = 0;           // tenth of a minute, [0, 9]
  double jde = 0.0;        // days: the same instant as a Julian Ephemeris Day (dynamical time)
  double delta_t = 0.0;    // seconds: Delta T, ET - UT (the line shows minutes)
  double lunation = 0.0;   // lunations from the new moon of 1900 January 1: k for a new
                           // moon, k + 0.5 for a full moon
  double gamma = 0.0;      // Earth radii, signed, positive north: least distance of the
                           // shadow axis from the Earth's centre (solar) or of the Moon's
                           // centre from the axis of the Earth's shadow (lunar)
  double latitude = 0.0;   // degrees in [-90, 90], geodetic, north positive: for a solar
                           // eclipse the point of greatest eclipse (where the shadow
                           // axis meets the Earth; when it misses, the point of the limb
                           // nearest it, the Sun on the horizon), for a lunar eclipse
                           // the point with the Moon in the zenith; not in the line
  double longitude = 0.0;  // degrees in (-180, 180], east positive, of the same point
                           // (0 at a pole); both rounded to 0.001 degrees, and from the
                           // canon's own instant, Delta T and gamma: each minute by which
                           // the instant in UT errs moves the point 0.25 degrees in
                           // longitude (docs/library.md, "Where on the Earth")
  int saros = 0;           // the saros series, in the numbering of NASA's Five Millennium
                           // Canons (solar and lunar series are counted apart); not in
                           // the line

  // jd_ut: the instant of greatest eclipse as a Julian day of universal time.
  //
  // Returned:
  //   double   days: jde - delta_t / 86400, unrounded (the line's date and
  //            time are this instant rounded to a tenth of a minute)
  double jd_ut() const { return jde - delta_t / 86400.0; }
};

// A solar eclipse: a line of "eclsolar.txt".
struct solar_canon_entry : canon_entry {
  solar_eclipse_type type = solar_eclipse_type::partial;  // the E column
  double u = 0.0;          // Earth radii: radius of the Moon's umbral cone on the
                           // fundamental plane; negative: the umbra reaches the Earth
  double magnitude = 0.0;  // for partial, the fraction of the Sun's diameter
                           // covered at greatest eclipse; 0 for every other type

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
  lunar_eclipse_type type = lunar_eclipse_type::penumbral;  // agrees with the two flags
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
// lunations.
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

// What visit_canon hands the eclipses to. Each call returns whether the visit
// goes on: false ends it after that eclipse.
class canon_visitor {
 public:
  virtual bool solar(const solar_canon_entry& entry) = 0;
  virtual bool lunar(const lunar_canon_entry& entry) = 0;

 protected:
  canon_visitor() = default;
  canon_visitor(const canon_visitor&) = default;
  canon_visitor& operator=(const canon_visitor&) = default;
  ~canon_visitor() = default;
};

// visit_canon: every eclipse of a span, solar and lunar in one sequence, as
// the program finds them, without storing them, until the visitor says stop.
//
// Given:
//   first_year  int             as solar_canon
//   last_year   int             as solar_canon
//   visitor     canon_visitor   solar(entry) for each solar eclipse, lunar(entry)
//                               for each lunar one; false from either ends the visit
//
// Notes:
// 1. The order is that of the syzygies, lunation by lunation, the new moon
//    before the full moon, which is the order of time.
// 2. Nothing is allocated. An entry lives for the length of its call.
// 3. A visit that is ended computes nothing more: stopping at the first
//    eclipse after a date costs the lunations up to it.
// 4. An exception from the visitor ends the visit and leaves it; otherwise
//    as solar_canon (the span, the exceptions, threads).
VANTARIS_API void visit_canon(int first_year, int last_year, canon_visitor& visitor);

namespace detail {

// What a callable's result says: a void callable never stops the visit.
template <typename Callable, typename Entry>
bool goes_on(Callable& callable, const Entry& entry) {
  if constexpr (std::is_void_v<std::invoke_result_t<Callable&, const Entry&>>) {
    callable(entry);
    return true;
  } else {
    return static_cast<bool>(callable(entry));
  }
}

// A canon_visitor that calls two callables.
template <typename Solar, typename Lunar>
class callable_visitor final : public canon_visitor {
 public:
  callable_visitor(Solar& on_solar, Lunar& on_lunar) : on_solar_(on_solar), on_lunar_(on_lunar) {}
  bool solar(const solar_canon_entry& entry) override { return goes_on(on_solar_, entry); }
  bool lunar(const lunar_canon_entry& entry) override { return goes_on(on_lunar_, entry); }

 private:
  Solar& on_solar_;
  Lunar& on_lunar_;
};

}  // namespace detail

// visit_canon: the same with two callables, on_solar(const solar_canon_entry&)
// and on_lunar(const lunar_canon_entry&). A callable that returns bool (or
// what converts to it) ends the visit with false; one that returns void
// never does.
template <typename Solar, typename Lunar>
void visit_canon(int first_year, int last_year, Solar&& on_solar, Lunar&& on_lunar) {
  detail::callable_visitor<std::remove_reference_t<Solar>, std::remove_reference_t<Lunar>> visitor(
      on_solar, on_lunar);
  visit_canon(first_year, last_year, static_cast<canon_visitor&>(visitor));
}

// julian_day: the Julian day of a moment of a civil date, in the canon's
// calendar.
//
// Given:
//   year   int      astronomical year (0 is 1 BC, -2000 is 2001 BC), any int
//   month  int      [1, 12]
//   day    int      [1, the month's length]
//   hour   double   hours since the day's midnight, [0, 24)
// Returned:
//          double   days: the Julian day (noon epoch), of whatever time scale
//                   the hour is counted in; universal time gives what
//                   jd_ut() and the searches below take
//
// Notes:
// 1. The Julian calendar before 1582 October 15, the Gregorian from that day
//    on, as the canon's dates: julian_day(1582, 10, 4) is 2299159.5,
//    julian_day(1582, 10, 15) 2299160.5, julian_day(2000, 1, 1, 12) 2451545.0.
// 2. Throws std::invalid_argument for a date that is not one of that
//    calendar (a month outside [1, 12], a day past the month's end, 1582
//    October 5 to 14, which neither calendar has as the canon counts) or an
//    hour outside [0, 24), NaN included; its what() says which.
VANTARIS_API double julian_day(int year, int month, int day, double hour = 0.0);

// next_solar_eclipse, previous_solar_eclipse, next_lunar_eclipse,
// previous_lunar_eclipse: the eclipse of the canon nearest an instant, after
// or before it.
//
// Given:
//   jd_ut   double   days: a Julian day of universal time (julian_day)
// Returned:
//           std::optional   the first eclipse of the canon of -2000..4000
//                           whose jd_ut() is strictly after jd_ut (next_),
//                           or the last strictly before it (previous_), field for field
//                           the entry solar_canon or lunar_canon gives;
//                           std::nullopt when there is none (an instant after
//                           the canon's last eclipse, before its first)
//
// Notes:
// 1. The canon is solar_canon(canon_first_year, canon_last_year): its first
//    solar eclipse is that of -2001 December 28 (see solar_canon, note 1).
// 2. Costs a few lunations, not a span: the search begins two lunations
//    before (after) the instant and steps one lunation at a time.
// 3. Throws std::invalid_argument for a NaN or infinite instant. Threads as
//    solar_canon.
VANTARIS_API std::optional<solar_canon_entry> next_solar_eclipse(double jd_ut);
VANTARIS_API std::optional<solar_canon_entry> previous_solar_eclipse(double jd_ut);
VANTARIS_API std::optional<lunar_canon_entry> next_lunar_eclipse(double jd_ut);
VANTARIS_API std::optional<lunar_canon_entry> previous_lunar_eclipse(double jd_ut);

}  // namespace vantaris
