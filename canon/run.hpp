#pragma once

#include <cstdint>
#include <cstdio>

namespace vantaris {

// year_to_lunation: (year - 1900) * 12.3685, the lunation number of a year's
// beginning in mean lunations from 1900 January 1, in double precision.
double year_to_lunation(double year);

// The lunations a span of years covers: every whole k with k_first <= k < k_last,
// both ends year_to_lunation truncated toward zero (of first_year and of
// last_year + 1). The span follows lunation numbers, not dates: it may begin in
// the December before first_year and end before the last December's syzygies.
struct lunation_span {
  std::int32_t k_first = 0;
  std::int32_t k_last = 0;
};
lunation_span span_of_years(std::int16_t first_year, std::int16_t last_year);

// run_canon: the whole program. Banner and dialogue on in and out, then
// "eclsolar.txt" and "ecllunar.txt" in the current directory with the
// progress display on out. A failure goes to err as one line "vantaris: ...".
// Returns the exit status: 0 after a complete run, 1 after a failure.
int run_canon(std::FILE* in, std::FILE* out, std::FILE* err);

}  // namespace vantaris
