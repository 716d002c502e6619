#include "geography/eclipse_point.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <numbers>
#include <optional>
#include <string>

#include "canon/candidates.hpp"
#include "geography/constants.hpp"
#include "geography/sidereal_time.hpp"
#include "geography/sun.hpp"
#include "lunar/eclipse.hpp"
#include "lunar/span.hpp"
#include "lunar/syzygy.hpp"
#include "support/sha256.hpp"
#include "timescale/delta_t.hpp"

namespace vantaris {
namespace {

constexpr double degree = std::numbers::pi / 180.0;

// Great-circle distance, degrees.
double distance(const ground_point& a, double latitude, double longitude) {
  const double p1 = a.latitude * degree;
  const double p2 = latitude * degree;
  const double h = std::pow(std::sin((p2 - p1) / 2.0), 2.0) +
                   std::cos(p1) * std::cos(p2) *
                       std::pow(std::sin((longitude - a.longitude) * degree / 2.0), 2.0);
  return 2.0 * std::asin(std::sqrt(h)) / degree;
}

struct canon_eclipse {
  double jde, delta_t, gamma, arg_latitude;
};

canon_eclipse canon_eclipse_of(std::int32_t k, std::int16_t phase) {
  syzygy_elements elements;
  compute_syzygy(k, phase, elements);
  return {elements.jde, delta_t(elements.jde), elements.gamma, elements.arg_latitude};
}

struct known_point {
  const char* eclipse;
  std::int32_t k;
  double latitude, longitude;
  double within;  // degrees
};

// NASA's published points of greatest eclipse. The canon's UT of 2006-03-29
// and 2024-04-08 is 2.7 minutes late, 0.7 degrees of longitude; of the other
// two it is within half a minute.
TEST(GreatestEclipsePoint, NasasPublishedPoints) {
  constexpr known_point points[] = {
      {"1999-08-11", 1232, 45.1, 24.3, 0.1},
      {"2006-03-29", 1314, 23.17, 16.78, 0.8},
      {"2017-08-21", 1455, 36.95, -87.6, 0.1},
      {"2024-04-08", 1537, 25.3, -104.1, 0.8},
  };
  for (const known_point& p : points) {
    SCOPED_TRACE(p.eclipse);
    const canon_eclipse e = canon_eclipse_of(p.k, 0);
    const ground_point point = greatest_eclipse_point(e.jde, e.delta_t, e.gamma, e.arg_latitude);
    EXPECT_LT(distance(point, p.latitude, p.longitude), p.within);
  }
}

// Total lunar eclipses: the point with the Moon in the zenith at the peak, as
// astronomy-engine 2.1.19 gives it (tools/accuracy/ae_ground_points.csv).
// The canon's instants are 1 to 3 minutes late, up to 0.7 degrees.
TEST(SublunarPoint, AgainstTheIndependentLibrary) {
  constexpr known_point points[] = {
      {"2000-01-21", 1237, 19.760, -68.135, 0.8},
      {"2022-11-08", 1519, 16.854, -168.945, 0.2},
      {"2025-03-14", 1548, 2.682, -102.234, 0.8},
      {"2025-09-07", 1554, -6.003, 86.671, 0.8},
  };
  for (const known_point& p : points) {
    SCOPED_TRACE(p.eclipse);
    const canon_eclipse e = canon_eclipse_of(p.k, 2);
    const ground_point point = sublunar_point(e.jde, e.delta_t, e.gamma, e.arg_latitude);
    EXPECT_LT(distance(point, p.latitude, p.longitude), p.within);
  }
}

struct given_instant {
  const char* eclipse;
  bool solar;
  double jde, delta_t, gamma, arg_latitude;
  double latitude, longitude;
  double within;  // degrees
};

// The geometry alone: fed another's instant, Delta T and gamma (and the
// canon's F), the point is theirs. Solar: NASA's TD, Delta T, gamma and
// published point; lunar: astronomy-engine's peak, Delta T, gamma and the
// Moon's zenith point there.
TEST(EclipsePoints, GeometryAloneGivesTheirPoints) {
  constexpr given_instant instants[] = {
      {"2006-03-29", true, 2453823.925266, 65.1, 0.3843, 2.3400, 23.17, 16.78, 0.05},
      {"2017-08-21", true, 2457987.268519, 70.3, 0.4367, 6.8810, 36.95, -87.6, 0.05},
      {"2024-04-08", true, 2460409.262836, 74.0, 0.3431, 1.8623, 25.3, -104.1, 0.05},
      {"2000-01-21", false, 2451564.697582, 63.9, -0.2956, 356.0465, 19.760, -68.135, 0.12},
      {"2024-03-25", false, 2460394.801433, 74.0, 1.0609, 166.5270, -1.202, -106.278, 0.12},
      {"2024-09-18", false, 2460571.614879, 74.3, -0.9791, 350.5500, -2.591, -42.041, 0.12},
  };
  for (const given_instant& g : instants) {
    SCOPED_TRACE(g.eclipse);
    const ground_point point =
        g.solar ? greatest_eclipse_point(g.jde, g.delta_t, g.gamma, g.arg_latitude)
                : sublunar_point(g.jde, g.delta_t, g.gamma, g.arg_latitude);
    EXPECT_LT(distance(point, g.latitude, g.longitude), g.within);
  }
}

// With gamma 0 the axis passes through the centre: the solar point is below
// the Sun, the lunar one opposite it; gamma moves both to the north when
// positive.
TEST(EclipsePoints, GammaZeroIsBelowTheSunOrOppositeIt) {
  const double f = 1.0 - earth_flattening;
  for (const double jde : {2451401.96, 2453823.93, 2460409.26, 1000000.0, 3100000.0}) {
    SCOPED_TRACE(jde);
    const sun_place sun = apparent_sun(jde);
    const double sidereal = greenwich_mean_sidereal_time(jde - 60.0 / 86400.0);
    const double below = std::remainder(sun.right_ascension - sidereal, 360.0);
    const ground_point solar = greatest_eclipse_point(jde, 60.0, 0.0, 5.0);
    EXPECT_NEAR(solar.latitude, std::atan(std::tan(sun.declination * degree) / (f * f)) / degree,
                0.0006);
    EXPECT_NEAR(std::remainder(solar.longitude - below, 360.0), 0.0, 0.0006);
    const ground_point lunar = sublunar_point(jde, 60.0, 0.0, 185.0);
    EXPECT_NEAR(lunar.latitude, -sun.declination, 0.0006);
    EXPECT_NEAR(std::remainder(lunar.longitude - below - 180.0, 360.0), 0.0, 0.0006);
    EXPECT_GT(greatest_eclipse_point(jde, 60.0, 0.3, 5.0).latitude, solar.latitude);
    EXPECT_GT(sublunar_point(jde, 60.0, 0.3, 185.0).latitude, lunar.latitude);
  }
}

// gamma swept across the Earth and past its limb, near both nodes: the point
// moves steadily, with no jump to the far side where the axis leaves the
// Earth, and past the limb the Sun is on the horizon.
TEST(GreatestEclipsePoint, SteadyAcrossTheLimb) {
  for (const double arg_latitude : {8.0, 172.0}) {
    SCOPED_TRACE(arg_latitude);
    ground_point last = greatest_eclipse_point(2460409.26, 74.0, -1.55, arg_latitude);
    for (int step = 1; step <= 3100; ++step) {
      const double gamma = -1.55 + 0.001 * step;
      const ground_point point = greatest_eclipse_point(2460409.26, 74.0, gamma, arg_latitude);
      ASSERT_LT(distance(point, last.latitude, last.longitude), 3.0) << gamma;
      last = point;
    }
  }
}

// The points of every eclipse of -2000..4000, to the 0.001 degrees they are
// rounded to, the same on every build: their SHA-256, frozen.
TEST(EclipsePoints, FullSpanIsFrozen) {
  std::string text;
  walk_candidates(
      span_of_years(earliest_year, latest_year), [] {},
      [&](const syzygy_elements& elements, const event_time& event) {
        std::optional<ground_point> point;
        if (elements.phase == 0) {
          if (const auto eclipse = solar_eclipse_of(elements)) {
            point = greatest_eclipse_point(event.jde, event.delta_t, eclipse->gamma,
                                           elements.arg_latitude);
          }
        } else if (const auto eclipse = lunar_eclipse_of(elements)) {
          point = sublunar_point(event.jde, event.delta_t, eclipse->gamma, elements.arg_latitude);
        }
        if (point) {
          char line[40];
          std::snprintf(line, sizeof line, "%.3f %.3f\n", point->latitude, point->longitude);
          text += line;
        }
      });
  EXPECT_EQ(test::sha256_hex(text),
            "6a2a071765c2f8151c54ea3d3b3e776d231c85a287378cc991b8ea2b06c10f34");
}

}  // namespace
}  // namespace vantaris
