#pragma once

#include "geography/ground_point.hpp"

namespace vantaris {

// greatest_eclipse_point: where on the Earth a solar eclipse is greatest.
//
// Given:
//   jde           double   days, dynamical time: the instant of greatest eclipse
//   delta_t       double   seconds: Delta T = ET - UT at that instant
//   gamma         double   Earth equatorial radii, signed (north positive): least
//                          distance of the Moon's shadow axis from the Earth's centre
//   arg_latitude  double   degrees: F, the Moon's argument of latitude at the syzygy
// Returned:
//                 ground_point   the point where the shadow axis meets the Earth
//                                at greatest eclipse; when it misses the Earth
//                                (|gamma| above about 0.997), the point of the
//                                limb nearest the axis, the Sun on the horizon
//
// Notes:
// 1. The axis is taken parallel to the direction of the Sun (apparent_sun): it
//    lies within 14" of the Sun-Moon line. Greatest eclipse is the axis's
//    nearest approach to the Earth's centre, so its point in the fundamental
//    plane lies gamma from the centre, perpendicular to the shadow's path.
// 2. The path runs as the Moon moves relative to the Sun: along the ecliptic,
//    tilted by relative_path_inclination (5.57 degrees) to the north when the
//    Moon goes toward the north (cos F >= 0, near the ascending node), to the
//    south otherwise. Projected on the plane it makes up to about 29 degrees
//    with the x axis; taking the point at x = 0, y = gamma instead would err
//    by several degrees.
// 3. The Earth's rotation comes from the universal time jde - delta_t / 86400
//    (greenwich_mean_sidereal_angle): each minute by which that time errs moves
//    the point 0.25 degrees in longitude.
// 4. Domain: jde and delta_t as the canon gives them over -2000..4000, |gamma|
//    up to 1.55; F within 25 degrees of a node.
//
// Reference: J. Meeus, Astronomical Algorithms, 2nd ed. (1998), chapter 54
// (gamma), 25 (the Sun) and 12 (sidereal time).
ground_point greatest_eclipse_point(double jde, double delta_t, double gamma, double arg_latitude);

// sublunar_point: where on the Earth the Moon is in the zenith at the greatest
// eclipse of a lunar eclipse.
//
// Given:
//   jde           double   days, dynamical time: the instant of greatest eclipse
//   delta_t       double   seconds: Delta T = ET - UT at that instant
//   gamma         double   Earth equatorial radii, signed (north positive): least
//                          distance of the Moon's centre from the axis of the
//                          Earth's shadow
//   arg_latitude  double   degrees: F, the Moon's argument of latitude at the syzygy
// Returned:
//                 ground_point   the point with the Moon in the zenith
//
// Notes:
// 1. The Moon is the antisolar point moved gamma times moon_mean_parallax
//    (0.9507 degrees per Earth radius) perpendicular to its path, the path
//    tilted as in greatest_eclipse_point, note 2.
// 2. Time, rotation and domain as in greatest_eclipse_point, notes 3 and 4.
//
// Reference: J. Meeus, Astronomical Algorithms, 2nd ed. (1998), chapter 54
// (gamma of a lunar eclipse), 25 and 12.
ground_point sublunar_point(double jde, double delta_t, double gamma, double arg_latitude);

}  // namespace vantaris
