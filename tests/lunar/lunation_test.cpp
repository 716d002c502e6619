#include "lunar/lunation.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cfenv>
#include <cmath>
#include <cstdint>

#include "lunar/constants.hpp"

namespace vantaris {
namespace {

TEST(EvalPoly, HornerUpToTheDegreeOnly) {
  const double* c = mean_phase_sine_coefficients.data();
  EXPECT_EQ(eval_poly(-1, 123.0, c), 0.0);
  EXPECT_EQ(eval_poly(0, 123.0, c), 166.56);
  EXPECT_NEAR(eval_poly(2, 0.5, c), 232.99270675, 1e-9);
  EXPECT_NEAR(eval_poly(1, 2.0, c), 432.3, 1e-9);  // the T^2 coefficient is not read
  const double cubic[] = {1.0, -2.0, 0.5, 3.0};
  EXPECT_EQ(eval_poly(3, 2.0, cubic), 23.0);  // 3 * 8 + 0.5 * 4 - 2 * 2 + 1
}

TEST(ReduceAngle, LandsInOneTurnWhateverTheSigns) {
  struct reduce_case {
    double x;
    double m;
    double reduced;
  };
  const reduce_case cases[] = {
      {725.3, 360.0, 5.3}, {-725.3, 360.0, 354.7}, {-725.3, -360.0, 354.7}, {725.3, -360.0, 5.3},
      {360.0, 360.0, 0.0}, {1.9e7, 360.0, 280.0},  // 52777 turns and 280 degrees
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "reduce_angle(" << c.x << ", " << c.m << ")");
    EXPECT_NEAR(reduce_angle(c.x, c.m), c.reduced, 1e-9);
  }
}

TEST(ReduceAngle, KeepsANegativeZeroAndMayGiveAFullTurn) {
  const double zero = reduce_angle(-720.0, 360.0);
  EXPECT_EQ(zero, 0.0);
  EXPECT_TRUE(std::signbit(zero));
  EXPECT_EQ(reduce_angle(-1e-20, 360.0), 360.0);
}

// A full turn comes back exactly for x in [-2^-45, 0), the tie at -2^-45
// rounding to the even 360.0; just below that, and for the smallest
// negative remainder of any angle from 256 degrees up, the result is the
// double below 360 that the exact sum gives.
TEST(ReduceAngle, GivesAFullTurnOnlyForAnAngleJustBelowZero) {
  const double below_full_turn = std::nextafter(360.0, 0.0);  // 360 - 2^-44
  EXPECT_EQ(reduce_angle(-0x1p-45, 360.0), 360.0);
  EXPECT_EQ(reduce_angle(std::nextafter(-0x1p-45, -1.0), 360.0), below_full_turn);
  EXPECT_EQ(reduce_angle(-0x1p-44, 360.0), below_full_turn);
  for (const double turns : {1.0, 2.0, 1000.0, 52777.0}) {
    const double whole = -360.0 * turns;
    const double x = std::nextafter(whole, -1e300);  // remainder -ulp(x)
    SCOPED_TRACE(testing::Message() << "x = " << std::hexfloat << x);
    const double reduced = reduce_angle(x, 360.0);
    EXPECT_EQ(reduced, 360.0 - (whole - x));
    EXPECT_LT(reduced, 360.0);
  }
}

TEST(MeanSyzygyJde, PhasesOfLunationZeroAndNeighbours) {
  struct phase_case {
    std::int32_t k;
    std::int16_t phase;
    double jde;
  };
  const phase_case cases[] = {
      {0, 0, 2415020.759407}, {0, 1, 2415028.142054},  {0, 2, 2415035.524701},
      {0, 3, 2415042.907348}, {-1, 0, 2414991.228819}, {1232, 0, 2451402.444412},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "k = " << c.k << ", phase " << c.phase);
    EXPECT_NEAR(mean_syzygy_jde(c.k, c.phase), c.jde, 5e-7);
  }
  // Only the two low bits of the phase code count.
  EXPECT_EQ(mean_syzygy_jde(0, 4), mean_syzygy_jde(0, 0));
  EXPECT_EQ(mean_syzygy_jde(0, -2), mean_syzygy_jde(0, 2));
  EXPECT_EQ(mean_syzygy_jde(7, 6), mean_syzygy_jde(7, 2));
}

struct angle_case {
  double kp;
  double sun_anomaly;
  double moon_anomaly;
  double argument_of_latitude;
};

