#include "geography/ground_point.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>

#include "geography/constants.hpp"

namespace vantaris {
namespace {

constexpr double degree = std::numbers::pi / 180.0;

struct vector3 {
  double x, y, z;
};

double dot(const vector3& a, const vector3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// The fundamental plane's axes of a direction, equatorial.
struct plane_axes {
  vector3 east, north, along;
};

plane_axes axes_of(double right_ascension, double declination) {
  const double a = right_ascension * degree;
  const double d = declination * degree;
  return {{-std::sin(a), std::cos(a), 0.0},
          {-std::sin(d) * std::cos(a), -std::sin(d) * std::sin(a), std::cos(d)},
          {std::cos(d) * std::cos(a), std::cos(d) * std::sin(a), std::sin(d)}};
}

// The ground point back in space, equatorial, Earth equatorial radii (the
// textbook geodetic formulae, independent of the code under test), and its
// ellipsoid normal.
struct surface {
  vector3 place, normal;
};

surface surface_of(const ground_point& point, double sidereal_time) {
  const double f = earth_flattening;
  const double e2 = f * (2.0 - f);
  const double phi = point.latitude * degree;
  const double lambda = (point.longitude + sidereal_time) * degree;
  const double n = 1.0 / std::sqrt(1.0 - e2 * std::sin(phi) * std::sin(phi));
  return {{n * std::cos(phi) * std::cos(lambda), n * std::cos(phi) * std::sin(lambda),
           n * (1.0 - e2) * std::sin(phi)},
          {std::cos(phi) * std::cos(lambda), std::cos(phi) * std::sin(lambda), std::sin(phi)}};
}

// 0.001 degrees of rounding is 1.7e-5 radians.
constexpr double rounding_radii = 5e-5;

struct axis_case {
  double right_ascension, declination, x, y, sidereal_time;
};

std::string name_of(const axis_case& c) {
  return (testing::Message() << c.right_ascension << ", " << c.declination << ", " << c.x << ", "
                             << c.y)
      .GetString();
}

// A case's ground point back in space, and the case's plane axes.
struct located {
  surface at;
  plane_axes axes;
};

located locate(const axis_case& c) {
  const ground_point point =
      axis_ground_point(c.right_ascension, c.declination, c.x, c.y, c.sidereal_time);
  return {surface_of(point, c.sidereal_time), axes_of(c.right_ascension, c.declination)};
}

// Axes that meet the Earth: the point lies on the line, on the near side.
TEST(AxisGroundPoint, MeetsTheLineOnTheSideOfTheDirection) {
  constexpr axis_case cases[] = {
      {0.0, 0.0, 0.0, 0.0, 0.0},        {37.0, 23.4, 0.3, -0.5, 211.0},
      {-120.0, -23.4, -0.7, 0.6, 15.5}, {250.0, 10.0, 0.05, 0.99, 300.0},
      {90.0, 23.44, 0.0, -0.996, 42.0}, {180.0, -5.0, 0.9, 0.3, 359.9},
      {10.0, 89.0, 0.2, 0.2, 0.0},      {300.0, -60.0, -0.4, -0.8, 100.0},
  };
  for (const axis_case& c : cases) {
    SCOPED_TRACE(name_of(c));
    const located l = locate(c);
    EXPECT_NEAR(dot(l.at.place, l.axes.east), c.x, rounding_radii);
    EXPECT_NEAR(dot(l.at.place, l.axes.north), c.y, rounding_radii);
    EXPECT_GT(dot(l.at.place, l.axes.along), 0.0);
  }
}

// Axes that miss: the point has the direction in its horizon, and lies on the
// side of the line.
TEST(AxisGroundPoint, OnTheLimbBelowTheLineWhenItMisses) {
  constexpr axis_case cases[] = {
      {0.0, 0.0, 0.0, 1.2, 0.0},         {37.0, 23.4, 1.0, 0.5, 211.0},
      {-120.0, -23.4, -1.3, -0.6, 15.5}, {90.0, 23.44, 0.0, -1.001, 42.0},
      {270.0, -23.44, 0.1, 1.54, 180.0}, {10.0, 5.0, -1.5, 0.01, 0.0},
  };
  for (const axis_case& c : cases) {
    SCOPED_TRACE(name_of(c));
    const located l = locate(c);
    EXPECT_NEAR(dot(l.at.normal, l.axes.along), 0.0, rounding_radii);
    const double east = dot(l.at.place, l.axes.east);
    const double north = dot(l.at.place, l.axes.north);
    EXPECT_NEAR(east * c.y - north * c.x, 0.0, 2.0 * rounding_radii);
    EXPECT_GT(east * c.x + north * c.y, 0.0);
  }
}

struct exact_case {
  double right_ascension, declination, x, y, sidereal_time;
  double latitude, longitude;
};

// Points that are known exactly: the sub-solar point, the poles (longitude 0),
// the limb at the equator, and longitudes at the wrap (-180 is given as 180).
TEST(AxisGroundPoint, KnownPoints) {
  constexpr exact_case cases[] = {
      {0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0},         {75.0, 0.0, 0.0, 0.0, 30.0, 0.0, 45.0},
      {0.0, 90.0, 0.0, 0.0, 123.0, 90.0, 0.0},     {33.0, -90.0, 0.0, 0.0, 0.0, -90.0, 0.0},
      {0.0, 0.0, 0.0, 1.5, 0.0, 90.0, 0.0},        {0.0, 0.0, 0.0, -1.0001, 77.0, -90.0, 0.0},
      {0.0, 0.0, 2.0, 0.0, 0.0, 0.0, 90.0},        {0.0, 0.0, -2.0, 0.0, 0.0, 0.0, -90.0},
      {180.0, 0.0, 0.0, 0.0, 0.0, 0.0, 180.0},     {0.0, 0.0, 0.0, 0.0, 180.0, 0.0, 180.0},
      {-179.9996, 0.0, 0.0, 0.0, 0.0, 0.0, 180.0}, {179.9994, 0.0, 0.0, 0.0, 0.0, 0.0, 179.999},
      {190.0, 0.0, 0.0, 0.0, 0.0, 0.0, -170.0},    {10.0, 0.0, 0.0, 0.0, 370.0, 0.0, 0.0},
      {-10.0, 0.0, 0.0, 0.0, 355.0, 0.0, -5.0},
  };
  for (const exact_case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.right_ascension << ", " << c.declination << ", " << c.x
                                    << ", " << c.y << ", " << c.sidereal_time);
    const ground_point point =
        axis_ground_point(c.right_ascension, c.declination, c.x, c.y, c.sidereal_time);
    EXPECT_NEAR(point.latitude, c.latitude, 1e-9);
    EXPECT_NEAR(point.longitude, c.longitude, 1e-9);
    EXPECT_EQ(std::signbit(point.longitude), std::signbit(c.longitude));  // no -0
  }
}

// The flattening: the line through the centre at declination 45 meets the
// ellipsoid at geocentric latitude 45, geodetic atan(1 / (1 - f)^2).
TEST(AxisGroundPoint, LatitudeIsGeodetic) {
  const double geodetic =
      std::atan(1.0 / ((1.0 - earth_flattening) * (1.0 - earth_flattening))) / degree;
  EXPECT_NEAR(geodetic, 45.192, 0.001);
  EXPECT_NEAR(axis_ground_point(0.0, 45.0, 0.0, 0.0, 0.0).latitude, geodetic, 0.0005);
  EXPECT_NEAR(axis_ground_point(0.0, -45.0, 0.0, 0.0, 0.0).latitude, -geodetic, 0.0005);
}

TEST(ZenithGroundPoint, KnownPoints) {
  constexpr exact_case cases[] = {
      {100.0, -30.0, 0.0, 0.0, 50.0, -30.0, 50.0},
      {0.0, 90.0, 0.0, 0.0, 10.0, 90.0, 0.0},
      {0.0, 0.0, 0.0, 0.0, 180.0, 0.0, 180.0},
      {0.0, 0.0, 0.0, 0.0, 180.0004, 0.0, 180.0},
      {0.0, 12.3456, 0.0, 0.0, 180.0006, 12.346, 179.999},
      {-0.0004, -0.0004, 0.0, 0.0, 0.0, 0.0, 0.0},
      // Halfway between two steps, exactly: away from zero.
      {10.0625, 45.0625, 0.0, 0.0, 0.0, 45.063, 10.063},
      {-0.5625, -0.5625, 0.0, 0.0, 0.0, -0.563, -0.563},
  };
  for (const exact_case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << c.right_ascension << ", " << c.declination << ", " << c.sidereal_time);
    const ground_point point =
        zenith_ground_point(c.right_ascension, c.declination, c.sidereal_time);
    EXPECT_NEAR(point.latitude, c.latitude, 1e-9);
    EXPECT_NEAR(point.longitude, c.longitude, 1e-9);
    EXPECT_EQ(std::signbit(point.latitude), std::signbit(c.latitude));  // no -0
    EXPECT_EQ(std::signbit(point.longitude), std::signbit(c.longitude));
  }
}

}  // namespace
}  // namespace vantaris
