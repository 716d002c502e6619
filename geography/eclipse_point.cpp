#include "geography/eclipse_point.hpp"

#include <cmath>

#include "geography/constants.hpp"
#include "geography/degrees.hpp"
#include "geography/sidereal_time.hpp"
#include "geography/sine_cosine.hpp"
#include "geography/sun.hpp"

namespace vantaris {

namespace {

constexpr double seconds_per_day = 86400.0;

space_vector cross(const space_vector& a, const space_vector& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// The direction, in the fundamental plane of centre (the Sun's direction, or
// the antisolar one), from the centre toward the path's point of nearest
// approach, times scale: the path direction turned 90 degrees toward the
// north, centre x path. The path runs eastward along the ecliptic at the
// centre's longitude, tilted by relative_path_inclination toward the
// ecliptic's north pole when the Moon goes north (cos F >= 0).
space_vector nearest_approach(const sun_direction& sun, const space_vector& centre, bool antisolar,
                              double arg_latitude, double scale) {
  const double sin_l = sun.sin_longitude;
  const double cos_l = sun.cos_longitude;
  const double sin_e = sun.sin_obliquity;
  const double cos_e = sun.cos_obliquity;
  // At the antisolar point the ecliptic's eastward tangent is the Sun's reversed.
  constexpr sine_cosine tilt = sine_cosine_of_degrees(relative_path_inclination);
  const double along = antisolar ? -tilt.cosine : tilt.cosine;
  const double across = std::fabs(within_half_turn(arg_latitude)) <= 90.0 ? tilt.sine : -tilt.sine;
  // Equatorial: the ecliptic's eastward tangent at the Sun, and its pole.
  const space_vector path = {along * -sin_l, along * cos_l * cos_e + across * -sin_e,
                             along * cos_l * sin_e + across * cos_e};
  const space_vector toward = cross(centre, path);
  const double factor =
      scale / std::sqrt(toward.x * toward.x + toward.y * toward.y + toward.z * toward.z);
  return {toward.x * factor, toward.y * factor, toward.z * factor};
}

double sidereal_time_at(double jde, double delta_t) {
  return greenwich_mean_sidereal_time(jde - delta_t * (1.0 / seconds_per_day));
}

}  // namespace

ground_point greatest_eclipse_point(double jde, double delta_t, double gamma, double arg_latitude) {
  const sun_direction sun = apparent_sun_direction(jde);
  const space_vector offset = nearest_approach(sun, sun.direction, false, arg_latitude, gamma);
  return axis_ground_point(sun.direction, offset, sidereal_time_at(jde, delta_t));
}

ground_point sublunar_point(double jde, double delta_t, double gamma, double arg_latitude) {
  const sun_direction sun = apparent_sun_direction(jde);
  // The antisolar point, the centre of the Earth's shadow.
  const space_vector centre = {-sun.direction.x, -sun.direction.y, -sun.direction.z};
  // The Moon: gamma Earth radii from the shadow's centre, seen from the
  // Earth, an angle o aside; its direction is centre + tan(o) aside.
  const sine_cosine offset = small_sine_cosine_of_degrees(gamma * moon_mean_parallax);
  const space_vector aside =
      nearest_approach(sun, centre, true, arg_latitude, offset.sine / offset.cosine);
  const space_vector moon = {centre.x + aside.x, centre.y + aside.y, centre.z + aside.z};
  return zenith_ground_point(moon, sidereal_time_at(jde, delta_t));
}

}  // namespace vantaris
