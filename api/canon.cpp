/*
 * Turns a range of years into eclipse entries, as vectors or through a visitor, and turns an entry
 * back into its line of text. The four entry points pass their years through checked_span;
 * walk_eclipses then runs the candidates of that span through the eclipse decisions and hands
 * finished entries to callbacks. Entries hold copies, since the walk refills its own records for
 * every candidate. The line() methods go the other way: they rebuild the event and eclipse records
 * from an entry and give them to format_record, which the canon files use too.
 */
#include "vantaris/canon.hpp"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "canon/candidates.hpp"
#include "canon/records.hpp"
#include "lunar/eclipse.hpp"
#include "lunar/span.hpp"

namespace vantaris {

// The public header repeats the header texts of the files and the years of
// the span: they must agree.
static_assert(std::string_view(solar_header_line) == solar_canon_header);
static_assert(std::string_view(lunar_header_line) == lunar_canon_header);
static_assert(canon_first_year == earliest_year && canon_last_year == latest_year);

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

// Fills the part that solar and lunar entries share. Gamma comes separately because it belongs to
// the eclipse decision, not to the event time.
void set_moment(canon_entry& entry, const event_time& event, double gamma) {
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
}

solar_canon_entry solar_entry(const event_time& event, const solar_eclipse& eclipse) {
  solar_canon_entry entry;
  set_moment(entry, event, eclipse.gamma);
  entry.type = eclipse.type;
  entry.u = eclipse.u;
  entry.magnitude = eclipse.magnitude;
  return entry;
}

lunar_canon_entry lunar_entry(const event_time& event, const lunar_eclipse& eclipse) {
  const lunar_figures& figures = eclipse.figures;
  lunar_canon_entry entry;
  set_moment(entry, event, eclipse.gamma);
  entry.penumbral_magnitude = figures.penumbral_magnitude;
  entry.umbral_magnitude = figures.umbral_magnitude;
  entry.penumbral_semiduration = figures.penumbral_semiduration;
  entry.has_partial_phase = figures.has_partial_phase;
  entry.has_total_phase = figures.has_total_phase;
  // A phase that does not occur gets 0.0 instead of whatever figures holds there; the flags, not
  // the numbers, tell whether there is one.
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

// Stands for the kind of eclipse a walk leaves undecided.
struct not_wanted {};

// walk_eclipses: the eclipses of a span in the canon's order: the program's
// walk over the candidates, and its decisions. on_solar(entry) for each solar
// eclipse and on_lunar(entry) for each lunar one; a kind given as not_wanted
// is not decided.
template <typename OnSolar, typename OnLunar>
void walk_eclipses(lunation_span span, OnSolar&& on_solar, OnLunar&& on_lunar) {
  walk_candidates(
      span, [] {},
      [&](const syzygy_elements& elements, const event_time& event) {
        if (elements.phase == 0) {
          // Decided at compile time, so not_wanted needs no call operator. The decay matters
          // because OnSolar is deduced as a reference when the argument is an lvalue.
          if constexpr (!std::is_same_v<std::decay_t<OnSolar>, not_wanted>) {
            // A candidate is only a possible eclipse: the decision may come back empty, and then
            // no entry is made.
            if (const std::optional<solar_eclipse> eclipse = solar_eclipse_of(elements)) {
              on_solar(solar_entry(event, *eclipse));
            }
          }
        } else {
          if constexpr (!std::is_same_v<std::decay_t<OnLunar>, not_wanted>) {
            if (const std::optional<lunar_eclipse> eclipse = lunar_eclipse_of(elements)) {
              on_lunar(lunar_entry(event, *eclipse));
            }
          }
        }
      });
}

}  // namespace

std::string solar_canon_entry::line() const {
  char record[record_capacity];
  // Filled by position, so this order must follow the members of solar_eclipse.
  const solar_eclipse eclipse{type, gamma, u, magnitude};
  // The string copies the bytes before the local buffer goes.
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
  // Full moon candidates are still computed by the walk; only their eclipse decision is left out.
  walk_eclipses(
      span, [&](const solar_canon_entry& entry) { entries.push_back(entry); }, not_wanted{});
  return entries;
}

std::vector<lunar_canon_entry> lunar_canon(int first_year, int last_year) {
  const lunation_span span = checked_span(first_year, last_year);
  std::vector<lunar_canon_entry> entries;
  entries.reserve(expected_eclipses(span));
  walk_eclipses(span, not_wanted{},
                [&](const lunar_canon_entry& entry) { entries.push_back(entry); });
  return entries;
}

// One walk fills both vectors, where solar_canon followed by lunar_canon would walk the span
// twice. Each vector keeps the order of the walk, but how the two kinds alternate is lost;
// visit_canon keeps that.
eclipse_canon canon(int first_year, int last_year) {
  const lunation_span span = checked_span(first_year, last_year);
  eclipse_canon both;
  both.solar.reserve(expected_eclipses(span));
  both.lunar.reserve(expected_eclipses(span));
  walk_eclipses(
      span, [&](const solar_canon_entry& entry) { both.solar.push_back(entry); },
      [&](const lunar_canon_entry& entry) { both.lunar.push_back(entry); });
  return both;
}

// Bad years throw before the visitor is first called. Each entry is a temporary that ends with the
// call, so a visitor that wants to keep one must copy it.
void visit_canon(int first_year, int last_year, canon_visitor& visitor) {
  walk_eclipses(
      checked_span(first_year, last_year),
      [&](const solar_canon_entry& entry) { visitor.solar(entry); },
      [&](const lunar_canon_entry& entry) { visitor.lunar(entry); });
}

}  // namespace vantaris
