/*
 * Splits a dynamical-time instant, once moved to universal time and rounded, into a day number and
 * a day fraction. The date and weekday follow from the first, the clock fields from the second.
 */
#include "timescale/event_time.hpp"

#include <cmath>

#include "timescale/calendar.hpp"
#include "timescale/delta_t.hpp"

namespace vantaris {

namespace {

constexpr double seconds_per_day = 86400.0;
constexpr double noon_to_midnight = 0.5;  // days: Julian dates begin at noon
// Half a tenth of a minute, 3 s, in days (1/28800): rounds the truncations below.
constexpr double half_tenth_minute = 3.472222222222222e-05;
constexpr double tenths_per_day = 14400.0;  // 24 * 60 * 10

}  // namespace

void compute_event_time(std::int32_t k, std::int16_t phase, double jde, event_time& event) {
  event.lunation = static_cast<double>(k) + static_cast<double>(phase) / 4.0;
  event.jde = jde;
  event.delta_t = delta_t(jde);

  double x = jde - event.delta_t / seconds_per_day;
  // After this half-day shift the whole part changes at midnight, which makes it the civil day's
  // number.
  x = x + noon_to_midnight;
  x = x + half_tenth_minute;
  double whole = 0.0;
  const double fraction = std::modf(x, &whole);  // [0, 1) for positive x
  event.jdn = static_cast<std::int32_t>(whole);

  // For 11:03.4, t is 6634: 663 whole minutes and tenth 4, then hour 11 and minute 3.
  const auto t = static_cast<std::int16_t>(fraction * tenths_per_day);  // [0, 14399]
  event.tenth = static_cast<std::int16_t>(t - 10 * (t / 10));
  event.minute = static_cast<std::int16_t>(t / 10 - 60 * ((t / 10) / 60));
  event.hour = static_cast<std::int16_t>((t / 10) / 60);

  const calendar_date date = event.jdn < gregorian_reform_jdn ? jdn_to_julian_date(event.jdn)
                                                              : jdn_to_gregorian_date(event.jdn);
  event.year = date.year;
  event.month = date.month;
  event.day = date.day;
  // For day 2451402, 2451403 % 7 is 3, Wednesday.
  event.weekday = static_cast<std::int16_t>((event.jdn + 1) % 7);
}

}  // namespace vantaris
