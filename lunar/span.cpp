/*
 * Scales a span of years linearly into lunation numbers, so that one span ends at the number where
 * the next begins.
 */
#include "lunar/span.hpp"

namespace vantaris {

namespace {

constexpr double lunation_epoch_year = 1900.0;  // year of lunation 0
constexpr double lunations_per_year = 12.3685;  // mean lunations in a year

}  // namespace

double year_to_lunation(double year) { return (year - lunation_epoch_year) * lunations_per_year; }

lunation_span span_of_years(std::int16_t first_year, std::int16_t last_year) {
  const auto year_after = static_cast<std::int16_t>(last_year + 1);
  // 1899 alone gives -12.3685 and 0, cut to -12 and 0; flooring would start at -13.
  return {static_cast<std::int32_t>(year_to_lunation(first_year)),
          static_cast<std::int32_t>(year_to_lunation(year_after))};
}

}  // namespace vantaris
