#include "geography/sun.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "geography/sidereal_time.hpp"

namespace vantaris {
namespace {

// The difference of two angles, degrees in [-180, 180].
double turn_difference(double a, double b) { return std::remainder(a - b, 360.0); }

// Meeus, Astronomical Algorithms, example 25.a: 1992 October 13.0 TD.
TEST(ApparentSun, MeeusExample) {
  const sun_place sun = apparent_sun(2448908.5);
  EXPECT_NEAR(turn_difference(sun.longitude, 199.90895), 0.0, 2e-5);
  EXPECT_NEAR(sun.obliquity, 23.43999, 2e-5);
  EXPECT_NEAR(sun.right_ascension, 198.38083 - 360.0, 2e-5);  // 13h 13m 31.4s
  EXPECT_NEAR(sun.declination, -7.78507, 2e-5);
}

// The solstices and equinoxes of 2024 (TD: the UT of the almanac plus 69 s): the Sun on the
// equator, at its extreme declinations, and right ascension 0 at the March
// equinox.
TEST(ApparentSun, SeasonsOf2024) {
  struct season {
    double jde;
    double declination;
    double right_ascension;
  };
  constexpr season seasons[] = {
      {2460389.6300, 0.0, 0.0},        // March 20, 03:06 UT
      {2460482.3696, 23.436, 90.0},    // June 20, 20:51 UT
      {2460576.0314, 0.0, 180.0},      // September 22, 12:44 UT
      {2460665.8904, -23.436, -90.0},  // December 21, 09:21 UT
  };
  for (const season& s : seasons) {
    SCOPED_TRACE(s.jde);
    const sun_place sun = apparent_sun(s.jde);
    EXPECT_NEAR(sun.declination, s.declination, 0.01);
    EXPECT_NEAR(turn_difference(sun.right_ascension, s.right_ascension), 0.0, 0.01);
  }
}

// Meeus, examples 12.a and 12.b; and a day 2.2 million days before J2000.0,
// whose angle is that of the formula in long arithmetic.
TEST(GreenwichMeanSiderealTime, MeeusExamplesAndFarFromTheEpoch) {
  EXPECT_NEAR(greenwich_mean_sidereal_time(2446895.5), 197.693195, 1e-6);
  EXPECT_NEAR(greenwich_mean_sidereal_time(2446896.30625), 128.7378734, 1e-6);
  // 280.46061837 + 360.98564736629 * -2200000.25 + 0.000387933 T^2 - T^3 / 38710000,
  // T = -2200000.25 / 36525, reduced to [0, 360).
  EXPECT_NEAR(greenwich_mean_sidereal_time(251544.75), 47.4214272, 1e-6);
}

TEST(GreenwichMeanSiderealTime, StaysInOneTurn) {
  for (int step = 0; step < 2250; ++step) {
    const double jd = 990000.25 + 977.123 * step;
    const double angle = greenwich_mean_sidereal_time(jd);
    ASSERT_GE(angle, 0.0) << jd;
    ASSERT_LT(angle, 360.0) << jd;
  }
}

}  // namespace
}  // namespace vantaris
