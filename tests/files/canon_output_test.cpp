#include "files/canon_output.hpp"

#include <gtest/gtest.h>

#include <string>

#include "canon/records.hpp"
#include "support/candidate.hpp"

namespace vantaris {
namespace {

using test::candidate;

// The writers decide on the candidate: a line for an eclipse, nothing for none.
TEST(CanonOutput, WritersWriteAnEclipseWholeAndNothingElse) {
  memory_canon_output output;
  ASSERT_FALSE(output.begin());
  const event_time event{.year = 2000, .month = 1, .day = 1, .weekday = 6, .jde = 2451545.0};
  write_solar_record(output.solar_file(), event, candidate(1.6, 0.005));  // misses the Earth
  write_lunar_record(output.lunar_file(), event,
                     candidate(1.6, 0.005, 0.0, 2));  // misses the penumbra
  EXPECT_EQ(output.solar.text, "");
  EXPECT_EQ(output.lunar.text, "");
  write_solar_record(output.solar_file(), event, candidate(0.3, -0.004));
  write_lunar_record(output.lunar_file(), event, candidate(0.3, 0.004, 0.0, 2));
  EXPECT_EQ(output.solar.text.size(), 67U);  // 65 columns and CR LF
  EXPECT_TRUE(output.solar.text.ends_with(" T\r\n"));
  EXPECT_EQ(output.lunar.text.size(), 81U);  // a total eclipse: 79 columns
  EXPECT_TRUE(output.lunar.text.ends_with("\r\n"));
  EXPECT_TRUE(output.finish().empty());
}

TEST(CanonOutput, HeaderLines) {
  memory_canon_output output;
  write_canon_header(output.solar_file(), solar_canon_header);
  write_canon_header(output.lunar_file(), lunar_canon_header);
  EXPECT_EQ(output.solar.text, std::string(solar_canon_header) + "\r\n");
  EXPECT_EQ(output.lunar.text, std::string(lunar_canon_header) + "\r\n");
  // A new canon begins empty.
  ASSERT_FALSE(output.begin());
  EXPECT_EQ(output.solar.text, "");
}

}  // namespace
}  // namespace vantaris
