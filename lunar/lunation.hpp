#pragma once

#include <array>
#include <cstdint>

namespace vantaris {

// Coefficients, constant term first, of the argument (degrees) of the small
// periodic term of the mean phase: 166.56 + 132.87 T - 0.009173 T^2.
inline constexpr std::array<double, 3> mean_phase_sine_coefficients = {166.56, 132.87, -0.009173};

// eval_poly: a polynomial by Horner's scheme.
//
// Given:
//   degree        int16_t        degree of the polynomial; negative gives 0.0
//   x             double         the argument
//   coefficients  const double*  degree + 1 coefficients, constant term first
// Returned:
//                 double         the sum of coefficients[i] x^i for i = 0 .. degree
//
// Notes:
// 1. Coefficients above the degree are not read.
double eval_poly(std::int16_t degree, double x, const double* coefficients);

// fmod_full_turn: std::fmod(x, 360.0), the remainder truncated toward zero,
// to the last bit, by one division instead of fmod's long division.
//
// Given:
//   x   double   an angle, degrees
// Returned:
//       double   x - 360 n with the integer n that leaves the sign of x and a
//                magnitude below 360; a zero remainder carries the sign of x
//
// Notes:
// 1. Exact for |x| < 2^43; beyond, and for infinities and NaN, it is fmod.
double fmod_full_turn(double x);

// reduce_angle: an angle reduced to one period.
//
// Given:
//   x   double   the angle
//   m   double   the period, not 0 (the canon passes 360.0)
// Returned:
//       double   x reduced into [0, |m|); |m| itself only as in note 2
//
// Notes:
// 1. The remainder r = fmod(x, m) has the sign of x; a negative r gets |m|
//    added. A zero remainder stays as it is, minus sign included. For
//    m = 360.0 the remainder comes from fmod_full_turn, bit for bit the same.
// 2. |m| comes back when a negative r is so small that r + |m| rounds to |m|:
//    reduce_angle(-1e-20, 360.0) is exactly 360.0. For m = 360.0 that happens
//    for x in [-2^-45, 0) and no other x: when |x| >= 256, a nonzero r is a
//    multiple of ulp(x) >= 2^-44, and 360 + r is then a double below 360.
double reduce_angle(double x, double m);

// mean_syzygy_jde: JDE of a mean lunar phase.
//
// Given:
//   k      int32_t   lunation number; 0 is the mean new moon of 1900 January 1
//   phase  int16_t   phase code; its two low bits: 0 new moon, 1 first quarter,
//                    2 full moon, 3 last quarter
// Returned:
//          double    JDE of the mean phase (days of dynamical time)
//
// Reference: J. Meeus, Astronomical Formulae for Calculators, the chapter on
// the phases of the Moon: the mean phase of lunation k counted from 1900,
// 2415020.75933 + 29.53058868 k + 0.0001178 T^2 - 0.000000155 T^3
// + 0.00033 sin(166.56 + 132.87 T - 0.009173 T^2). Edition and chapter
// number not verified here. (Astronomical Algorithms counts lunations from
// 2000, with other constants.)
double mean_syzygy_jde(std::int32_t k, std::int16_t phase);

// sun_mean_anomaly, moon_mean_anomaly, moon_argument_of_latitude: mean angles
// of a lunar phase.
//
// Given:
//   kp   double   k' = k + phase / 4, the lunation number of the phase
// Returned:
//        double   M, M' or F in degrees, not reduced (up to about 1.9e7 in
//                 magnitude over the canon's span)
//
// Notes:
// 1. Each keeps a one-entry cache of its last k' and result, one for each
//    thread, for the thread's whole life: a call with the same k' as the
//    thread's call before returns the stored angle. A thread's first call
//    always computes, also for k' = 0.
//
// Reference: as mean_syzygy_jde, the same chapter's M, M' and F:
// 359.2242 + 29.10535608 k', 306.0253 + 385.81691806 k' and
// 21.2964 + 390.67050646 k', with their T^2 and T^3 terms.
double sun_mean_anomaly(double kp);
double moon_mean_anomaly(double kp);
double moon_argument_of_latitude(double kp);

}  // namespace vantaris
