#pragma once

#include <cstdint>

namespace vantaris {

// Earliest and latest year the canon covers: the domain of span_of_years.
inline constexpr std::int16_t earliest_year = -2000;
inline constexpr std::int16_t latest_year = 4000;

// year_to_lunation: (year - 1900) * 12.3685, the lunation number of a year's
// beginning in mean lunations from 1900 January 1, in double precision (the
// subtraction first).
double year_to_lunation(double year);

// The lunations a span of years covers: every whole k with k_first <= k < k_last.
struct lunation_span {
  std::int32_t k_first = 0;  // the first lunation examined
  std::int32_t k_last = 0;   // the first lunation not examined
};

// span_of_years: the lunations of the years first_year to last_year.
//
// Given:
//   first_year  int16_t   astronomical year, -2000 to 4000
//   last_year   int16_t   first_year to 4000
// Returned:
//               lunation_span
//
// Notes:
// 1. Both ends are year_to_lunation truncated toward zero, of first_year and
//    of last_year + 1 (that sum formed in 16 bits).
// 2. The span follows lunation numbers, not dates. Truncation moves both ends
//    earlier after 1900 and later before it, so a span may begin in the
//    December before first_year and end before the syzygies of the last
//    December, or, before 1900, leave out syzygies of its first January and
//    take in those of the next one.
lunation_span span_of_years(std::int16_t first_year, std::int16_t last_year);

// for_each_syzygy: every syzygy of a span in the canon's order, lunation by
// lunation, the new moon (phase code 0) before the full moon (phase code 2):
// visit(k, phase) for each.
template <typename Visit>
void for_each_syzygy(lunation_span span, Visit&& visit) {
  for (std::int32_t k = span.k_first; k < span.k_last; ++k) {
    visit(k, std::int16_t{0});
    visit(k, std::int16_t{2});
  }
}

}  // namespace vantaris
