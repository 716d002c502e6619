#include "vantaris/canon.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "canon/records.hpp"
#include "geography/eclipse_point.hpp"
#include "geography/ground_point.hpp"
#include "lunar/eclipse.hpp"
#include "lunar/lunation.hpp"
#include "lunar/saros.hpp"
#include "lunar/span.hpp"
#include "lunar/syzygy.hpp"
#include "timescale/calendar.hpp"
#include "timescale/event_time.hpp"

namespace vantaris {

// The public header repeats the header texts of the files and the years of
// the span: they must agree.
static_assert(std::string_view(solar_header_line) == solar_canon_header);
static_assert(std::string_view(lunar_header_line) == lunar_canon_header);
static_assert(canon_first_year == earliest_year && canon_last_year == latest_year);

// The header's version is the CMake project's.
static_assert(VANTARIS_VERSION_MAJOR == VANTARIS_PROJECT_VERSION_MAJOR &&
              VANTARIS_VERSION_MINOR == VANTARIS_PROJECT_VERSION_MINOR &&
              VANTARIS_VERSION_PATCH == VANTARIS_PROJECT_VERSION_PATCH);

// The enumerators are the letters the records are written with.
static_assert(static_cast<char>(solar_eclipse_type::total) == 'T' &&
              static_cast<char>(solar_eclipse_type::annular) == 'A' &&
              static_cast<char>(solar_eclipse_type::hybrid) == 'H' &&
              static_cast<char>(solar_eclipse_type::noncentral_total) == 't' &&
              static_cast<char>(solar_eclipse_type::noncentral_annular) == 'a' &&
              static_cast<char>(solar_eclipse_type::partial) == 'p');

namespace {

// The lunations of a span, once both years are known to be good.
lunation_span checked_span(int first_year, int last_year) {
  // A lambda, so that the text is built only when an exception needs it.
  const auto range = [] {
    return std::to_string(canon_first_year) + " to " + std::to_string(canon_last_year);
  };
  const auto outside = [](int year) { return year < canon_first_year || year > canon_last_year; };
  if (outside(first_year)) {
    throw std::invalid_argument("vantaris: first year " + std::to_string(first_year) +
                                " is outside the years " + range());
  }
  if (outside(last_year)) {
    throw std::invalid_argument("vantaris: last year " + std::to_string(last_year) +
                                " is outside the years " + range());
  }
  // Equal years pass this test.
  if (first_year > last_year) {
    throw std::invalid_argument("vantaris: first year " + std::to_string(first_year) +
                                " is after last year " + std::to_string(last_year) +
                                " (both within " + range() + ")");
  }
  // The casts must come after the range tests: an int such as 67536 could otherwise wrap to 2000
  // and pass for a good year.
  return span_of_years(static_cast<std::int16_t>(first_year), static_cast<std::int16_t>(last_year));
}

// Room for the eclipses of a span: a fifth of its lunations give a solar
// eclipse, and as many a lunar one (over -2000..4000, 14,274 and 14,427 of
// 74,223), a few more in a short span.
std::size_t expected_eclipses(lunation_span span) {
  // Over the full span this gives 14,844 + 8 = 14,852, enough for either kind without a
  // reallocation. It is a reserve, not a limit: with more eclipses the vector grows.
  return static_cast<std::size_t>(span.k_last - span.k_first) / 5 + 8;
}

// What the walk has of a syzygy when it makes an entry: its elements and the
// moment in UT. The records are the caller's, refilled.
struct syzygy_records {
  syzygy_elements elements;
  event_time event;
};

void set_moment(canon_entry& entry, std::int32_t k, std::int16_t phase, const event_time& event,
                double gamma, ground_point point) {
  entry.year = event.year;
  entry.month = event.month;
  entry.day = event.day;
  entry.weekday = event.weekday;
  entry.hour = event.hour;
  entry.minute = event.minute;
  entry.tenth = event.tenth;
  entry.jde = event.jde;
  entry.delta_t = event.delta_t;
  entry.lunation = event.lunation;
  entry.gamma = gamma;
  entry.saros = saros_series(k, phase);
  entry.latitude = point.latitude;
  entry.longitude = point.longitude;
}

solar_canon_entry solar_entry(std::int32_t k, const syzygy_records& records,
                              const solar_eclipse& eclipse) {
  const event_time& event = records.event;
  solar_canon_entry entry;
  set_moment(entry, k, 0, event, eclipse.gamma,
             greatest_eclipse_point(event.jde, event.delta_t, eclipse.gamma,
                                    records.elements.arg_latitude));
  entry.type = static_cast<solar_eclipse_type>(eclipse.type);
  entry.u = eclipse.u;
  entry.magnitude = eclipse.magnitude;
  return entry;
}

lunar_canon_entry lunar_entry(std::int32_t k, const syzygy_records& records,
                              const lunar_eclipse& eclipse) {
  const event_time& event = records.event;
  const lunar_figures& figures = eclipse.figures;
  lunar_canon_entry entry;
  set_moment(
      entry, k, 2, event, eclipse.gamma,
      sublunar_point(event.jde, event.delta_t, eclipse.gamma, records.elements.arg_latitude));
  entry.type = figures.has_total_phase     ? lunar_eclipse_type::total
               : figures.has_partial_phase ? lunar_eclipse_type::partial
                                           : lunar_eclipse_type::penumbral;
  entry.penumbral_magnitude = figures.penumbral_magnitude;
  entry.umbral_magnitude = figures.umbral_magnitude;
  entry.penumbral_semiduration = figures.penumbral_semiduration;
  entry.has_partial_phase = figures.has_partial_phase;
  entry.has_total_phase = figures.has_total_phase;
  entry.partial_semiduration = figures.has_partial_phase ? figures.partial_semiduration : 0.0;
  entry.total_semiduration = figures.has_total_phase ? figures.total_semiduration : 0.0;
  return entry;
}

// The event time of an entry, as the formatter reads it.
event_time event_of(const canon_entry& entry) {
  // Undoes set_moment, except for gamma, which line() puts into the eclipse record. The casts
  // narrow without a check, so an entry changed by its holder must keep these fields within 16
  // bits.
  event_time event;
  event.year = static_cast<std::int16_t>(entry.year);
  event.month = static_cast<std::int16_t>(entry.month);
  event.day = static_cast<std::int16_t>(entry.day);
  event.weekday = static_cast<std::int16_t>(entry.weekday);
  event.hour = static_cast<std::int16_t>(entry.hour);
  event.minute = static_cast<std::int16_t>(entry.minute);
  event.tenth = static_cast<std::int16_t>(entry.tenth);
  event.jde = entry.jde;
  event.delta_t = entry.delta_t;
  event.lunation = entry.lunation;
  return event;
}

// A formatted record without its CR LF.
std::string without_line_end(const char* record, std::size_t length) {
  // The length counts the line end, and sizeof counts the terminating zero of canon_line_end,
  // hence the - 1: a record of 80 bytes gives a string of 78.
  return {record, length - (sizeof canon_line_end - 1)};
}

// eclipse_at: the entry make(k, records, eclipse) of the eclipse decide(elements)
// finds at syzygy (k, phase), if any. The eclipse of one syzygy as an entry,
// if it gives one: the program's examination of the syzygy and its decision,
// with its node test first and the moment in UT for an eclipse only (the
// program's walk computes the full elements of every syzygy and dates every
// candidate; neither depends on anything else, so the entry is the same).
template <typename Entry, typename Eclipse>
std::optional<Entry> eclipse_at(std::int32_t k, std::int16_t phase, syzygy_records& records,
                                std::optional<Eclipse> (*decide)(const syzygy_elements&),
                                Entry (*make)(std::int32_t, const syzygy_records&,
                                              const Eclipse&)) {
  if (!eclipse_possible_at(k, phase)) {
    return std::nullopt;
  }
  compute_syzygy(k, phase, records.elements);
  const std::optional<Eclipse> eclipse = decide(records.elements);
  if (!eclipse) {
    return std::nullopt;
  }
  compute_event_time(k, phase, records.elements.jde, records.event);
  return make(k, records, *eclipse);
}

std::optional<solar_canon_entry> solar_at(std::int32_t k, syzygy_records& records) {
  return eclipse_at(k, 0, records, &solar_eclipse_of, &solar_entry);
}

std::optional<lunar_canon_entry> lunar_at(std::int32_t k, syzygy_records& records) {
  return eclipse_at(k, 2, records, &lunar_eclipse_of, &lunar_entry);
}

// Stands for the kind of eclipse a walk does not look for: its syzygies are
// not examined at all, which halves the work of one canon.
struct not_wanted {};

// walk_eclipses: the eclipses of a span in the canon's order, lunation by
// lunation, the new moon before the full moon, as the program's walk over the
// candidates takes them. on_solar(entry) for each solar eclipse and
// on_lunar(entry) for each lunar one, each returning whether the walk goes on.
template <typename OnSolar, typename OnLunar>
void walk_eclipses(lunation_span span, OnSolar&& on_solar, OnLunar&& on_lunar) {
  constexpr bool solar_wanted = !std::is_same_v<std::decay_t<OnSolar>, not_wanted>;
  constexpr bool lunar_wanted = !std::is_same_v<std::decay_t<OnLunar>, not_wanted>;
  syzygy_records records;
  for (std::int32_t k = span.k_first; k < span.k_last; ++k) {
    if constexpr (solar_wanted) {
      if (const std::optional<solar_canon_entry> entry = solar_at(k, records)) {
        if (!on_solar(*entry)) {
          return;
        }
      }
    }
    if constexpr (lunar_wanted) {
      if (const std::optional<lunar_canon_entry> entry = lunar_at(k, records)) {
        if (!on_lunar(*entry)) {
          return;
        }
      }
    }
  }
}

// The lunations of the whole canon, -2000..4000.
lunation_span whole_canon() { return span_of_years(earliest_year, latest_year); }

// The instant of a search, once it is known to be finite.
double checked_instant(double jd_ut) {
  if (!std::isfinite(jd_ut)) {
    throw std::invalid_argument("vantaris: the instant " + std::to_string(jd_ut) +
                                " is not a finite Julian day");
  }
  return jd_ut;
}

// About the lunation of a syzygy at an instant: the instant placed between
// the mean syzygies of the canon's ends. The mean phase's square and cube
// terms and the true syzygy's correction move it by less than two days, Delta
// T by less than one (13 hours at -2000), so it is well within a lunation.
double lunation_near(lunation_span canon, std::int16_t phase, double jd_ut) {
  const double first = mean_syzygy_jde(canon.k_first, phase);
  const double last = mean_syzygy_jde(canon.k_last, phase);
  const double lunations = static_cast<double>(canon.k_last - canon.k_first);
  const double k = canon.k_first + (jd_ut - first) / (last - first) * lunations;
  return std::clamp(k, static_cast<double>(canon.k_first), static_cast<double>(canon.k_last));
}

// A search begins this many lunations before (after) the instant's, so that
// every eclipse it passes over lies before (after) the instant.
constexpr std::int32_t search_margin = 2;

// search_from: the first eclipse after jd_ut (step +1) or the last before it
// (step -1), from at(k, records) for each k, one lunation at a time.
template <typename Entry>
std::optional<Entry> search_from(double jd_ut, std::int16_t phase, std::int32_t step,
                                 std::optional<Entry> (*at)(std::int32_t, syzygy_records&)) {
  const lunation_span canon = whole_canon();
  const auto near = static_cast<std::int32_t>(lunation_near(canon, phase, checked_instant(jd_ut)));
  syzygy_records records;
  for (std::int32_t k = step > 0 ? std::max(canon.k_first, near - search_margin)
                                 : std::min(canon.k_last - 1, near + search_margin);
       k >= canon.k_first && k < canon.k_last; k += step) {
    if (std::optional<Entry> entry = at(k, records);
        entry && (step > 0 ? entry->jd_ut() > jd_ut : entry->jd_ut() < jd_ut)) {
      return entry;
    }
  }
  return std::nullopt;
}

}  // namespace

std::string solar_canon_entry::line() const {
  char record[record_capacity];
  const solar_eclipse eclipse{static_cast<char>(type), gamma, u, magnitude};
  return without_line_end(record, format_record(record, event_of(*this), eclipse));
}

std::string lunar_canon_entry::line() const {
  lunar_figures figures;
  figures.penumbral_magnitude = penumbral_magnitude;
  figures.umbral_magnitude = umbral_magnitude;
  figures.penumbral_semiduration = penumbral_semiduration;
  figures.partial_semiduration = partial_semiduration;
  figures.total_semiduration = total_semiduration;
  figures.has_partial_phase = has_partial_phase;
  figures.has_total_phase = has_total_phase;
  char record[record_capacity];
  return without_line_end(record, format_record(record, event_of(*this), {gamma, figures}));
}

std::vector<solar_canon_entry> solar_canon(int first_year, int last_year) {
  const lunation_span span = checked_span(first_year, last_year);
  std::vector<solar_canon_entry> entries;
  entries.reserve(expected_eclipses(span));
  walk_eclipses(
      span,
      [&](const solar_canon_entry& entry) {
        entries.push_back(entry);
        return true;
      },
      not_wanted{});
  return entries;
}

std::vector<lunar_canon_entry> lunar_canon(int first_year, int last_year) {
  const lunation_span span = checked_span(first_year, last_year);
  std::vector<lunar_canon_entry> entries;
  entries.reserve(expected_eclipses(span));
  walk_eclipses(span, not_wanted{}, [&](const lunar_canon_entry& entry) {
    entries.push_back(entry);
    return true;
  });
  return entries;
}

eclipse_canon canon(int first_year, int last_year) {
  const lunation_span span = checked_span(first_year, last_year);
  eclipse_canon both;
  both.solar.reserve(expected_eclipses(span));
  both.lunar.reserve(expected_eclipses(span));
  walk_eclipses(
      span,
      [&](const solar_canon_entry& entry) {
        both.solar.push_back(entry);
        return true;
      },
      [&](const lunar_canon_entry& entry) {
        both.lunar.push_back(entry);
        return true;
      });
  return both;
}

void visit_canon(int first_year, int last_year, canon_visitor& visitor) {
  walk_eclipses(
      checked_span(first_year, last_year),
      [&](const solar_canon_entry& entry) { return visitor.solar(entry); },
      [&](const lunar_canon_entry& entry) { return visitor.lunar(entry); });
}

double julian_day(int year, int month, int day, double hour) {
  if (month < 1 || month > 12) {
    throw std::invalid_argument("vantaris: month " + std::to_string(month) + " is outside 1 to 12");
  }
  // The reform: Julian up to 1582 October 4, Gregorian from October 15.
  const int reform_year = 1582;
  const int reform_month = 10;
  const bool gregorian =
      year > reform_year ||
      (year == reform_year && (month > reform_month || (month == reform_month && day >= 15)));
  if (day < 1 || day > days_in_month(year, month, gregorian)) {
    throw std::invalid_argument("vantaris: day " + std::to_string(day) + " is outside " +
                                std::to_string(year) + "/" + std::to_string(month) + " (1 to " +
                                std::to_string(days_in_month(year, month, gregorian)) + ")");
  }
  if (!gregorian && year == reform_year && month == reform_month && day > 4) {
    throw std::invalid_argument("vantaris: " + std::to_string(year) + "/" + std::to_string(month) +
                                "/" + std::to_string(day) +
                                " is not a date: 1582 October 4 (Julian) is followed by October "
                                "15 (Gregorian)");
  }
  if (!(hour >= 0.0 && hour < 24.0)) {
    throw std::invalid_argument("vantaris: hour " + std::to_string(hour) + " is outside [0, 24)");
  }
  const std::int64_t jdn =
      gregorian ? gregorian_date_to_jdn(year, month, day) : julian_date_to_jdn(year, month, day);
  return (static_cast<double>(jdn) - 0.5) + hour / 24.0;
}

std::optional<solar_canon_entry> next_solar_eclipse(double jd_ut) {
  return search_from(jd_ut, 0, 1, &solar_at);
}

std::optional<solar_canon_entry> previous_solar_eclipse(double jd_ut) {
  return search_from(jd_ut, 0, -1, &solar_at);
}

std::optional<lunar_canon_entry> next_lunar_eclipse(double jd_ut) {
  return search_from(jd_ut, 2, 1, &lunar_at);
}

std::optional<lunar_canon_entry> previous_lunar_eclipse(double jd_ut) {
  return search_from(jd_ut, 2, -1, &lunar_at);
}

}  // namespace vantaris
