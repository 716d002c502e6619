// What failures leave, held without allocating: nothing is dropped without
// a word.

#include "host/failure.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vantaris::host {
namespace {

TEST(Leftovers, BeyondTheirRoomOneLineStandsForTheRest) {
  for (const int added : {1, 8, 9, 10, 40}) {
    SCOPED_TRACE(added);
    leftovers left;
    std::vector<std::string> paths;
    paths.reserve(static_cast<std::size_t>(added));
    for (int i = 0; i < added; ++i) {
      paths.push_back(".eclsolar.txt.X" + std::to_string(i));
    }
    for (const std::string& path : paths) {
      left.add(
          {.failed = failure::step::hidden_left, .name = "eclsolar.txt", .path = path.c_str()});
    }
    std::vector<failure::step> told;
    std::vector<std::string> told_paths;
    for (const failure& f : left) {
      told.push_back(f.failed);
      told_paths.push_back(f.path != nullptr ? f.path : "");
    }
    const std::size_t named = added <= 9 ? static_cast<std::size_t>(added) : 8;
    ASSERT_EQ(told.size(), added <= 9 ? named : 9U);
    for (std::size_t i = 0; i < named; ++i) {
      EXPECT_EQ(told[i], failure::step::hidden_left);
      EXPECT_EQ(told_paths[i], paths[i]);
    }
    if (added > 9) {
      EXPECT_EQ(told.back(), failure::step::more_left);
    }
  }
}

}  // namespace
}  // namespace vantaris::host
