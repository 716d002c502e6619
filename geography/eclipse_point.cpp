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

// The direction, in the fundamental plane of the Sun's direction or the
// antisolar one, from the centre toward the path's point of nearest
// approach, times scale: the path direction turned 90 degrees toward the
// north, centre x path. The path runs eastward along the ecliptic at the
// centre's longitude, tilted by relative_path_inclination (i) toward the
// ecliptic's north pole when the Moon goes north (cos F >= 0).
//
// The Sun's direction S, the ecliptic's eastward tangent T there and its pole
// P are orthonormal, S x T = P and S x P = -T. The path is cos i T + b P at
// the Sun and -cos i T + b P at the antisolar point (b = +-sin i), so centre x
// path is cos i P - b T, or cos i P + b T: a unit vector as it stands.
space_vector nearest_approach(const sun_direction& sun, bool antisolar, double arg_latitude,
                              double scale) {
  const double sin_l = sun.sin_longitude;
  const double cos_l = sun.cos_longitude;
  const double sin_e = sun.sin_obliquity;
  const double cos_e = sun.cos_obliquity;
  constexpr sine_cosine tilt = sine_cosine_of_degrees(relative_path_inclination);
  const double toward_pole = scale * tilt.cosine;
  const double north = std::fabs(within_half_turn(arg_latitude)) <= 90.0 ? tilt.sine : -tilt.sine;
  const double toward_tangent = scale * (antisolar ? north : -north);
  // Equatorial: T = (-sin l, cos l cos e, cos l sin e), P = (0, -sin e, cos e).
  return {toward_tangent * -sin_l, toward_tangent * cos_l * cos_e + toward_pole * -sin_e,
          toward_tangent * cos_l * sin_e + toward_pole * cos_e};
}

double sidereal_time_at(double jde, double delta_t) {
  return greenwich_mean_sidereal_angle(jde - delta_t * (1.0 / seconds_per_day));
}

}  // namespace

ground_point greatest_eclipse_point(double jde, double delta_t, double gamma, double arg_latitude) {
  const sun_direction sun = apparent_sun_direction(jde);
  const space_vector offset = nearest_approach(sun, false, arg_latitude, gamma);
  return axis_ground_point(sun.direction, offset, sidereal_time_at(jde, delta_t));
}

ground_point sublunar_point(double jde, double delta_t, double gamma, double arg_latitude) {
  const sun_direction sun = apparent_sun_direction(jde);
  // The antisolar point, the centre of the Earth's shadow.
  const space_vector centre = {-sun.direction.x, -sun.direction.y, -sun.direction.z};
  // The Moon: gamma Earth radii from the shadow's centre, seen from the
  // Earth, an angle o aside; its direction is centre + tan(o) aside.
  const sine_cosine offset = small_sine_cosine_of_degrees(gamma * moon_mean_parallax);
  const space_vector aside = nearest_approach(sun, true, arg_latitude, offset.sine / offset.cosine);
  const space_vector moon = {centre.x + aside.x, centre.y + aside.y, centre.z + aside.z};
  return zenith_ground_point(moon, sidereal_time_at(jde, delta_t));
}

}  // namespace vantaris
