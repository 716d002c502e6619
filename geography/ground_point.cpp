#include "geography/ground_point.hpp"

#include <cmath>

#include "geography/constants.hpp"
#include "geography/degrees.hpp"

namespace vantaris {

namespace {

double sin_deg(double degrees) { return std::sin(degrees * radians_per_degree); }
double cos_deg(double degrees) { return std::cos(degrees * radians_per_degree); }

constexpr double polar_axis = 1.0 - earth_flattening;  // b / a
constexpr double inverse_polar_axis = 1.0 / polar_axis;

// Degrees rounded to the step, a tie away from zero; zero is +0. Dividing the
// whole number of steps gives the double nearest the decimal (23.269, not
// 23.269000000000002).
double rounded(double degrees) {
  const double steps = degrees * ground_point_steps_per_degree;
  double whole = nearest_whole(steps);
  if (std::fabs(steps - whole) == 0.5) {  // exact; a tie went to the even neighbour
    whole = steps + std::copysign(0.5, steps);
  }
  return whole / ground_point_steps_per_degree + 0.0;
}

// A longitude from a right ascension and the sidereal time, rounded, in (-180, 180].
double longitude_of(double right_ascension, double sidereal_time) {
  double longitude = within_half_turn(right_ascension - sidereal_time);  // [-180, 180]
  longitude = rounded(longitude);
  return longitude == -180.0 ? 180.0 : longitude;
}

// The ground point of a direction (x, y, z) of the sphere scaled to the
// ellipsoid's: z is the polar coordinate divided by 1 - f.
ground_point ground_point_of(double x, double y, double z, double sidereal_time) {
  const double equatorial = std::sqrt(x * x + y * y);
  ground_point point;
  // The ellipsoid's normal at (x, y, (1 - f) z) is (x, y, z / (1 - f)).
  point.latitude = rounded(atan2_degrees(z * inverse_polar_axis, equatorial));
  point.longitude =
      std::fabs(point.latitude) == 90.0 ? 0.0 : longitude_of(atan2_degrees(y, x), sidereal_time);
  return point;
}

}  // namespace

ground_point axis_ground_point(double right_ascension, double declination, double x, double y,
                               double sidereal_time) {
  const double sin_a = sin_deg(right_ascension);
  const double cos_a = cos_deg(right_ascension);
  const double sin_d = sin_deg(declination);
  const double cos_d = cos_deg(declination);
  // The fundamental plane's axes, equatorial: east, north, and the direction.
  const space_vector east = {-sin_a, cos_a, 0.0};
  const space_vector north = {-sin_d * cos_a, -sin_d * sin_a, cos_d};
  const space_vector along = {cos_d * cos_a, cos_d * sin_a, sin_d};
  const space_vector offset = {x * east.x + y * north.x, x * east.y + y * north.y,
                               x * east.z + y * north.z};
  return axis_ground_point(along, offset, sidereal_time);
}

ground_point axis_ground_point(const space_vector& direction, const space_vector& offset,
                               double sidereal_time) {
  // The line origin + t along, its polar coordinate scaled by 1 / (1 - f).
  const double origin[3] = {offset.x, offset.y, offset.z * inverse_polar_axis};
  const double along[3] = {direction.x, direction.y, direction.z * inverse_polar_axis};
  const double aa = along[0] * along[0] + along[1] * along[1] + along[2] * along[2];
  const double oa = origin[0] * along[0] + origin[1] * along[1] + origin[2] * along[2];
  const double oo = origin[0] * origin[0] + origin[1] * origin[1] + origin[2] * origin[2];

  // |origin + t along| = 1: t^2 aa + 2 t oa + oo - 1 = 0.
  const double discriminant = oa * oa - aa * (oo - 1.0);
  // The crossing toward the direction; when the line misses, its point
  // nearest the centre (the root taken as 0), and the sphere's below it.
  const double t = (-oa + std::sqrt(discriminant > 0.0 ? discriminant : 0.0)) / aa;
  return ground_point_of(origin[0] + t * along[0], origin[1] + t * along[1],
                         origin[2] + t * along[2], sidereal_time);
}

ground_point zenith_ground_point(double right_ascension, double declination, double sidereal_time) {
  ground_point point;
  point.latitude = rounded(declination);
  point.longitude =
      std::fabs(point.latitude) == 90.0 ? 0.0 : longitude_of(right_ascension, sidereal_time);
  return point;
}

ground_point zenith_ground_point(const space_vector& direction, double sidereal_time) {
  const double equatorial = std::sqrt(direction.x * direction.x + direction.y * direction.y);
  return zenith_ground_point(atan2_degrees(direction.y, direction.x),
                             atan2_degrees(direction.z, equatorial), sidereal_time);
}

}  // namespace vantaris
