#pragma once

#include "geography/space_vector.hpp"

namespace vantaris {

// The Sun's apparent place, of the true equator and equinox of date.
struct sun_place {
  double right_ascension = 0.0;  // degrees in (-180, 180]
  double declination = 0.0;      // degrees in [-90, 90]
  double longitude = 0.0;        // degrees, not reduced: apparent ecliptic longitude
  double obliquity = 0.0;        // degrees: true obliquity of the ecliptic
};

// The Sun's apparent direction, of the true equator and equinox of date, and
// the sines and cosines it is made of.
struct sun_direction {
  space_vector direction;      // unit vector
  double longitude = 0.0;      // degrees, not reduced: apparent ecliptic longitude
  double obliquity = 0.0;      // degrees: true obliquity of the ecliptic
  double sin_longitude = 0.0;  // of longitude
  double cos_longitude = 0.0;
  double sin_obliquity = 0.0;  // of obliquity
  double cos_obliquity = 0.0;
};

// apparent_sun_direction: the Sun's apparent direction at an instant, low
// accuracy.
//
// Given:
//   jde   double          Julian Ephemeris Day (days of dynamical time)
// Returned:
//         sun_direction   every field
//
// Notes:
// 1. The place of apparent_sun, its notes 1 and 2, as a vector: (cos l,
//    cos e sin l, sin e sin l) for the longitude l and the obliquity e, with
//    no angle of right ascension or declination computed.
// 2. sin 2M and sin 3M of the equation of the centre come from sin M and
//    cos M. The sines and cosines of M, of the Moon's node and of the mean
//    longitude are stepped_sine_cosine_of_degrees's; those of l are the mean
//    longitude's turned by l less it (within 2.2 degrees), those of e are
//    23.5 degrees' turned by e - 23.5 (within half a degree), each by
//    small_sine_cosine_of_degrees. None is the maths library's.
sun_direction apparent_sun_direction(double jde);

// apparent_sun: the Sun's apparent place at an instant, low accuracy.
//
// Given:
//   jde   double      Julian Ephemeris Day (days of dynamical time)
// Returned:
//         sun_place   every field, from apparent_sun_direction
//
// Notes:
// 1. The Sun's mean longitude and mean anomaly, the equation of the centre,
//    aberration and the main term of the nutation in longitude (the Moon's
//    node); the ecliptic latitude, under 1.2", is taken as 0. About 0.01
//    degrees near the present.
// 2. The obliquity is the IAU's cubic in T plus the main term of the
//    nutation in obliquity. Over -2000..4000 (T from -40 to +20 centuries)
//    the polynomials are used far from their epoch, and how far the place
//    errs there is not measured here; fed another library's instants, the
//    ground points of eclipses built on it stay within 0.25 degrees of that
//    library's over the whole span (docs/accuracy.md).
//
// Reference: J. Meeus, Astronomical Algorithms, 2nd ed. (1998), chapter 25,
// "Solar Coordinates", the lower accuracy (25.2 to 25.8), and 22.2 with the
// correction of 25.8 for the obliquity.
sun_place apparent_sun(double jde);

}  // namespace vantaris
