#pragma once

#include <cstdint>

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
// Reference: J. Meeus, Astronomical Algorithms, ch. 7; the March-based year
// and the 153-days-in-five-months rule.
calendar_date jdn_to_julian_date(std::int32_t jdn);

// jdn_to_gregorian_date: civil date of a Julian day number, proleptic Gregorian calendar.
//
// Given and returned as jdn_to_julian_date.
//
// Notes:
// 1. Domain: jdn in [-1931305, 10036900], Gregorian -10000 March 1 to 22767
//    December 31.
calendar_date jdn_to_gregorian_date(std::int32_t jdn);

}  // namespace vantaris