TEST(MeanAngles, FormulasAtTheEpochAndOneCenturyAway) {
  const angle_case cases[] = {
      {0.0, 359.2242, 306.0253, 21.2964},
      {1236.85, 36358.183831, 477503.691145, 483222.110660},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "k' = " << c.kp);
    EXPECT_NEAR(sun_mean_anomaly(c.kp), c.sun_anomaly, 5e-7);
    EXPECT_NEAR(moon_mean_anomaly(c.kp), c.moon_anomaly, 5e-7);
    EXPECT_NEAR(moon_argument_of_latitude(c.kp), c.argument_of_latitude, 5e-7);
  }
  EXPECT_NEAR(reduce_angle(sun_mean_anomaly(1236.85), full_turn), 358.183831, 5e-7);
  EXPECT_NEAR(reduce_angle(moon_mean_anomaly(1236.85), full_turn), 143.691145, 5e-7);
  EXPECT_NEAR(reduce_angle(moon_argument_of_latitude(1236.85), full_turn), 102.110660, 5e-7);
  EXPECT_NEAR(sun_mean_anomaly(-1236.85), -35639.735497, 5e-7);
  EXPECT_NEAR(reduce_angle(sun_mean_anomaly(-1236.85), full_turn), 0.264503, 5e-7);
}

using angle_function = double (*)(double);

struct angle_operation {
  const char* name;
  angle_function angle;
};

constexpr angle_operation angle_operations[] = {
    {"sun_mean_anomaly", sun_mean_anomaly},
    {"moon_mean_anomaly", moon_mean_anomaly},
    {"moon_argument_of_latitude", moon_argument_of_latitude},
};

// Repeated and alternating k' give each angle's own value back, whether
// from the cache or computed again.
TEST(MeanAngles, CacheRepeatsTheLastAngleAndMovesOn) {
  for (const auto& [name, angle] : angle_operations) {
    SCOPED_TRACE(name);
    const double at_10 = angle(10.0);
    EXPECT_EQ(angle(10.0), at_10);
    const double at_10_5 = angle(10.5);
    EXPECT_NE(at_10_5, at_10);
    EXPECT_EQ(angle(10.5), at_10_5);
    EXPECT_EQ(angle(10.0), at_10);
  }
}

// ctest runs each test in a process of its own, so here these are the first
// calls of the three caches, which start out holding k' = 0.0 and the angle
// 0.0: only the first-call flag makes them compute.
TEST(MeanAngles, FirstCallComputesAlsoAtKPrimeZero) {
  EXPECT_EQ(sun_mean_anomaly(0.0), 359.2242);
  EXPECT_EQ(moon_mean_anomaly(0.0), 306.0253);
  EXPECT_EQ(moon_argument_of_latitude(0.0), 21.2964);
}

// Rounds upward for its lifetime, then restores the rounding it found.
class upward_rounding {
 public:
  upward_rounding() : saved_(std::fegetround()) {
    set_ = std::fesetround(FE_UPWARD) == 0 && std::fegetround() == FE_UPWARD;
  }
  ~upward_rounding() { std::fesetround(saved_); }
  upward_rounding(const upward_rounding&) = delete;
  upward_rounding& operator=(const upward_rounding&) = delete;
  bool set() const { return set_; }  // the host took the upward mode

 private:
  int saved_;
  bool set_ = false;
};

std::uint64_t bits(double x) { return std::bit_cast<std::uint64_t>(x); }

// A cache hit returns the stored angle without computing it. To tell the two
// apart with no hook in the code under test, the calls run under upward
// rounding, where the formula gives other last bits for the same k': a hit
// still returns the bits computed before, rounded to nearest. (The formulae
// are compiled apart, in the lunar room, so no optimiser moves them out of
// the rounding scope.)
TEST(MeanAngles, CacheHitReturnsTheStoredAngleWithoutComputing) {
  if (!upward_rounding().set()) {
    GTEST_SKIP() << "the rounding mode cannot be set to upward on this host";
  }
  constexpr double kp = 1234.5;
  for (const auto& [name, angle] : angle_operations) {
    SCOPED_TRACE(name);
    angle(kp + 1.0);                  // another k' in the cache
    const double stored = angle(kp);  // computed, rounded to nearest, and stored
    double hit = 0.0;
    double recomputed = 0.0;
    {
      const upward_rounding rounding;
      hit = angle(kp);         // the same k': the stored angle
      angle(kp + 1.0);         // another k' replaces it
      recomputed = angle(kp);  // k' again, no longer stored: computed upward
    }
    EXPECT_EQ(bits(hit), bits(stored));
    EXPECT_NE(bits(recomputed), bits(stored)) << "upward rounding must change this angle";
    // Now the upward value is the stored one, and a hit returns it as it is.
    EXPECT_EQ(bits(angle(kp)), bits(recomputed));
  }
}

}  // namespace
}  // namespace vantaris
