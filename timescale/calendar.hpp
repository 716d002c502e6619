#pragma once

#include <cstdint>
#include <limits>
#include <type_traits>

namespace vantaris {

// Julian day number of Gregorian 1582 October 15, the first day of the
// Gregorian calendar; the day before, 2299160, is Julian 1582 October 4.
inline constexpr std::int32_t gregorian_reform_jdn = 2299161;

// A civil date of either calendar.
struct calendar_date {
  std::int16_t year = 0;   // astronomical year (year 0 is 1 BC, -2000 is 2001 BC)
  std::int16_t month = 0;  // month in [1, 12]
  std::int16_t day = 0;    // day of the month in [1, 31]

  bool operator==(const calendar_date&) const = default;
};

namespace calendar_detail {

// Integer steps only, hence exact: no step order can move a date. What is
// fixed is the width of each step; the trailing comments give its range over
// the domain. Within the domain every dividend is non-negative, so the
// truncating division and the arithmetic shift by 2 both act as floor
// division. The products are formed in 64 bits, so that a day number outside
// the domain gives a wrong date rather than overflowing.
using wide = std::int64_t;

// Not constexpr: a constant expression that calls it does not compile.
inline void step_exceeds_16_bits() {}

// A step's value held in 16 bits. At run time the narrowing is modular; in a
// constant expression a value beyond 16 bits stops the build, which lets the
// compile-time checks in calendar.cpp prove the ranges below.
constexpr std::int16_t held_in_16_bits(wide value) {
  if (std::is_constant_evaluated() && (value < std::numeric_limits<std::int16_t>::min() ||
                                       value > std::numeric_limits<std::int16_t>::max())) {
    step_exceeds_16_bits();
  }
  return static_cast<std::int16_t>(value);
}

// The date of day d of the March-based year y. y counts years from the epoch
// -10000, in [0, 32767]; d counts days from March 1 (1), in [1, 366].
constexpr calendar_date date_of_march_year_day(std::int16_t y, std::int16_t d) {
  auto m = held_in_16_bits((5 * d - 3) / 153);                  // [0, 11], 0 March, 11 February
  const auto day = held_in_16_bits((5 * d + 2 - 153 * m) / 5);  // [1, 31], 153 days in 5 months
  m = held_in_16_bits(m + 3);                                   // [3, 14]
  if (m > 12) {  // January and February belong to the next calendar year
    m = held_in_16_bits(m - 12);
    y = held_in_16_bits(y + 1);
  }
  return {held_in_16_bits(y - 10000), m, day};
}

}  // namespace calendar_detail

// jdn_to_julian_date: civil date of a Julian day number, proleptic Julian calendar.
//
// Given:
//   jdn   int32_t         Julian day number (JDN 0 is Julian -4712 January 1)
// Returned:
//         calendar_date   the Julian-calendar date of that day
//
// Notes:
// 1. Domain: jdn in [-1931382, 10037069], Julian -10000 March 1 to 22767
//    December 31. Outside it the results are not true dates.
// 2. Days are counted from Julian -10000 March 1 so that every quantity is
//    non-negative; years begin on March 1 so that the leap day ends the year.
//
// Reference: see jdn_to_gregorian_date; these are its steps without the
// century step, the day count taken in whole four-year cycles of 1461 days.
constexpr calendar_date jdn_to_julian_date(std::int32_t jdn) {
  using calendar_detail::held_in_16_bits;
  using calendar_detail::wide;
  const wide j = wide{jdn} + 1931383;  // [1, 11968452], 1 on Julian -10000 March 1
  // Whole March-based years since the epoch; 1461 days in four Julian years.
  const auto c = held_in_16_bits((4 * j - 1) / 1461);                // [0, 32767]
  const auto d = held_in_16_bits((4 * j + 3 - 1461 * wide{c}) / 4);  // [1, 366]
  return calendar_detail::date_of_march_year_day(c, d);
}

// jdn_to_gregorian_date: civil date of a Julian day number, proleptic Gregorian calendar.
//
// Given and returned as jdn_to_julian_date, in the Gregorian calendar.
//
// Notes:
// 1. Domain: jdn in [-1931305, 10036900], Gregorian -10000 March 1 to 22767
//    December 31.
//
// Reference: the steps of R. G. Tantzen, Algorithm 199, "Conversions between
// calendar date and Julian day number", Communications of the ACM 6 (1963),
// with the day count started 25 cycles of 400 years (3652425 days) earlier,
// on -10000 March 1 instead of 0 March 1. Recalled, not checked against the
// text here; issue and page not verified.
constexpr calendar_date jdn_to_gregorian_date(std::int32_t jdn) {
  using calendar_detail::held_in_16_bits;
  using calendar_detail::wide;
  const wide j = wide{jdn} + 1931306;  // [1, 11968206], 1 on Gregorian -10000 March 1
  // Whole centuries since the epoch, each from March 1 of a year divisible by
  // 100; 146097 days in four Gregorian centuries.
  const auto c = held_in_16_bits((4 * j - 1) / 146097);               // [0, 327]
  const wide r = (4 * j - 1 - 146097 * wide{c}) >> 2;                 // [0, 36524]
  const auto d = held_in_16_bits((4 * r + 3) / 1461);                 // [0, 99]
  const auto e = held_in_16_bits((4 * r + 7 - 1461 * wide{d}) >> 2);  // [1, 366]
  const auto y = held_in_16_bits(100 * c + d);                        // [0, 32767]
  return calendar_detail::date_of_march_year_day(y, e);
}

// julian_date_to_jdn, gregorian_date_to_jdn: the Julian day number of a civil
// date of the proleptic Julian or Gregorian calendar; the inverses of the two
// conversions above.
//
// Given:
//   year   int64_t   astronomical year, any
//   month  int       [1, 12]
//   day    int       [1, days_in_month(year, month, ...)]
// Returned:
//          int64_t   the day's number (JDN 0 is Julian -4712 January 1)
//
// Notes:
// 1. Counted from March 1 of the year -4800, so that the leap day ends the
//    year; the divisions are floor divisions, also for the years before
//    -4800, so every year of 64 bits whose day count fits gives its day.
constexpr std::int64_t floor_divide(std::int64_t n, std::int64_t d) {
  return n / d - (n % d != 0 && (n < 0) != (d < 0) ? 1 : 0);
}

constexpr std::int64_t julian_date_to_jdn(std::int64_t year, int month, int day) {
  const int a = month <= 2 ? 1 : 0;           // January and February end the year before
  const std::int64_t y = year + 4800 - a;     // March-based years since -4800
  const std::int64_t m = month + 12 * a - 3;  // [0, 11], 0 March
  return day + (153 * m + 2) / 5 + 365 * y + floor_divide(y, 4) - 32083;
}

constexpr std::int64_t gregorian_date_to_jdn(std::int64_t year, int month, int day) {
  const int a = month <= 2 ? 1 : 0;
  const std::int64_t y = year + 4800 - a;
  const std::int64_t m = month + 12 * a - 3;
  return day + (153 * m + 2) / 5 + 365 * y + floor_divide(y, 4) - floor_divide(y, 100) +
         floor_divide(y, 400) - 32045;
}

// days_in_month: the length of a month of the Julian (gregorian false) or the
// Gregorian calendar; month in [1, 12].
constexpr int days_in_month(std::int64_t year, int month, bool gregorian) {
  if (month != 2) {
    return month == 4 || month == 6 || month == 9 || month == 11 ? 30 : 31;
  }
  const bool leap =
      gregorian ? (year % 4 == 0 && (year % 100 != 0 || year % 400 == 0)) : year % 4 == 0;
  return leap ? 29 : 28;
}

}  // namespace vantaris
