// Canons computed in several threads at once give what one thread gives.
#include <gtest/gtest.h>

#include <atomic>
#include <cstddef>
#include <string>
#include <thread>
#include <vector>

#include "api/same_entry.hpp"
#include "vantaris/canon.hpp"

namespace {

using vantaris::test::same_entry;

template <typename Entry>
bool same_entries(const std::vector<Entry>& a, const std::vector<Entry>& b) {
  if (a.size() != b.size()) {
    return false;
  }
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (!same_entry(a[i], b[i])) {
      return false;
    }
  }
  return true;
}

struct span {
  int first_year, last_year;
};

// Spans that begin at different lunations, so that each thread asks for
// other mean angles than the next: a cache shared between threads would
// hand one thread's angle to another.
const span spans[] = {{-2000, 4000}, {-1000, 3000}, {0, 2500},    {1000, 4000},
                      {-2000, 0},    {1500, 2500},  {3000, 4000}, {-1500, 1500}};

TEST(LibraryThreads, ThreadsAtOnceGiveTheSerialCanons) {
  std::vector<vantaris::eclipse_canon> serial;
  for (const span& s : spans) {
    serial.push_back(vantaris::canon(s.first_year, s.last_year));
  }

  // Each thread computes its span in all three ways, all threads released at
  // once; a thread's result is checked against the serial one after joining.
  struct result {
    vantaris::eclipse_canon both;
    std::vector<vantaris::solar_canon_entry> solar;
    std::vector<vantaris::lunar_canon_entry> lunar;
    std::vector<vantaris::solar_canon_entry> visited_solar;
    std::vector<vantaris::lunar_canon_entry> visited_lunar;
  };
  constexpr std::size_t rounds = 2;
  const std::size_t count = std::size(spans) * rounds;
  std::vector<result> results(count);
  std::atomic<std::size_t> ready{0};
  std::vector<std::thread> threads;
  for (std::size_t i = 0; i < count; ++i) {
    threads.emplace_back([&, i] {
      const span s = spans[i % std::size(spans)];
      result& r = results[i];
      ready.fetch_add(1);
      while (ready.load() < count) {
        std::this_thread::yield();
      }
      r.both = vantaris::canon(s.first_year, s.last_year);
      vantaris::visit_canon(
          s.first_year, s.last_year,
          [&](const vantaris::solar_canon_entry& entry) { r.visited_solar.push_back(entry); },
          [&](const vantaris::lunar_canon_entry& entry) { r.visited_lunar.push_back(entry); });
      r.solar = vantaris::solar_canon(s.first_year, s.last_year);
      r.lunar = vantaris::lunar_canon(s.first_year, s.last_year);
    });
  }
  for (std::thread& thread : threads) {
    thread.join();
  }

  for (std::size_t i = 0; i < count; ++i) {
    const span s = spans[i % std::size(spans)];
    SCOPED_TRACE("thread " + std::to_string(i) + ": " + std::to_string(s.first_year) + ".." +
                 std::to_string(s.last_year));
    const vantaris::eclipse_canon& expected = serial[i % std::size(spans)];
    const result& r = results[i];
    EXPECT_TRUE(same_entries(r.both.solar, expected.solar));
    EXPECT_TRUE(same_entries(r.both.lunar, expected.lunar));
    EXPECT_TRUE(same_entries(r.solar, expected.solar));
    EXPECT_TRUE(same_entries(r.lunar, expected.lunar));
    EXPECT_TRUE(same_entries(r.visited_solar, expected.solar));
    EXPECT_TRUE(same_entries(r.visited_lunar, expected.lunar));
  }
}

}  // namespace
