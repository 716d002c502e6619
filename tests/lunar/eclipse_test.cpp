/*
 * Checks the eclipse arithmetic and the decisions built on it: magnitudes and semidurations
 * against worked values, the solar type at its boundaries, and whether a candidate is an eclipse
 * at all. One table of solar cases serves twice, first on the classifier directly and then on the
 * decision that wraps it, so the two cannot drift apart unnoticed. The boundary cases depend on
 * exact floating-point values and are compared with equality, not a tolerance.
 */
#include "lunar/eclipse.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "support/candidate.hpp"

namespace vantaris {
namespace {

using test::candidate;

TEST(EclipseFigures, WorkedValues) {
  EXPECT_NEAR(partial_solar_magnitude(1.2166, 0.0050), 0.59640, 5e-6);
  // The same inputs as the total eclipse in tests/canon/records_test.cpp, where 43.552 minutes is
  // printed as 44.
  const lunar_figures total = lunar_eclipse_figures(-0.2543, 0.0105, 123.4);
  EXPECT_NEAR(total.penumbral_magnitude, 2.40991, 5e-6);
  EXPECT_NEAR(total.umbral_magnitude, 1.37266, 5e-6);
  EXPECT_NEAR(total.penumbral_semiduration, 177.204, 5e-4);
  EXPECT_NEAR(total.partial_semiduration, 111.070, 5e-4);
  EXPECT_NEAR(total.total_semiduration, 43.552, 5e-4);
  EXPECT_TRUE(total.has_partial_phase);
  EXPECT_TRUE(total.has_total_phase);
  // A negative umbral magnitude goes with neither umbral phase; the penumbral figures still hold.
  const lunar_figures penumbral = lunar_eclipse_figures(1.1759, 0.0030, 200.0);
  EXPECT_NEAR(penumbral.penumbral_magnitude, 0.705138, 5e-7);
  EXPECT_NEAR(penumbral.umbral_magnitude, -0.304587, 5e-7);
  EXPECT_NEAR(penumbral.penumbral_semiduration, 121.062, 5e-4);
  EXPECT_FALSE(penumbral.has_partial_phase);
  EXPECT_FALSE(penumbral.has_total_phase);
  // An umbral magnitude between 0 and 1 gives a partial phase without a total one.
  const lunar_figures partial = lunar_eclipse_figures(-0.7500, 0.0080, 45.0);
  EXPECT_NEAR(partial.penumbral_semiduration, 143.583, 5e-4);
  EXPECT_NEAR(partial.partial_semiduration, 69.902, 5e-4);
  EXPECT_TRUE(partial.has_partial_phase);
  EXPECT_FALSE(partial.has_total_phase);
}

// Capital letters mark central eclipses, with |gamma| up to and including 0.9972; lower-case p, t
// and a lie beyond it. The bound between hybrid and annular moves with gamma: u = 0.004 is hybrid
// at gamma 0, while the smaller 0.003 is already annular at 0.9.
struct classification_case {
  const char* what;
  double gamma;
  double u;
  char type;  // 0: no eclipse
};

// Ties are built to land exactly: each gamma is the very sum the classifier forms.
const classification_case classification_cases[] = {
    {"|gamma| = 1.5432 + u is an eclipse", 1.5432 + 0.0047, 0.0047, 'p'},
    {"just beyond 1.5432 + u is none", std::nextafter(1.5432 + 0.0047, 2.0), 0.0047, 0},
    {"negative gamma at the outer limit", -(1.5432 + -0.002), -0.002, 'p'},
    {"|gamma| = 0.9972 + |u| with u < 0 is not partial", 0.9972 + 0.003, -0.003, 't'},
    {"|gamma| = 0.9972 + |u| with u > 0 is not partial", -(0.9972 + 0.003), 0.003, 'a'},
    {"just beyond 0.9972 + |u| is partial", std::nextafter(0.9972 + 0.003, 2.0), 0.003, 'p'},
    {"|gamma| = 0.9972 is central", 0.9972, -0.001, 'T'},
    {"|gamma| = 0.9972 with u = 0 is central and hybrid", 0.9972, 0.0, 'H'},
    {"central u = 0 is hybrid", 0.3, 0.0, 'H'},
    {"central negative zero u is hybrid", 0.3, -0.0, 'H'},
    {"central u = 0.0047 is annular", 0.0, 0.0047, 'A'},
    {"central u just above 0.0047 is annular", 0.5, std::nextafter(0.0047, 1.0), 'A'},
    {"central u below omega is hybrid", 0.0, 0.004, 'H'},
    {"central u = omega at gamma 0 is annular", 0.0, 0.00464, 'A'},
    {"omega shrinks with gamma", 0.9, 0.003, 'A'},
    {"central negative u is total", -0.5, -0.0001, 'T'},
};

TEST(ClassifySolarEclipse, RowsAndTies) {
  for (const auto& c : classification_cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(classify_solar_eclipse(c.gamma, c.u), c.type);
  }
}

// The decision on a candidate, with what the canon line prints.
TEST(EclipseOf, SolarCandidates) {
  for (const auto& c : classification_cases) {
    SCOPED_TRACE(c.what);
    const auto eclipse = solar_eclipse_of(candidate(c.gamma, c.u));
    // Type 0 in a row must come out as an empty optional. A mismatch ends the test here, before
    // the optional is read.
    ASSERT_EQ(eclipse.has_value(), c.type != 0);
    if (eclipse) {
      EXPECT_EQ(eclipse->type, c.type);
      EXPECT_EQ(eclipse->gamma, c.gamma);
      EXPECT_EQ(eclipse->u, c.u);
      // Magnitude is 0.0 for every type but p. A partial eclipse on the outer limit has magnitude
      // 0 too, so the type has to be consulted, not the magnitude.
      EXPECT_EQ(eclipse->magnitude, c.type == 'p' ? partial_solar_magnitude(c.gamma, c.u) : 0.0);
    }
  }
}

// Unlike the solar outer limit, where the tie is still an eclipse, the lunar limit itself is
// excluded.
TEST(EclipseOf, LunarCandidates) {
  // Penumbral magnitude exactly 0: no eclipse; the next double below: one.
  EXPECT_EQ(lunar_eclipse_figures(0.01 + 1.5572, 0.01, 0.0).penumbral_magnitude, 0.0);
  EXPECT_FALSE(lunar_eclipse_of(candidate(0.01 + 1.5572, 0.01)));
  // One double inside the limit of 1.5672, and negated to show that the sign of gamma does not
  // matter.
  const auto grazing = lunar_eclipse_of(candidate(-std::nextafter(0.01 + 1.5572, 0.0), 0.01, 7.0));
  ASSERT_TRUE(grazing);
  EXPECT_EQ(grazing->gamma, -std::nextafter(0.01 + 1.5572, 0.0));
  EXPECT_GT(grazing->figures.penumbral_magnitude, 0.0);
  // The third argument, 7.0, must reach the figures unchanged for this equality to be exact.
  EXPECT_EQ(grazing->figures.penumbral_semiduration,
            lunar_eclipse_figures(grazing->gamma, 0.01, 7.0).penumbral_semiduration);
}

}  // namespace
}  // namespace vantaris
