#pragma once

#include <cstdint>

#include "lunar/syzygy.hpp"

namespace vantaris::test {

// The elements of an eclipse candidate with the given geometry, as
// compute_syzygy leaves them for the eclipse decision and the record writers.
inline syzygy_elements candidate(double gamma, double u, double moon_anomaly = 0.0,
                                 std::int16_t phase = 0) {
  syzygy_elements s;
  s.gamma = gamma;
  s.u = u;
  s.moon_anomaly = moon_anomaly;
  s.eclipse_possible = 1;
  s.phase = phase;
  return s;
}

}  // namespace vantaris::test
