// Instants: jd_ut(), julian_day, and the searches from an instant, held to
// the full lists of the canon.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <optional>
#include <random>
#include <stdexcept>
#include <vector>

#include "api/same_entry.hpp"
#include "vantaris/canon.hpp"

namespace {

using vantaris::test::same_entry;

TEST(LibraryInstants, JdUtIsJdeLessDeltaT) {
  const vantaris::solar_canon_entry entry = vantaris::solar_canon(1999, 1999).at(1);
  EXPECT_EQ(entry.jd_ut(), entry.jde - entry.delta_t / 86400.0);
  // 1999 August 11 11:03.4 UT, the line's time, within the tenth it is rounded to.
  EXPECT_NEAR(entry.jd_ut(), vantaris::julian_day(1999, 8, 11, 11 + 3.4 / 60), 3.0 / 86400);
}

struct dated_day {
  int year, month, day;
  double hour;
  double julian_day;
};

const dated_day dated_days[] = {
    {2000, 1, 1, 12.0, 2451545.0},  {1582, 10, 4, 0.0, 2299159.5},  // the last Julian day
    {1582, 10, 15, 0.0, 2299160.5},  // the first Gregorian day, the next
    {-4712, 1, 1, 12.0, 0.0},        // Julian: the epoch of the count
    {-2000, 2, 29, 0.0, 990616.5},   // a Julian leap day (JDN 990617)
    {1500, 2, 29, 0.0, 2268991.5},   // a leap day of the Julian calendar only
    {1700, 3, 1, 18.0, 2342032.25},  // Gregorian: 1700 has no February 29
    {2000, 2, 29, 6.0, 2451603.75}, {4000, 12, 31, 0.0, 3182394.5},
};

TEST(LibraryInstants, JulianDayInTheCanonsCalendar) {
  for (const dated_day& d : dated_days) {
    SCOPED_TRACE(testing::Message() << d.year << '/' << d.month << '/' << d.day);
    EXPECT_EQ(vantaris::julian_day(d.year, d.month, d.day, d.hour), d.julian_day);
  }
  EXPECT_EQ(vantaris::julian_day(2000, 1, 1), 2451544.5);  // hour 0 by default
}

// Each date of every line of a span is its jd_ut() rounded to the tenth of
// a minute, in both calendars: julian_day inverts the canon's dating.
TEST(LibraryInstants, JulianDayOfEveryLineOfTheCanon) {
  const vantaris::eclipse_canon canon = vantaris::canon(-2000, 4000);
  const auto check = [](const vantaris::canon_entry& e) {
    const double at =
        vantaris::julian_day(e.year, e.month, e.day, e.hour + (e.minute + e.tenth / 10.0) / 60.0);
    ASSERT_LE(std::abs(at - e.jd_ut()), 3.0001 / 86400) << e.year << '/' << e.month << '/' << e.day;
  };
  for (const auto& e : canon.solar) {
    check(e);
  }
  for (const auto& e : canon.lunar) {
    check(e);
  }
}

struct refused_date {
  int year, month, day;
  double hour;
  const char* message;
};

const refused_date refused_dates[] = {
    {2000, 13, 1, 0.0, "vantaris: month 13 is outside 1 to 12"},
    {2000, 0, 1, 0.0, "vantaris: month 0 is outside 1 to 12"},
    {2023, 2, 29, 0.0, "vantaris: day 29 is outside 2023/2 (1 to 28)"},
    {1700, 2, 29, 0.0, "vantaris: day 29 is outside 1700/2 (1 to 28)"},
    {2000, 4, 0, 0.0, "vantaris: day 0 is outside 2000/4 (1 to 30)"},
    {1582, 10, 5, 0.0,
     "vantaris: 1582/10/5 is not a date: 1582 October 4 (Julian) is followed by October 15 "
     "(Gregorian)"},
    {1582, 10, 14, 0.0,
     "vantaris: 1582/10/14 is not a date: 1582 October 4 (Julian) is followed by October 15 "
     "(Gregorian)"},
    {2000, 1, 1, 24.0, "vantaris: hour 24.000000 is outside [0, 24)"},
    {2000, 1, 1, -0.5, "vantaris: hour -0.500000 is outside [0, 24)"},
    {2000, 1, 1, std::numeric_limits<double>::quiet_NaN(), "vantaris: hour nan is outside [0, 24)"},
};

TEST(LibraryInstants, RefusedDates) {
  for (const refused_date& d : refused_dates) {
    SCOPED_TRACE(d.message);
    try {
      vantaris::julian_day(d.year, d.month, d.day, d.hour);
      ADD_FAILURE() << "not refused";
    } catch (const std::invalid_argument& refusal) {
      EXPECT_STREQ(refusal.what(), d.message);
    }
  }
}

// The entry a search should find in the full list: the first with jd_ut()
// after t (next), or the last before it (previous).
template <typename Entry>
std::optional<Entry> next_in(const std::vector<Entry>& all, double t) {
  const auto at =
      std::find_if(all.begin(), all.end(), [&](const Entry& e) { return e.jd_ut() > t; });
  return at == all.end() ? std::nullopt : std::optional<Entry>(*at);
}

template <typename Entry>
std::optional<Entry> previous_in(const std::vector<Entry>& all, double t) {
  const auto at =
      std::find_if(all.rbegin(), all.rend(), [&](const Entry& e) { return e.jd_ut() < t; });
  return at == all.rend() ? std::nullopt : std::optional<Entry>(*at);
}

template <typename Entry>
void expect_same(const std::optional<Entry>& found, const std::optional<Entry>& wanted, double t) {
  ASSERT_EQ(found.has_value(), wanted.has_value()) << "at " << t;
  if (wanted) {
    ASSERT_TRUE(same_entry(*found, *wanted))
        << "at " << t << ": " << found->line() << " for " << wanted->line();
  }
}

// Instants to search from: random ones over the canon and somewhat beyond,
// each eclipse's own instant and the instants just beside it, the edges.
template <typename Entry>
std::vector<double> instants_for(const std::vector<Entry>& all) {
  std::vector<double> instants;
  instants.reserve(2000 + 3 * (all.size() / 97 + 1) + 20);
  std::mt19937_64 random(20240408);  // NOLINT(cert-msc32-c,cert-msc51-cpp): repeatable draws
  std::uniform_real_distribution<double> over(all.front().jd_ut() - 400, all.back().jd_ut() + 400);
  for (int i = 0; i < 2000; ++i) {
    instants.push_back(over(random));
  }
  for (std::size_t i = 0; i < all.size(); i += 97) {
    const double t = all[i].jd_ut();
    instants.insert(instants.end(), {t, std::nextafter(t, 0.0), std::nextafter(t, 1e10)});
  }
  for (const Entry& end : {all.front(), all.back()}) {
    const double t = end.jd_ut();
    instants.insert(instants.end(), {t, std::nextafter(t, 0.0), std::nextafter(t, 1e10), t - 1,
                                     t + 1, t - 200, t + 200});
  }
  instants.insert(instants.end(), {-1e300, 0.0, 1e300, -std::numeric_limits<double>::max(),
                                   std::numeric_limits<double>::max()});
  return instants;
}

TEST(LibrarySearch, SolarAgainstTheFullList) {
  const std::vector<vantaris::solar_canon_entry> all = vantaris::solar_canon(-2000, 4000);
  for (const double t : instants_for(all)) {
    expect_same(vantaris::next_solar_eclipse(t), next_in(all, t), t);
    expect_same(vantaris::previous_solar_eclipse(t), previous_in(all, t), t);
  }
}

TEST(LibrarySearch, LunarAgainstTheFullList) {
  const std::vector<vantaris::lunar_canon_entry> all = vantaris::lunar_canon(-2000, 4000);
  for (const double t : instants_for(all)) {
    expect_same(vantaris::next_lunar_eclipse(t), next_in(all, t), t);
    expect_same(vantaris::previous_lunar_eclipse(t), previous_in(all, t), t);
  }
}

// Past the canon's ends there is nothing; the first and last are found.
TEST(LibrarySearch, TheCanonsEdges) {
  const vantaris::eclipse_canon canon = vantaris::canon(-2000, 4000);
  EXPECT_FALSE(vantaris::previous_solar_eclipse(canon.solar.front().jd_ut()));
  EXPECT_FALSE(vantaris::next_solar_eclipse(canon.solar.back().jd_ut()));
  EXPECT_FALSE(vantaris::previous_lunar_eclipse(canon.lunar.front().jd_ut()));
  EXPECT_FALSE(vantaris::next_lunar_eclipse(canon.lunar.back().jd_ut()));
  EXPECT_EQ(vantaris::next_solar_eclipse(0.0)->line(), canon.solar.front().line());
  EXPECT_EQ(vantaris::previous_lunar_eclipse(1e9)->line(), canon.lunar.back().line());
}

// The eclipses users ask about first.
TEST(LibrarySearch, KnownNextEclipses) {
  const double april_2024 = vantaris::julian_day(2024, 4, 1);
  EXPECT_EQ(vantaris::next_solar_eclipse(april_2024)->line(),
            " 2024/04/08 Mo 18:19.9 2460409.265   1.5   1537.0  0.345 -0.010 T");
  EXPECT_EQ(vantaris::previous_lunar_eclipse(april_2024)->type,
            vantaris::lunar_eclipse_type::penumbral);
}

TEST(LibrarySearch, RefusedInstants) {
  for (const double t :
       {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
        -std::numeric_limits<double>::infinity()}) {
    EXPECT_THROW(vantaris::next_solar_eclipse(t), std::invalid_argument);
    EXPECT_THROW(vantaris::previous_solar_eclipse(t), std::invalid_argument);
    EXPECT_THROW(vantaris::next_lunar_eclipse(t), std::invalid_argument);
    EXPECT_THROW(vantaris::previous_lunar_eclipse(t), std::invalid_argument);
  }
}

}  // namespace
