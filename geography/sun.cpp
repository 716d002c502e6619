#include "geography/sun.hpp"

#include <cmath>

#include "geography/constants.hpp"
#include "geography/sine_cosine.hpp"

namespace vantaris {

namespace {

constexpr double j2000 = 2451545.0;           // JDE of 2000 January 1.5
constexpr double days_per_century = 36525.0;  // Julian century
constexpr double arcseconds_per_degree = 3600.0;

}  // namespace

sun_direction apparent_sun_direction(double jde) {
  const double t = (jde - j2000) * (1.0 / days_per_century);  // Julian centuries from J2000.0
  const double mean_longitude = 280.46646 + 36000.76983 * t + 0.0003032 * t * t;
  const double mean_anomaly = 357.52911 + 35999.05029 * t - 0.0001537 * t * t;
  const sine_cosine m = stepped_sine_cosine_of_degrees(mean_anomaly);
  const double sin_m = m.sine;
  const double cos_m = m.cosine;
  const double sin_2m = 2.0 * sin_m * cos_m;
  const double sin_3m = sin_m * (3.0 - 4.0 * sin_m * sin_m);
  const double centre = (1.914602 - 0.004817 * t - 0.000014 * t * t) * sin_m +
                        (0.019993 - 0.000101 * t) * sin_2m + 0.000289 * sin_3m;
  // The Moon's ascending node.
  const sine_cosine node = stepped_sine_cosine_of_degrees(125.04 - 1934.136 * t);
  // The true longitude less the mean one: within 2.2 degrees.
  const double rest = centre - 0.00569 - 0.00478 * node.sine;
  const double longitude = mean_longitude + rest;
  const double mean_obliquity = 23.0 + 26.0 / 60.0 +
                                (21.448 - 46.8150 * t - 0.00059 * t * t + 0.001813 * t * t * t) *
                                    (1.0 / arcseconds_per_degree);
  const double obliquity = mean_obliquity + 0.00256 * node.cosine;

  sun_direction sun;
  sun.longitude = longitude;
  sun.obliquity = obliquity;
  // The mean longitude's sines do not wait for the mean anomaly's.
  const sine_cosine of_longitude = sine_cosine_of_sum(
      stepped_sine_cosine_of_degrees(mean_longitude), small_sine_cosine_of_degrees(rest));
  // The obliquity stays within half a degree of 23.5 over -2000..4000.
  constexpr double near_obliquity = 23.5;
  constexpr sine_cosine of_near = sine_cosine_of_degrees(near_obliquity);
  const sine_cosine of_obliquity =
      sine_cosine_of_sum(of_near, small_sine_cosine_of_degrees(obliquity - near_obliquity));
  sun.sin_longitude = of_longitude.sine;
  sun.cos_longitude = of_longitude.cosine;
  sun.sin_obliquity = of_obliquity.sine;
  sun.cos_obliquity = of_obliquity.cosine;
  sun.direction = {sun.cos_longitude, sun.cos_obliquity * sun.sin_longitude,
                   sun.sin_obliquity * sun.sin_longitude};
  return sun;
}

sun_place apparent_sun(double jde) {
  const sun_direction sun = apparent_sun_direction(jde);
  sun_place place;
  place.longitude = sun.longitude;
  place.obliquity = sun.obliquity;
  place.right_ascension = std::atan2(sun.direction.y, sun.direction.x) / radians_per_degree;
  place.declination = std::asin(sun.direction.z) / radians_per_degree;
  return place;
}

}  // namespace vantaris
