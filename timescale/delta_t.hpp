#pragma once

#include <cstdint>
#include <span>

namespace vantaris {

// Yearly Delta T from 1620.0, in hundredths of a second: entry i belongs to
// the epoch y = 1620 + i exactly. Today 385 entries, 1620 to 2004; the table
// regime of delta_t ends with the last entry, whatever its year.
// Values rounded to 1 s before 1800 and to 0.1 s before 1860.
extern const std::span<const std::int16_t> delta_t_table;

// delta_t: Delta T = ET - UT for an instant.
//
// Given:
//   jde     double   Julian Ephemeris Day of the instant (days of dynamical time)
// Returned:
//           double   Delta T in seconds
//
// Notes:
// 1. The epoch is y = (jde - 2451545.0) / 365.25 + 2000.0 (Julian years).
// 2. Four regimes, not blended; the value jumps where they meet (2004 is the
//    year of the table's last entry):
//    y < 948            ancient polynomial  (35 u^2 + 40, u = (y - 2000)/100 + 3.75)
//    948 <= y < 1620    medieval polynomial ((23.58 t + 100.3) t + 101.6, t = (y - 2000)/100)
//    1620 <= y <= 2004  delta_t_table by Bessel's interpolation through fourth
//                       differences, plus -0.0000182 (y - 1955)^2 before 1955
//    y > 2004           quadratic extrapolation from 69.573 s at 2004
// 3. Bessel's formula, n = y - floor(y): the sum of the two second differences
//    weighs n(n - 1)/4, the middle third difference n(n - 1)(n - 1/2)/6, the
//    sum of the two fourth differences (n + 1) n (n - 1)(n - 2)/48. An order
//    that would read past either end of the table is left out.
// 4. Total over every finite jde; the table is read only within its bounds.
// 5. Over the canon's span, -2000 to +4000, y runs from about -2000 to 4001.
//
// Sources, as far as they could be established here:
// - delta_t_table: where these yearly values were published could not be
//   established.
// - The term before 1955, -0.000091 (26.0 - 25.8)(y - 1955)^2 s, is the usual
//   correction -0.000091 (ndot + 26)(y - 1955)^2 s that adapts values derived
//   with a lunar tidal acceleration ndot of -26"/cy^2 to ndot = -25.8"/cy^2.
// - The ancient and medieval polynomials and the extrapolation after 2004:
//   their sources could not be established.
double delta_t(double jde);

}  // namespace vantaris
