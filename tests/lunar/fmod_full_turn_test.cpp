// fmod_full_turn must give std::fmod(x, 360.0) to the last bit, sign of a
// zero included: over every angle of the canon's span, at the edges of its
// exact range, and near whole turns, where the quotient rounds up.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>

#include "lunar/lunation.hpp"
#include "lunar/span.hpp"

namespace vantaris {
namespace {

// Bitwise equality; any NaN equals any NaN.
void expect_fmod(double x) {
  const double expected = std::fmod(x, 360.0);
  const double got = fmod_full_turn(x);
  if (std::isnan(expected)) {
    EXPECT_TRUE(std::isnan(got)) << "x = " << x;
    return;
  }
  EXPECT_EQ(std::bit_cast<std::uint64_t>(got), std::bit_cast<std::uint64_t>(expected))
      << "x = " << std::hexfloat << x << ": got " << got << ", fmod gives " << expected;
}

TEST(FmodFullTurn, EqualsFmodForEveryAngleOfTheFullSpan) {
  for_each_syzygy(span_of_years(-2000, 4000), [](std::int32_t k, std::int16_t phase) {
    if (HasFailure()) {
      return;  // the first lunation that fails is reported
    }
    const double kp = k + 0.25 * phase;
    expect_fmod(sun_mean_anomaly(kp));
    expect_fmod(moon_mean_anomaly(kp));
    expect_fmod(moon_argument_of_latitude(kp));
    if (HasFailure()) {
      ADD_FAILURE() << "at lunation " << kp;
    }
  });
}

TEST(FmodFullTurn, EqualsFmodOnEdgeValues) {
  const double inf = std::numeric_limits<double>::infinity();
  const double limit = 8796093022208.0;  // 2^43
  // clang-format off
  const double values[] = {
      0.0, -0.0, 1e-300, -1e-300, -1e-20, 5.3, -5.3, 359.0, -359.0,
      360.0, -360.0, 720.0, -720.0, 725.3, -725.3, 1.9e7, -1.9e7,
      std::nextafter(360.0, 0.0), std::nextafter(360.0, inf), std::nextafter(-360.0, 0.0),
      std::nextafter(-360.0, -inf), std::nextafter(720.0, 0.0), std::nextafter(-720.0, 0.0),
      std::nextafter(limit, 0.0), -std::nextafter(limit, 0.0), limit, -limit,
      std::nextafter(limit, inf), 9007199254740993.0, 1e300, -1e300,
      std::numeric_limits<double>::denorm_min(), std::numeric_limits<double>::max(), inf, -inf,
      std::numeric_limits<double>::quiet_NaN()};
  // clang-format on
  for (const double x : values) {
    expect_fmod(x);
  }
}

TEST(FmodFullTurn, EqualsFmodNearWholeTurnsAndOnRandomAngles) {
  std::mt19937_64 random(20240601);  // NOLINT(cert-msc32-c,cert-msc51-cpp): repeatable draws
  std::uniform_int_distribution<std::int64_t> turns(-24433591728, 24433591728);  // |x| < 2^43
  std::uniform_real_distribution<double> exponent(-6.0, 13.2);
  for (int i = 0; i < 100000; ++i) {
    const double whole = 360.0 * static_cast<double>(turns(random));
    for (const double x : {whole, std::nextafter(whole, -1e300), std::nextafter(whole, 1e300)}) {
      expect_fmod(x);
    }
    const double x = std::pow(10.0, exponent(random));
    expect_fmod(x);
    expect_fmod(-x);
    if (HasFailure()) {
      FAIL() << "after " << i << " random draws";
    }
  }
}

}  // namespace
}  // namespace vantaris
