#include "timescale/calendar.hpp"

#include <gtest/gtest.h>

#include <cstdint>

namespace vantaris {
namespace {

struct civil_date {
  int year;
  int month;
  int day;
  bool operator==(const civil_date&) const = default;
};

std::ostream& operator<<(std::ostream& os, const civil_date& d) {
  return os << d.year << '/' << d.month << '/' << d.day;
}

civil_date julian(std::int32_t jdn) {
  std::int16_t y = 0, m = 0, d = 0;
  jdn_to_julian_date(jdn, y, m, d);
  return {y, m, d};
}

civil_date gregorian(std::int32_t jdn) {
  std::int16_t y = 0, m = 0, d = 0;
  jdn_to_gregorian_date(jdn, y, m, d);
  return {y, m, d};
}

struct calendar_case {
  std::int32_t jdn;
  civil_date julian;
  civil_date gregorian;
};

constexpr calendar_case calendar_cases[] = {
    {2299160, {1582, 10, 4}, {1582, 10, 14}},  // last day of the Julian calendar
    {2299161, {1582, 10, 5}, {1582, 10, 15}},  // first Gregorian day
    {2451545, {1999, 12, 19}, {2000, 1, 1}},
    {0, {-4712, 1, 1}, {-4713, 11, 24}},
    {990558, {-2000, 1, 1}, {-2001, 12, 15}},
    {990617, {-2000, 2, 29}, {-2000, 2, 12}},   // Julian leap day, d = 366
    {990618, {-2000, 3, 1}, {-2000, 2, 13}},
    {2268992, {1500, 2, 29}, {1500, 3, 10}},
    {2451604, {2000, 2, 16}, {2000, 2, 29}},   // Gregorian leap day, e = 366
    {2305507, {1600, 2, 19}, {1600, 2, 29}},
    {2342031, {1700, 2, 18}, {1700, 2, 28}},   // 1700 has no Gregorian leap day
    {2342032, {1700, 2, 19}, {1700, 3, 1}},
    {3182395, {4000, 12, 3}, {4000, 12, 31}},
    {3182396, {4000, 12, 4}, {4001, 1, 1}},
};

TEST(Calendar, KnownDaysInBothCalendars) {
  for (const auto& c : calendar_cases) {
    SCOPED_TRACE(testing::Message() << "JDN " << c.jdn);
    EXPECT_EQ(julian(c.jdn), c.julian);
    EXPECT_EQ(gregorian(c.jdn), c.gregorian);
  }
}

TEST(Calendar, EndsOfTheDomain) {
  EXPECT_EQ(julian(-1931382), (civil_date{-10000, 3, 1}));
  EXPECT_EQ(julian(10037069), (civil_date{22767, 12, 31}));
  EXPECT_EQ(gregorian(-1931305), (civil_date{-10000, 3, 1}));
  EXPECT_EQ(gregorian(10036900), (civil_date{22767, 12, 31}));
}

// Days in a month of either calendar; a test-only reference.
int month_length(int year, int month, bool gregorian_rules) {
  static constexpr int lengths[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month != 2) {
    return lengths[month - 1];
  }
  const bool leap = gregorian_rules
                        ? (year % 4 == 0 && year % 100 != 0) || year % 400 == 0
                        : year % 4 == 0;
  return leap ? 29 : 28;
}

// The day after a date, by the month lengths: a test-only inverse step.
civil_date next_day(civil_date d, bool gregorian_rules) {
  if (d.day < month_length(d.year, d.month, gregorian_rules)) {
    return {d.year, d.month, d.day + 1};
  }
  if (d.month < 12) {
    return {d.year, d.month + 1, 1};
  }
  return {d.year + 1, 1, 1};
}

// Walks every day of each calendar's domain: each day number gives the day
// after the date of the number before it.
TEST(Calendar, EveryDayOfTheDomainFollowsTheDayBefore) {
  struct walk {
    const char* name;
    civil_date (*convert)(std::int32_t);
    std::int32_t first;
    std::int32_t last;
    bool gregorian_rules;
  };
  const walk walks[] = {{"Julian", julian, -1931382, 10037069, false},
                        {"Gregorian", gregorian, -1931305, 10036900, true}};
  for (const auto& w : walks) {
    SCOPED_TRACE(w.name);
    civil_date expected = w.convert(w.first);
    ASSERT_EQ(expected, (civil_date{-10000, 3, 1}));
    int failures = 0;
    for (std::int32_t jdn = w.first + 1; jdn <= w.last && failures < 5; ++jdn) {
      expected = next_day(expected, w.gregorian_rules);
      const civil_date got = w.convert(jdn);
      if (got != expected) {
        ADD_FAILURE() << "JDN " << jdn << ": wanted " << expected << ", got " << got;
        ++failures;
        expected = got;
      }
    }
    EXPECT_EQ(expected, (civil_date{22767, 12, 31}));
  }
}

}  // namespace
}  // namespace vantaris
