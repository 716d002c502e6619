#pragma once

namespace vantaris {

// greenwich_mean_sidereal_time: the hour angle of the mean equinox at
// Greenwich.
//
// Given:
//   jd_ut  double   Julian day of the instant in universal time (UT1)
// Returned:
//          double   degrees in [0, 360)
//
// Notes:
// 1. The whole days and their fraction are turned separately, so that the
//    angle keeps its precision 1.5 million days from J2000.0 (-2000).
// 2. Mean, not apparent: the equation of the equinoxes, at most 0.005
//    degrees, is left out.
// 3. Domain: jd_ut finite and within 2^43 days of J2000.0. The reductions to
//    a turn are exact (fmod is, on every host).
//
// Reference: J. Meeus, Astronomical Algorithms, 2nd ed. (1998), formula 12.4.
double greenwich_mean_sidereal_time(double jd_ut);

// greenwich_mean_sidereal_angle: the same angle before its reduction to a
// turn, within about (-270, 830) degrees, for a caller that reduces a sum of
// it; the whole days' turn is reduced by nearest whole turns, not by fmod.
double greenwich_mean_sidereal_angle(double jd_ut);

}  // namespace vantaris
