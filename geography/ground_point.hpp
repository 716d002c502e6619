#pragma once

#include "geography/space_vector.hpp"

namespace vantaris {

// A place on the Earth's ellipsoid (WGS 84 flattening).
struct ground_point {
  double latitude = 0.0;   // degrees in [-90, 90], geodetic, north positive
  double longitude = 0.0;  // degrees in (-180, 180], east positive; 0 at a pole
};

// axis_ground_point: where a line parallel to a direction meets the Earth, or
// the point of the Earth's limb nearest it when it misses.
//
// Given:
//   right_ascension  double   degrees: the line's direction (toward the Sun
//   declination      double   degrees:  for a shadow axis), equator of date
//   x                double   Earth equatorial radii: where the line crosses
//   y                double   Earth equatorial radii:  the fundamental plane
//   sidereal_time    double   degrees: Greenwich sidereal time, of any turn
// Returned:
//                    ground_point
//
// Notes:
// 1. The fundamental plane passes through the Earth's centre perpendicular to
//    the direction; x points east (toward right ascension + 90 on the
//    equator), y north, the z axis along the direction.
// 2. The ellipsoid is made the unit sphere by dividing the polar coordinate
//    by 1 - f; the line's crossing nearer the direction's side is taken, the
//    polar coordinate multiplied back, and the latitude is the normal's.
// 3. When the line misses, the point is that of the sphere nearest the line
//    (in the same scaled space), taken back: there the direction lies in the
//    horizon, the Sun rising or setting. As NASA's canons place the greatest
//    eclipse of a partial eclipse.
// 4. Latitude and longitude are rounded to 0.001 degrees, each the double
//    nearest its decimal (ground_point_steps_per_degree); a longitude of -180
//    is given as 180, and at a pole the longitude is 0.
//
// Reference: Bessel's fundamental plane, as J. Meeus, Elements of Solar
// Eclipses 1951-2200 (1989) uses it; the chapter is not verified here. The
// scaling by 1 - f is the usual way to meet the ellipsoid.
ground_point axis_ground_point(double right_ascension, double declination, double x, double y,
                               double sidereal_time);

// axis_ground_point, of vectors: as above, the line given by its direction
// (a unit vector, equatorial) and its crossing of the fundamental plane
// (offset, equatorial, perpendicular to the direction, Earth equatorial
// radii: x times the plane's east axis plus y times its north axis). No sine
// or cosine; the latitude and the longitude are one arc tangent each.
ground_point axis_ground_point(const space_vector& direction, const space_vector& offset,
                               double sidereal_time);

// zenith_ground_point: the point with a far body in the zenith.
//
// Given:
//   right_ascension  double   degrees: the body's geocentric direction,
//   declination      double   degrees:  equator of date
//   sidereal_time    double   degrees: Greenwich sidereal time, of any turn
// Returned:
//                    ground_point
//
// Notes:
// 1. The geodetic latitude is the declination: the body is taken as at an
//    infinite distance. For the Moon the normal through the point misses the
//    Moon's centre by less than 0.004 degrees.
// 2. Rounded as axis_ground_point (its note 4).
ground_point zenith_ground_point(double right_ascension, double declination, double sidereal_time);

// zenith_ground_point, of a vector: as above, the body's geocentric direction
// given as a vector of any positive length, equatorial; its declination and
// right ascension are one arc tangent each.
ground_point zenith_ground_point(const space_vector& direction, double sidereal_time);

}  // namespace vantaris
