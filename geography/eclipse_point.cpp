#include "geography/eclipse_point.hpp"

#include <cmath>

#include "geography/constants.hpp"
#include "geography/sidereal_time.hpp"
#include "geography/sun.hpp"

namespace vantaris {

namespace {

double sin_deg(double degrees) { return std::sin(degrees * radians_per_degree); }
double cos_deg(double degrees) { return std::cos(degrees * radians_per_degree); }

constexpr double seconds_per_day = 86400.0;

// A unit vector in the fundamental plane of a direction (right ascension,
// declination): east and north components.
struct plane_vector {
  double east = 0.0;
  double north = 0.0;
};

// The direction, in the plane of (right_ascension, declination), from the
// centre toward the path's point of nearest approach: the path direction
// turned 90 degrees toward the north. The path runs along the ecliptic at
// longitude (eastward), tilted by relative_path_inclination toward the
// ecliptic's north pole when the Moon goes north (cos F >= 0).
plane_vector nearest_approach(const sun_place& sun, double longitude, double right_ascension,
                              double declination, double arg_latitude) {
  const double sin_l = sin_deg(longitude);
  const double cos_l = cos_deg(longitude);
  const double sin_e = sin_deg(sun.obliquity);
  const double cos_e = cos_deg(sun.obliquity);
  const double tilt =
      cos_deg(arg_latitude) >= 0.0 ? relative_path_inclination : -relative_path_inclination;
  const double along = cos_deg(tilt);
  const double across = sin_deg(tilt);
  // Equatorial: the ecliptic's eastward tangent at longitude, and its pole.
  const double path[3] = {along * -sin_l, along * cos_l * cos_e + across * -sin_e,
                          along * cos_l * sin_e + across * cos_e};

  const double sin_a = sin_deg(right_ascension);
  const double cos_a = cos_deg(right_ascension);
  const double sin_d = sin_deg(declination);
  const double east = path[0] * -sin_a + path[1] * cos_a;
  const double north =
      path[0] * -sin_d * cos_a + path[1] * -sin_d * sin_a + path[2] * cos_deg(declination);
  const double length = std::hypot(east, north);
  return {-north / length, east / length};
}

double sidereal_time_at(double jde, double delta_t) {
  return greenwich_mean_sidereal_time(jde - delta_t / seconds_per_day);
}

}  // namespace

ground_point greatest_eclipse_point(double jde, double delta_t, double gamma, double arg_latitude) {
  const sun_place sun = apparent_sun(jde);
  const plane_vector toward =
      nearest_approach(sun, sun.longitude, sun.right_ascension, sun.declination, arg_latitude);
  return axis_ground_point(sun.right_ascension, sun.declination, gamma * toward.east,
                           gamma * toward.north, sidereal_time_at(jde, delta_t));
}

ground_point sublunar_point(double jde, double delta_t, double gamma, double arg_latitude) {
  const sun_place sun = apparent_sun(jde);
  // The antisolar point, the centre of the Earth's shadow.
  const double right_ascension = sun.right_ascension + 180.0;
  const double declination = -sun.declination;
  const plane_vector toward =
      nearest_approach(sun, sun.longitude + 180.0, right_ascension, declination, arg_latitude);

  // The Moon: gamma Earth radii from the shadow's centre, seen from the Earth.
  const double offset = gamma * moon_mean_parallax;  // degrees
  const double sin_a = sin_deg(right_ascension);
  const double cos_a = cos_deg(right_ascension);
  const double sin_d = sin_deg(declination);
  const double cos_d = cos_deg(declination);
  const double centre[3] = {cos_d * cos_a, cos_d * sin_a, sin_d};
  const double aside[3] = {toward.east * -sin_a + toward.north * -sin_d * cos_a,
                           toward.east * cos_a + toward.north * -sin_d * sin_a,
                           toward.north * cos_d};
  const double cos_o = cos_deg(offset);
  const double sin_o = sin_deg(offset);
  const double moon[3] = {centre[0] * cos_o + aside[0] * sin_o,
                          centre[1] * cos_o + aside[1] * sin_o,
                          centre[2] * cos_o + aside[2] * sin_o};
  return zenith_ground_point(std::atan2(moon[1], moon[0]) / radians_per_degree,
                             std::atan2(moon[2], std::hypot(moon[0], moon[1])) / radians_per_degree,
                             sidereal_time_at(jde, delta_t));
}

}  // namespace vantaris
