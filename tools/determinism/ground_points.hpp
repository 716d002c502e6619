#pragma once

#include <array>
#include <cstdio>
#include <string>
#include <vantaris/canon.hpp>

namespace vantaris::determinism {

// Every entry's point of a canon, the solar entries' then the lunar ones',
// one "latitude longitude" line each to three decimals: the text whose
// SHA-256 tests/data/frozen_points.sha256 holds.
inline std::string ground_points_text(const eclipse_canon& canon) {
  std::string text;
  const auto add = [&text](const canon_entry& e) {
    std::array<char, 32> line{};
    std::snprintf(line.data(), line.size(), "%.3f %.3f\n", e.latitude, e.longitude);
    text += line.data();
  };
  for (const solar_canon_entry& e : canon.solar) {
    add(e);
  }
  for (const lunar_canon_entry& e : canon.lunar) {
    add(e);
  }
  return text;
}

}  // namespace vantaris::determinism
