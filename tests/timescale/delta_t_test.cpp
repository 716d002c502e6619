#include "timescale/delta_t.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace vantaris {
namespace {

// JDE of a decimal year y: the inverse of the epoch delta_t computes.
double jde_of_year(double y) { return 2451545.0 + (y - 2000.0) * 365.25; }

struct delta_t_case {
  double year;
  double jde;
  double seconds;
  const char* regime;
};

// Worked values through every regime and every order of the interpolation.
constexpr delta_t_case worked_values[] = {
    {-2000, 990545.0, 46032.1875, "ancient polynomial"},
    {0, 1721045.0, 9282.1875, "ancient polynomial"},
    {947.9, 2067265.475, 1644.625, "ancient polynomial"},
    {948, 2067302.0, 1656.052, "medieval polynomial"},
    {1500, 2268920.0, 189.600, "medieval polynomial"},
    {1619.9, 2312713.475, 61.034, "medieval polynomial"},
    {1620, 2312750.0, 121.958, "table, first order"},
    {1620.5, 2312932.625, 119.464, "table, first order"},
    {1621.5, 2313297.875, 114.976, "table, first to third order"},
    {1622.5, 2313663.125, 110.500, "table, first to fourth order"},
    {1700, 2341970.0, 7.817, "table, whole year"},
    {1870.5, 2404245.125, 0.813, "table, first to fourth order"},
    {1900.5, 2415202.625, -2.223, "table, first to fourth order"},
    {1954.9, 2435072.225, 31.038, "table, first to fourth order"},
    {1955, 2435108.75, 31.070, "table, whole year, no correction"},
    {1990.5, 2448075.125, 57.203, "table, first to fourth order"},
    {2002.5, 2452458.125, 68.131, "table, first to third order"},
    {2003.5, 2452823.375, 69.090, "table, first order"},
    {2004, 2453006.0, 69.570, "table, the last entry"},
    {2004.1, 2453042.525, 69.669, "extrapolation"},
    {2050, 2469807.5, 119.690, "extrapolation"},
    {4000, 3182045.0, 12947.765, "extrapolation"},
};

TEST(DeltaT, WorkedValuesOfEveryRegime) {
  for (const auto& c : worked_values) {
    SCOPED_TRACE(testing::Message() << "y = " << c.year << " (" << c.regime << ")");
    EXPECT_DOUBLE_EQ(jde_of_year(c.year), c.jde);
    EXPECT_NEAR(delta_t(c.jde), c.seconds, 0.001);
  }
}

// Exact values where the formulas reduce to a few operations.
TEST(DeltaT, RegimeBoundariesBelongWhereTheyShould) {
  // 2004.0 is the last table entry alone; just above, the extrapolation
  // starts from 69.573 s.
  EXPECT_DOUBLE_EQ(delta_t(jde_of_year(2004.0)), 69.57);
  EXPECT_NEAR(delta_t(std::nextafter(jde_of_year(2004.0), 1e9)), 69.573, 1e-6);
  // 1620.0 is in the table: 124.00 s plus the pre-1955 correction of -2.042495 s.
  EXPECT_NEAR(delta_t(jde_of_year(1620.0)), 121.957505, 1e-9);
  EXPECT_NEAR(delta_t(std::nextafter(jde_of_year(1620.0), 0.0)), 60.96, 0.01);
  // 948.0 is medieval; just below it the ancient polynomial.
  EXPECT_NEAR(delta_t(jde_of_year(948.0)), 1656.052032, 1e-6);
  EXPECT_NEAR(delta_t(std::nextafter(jde_of_year(948.0), 0.0)), 1644.15, 0.01);
}

TEST(DeltaT, WholeTableYearsGiveTheEntryPlusTheCorrection) {
  EXPECT_NEAR(delta_t(jde_of_year(1700.0)), 9.00 - 1.183455, 1e-9);
  EXPECT_DOUBLE_EQ(delta_t(jde_of_year(1955.0)), 31.07);  // no correction from 1955 on
  for (int year = 1955; year <= 2004; ++year) {
    SCOPED_TRACE(year);
    EXPECT_DOUBLE_EQ(delta_t(jde_of_year(year)),
                     delta_t_table[static_cast<std::size_t>(year - 1620)] * 0.01);
  }
}

TEST(DeltaT, TableHoldsItsDocumentedExtremes) {
  ASSERT_EQ(delta_t_table.size(), 385U);
  EXPECT_EQ(delta_t_table[0], 12400);   // 1620
  EXPECT_EQ(delta_t_table[273], -664);  // 1893
  EXPECT_EQ(delta_t_table[384], 6957);  // 2004
  for (std::size_t i = 1; i < delta_t_table.size(); ++i) {
    EXPECT_LE(std::abs(delta_t_table[i] - delta_t_table[i - 1]), 500) << "entry " << i;
  }
}

}  // namespace
}  // namespace vantaris
