/*
 * Checks compute_event_time on one computed new moon and on chosen moments around rounding steps,
 * midnight and the calendar reform. The table cases start from a universal time, turn it into a
 * JDE by inverting the Delta T subtraction, and expect the civil fields to come back. The last
 * test covers the lunation value and the stored Delta T.
 */
#include "timescale/event_time.hpp"

#include <gtest/gtest.h>

#include <string>

#include "lunar/syzygy.hpp"
#include "timescale/delta_t.hpp"

namespace vantaris {
namespace {

// The JDE whose universal time is ut (a Julian date), found by fixed-point
// iteration on Delta T, which changes by far less than a second per day.
double jde_for_universal_time(double ut) {
  double jde = ut;
  for (int i = 0; i < 6; ++i) {
    jde = ut + delta_t(jde) / 86400.0;
  }
  return jde;
}

// No leading zeros are added, so 11:03.4 reads "11:3.4"; expected strings must use that form.
std::string clock(const event_time& e) {
  return std::to_string(e.hour) + ":" + std::to_string(e.minute) + "." + std::to_string(e.tenth);
}

TEST(ComputeEventTime, NewMoonOfLunation1232) {
  syzygy_elements elements;
  compute_syzygy(1232, 0, elements);
  event_time e;
  compute_event_time(1232, 0, elements.jde, e);
  EXPECT_EQ(e.jde, elements.jde);
  EXPECT_NEAR(e.delta_t, 65.343, 0.0005);
  EXPECT_EQ(e.jdn, 2451402);
  EXPECT_EQ(e.year, 1999);
  EXPECT_EQ(e.month, 8);
  EXPECT_EQ(e.day, 11);
  EXPECT_EQ(e.weekday, 3);
  EXPECT_STREQ(weekday_names[static_cast<std::size_t>(e.weekday)], "We");
  EXPECT_EQ(clock(e), "11:3.4");
  EXPECT_EQ(e.lunation, 1232.0);
}

struct moment_case {
  const char* what;
  double ut;  // Julian date, universal time
  std::int32_t jdn;
  int year, month, day, weekday;
  const char* clock;
};

// Civil day JDN runs from JD JDN - 0.5 (midnight) to JDN + 0.5.
constexpr double second = 1.0 / 86400.0;
// With 3 s added before truncation to 6 s steps, 62.9 s becomes 65.9 s, ten whole steps, hence
// 12:1.0, while 63.1 s becomes 66.1 s, eleven steps, hence 12:1.1. The cases keep 0.1 s or more
// from a step because a double near 2451545 resolves only about 40 microseconds.
const moment_case moments[] = {
    {"last Julian day", 2299160.0, 2299160, 1582, 10, 4, 4, "12:0.0"},
    {"first Gregorian day", 2299161.0, 2299161, 1582, 10, 15, 5, "12:0.0"},
    {"23:59:56 stays on its day", 2451544.5 + 86396 * second, 2451545, 2000, 1, 1, 6, "23:59.9"},
    {"23:59:58 rounds to the next midnight", 2451544.5 + 86398 * second, 2451546, 2000, 1, 2, 0,
     "0:0.0"},
    {"2.9 s past a tenth rounds down", 2451545.0 + 62.9 * second, 2451545, 2000, 1, 1, 6, "12:1.0"},
    {"3.1 s past a tenth rounds up", 2451545.0 + 63.1 * second, 2451545, 2000, 1, 1, 6, "12:1.1"},
    {"an ancient full moon", 990558.25, 990558, -2000, 1, 1, 3, "18:0.0"},
};

TEST(ComputeEventTime, DateWeekdayAndTimeComeFromTheRoundedMoment) {
  for (const auto& m : moments) {
    SCOPED_TRACE(m.what);
    event_time e;
    compute_event_time(0, 0, jde_for_universal_time(m.ut), e);
    EXPECT_EQ(e.jdn, m.jdn);
    EXPECT_EQ(e.year, m.year);
    EXPECT_EQ(e.month, m.month);
    EXPECT_EQ(e.day, m.day);
    EXPECT_EQ(e.weekday, m.weekday);
    EXPECT_EQ(clock(e), m.clock);
  }
}

TEST(ComputeEventTime, LunationValueAndUnroundedDeltaT) {
  event_time e;
  compute_event_time(1236, 0, 2451550.0, e);
  EXPECT_EQ(e.lunation, 1236.0);
  EXPECT_EQ(e.delta_t, delta_t(2451550.0));
  compute_event_time(1236, 2, 2451565.0, e);
  // Phase 2 adds 2 / 4 = 0.5, exact in binary, so strict equality holds; for a negative k the half
  // still moves the value upward.
  EXPECT_EQ(e.lunation, 1236.5);
  compute_event_time(-48237, 2, 990570.0, e);
  EXPECT_EQ(e.lunation, -48236.5);
}

}  // namespace
}  // namespace vantaris
