#include "geography/degrees.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>

namespace vantaris {
namespace {

// The same double, bit for bit.
bool same_bits(double a, double b) {
  return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

// The next of a sequence of doubles in [0, 1), the same on every run.
double next_unit(std::uint64_t& state) {
  state = state * 6364136223846793005U + 1442695040888963407U;
  return static_cast<double>(state >> 11) / 9007199254740992.0;
}

// Angles of every size the points meet, and the ties and turns between them:
// the reduction gives the maths library's remainder to the last bit, a zero
// as +0.
TEST(Degrees, WithinHalfTurnIsRemainder) {
  const auto check = [](double x) {
    const double remainder = std::remainder(x, 360.0);
    ASSERT_TRUE(same_bits(within_half_turn(x), remainder == 0.0 ? 0.0 : remainder)) << x;
  };
  for (int n = -5000; n <= 5000; ++n) {
    const double turns = 360.0 * n;
    for (const double at : {turns, turns + 180.0, turns - 180.0}) {
      check(at);
      check(std::nextafter(at, -1e300));
      check(std::nextafter(at, 1e300));
    }
  }
  std::uint64_t state = 1;
  for (int step = 0; step < 200000; ++step) {
    const double unit = next_unit(state);
    check((unit - 0.5) * std::ldexp(1.0, step % 43));
  }
}

TEST(Degrees, NearestWholeTakesTiesToTheEvenNumber) {
  EXPECT_EQ(nearest_whole(2.5), 2.0);
  EXPECT_EQ(nearest_whole(3.5), 4.0);
  EXPECT_EQ(nearest_whole(-2.5), -2.0);
  EXPECT_EQ(nearest_whole(2.4999999999999996), 2.0);
  EXPECT_EQ(nearest_whole(-1234567.75), -1234568.0);
}

// Every direction around the circle, near the octants' borders and the
// table's steps too, of any length: the maths library's angle, in degrees.
TEST(Degrees, Atan2DegreesIsTheMathsLibrarysAngle) {
  constexpr double degree = 3.141592653589793 / 180.0;
  std::uint64_t state = 7;
  for (int step = 0; step < 400000; ++step) {
    const double unit = next_unit(state);
    const double scale = std::ldexp(1.0, step % 61 - 30);
    // Half the angles random, half near a multiple of atan(1 / 16) or 45 degrees.
    const double angle = step % 2 == 0 ? (unit - 0.5) * 360.0
                                       : 45.0 * (step % 9 - 4) + 3.576334374997351 * (step % 17) +
                                             (unit - 0.5) * 1e-9;
    const double y = scale * std::sin(angle * degree);
    const double x = scale * std::cos(angle * degree);
    ASSERT_NEAR(atan2_degrees(y, x), std::atan2(y, x) / degree, 6e-14) << y << ", " << x;
  }
  for (const double y : {0.0, 1.0, -1.0}) {
    for (const double x : {1.0, -1.0, 0.0}) {
      if (y != 0.0 || x != 0.0) {
        EXPECT_NEAR(atan2_degrees(y, x), std::atan2(y, x) / degree, 1e-14) << y << ", " << x;
      }
    }
  }
  EXPECT_EQ(atan2_degrees(1.0, 1.0), 45.0);
  EXPECT_EQ(atan2_degrees(-1.0, -1.0), -135.0);
  EXPECT_EQ(atan2_degrees(0.0, 0.0), 0.0);
}

}  // namespace
}  // namespace vantaris
