// Where on the Earth: the entries' latitude and longitude, against NASA's
// published points and over the whole canon.
#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "api/entry_at.hpp"
#include "determinism/ground_points.hpp"
#include "support/sha256.hpp"
#include "vantaris/canon.hpp"

namespace {

using vantaris::test::entry_at;

constexpr double degree = 3.14159265358979323846 / 180.0;

// Great-circle distance between two points, degrees.
double distance(double latitude1, double longitude1, double latitude2, double longitude2) {
  const double h = std::pow(std::sin((latitude2 - latitude1) * degree / 2.0), 2.0) +
                   std::cos(latitude1 * degree) * std::cos(latitude2 * degree) *
                       std::pow(std::sin((longitude2 - longitude1) * degree / 2.0), 2.0);
  return 2.0 * std::asin(std::sqrt(h)) / degree;
}

struct known_point {
  const char* eclipse;
  int year;
  double lunation;
  double latitude, longitude;  // the room's point for the canon's instant, exactly
  double published_latitude, published_longitude;
  double within;  // degrees from the published point
};

// Solar: NASA's points of greatest eclipse. The canon's UT of 2006-03-29 and
// 2024-04-08 is 2.7 minutes late, 0.7 degrees of longitude. Lunar: the point
// with the Moon in the zenith as astronomy-engine 2.1.19 gives it
// (tools/accuracy/ae_ground_points.csv); the canon's instants 1 to 3 minutes
// late. The exact points are greatest_eclipse_point's and sublunar_point's
// (tests/geography/eclipse_point_test.cpp holds the room to the same
// published points).
const known_point solar_points[] = {
    {"2024-04-08", 2024, 1537.0, 25.430, -104.848, 25.3, -104.1, 0.8},
    {"2017-08-21", 2017, 1455.0, 36.975, -87.620, 36.95, -87.6, 0.1},
    {"2006-03-29", 2006, 1314.0, 23.269, 16.030, 23.17, 16.78, 0.8},
};
const known_point lunar_points[] = {
    {"2000-01-21", 2000, 1237.5, 19.777, -68.682, 19.760, -68.135, 0.8},
    {"2025-03-14", 2025, 1548.5, 2.692, -102.760, 2.682, -102.234, 0.8},
};

// Each point as the list gives it, and as the searches from a day before and
// a day after give it, the same.
template <typename Entry, std::size_t count>
void expect_points(const known_point (&points)[count], std::vector<Entry> (*canon_of)(int, int),
                   std::optional<Entry> (*next)(double), std::optional<Entry> (*previous)(double)) {
  for (const known_point& p : points) {
    SCOPED_TRACE(p.eclipse);
    const Entry entry = entry_at(canon_of(p.year, p.year), p.lunation);
    EXPECT_EQ(entry.latitude, p.latitude);
    EXPECT_EQ(entry.longitude, p.longitude);
    EXPECT_LT(
        distance(entry.latitude, entry.longitude, p.published_latitude, p.published_longitude),
        p.within);
    for (const std::optional<Entry>& found :
         {next(entry.jd_ut() - 1.0), previous(entry.jd_ut() + 1.0)}) {
      ASSERT_TRUE(found);
      EXPECT_EQ(found->latitude, entry.latitude);
      EXPECT_EQ(found->longitude, entry.longitude);
    }
  }
}

TEST(LibraryPositions, PublishedPoints) {
  expect_points(solar_points, &vantaris::solar_canon, &vantaris::next_solar_eclipse,
                &vantaris::previous_solar_eclipse);
  expect_points(lunar_points, &vantaris::lunar_canon, &vantaris::next_lunar_eclipse,
                &vantaris::previous_lunar_eclipse);
}

// How far east of the point below the Sun a longitude lies, in (-180, 180]
// degrees, the Sun taken at the mean sun's place: 180 degrees less 15 per hour
// of the entry's UT.
double east_of_mean_sun(const vantaris::canon_entry& e) {
  const double hours = std::fmod(e.jd_ut() + 0.5, 1.0) * 24.0;
  return std::remainder(e.longitude - (180.0 - 15.0 * hours), 360.0);
}

// Every entry of the canon: latitude and longitude in their ranges, in steps
// of 0.001 degrees; and placed by the entry's own UT. The Moon in the zenith
// is opposite the Sun within the equation of time (up to 4.5 degrees) and
// gamma times the Moon's parallax (1.5 degrees); the solar point of an
// eclipse with |gamma| < 0.3 lies within asin(0.3), 17.5 degrees, of the
// point below the Sun, at most 12.9 degrees east or west over the canon.
// Dynamical time taken for UT would be 12.8 hours, 192 degrees, off at -2000.
TEST(LibraryPositions, EveryEntryPlacedByItsOwnInstant) {
  const vantaris::eclipse_canon canon = vantaris::canon(-2000, 4000);
  const auto in_range = [](const vantaris::canon_entry& e) {
    return e.latitude >= -90.0 && e.latitude <= 90.0 && e.longitude > -180.0 &&
           e.longitude <= 180.0 &&
           std::abs(e.latitude * 1000.0 - std::round(e.latitude * 1000.0)) < 1e-6 &&
           std::abs(e.longitude * 1000.0 - std::round(e.longitude * 1000.0)) < 1e-6;
  };
  for (const vantaris::solar_canon_entry& e : canon.solar) {
    ASSERT_TRUE(in_range(e)) << e.line() << ' ' << e.latitude << ' ' << e.longitude;
    if (std::abs(e.gamma) < 0.3) {
      ASSERT_LT(std::abs(east_of_mean_sun(e)), 15.0) << e.line() << ' ' << e.longitude;
    }
  }
  for (const vantaris::lunar_canon_entry& e : canon.lunar) {
    ASSERT_TRUE(in_range(e)) << e.line() << ' ' << e.latitude << ' ' << e.longitude;
    ASSERT_LT(std::abs(std::remainder(east_of_mean_sun(e) - 180.0, 360.0)), 6.0)
        << e.line() << ' ' << e.longitude;
    // The obliquity, 24 degrees at most over the canon, and the Moon's latitude.
    ASSERT_LT(std::abs(e.latitude), 26.0) << e.line();
  }
}

// Every point of the full span as tools/determinism/ground_points.cpp prints
// it, held by its SHA-256 in tests/data/frozen_points.sha256: no change moves
// a point unnoticed, and tools/check_determinism.sh holds each build to it.
TEST(LibraryPositions, EveryPointOfTheFullSpanAsFrozen) {
  const std::string text = vantaris::determinism::ground_points_text(vantaris::canon(-2000, 4000));
  EXPECT_EQ(vantaris::test::sha256_hex(text), VANTARIS_FULL_SPAN_POINTS_SHA256);
}

}  // namespace
