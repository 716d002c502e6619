// The saros of every entry: NASA's series wherever NASA's catalogues list
// the same eclipse, and the saros and inex steps over the whole canon.
#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <map>
#include <string>
#include <vector>

#include "support/anchor_rows.hpp"
#include "vantaris/canon.hpp"

namespace {

using vantaris::test::anchor_row;
using vantaris::test::anchor_rows;

// The entries by their lunation value.
template <typename Entry>
std::map<double, Entry> by_lunation(const std::vector<Entry>& entries) {
  std::map<double, Entry> map;
  for (const Entry& entry : entries) {
    map.emplace(entry.lunation, entry);
  }
  return map;
}

// Every row of a five-millennium canon whose lunation the canon also has
// an eclipse at: the same series. (Nearly all rows have one; the others are
// grazing eclipses one side finds and the other does not.)
template <typename Entry>
void expect_nasas_series(const std::vector<Entry>& entries, const char* catalogue,
                         std::size_t at_least_matched) {
  SCOPED_TRACE(catalogue);
  const std::map<double, Entry> canon = by_lunation(entries);
  std::size_t matched = 0;
  for (const anchor_row& row : anchor_rows(catalogue)) {
    const auto entry = canon.find(std::stod(row.at("k")));
    if (entry != canon.end()) {
      ++matched;
      ASSERT_EQ(entry->second.saros, std::stoi(row.at("saros")))
          << "catalogue " << row.at("cat") << ": " << entry->second.line();
    }
  }
  EXPECT_GE(matched, at_least_matched);
}

TEST(LibrarySaros, NasasSeriesForEveryMatchedEclipse) {
  const vantaris::eclipse_canon canon = vantaris::canon(-2000, 4000);
  expect_nasas_series(canon.solar, "nasa_solar_5mcse.csv", 11800);
  expect_nasas_series(canon.lunar, "nasa_lunar_5mcle.csv", 11900);

  // The catalogue of 1701-2200 by instant: the entry within an hour.
  std::size_t matched = 0;
  for (const anchor_row& row : anchor_rows("nasa_lunar_lecat_1701_2200.csv")) {
    const double at = std::stod(row.at("jd_ut"));
    for (const vantaris::lunar_canon_entry& entry : canon.lunar) {
      if (std::abs(entry.jd_ut() - at) < 1.0 / 24) {
        ++matched;
        ASSERT_EQ(entry.saros, std::stoi(row.at("saros"))) << entry.line();
      }
    }
  }
  EXPECT_GE(matched, 1190U);
}

// Over the whole canon, also where NASA's catalogues end (before -1999 and
// after 3000): eclipses a saros (223 lunations) apart are of one series,
// an inex (358) apart of consecutive ones.
template <typename Entry>
void expect_saros_and_inex(const std::vector<Entry>& entries) {
  const std::map<double, Entry> canon = by_lunation(entries);
  std::size_t saros_pairs = 0;
  std::size_t inex_pairs = 0;
  for (const auto& [lunation, entry] : canon) {
    if (const auto later = canon.find(lunation + 223); later != canon.end()) {
      ++saros_pairs;
      ASSERT_EQ(later->second.saros, entry.saros) << entry.line();
    }
    if (const auto later = canon.find(lunation + 358); later != canon.end()) {
      ++inex_pairs;
      ASSERT_EQ(later->second.saros, entry.saros + 1) << entry.line();
    }
  }
  EXPECT_GT(saros_pairs, entries.size() * 9 / 10);
  EXPECT_GT(inex_pairs, entries.size() / 2);
}

TEST(LibrarySaros, SarosAndInexOverTheWholeCanon) {
  const vantaris::eclipse_canon canon = vantaris::canon(-2000, 4000);
  expect_saros_and_inex(canon.solar);
  expect_saros_and_inex(canon.lunar);
}

}  // namespace
