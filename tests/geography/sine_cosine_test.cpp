#include "geography/sine_cosine.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace vantaris {
namespace {

constexpr double degree = std::numbers::pi / 180.0;

// The quarter turns and the angles between them exactly, whatever the number
// of whole turns.
TEST(SineCosineOfDegrees, QuarterTurnsExactly) {
  for (const double turns : {0.0, 1.0, -1.0, 1000.0, -4000.0}) {
    SCOPED_TRACE(turns);
    const double at = 360.0 * turns;
    EXPECT_EQ(sine_cosine_of_degrees(at).sine, 0.0);
    EXPECT_EQ(sine_cosine_of_degrees(at).cosine, 1.0);
    EXPECT_EQ(sine_cosine_of_degrees(at + 90.0).sine, 1.0);
    EXPECT_EQ(sine_cosine_of_degrees(at + 90.0).cosine, 0.0);
    EXPECT_EQ(sine_cosine_of_degrees(at + 180.0).sine, 0.0);
    EXPECT_EQ(sine_cosine_of_degrees(at + 180.0).cosine, -1.0);
    EXPECT_EQ(sine_cosine_of_degrees(at - 90.0).sine, -1.0);
    EXPECT_EQ(sine_cosine_of_degrees(at - 90.0).cosine, 0.0);
    EXPECT_NEAR(sine_cosine_of_degrees(at + 30.0).sine, 0.5, 2e-16);
    EXPECT_NEAR(sine_cosine_of_degrees(at - 60.0).cosine, 0.5, 2e-16);
  }
}

// of(angle) against the maths library's, the angle reduced to one turn first
// so that both are given the same angle, over the Sun's and the node's angles
// of -2000..4000 (up to 1.5 million degrees).
void expect_the_maths_librarys(sine_cosine (*of)(double), double within) {
  for (int step = 0; step < 300000; ++step) {
    const double angle = -1.5e6 + 10.000123 * step;
    const double in_turn = std::remainder(angle, 360.0);
    const sine_cosine both = of(angle);
    ASSERT_NEAR(both.sine, std::sin(in_turn * degree), within) << angle;
    ASSERT_NEAR(both.cosine, std::cos(in_turn * degree), within) << angle;
  }
}

TEST(SineCosineOfDegrees, AgreesWithTheMathsLibrary) {
  expect_the_maths_librarys(&sine_cosine_of_degrees, 4e-16);
}

// The stepped sines and cosines: the quarter turns and the 64ths exactly as
// sine_cosine_of_degrees gives them, and the maths library's values over the
// Sun's and the node's angles.
TEST(SteppedSineCosineOfDegrees, StepsAndQuarterTurns) {
  for (const double turns : {0.0, 1.0, -1.0, 1000.0, -4000.0}) {
    SCOPED_TRACE(turns);
    for (int step = -64; step <= 64; ++step) {
      const double at = 360.0 * turns + 5.625 * step;
      const sine_cosine stepped = stepped_sine_cosine_of_degrees(at);
      const sine_cosine reference = sine_cosine_of_degrees(5.625 * step);
      ASSERT_EQ(stepped.sine, reference.sine) << step;
      ASSERT_EQ(stepped.cosine, reference.cosine) << step;
    }
    EXPECT_EQ(stepped_sine_cosine_of_degrees(360.0 * turns + 90.0).sine, 1.0);
    EXPECT_EQ(stepped_sine_cosine_of_degrees(360.0 * turns + 180.0).cosine, -1.0);
    EXPECT_EQ(stepped_sine_cosine_of_degrees(360.0 * turns - 90.0).cosine, 0.0);
  }
}

TEST(SteppedSineCosineOfDegrees, AgreesWithTheMathsLibrary) {
  expect_the_maths_librarys(&stepped_sine_cosine_of_degrees, 8e-16);
}

// The short series near zero, within the 3 degrees it is for.
TEST(SmallSineCosineOfDegrees, AgreesWithTheMathsLibrary) {
  for (int step = -30000; step <= 30000; ++step) {
    const double angle = 1e-4 * step;
    const sine_cosine both = small_sine_cosine_of_degrees(angle);
    ASSERT_NEAR(both.sine, std::sin(angle * degree), 2e-17) << angle;
    ASSERT_NEAR(both.cosine, std::cos(angle * degree), 2e-16) << angle;
  }
  EXPECT_EQ(small_sine_cosine_of_degrees(0.0).sine, 0.0);
  EXPECT_EQ(small_sine_cosine_of_degrees(0.0).cosine, 1.0);
}

}  // namespace
}  // namespace vantaris
