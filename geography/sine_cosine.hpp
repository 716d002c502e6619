#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "geography/constants.hpp"
#include "geography/degrees.hpp"

namespace vantaris {

// The sine and cosine of one angle.
struct sine_cosine {
  double sine = 0.0;
  double cosine = 1.0;
};

// sine_cosine_of_sum: sin and cos of a + b from those of a and of b.
constexpr sine_cosine sine_cosine_of_sum(const sine_cosine& a, const sine_cosine& b) {
  return {a.sine * b.cosine + a.cosine * b.sine, a.cosine * b.cosine - a.sine * b.sine};
}

namespace sine_cosine_detail {

// The Taylor coefficients in t^2, from t^0 up: the sine's (times t) to
// t^15, the cosine's to t^16.
inline constexpr std::array<double, 8> sine_terms = {1.0,
                                                     -1.0 / 6.0,
                                                     1.0 / 120.0,
                                                     -1.0 / 5040.0,
                                                     1.0 / 362880.0,
                                                     -1.0 / 39916800.0,
                                                     1.0 / 6227020800.0,
                                                     -1.0 / 1307674368000.0};
inline constexpr std::array<double, 9> cosine_terms = {1.0,
                                                       -1.0 / 2.0,
                                                       1.0 / 24.0,
                                                       -1.0 / 720.0,
                                                       1.0 / 40320.0,
                                                       -1.0 / 3628800.0,
                                                       1.0 / 479001600.0,
                                                       -1.0 / 87178291200.0,
                                                       1.0 / 20922789888000.0};

// The polynomial of the first count terms in x by Estrin's scheme: pairs
// a + b x, then pairs of those in x^2, and so on, so that the sums of one
// level do not wait for each other.
template <std::size_t count, std::size_t size>
constexpr double polynomial(const std::array<double, size>& terms, double x) {
  static_assert(count >= 1 && count <= size);
  std::array<double, count> sums{};
  for (std::size_t i = 0; i < count; ++i) {
    sums[i] = terms[i];
  }
  for (std::size_t left = count; left > 1; left = (left + 1) / 2) {
    for (std::size_t i = 0; i < left / 2; ++i) {
      sums[i] = sums[2 * i] + sums[2 * i + 1] * x;
    }
    if (left % 2 == 1) {
      sums[left / 2] = sums[left - 1];
    }
    x *= x;
  }
  return sums[0];
}

// sin and cos of t radians from the first sines and cosines terms of the
// series.
template <std::size_t sines, std::size_t cosines>
constexpr sine_cosine series(double t) {
  const double t2 = t * t;
  return {t * polynomial<sines>(sine_terms, t2), polynomial<cosines>(cosine_terms, t2)};
}

}  // namespace sine_cosine_detail

// sine_cosine_of_degrees: sin and cos of an angle given in degrees.
//
// Given:
//   degrees  double        the angle, |degrees| below 2^40
// Returned:
//            sine_cosine   both, within an ulp or two of the exact values
//
// Notes:
// 1. The angle is reduced in degrees, to the nearest multiple of 90 and a
//    rest within 45: both steps are exact in double, so that a large angle
//    (the Sun's mean longitude 1.4 million degrees from J2000.0) keeps every
//    bit, and no multiple of pi is involved. The rest alone is turned into
//    radians.
// 2. On the rest, within pi / 4, the Taylor series: the sine to t^15, the
//    cosine to t^16, the first terms left out below 5e-17. Plain double
//    arithmetic, no call of the maths library: the same on every host.
constexpr sine_cosine sine_cosine_of_degrees(double degrees) {
  // The quotients need not be exact, only near: the rests are exact whatever
  // whole numbers are taken.
  const double turns = nearest_whole(degrees * (1.0 / 360.0));
  const double in_turn = degrees - 360.0 * turns;  // exact, within about [-180, 180]
  const double quarters = nearest_whole(in_turn * (1.0 / 90.0));
  const double t = (in_turn - 90.0 * quarters) * radians_per_degree;  // within about pi / 4
  const sine_cosine of_t = sine_cosine_detail::series<8, 9>(t);
  switch (static_cast<int>(quarters) & 3) {  // quarters in -2..2; & 3 takes it modulo 4
    case 1:
      return {of_t.cosine, -of_t.sine};
    case 2:
      return {-of_t.sine, -of_t.cosine};
    case 3:
      return {-of_t.cosine, of_t.sine};
    default:
      return of_t;
  }
}

// small_sine_cosine_of_degrees: sin and cos of an angle within 3 degrees,
// unreduced, the series to t^7 and t^8 (the first terms left out below
// 1e-17).
constexpr sine_cosine small_sine_cosine_of_degrees(double degrees) {
  return sine_cosine_detail::series<4, 5>(degrees * radians_per_degree);
}

namespace sine_cosine_detail {

// A 64th of a turn, degrees.
inline constexpr double step_degrees = 5.625;

// sin and cos of each 64th of a turn, from sine_cosine_of_degrees.
inline constexpr std::array<sine_cosine, 64> steps = [] {
  std::array<sine_cosine, 64> table{};
  for (std::size_t k = 0; k < table.size(); ++k) {
    table[k] = sine_cosine_of_degrees(static_cast<double>(k) * step_degrees);
  }
  return table;
}();

}  // namespace sine_cosine_detail

// stepped_sine_cosine_of_degrees: as sine_cosine_of_degrees, within 8e-16,
// from the nearest 64th of a turn (a table) turned by the rest.
//
// Notes:
// 1. The rest, within 2.8125 degrees of the 64th, is exact in double, as
//    sine_cosine_of_degrees's reduction; its sine and cosine are
//    small_sine_cosine_of_degrees's.
constexpr sine_cosine stepped_sine_cosine_of_degrees(double degrees) {
  using namespace sine_cosine_detail;
  const double whole_steps = nearest_whole(degrees * (1.0 / step_degrees));
  const double rest = degrees - step_degrees * whole_steps;  // exact
  const auto step = static_cast<std::size_t>(static_cast<std::int64_t>(whole_steps) & 63);
  return sine_cosine_of_sum(steps[step], small_sine_cosine_of_degrees(rest));
}

}  // namespace vantaris
