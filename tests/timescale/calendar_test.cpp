#include "timescale/calendar.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>

namespace vantaris {

// A date in gtest's messages, as year/month/day; found by argument-dependent
// lookup, hence beside calendar_date rather than in the unnamed namespace.
static void PrintTo(const calendar_date& d, std::ostream* os) {
  *os << d.year << '/' << d.month << '/' << d.day;
}

namespace {

struct calendar_case {
  std::int32_t jdn;
  calendar_date julian;
  calendar_date gregorian;
};

constexpr calendar_case calendar_cases[] = {
    {2299160, {1582, 10, 4}, {1582, 10, 14}},  // last day of the Julian calendar
    {2299161, {1582, 10, 5}, {1582, 10, 15}},  // first Gregorian day
    {2451545, {1999, 12, 19}, {2000, 1, 1}},
    {0, {-4712, 1, 1}, {-4713, 11, 24}},
    {990558, {-2000, 1, 1}, {-2001, 12, 15}},
    {990617, {-2000, 2, 29}, {-2000, 2, 12}},  // Julian leap day, d = 366
    {990618, {-2000, 3, 1}, {-2000, 2, 13}},
    {2268992, {1500, 2, 29}, {1500, 3, 10}},
    {2451604, {2000, 2, 16}, {2000, 2, 29}},  // Gregorian leap day, e = 366
    {2305507, {1600, 2, 19}, {1600, 2, 29}},
    {2342031, {1700, 2, 18}, {1700, 2, 28}},  // 1700 has no Gregorian leap day
    {2342032, {1700, 2, 19}, {1700, 3, 1}},
    {3182395, {4000, 12, 3}, {4000, 12, 31}},
    {3182396, {4000, 12, 4}, {4001, 1, 1}},
};

TEST(Calendar, KnownDaysInBothCalendars) {
  for (const auto& c : calendar_cases) {
    SCOPED_TRACE(testing::Message() << "JDN " << c.jdn);
    EXPECT_EQ(jdn_to_julian_date(c.jdn), c.julian);
    EXPECT_EQ(jdn_to_gregorian_date(c.jdn), c.gregorian);
  }
}

TEST(Calendar, EndsOfTheDomain) {
  EXPECT_EQ(jdn_to_julian_date(-1931382), (calendar_date{-10000, 3, 1}));
  EXPECT_EQ(jdn_to_julian_date(10037069), (calendar_date{22767, 12, 31}));
  EXPECT_EQ(jdn_to_gregorian_date(-1931305), (calendar_date{-10000, 3, 1}));
  EXPECT_EQ(jdn_to_gregorian_date(10036900), (calendar_date{22767, 12, 31}));
}

// Days in a month of either calendar; a test-only reference.
int month_length(int year, int month, bool gregorian_rules) {
  static constexpr int lengths[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month != 2) {
    return lengths[month - 1];
  }
  const bool leap =
      gregorian_rules ? (year % 4 == 0 && year % 100 != 0) || year % 400 == 0 : year % 4 == 0;
  return leap ? 29 : 28;
}

// The day after a date, by the month lengths: a test-only inverse step.
calendar_date next_day(calendar_date d, bool gregorian_rules) {
  if (d.day < month_length(d.year, d.month, gregorian_rules)) {
    return {d.year, d.month, static_cast<std::int16_t>(d.day + 1)};
  }
  if (d.month < 12) {
    return {d.year, static_cast<std::int16_t>(d.month + 1), 1};
  }
  return {static_cast<std::int16_t>(d.year + 1), 1, 1};
}

// Walks every day of each calendar's domain: each day number gives the day
// after the date of the number before it.
TEST(Calendar, EveryDayOfTheDomainFollowsTheDayBefore) {
  struct walk {
    const char* name;
    calendar_date (*convert)(std::int32_t);
    std::int32_t first;
    std::int32_t last;
    bool gregorian_rules;
  };
  const walk walks[] = {{"Julian", jdn_to_julian_date, -1931382, 10037069, false},
                        {"Gregorian", jdn_to_gregorian_date, -1931305, 10036900, true}};
  for (const auto& w : walks) {
    SCOPED_TRACE(w.name);
    calendar_date expected = w.convert(w.first);
    ASSERT_EQ(expected, (calendar_date{-10000, 3, 1}));
    int failures = 0;
    for (std::int32_t jdn = w.first + 1; jdn <= w.last && failures < 5; ++jdn) {
      expected = next_day(expected, w.gregorian_rules);
      const calendar_date got = w.convert(jdn);
      if (got != expected) {
        ADD_FAILURE() << "JDN " << jdn << ": wanted " << testing::PrintToString(expected)
                      << ", got " << testing::PrintToString(got);
        ++failures;
        expected = got;
      }
    }
    EXPECT_EQ(expected, (calendar_date{22767, 12, 31}));
  }
}

}  // namespace
}  // namespace vantaris
