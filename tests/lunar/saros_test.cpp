#include "lunar/saros.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "lunar/lunation.hpp"
#include "lunar/syzygy.hpp"
#include "support/anchor_rows.hpp"

namespace vantaris {
namespace {

using test::anchor_row;
using test::anchor_rows;

// The saros column of every row of NASA's five-millennium canons, from the
// lunation alone: k = luna + 1237 for the solar canon, and the lunar one's k
// column is luna + 1237.5, the full moon's own k plus 0.5.
TEST(Saros, EveryRowOfTheFiveMillenniumCanons) {
  struct catalogue {
    const char* name;
    std::int16_t phase;
    std::size_t rows;
  };
  for (const catalogue c :
       {catalogue{"nasa_solar_5mcse.csv", 0, 11898}, catalogue{"nasa_lunar_5mcle.csv", 2, 12064}}) {
    SCOPED_TRACE(c.name);
    const std::vector<anchor_row> rows = anchor_rows(c.name);
    ASSERT_EQ(rows.size(), c.rows);
    for (const anchor_row& row : rows) {
      const auto k = static_cast<std::int32_t>(std::stol(row.at("luna")) + 1237);
      ASSERT_EQ(saros_series(k, c.phase), std::stoi(row.at("saros")))
          << "catalogue " << row.at("cat");
    }
  }
}

// NASA's lunar catalogue of 1701-2200 gives no lunation: the full moon is
// the one whose mean time lies nearest the eclipse.
TEST(Saros, EveryRowOfTheLunarCatalogueOf1701To2200) {
  const std::vector<anchor_row> rows = anchor_rows("nasa_lunar_lecat_1701_2200.csv");
  ASSERT_EQ(rows.size(), 1210U);
  const double first = mean_syzygy_jde(0, 2);
  const double lunation = mean_syzygy_jde(1, 2) - first;
  for (const anchor_row& row : rows) {
    const auto k =
        static_cast<std::int32_t>(std::lround((std::stod(row.at("jd_ut")) - first) / lunation));
    ASSERT_EQ(saros_series(k, 2), std::stoi(row.at("saros"))) << row.at("ut_date");
  }
}

// One saros on, the same series; one inex on, the next: from every eclipse
// candidate (eclipse_possible) of the canon's span, and of a saros beyond
// each end. (Far from a node the class is a series' that has no eclipse
// there, and the nearest member may be another.)
TEST(Saros, SarosAndInexSteps) {
  syzygy_elements elements;
  for (std::int32_t k = -48237 - 223; k < 25986 + 223; ++k) {
    for (const std::int16_t phase : {std::int16_t{0}, std::int16_t{2}}) {
      compute_syzygy(k, phase, elements);
      if (elements.eclipse_possible == 0) {
        continue;
      }
      const int series = saros_series(k, phase);
      ASSERT_EQ(saros_series(k + 223, phase), series) << k;
      ASSERT_EQ(saros_series(k + 358, phase), series + 1) << k;
    }
  }
}

// Worked values: the total solar eclipse of 1999 August 11 (lunation 1232)
// is of series 145, the total one of 2024 April 8 (1537) of 139; the total
// lunar eclipse of 2000 January 21 (1237) of lunar series 124.
TEST(Saros, KnownSeries) {
  EXPECT_EQ(saros_series(1232, 0), 145);
  EXPECT_EQ(saros_series(1537, 0), 139);
  EXPECT_EQ(saros_series(1237, 2), 124);
}

}  // namespace
}  // namespace vantaris
