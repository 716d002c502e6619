#include "lunar/syzygy.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "lunar/span.hpp"

namespace vantaris {
namespace {

// The lunations of the canon's whole span, -2000 to +4000.
const lunation_span full_span = span_of_years(-2000, 4000);

struct syzygy_case {
  std::int32_t k;
  std::int16_t phase;
  std::int16_t eclipse_possible;
  double jde;
  double arg_latitude;
  // The rest is checked only for a possible eclipse.
  double moon_anomaly;
  double q;
  double p;
  double gamma;
  double u;
};

constexpr syzygy_case syzygy_cases[] = {
    // New moon of 1999 August 11, total solar eclipse.
    {1232, 0, 1, 2451401.96145, 7.3587, 72.4790, 5.0962, -0.1470, 0.5070, -0.0037},
    // Full moon of 2000 January 21, total lunar eclipse.
    {1237, 2, 1, 2451564.69913, 356.0465, 34.4722, 4.9225, 0.0456, -0.2940, -0.0049},
    // Passes the node test, but gamma is far too large for an eclipse.
    {1226, 2, 1, 2451239.78000, 18.6709, 110.4859, 5.3157, 0.1425, 1.8367, 0.0150},
    // Fail the node test: mean JDE only.
    {1233, 0, 0, 2451431.97500, 38.0292, 0, 0, 0, 0, 0},
    {0, 0, 0, 2415020.75941, 21.2964, 0, 0, 0, 0, 0},
};

TEST(ComputeSyzygy, WorkedElements) {
  for (const auto& c : syzygy_cases) {
    SCOPED_TRACE(testing::Message() << "k = " << c.k << ", phase " << c.phase);
    syzygy_elements e;
    compute_syzygy(c.k, c.phase, e);
    EXPECT_EQ(e.eclipse_possible, c.eclipse_possible);
    EXPECT_EQ(e.phase, c.phase);
    EXPECT_NEAR(e.jde, c.jde, 5e-6);
    EXPECT_NEAR(e.arg_latitude, c.arg_latitude, 5e-5);
    if (c.eclipse_possible == 0) {
      continue;
    }
    EXPECT_NEAR(e.moon_anomaly, c.moon_anomaly, 5e-5);
    EXPECT_NEAR(e.q, c.q, 5e-5);
    EXPECT_NEAR(e.p, c.p, 5e-5);
    EXPECT_NEAR(e.gamma, c.gamma, 5e-5);
    EXPECT_NEAR(e.u, c.u, 5e-5);
  }
}

TEST(ComputeSyzygy, RejectedSyzygyLeavesTheEclipseFieldsAlone) {
  syzygy_elements e;
  compute_syzygy(1232, 0, e);
  const syzygy_elements before = e;
  compute_syzygy(1233, 0, e);
  EXPECT_EQ(e.eclipse_possible, 0);
  EXPECT_NE(e.jde, before.jde);
  EXPECT_NE(e.arg_latitude, before.arg_latitude);
  EXPECT_EQ(e.gamma, before.gamma);
  EXPECT_EQ(e.u, before.u);
  EXPECT_EQ(e.q, before.q);
  EXPECT_EQ(e.p, before.p);
  EXPECT_EQ(e.moon_anomaly, before.moon_anomaly);
}

TEST(ComputeSyzygy, OnlyTheFullMoonBitOfThePhaseCounts) {
  for (const auto& [odd, even] : {std::pair<std::int16_t, std::int16_t>{1, 0}, {3, 2}}) {
    SCOPED_TRACE(odd);
    syzygy_elements a;
    syzygy_elements b;
    compute_syzygy(1237, odd, a);
    compute_syzygy(1237, even, b);
    EXPECT_EQ(a.phase, even);
    EXPECT_EQ(a.jde, b.jde);
    EXPECT_EQ(a.gamma, b.gamma);
    EXPECT_EQ(a.u, b.u);
    EXPECT_EQ(a.eclipse_possible, b.eclipse_possible);
  }
}

// The node test admits |sin F| up to 0.36 inclusive, and no further.
TEST(ComputeSyzygy, NodeTestMatchesTheArgumentOfLatitude) {
  for_each_syzygy(full_span, [](std::int32_t k, std::int16_t phase) {
    if (HasFailure()) {
      return;  // the first syzygy that fails is reported
    }
    syzygy_elements e;
    compute_syzygy(k, phase, e);
    const double s = std::fabs(std::sin(e.arg_latitude * 0.01745329251994329));
    EXPECT_EQ(e.eclipse_possible, s <= 0.36 ? 1 : 0) << "k = " << k << ", phase " << phase;
    EXPECT_GE(e.arg_latitude, 0.0) << "k = " << k << ", phase " << phase;
    // The test alone decides alike, with the odd phase codes too.
    EXPECT_EQ(eclipse_possible_at(k, phase), e.eclipse_possible == 1) << "k = " << k;
    EXPECT_EQ(eclipse_possible_at(k, static_cast<std::int16_t>(phase + 1)), e.eclipse_possible == 1)
        << "k = " << k;
  });
}

// reduce_angle could give 360.0 for an angle just below 0; no syzygy of the
// span has one, so both reduced fields stay below a full turn.
TEST(ComputeSyzygy, ReducedAnglesStayBelowAFullTurnOverTheSpan) {
  for_each_syzygy(full_span, [](std::int32_t k, std::int16_t phase) {
    if (HasFailure()) {
      return;
    }
    syzygy_elements e;
    e.moon_anomaly = -1.0;  // stays -1.0 unless this call writes it
    compute_syzygy(k, phase, e);
    EXPECT_LT(e.arg_latitude, 360.0) << "k = " << k << ", phase " << phase;
    EXPECT_LT(e.moon_anomaly, 360.0) << "k = " << k << ", phase " << phase;
    EXPECT_EQ(e.moon_anomaly >= 0.0, e.eclipse_possible == 1) << "k = " << k;
  });
}

}  // namespace
}  // namespace vantaris
