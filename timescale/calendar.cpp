#include "timescale/calendar.hpp"

namespace vantaris {

static_assert(sizeof(std::int16_t) == 2 && sizeof(std::int32_t) == 4);

// Within the domain every dividend below is non-negative, so the truncating
// division and the arithmetic shift by 2 both act as floor division, and every
// intermediate fits in 32 bits. The products are formed in 64 bits all the same,
// so that a day number outside the domain gives a wrong date rather than
// overflowing; narrowing to 16 bits is modular.

namespace {

using wide = std::int64_t;

// Month and day from the day of a March-based year, d in [1, 366].
// m counts from March (0) to February (11), then is moved on to [3, 14].
void month_and_day(std::int16_t d, std::int16_t& m, std::int16_t& day) {
  m = static_cast<std::int16_t>((5 * d - 3) / 153);            // [0, 11]
  day = static_cast<std::int16_t>((5 * d + 2 - 153 * m) / 5);  // [1, 31]
  m = static_cast<std::int16_t>(m + 3);                        // [3, 14]
}

}  // namespace

calendar_date jdn_to_julian_date(std::int32_t jdn) {
  const wide j = wide{jdn} + 1931383;  // [1, 11968452], 1 on Julian -10000 March 1
  // Whole March-based years since the epoch; 1461 days in four Julian years.
  auto c = static_cast<std::int16_t>((4 * j - 1) / 1461);                      // [0, 32767]
  const auto d = static_cast<std::int16_t>((4 * j + 3 - 1461 * wide{c}) / 4);  // [1, 366]
  std::int16_t m = 0;
  std::int16_t day = 0;
  month_and_day(d, m, day);
  if (m > 12) {  // January and February belong to the next calendar year
    m = static_cast<std::int16_t>(m - 12);
    c = static_cast<std::int16_t>(c + 1);
  }
  return {static_cast<std::int16_t>(c - 10000), m, day};
}

calendar_date jdn_to_gregorian_date(std::int32_t jdn) {
  const wide j = wide{jdn} + 1931306;  // [1, 11968206], 1 on Gregorian -10000 March 1
  // Whole centuries since the epoch, each from March 1 of a year divisible by
  // 100; 146097 days in four Gregorian centuries.
  const auto c = static_cast<std::int16_t>((4 * j - 1) / 146097);               // [0, 327]
  const wide r = (4 * j - 1 - 146097 * wide{c}) >> 2;                           // [0, 36524]
  const auto d = static_cast<std::int16_t>((4 * r + 3) / 1461);                 // [0, 99]
  const auto e = static_cast<std::int16_t>((4 * r + 7 - 1461 * wide{d}) >> 2);  // [1, 366]
  auto y = static_cast<std::int16_t>(100 * c + d);                              // [0, 32767]
  std::int16_t m = 0;
  std::int16_t day = 0;
  month_and_day(e, m, day);
  if (m > 12) {
    m = static_cast<std::int16_t>(m - 12);
    y = static_cast<std::int16_t>(y + 1);
  }
  return {static_cast<std::int16_t>(y - 10000), m, day};
}

}  // namespace vantaris
