#pragma once

#include <numbers>

namespace vantaris {

// Degrees to radians, the double nearest pi / 180. (The canon's own factor,
// lunar/constants.hpp, is frozen with the canon files; positions are not.)
inline constexpr double radians_per_degree = std::numbers::pi / 180.0;

// Flattening of the Earth's ellipsoid, WGS 84: (a - b) / a.
inline constexpr double earth_flattening = 1.0 / 298.257223563;

// Degrees: inclination of the Moon's path relative to the Sun's to the
// ecliptic. The orbit's 5.145 degrees, steepened because the Sun moves along
// the ecliptic at 1/13.37 of the Moon's rate: atan(tan 5.145 * 13.37 / 12.37).
inline constexpr double relative_path_inclination = 5.57;

// Degrees: the Moon's mean equatorial horizontal parallax, the angle of one
// Earth equatorial radius at the Moon's mean distance.
inline constexpr double moon_mean_parallax = 0.9507;

// Every latitude and longitude is rounded to a step of 1 / this many degrees
// (0.001), so that a last-bit difference of a host's sine or arc tangent does
// not show.
inline constexpr double ground_point_steps_per_degree = 1000.0;

}  // namespace vantaris
