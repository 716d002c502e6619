#include "lunar/saros.hpp"

#include <cmath>
#include <cstdint>

namespace vantaris {

namespace {

constexpr std::int64_t saros_lunations = 223;
constexpr std::int64_t inverse_of_inex = 38;  // 38 * 358 = 1 modulo 223
constexpr double lunations_per_series = 383.0;

}  // namespace

int saros_series(std::int32_t k, std::int16_t phase) {
  const bool lunar = (phase & 2) != 0;
  const std::int64_t residue_of_k = lunar ? 107 : 166;  // k - 358 s modulo 223
  const double line = (lunar ? 126.0 : 133.0) + k / lunations_per_series;
  std::int64_t series = (std::int64_t{k} - residue_of_k) * inverse_of_inex % saros_lunations;
  if (series < 0) {
    series += saros_lunations;  // [0, 222]
  }
  const double steps = std::floor((line - static_cast<double>(series)) / saros_lunations + 0.5);
  return static_cast<int>(series + saros_lunations * static_cast<std::int64_t>(steps));
}

}  // namespace vantaris
