#include "geography/sidereal_time.hpp"

#include <cmath>
#include <cstdint>

#include "geography/degrees.hpp"

namespace vantaris {

namespace {

constexpr double j2000 = 2451545.0;           // JD of 2000 January 1.5
constexpr double days_per_century = 36525.0;  // Julian century
constexpr double full_circle = 360.0;         // degrees

}  // namespace

double greenwich_mean_sidereal_angle(double jd_ut) {
  const double days = jd_ut - j2000;
  const double t = days * (1.0 / days_per_century);
  // 360.98564736629 d = 360 d + 0.98564736629 d; 360 d turns by the fraction of d.
  const double whole_days = static_cast<double>(static_cast<std::int64_t>(days));  // truncated
  const double day_fraction = days - whole_days;
  const double turning = 0.98564736629 * whole_days;
  // Less its nearest whole turns (exact), and the fraction's turn: within 541 degrees of 0.
  const double turned = turning - full_circle * nearest_whole(turning * (1.0 / full_circle)) +
                        360.98564736629 * day_fraction;
  return 280.46061837 + turned + 0.000387933 * t * t - t * t * t * (1.0 / 38710000.0);
}

double greenwich_mean_sidereal_time(double jd_ut) {
  const double angle = std::fmod(greenwich_mean_sidereal_angle(jd_ut), full_circle);
  const double turn = angle < 0.0 ? angle + full_circle : angle;
  return turn < full_circle ? turn : 0.0;  // a tiny negative angle would give 360 itself
}

}  // namespace vantaris
