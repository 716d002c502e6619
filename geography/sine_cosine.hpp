#pragma once

#include "geography/constants.hpp"
#include "geography/degrees.hpp"

namespace vantaris {

// The sine and cosine of one angle.
struct sine_cosine {
  double sine = 0.0;
  double cosine = 1.0;
};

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
  // The Taylor coefficients in t^2, highest first, summed by Horner's rule.
  constexpr double sine_terms[] = {
      -1.0 / 1307674368000.0, 1.0 / 6227020800.0, -1.0 / 39916800.0, 1.0 / 362880.0,
      -1.0 / 5040.0,          1.0 / 120.0,        -1.0 / 6.0,        1.0};
  constexpr double cosine_terms[] = {1.0 / 20922789888000.0,
                                     -1.0 / 87178291200.0,
                                     1.0 / 479001600.0,
                                     -1.0 / 3628800.0,
                                     1.0 / 40320.0,
                                     -1.0 / 720.0,
                                     1.0 / 24.0,
                                     -1.0 / 2.0,
                                     1.0};
  const double t2 = t * t;
  double sine = 0.0;
  for (const double term : sine_terms) {
    sine = sine * t2 + term;
  }
  sine *= t;
  double cosine = 0.0;
  for (const double term : cosine_terms) {
    cosine = cosine * t2 + term;
  }
  switch (static_cast<int>(quarters) & 3) {  // quarters in -2..2; & 3 takes it modulo 4
    case 1:
      return {cosine, -sine};
    case 2:
      return {-sine, -cosine};
    case 3:
      return {-cosine, sine};
    default:
      return {sine, cosine};
  }
}

}  // namespace vantaris
