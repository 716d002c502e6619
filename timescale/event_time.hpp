#pragma once

#include <array>
#include <cstdint>

namespace vantaris {

// Universal-time facts of one eclipse candidate, filled by compute_event_time.
struct event_time {
  std::int16_t year = 0;     // astronomical year of the UT civil date (0 is 1 BC)
  std::int16_t month = 0;    // month in [1, 12]
  std::int16_t day = 0;      // day of the month in [1, 31]
  std::int16_t weekday = 0;  // [0, 6], 0 Sunday: index into weekday_names
  std::int16_t hour = 0;     // hour of UT in [0, 23]
  std::int16_t minute = 0;   // minute in [0, 59]
  std::int16_t tenth = 0;    // tenth of a minute (six seconds) in [0, 9]
  std::int32_t jdn = 0;      // Julian day number of the UT civil day, after rounding
  double delta_t = 0.0;      // seconds: ET - UT at the syzygy, unrounded
  double jde = 0.0;          // days, dynamical time: the syzygy's JDE
  double lunation = 0.0;     // k for a new moon, k + 0.5 for a full moon
};

// Two-letter day names, Sunday first.
inline constexpr std::array<const char*, 7> weekday_names = {"Su", "Mo", "Tu", "We",
                                                             "Th", "Fr", "Sa"};

// compute_event_time: the civil moment of a syzygy in universal time.
//
// Given:
//   k      int32_t      lunation number
//   phase  int16_t      phase code: 0 new moon, 2 full moon
//   jde    double       the syzygy's JDE (days of dynamical time)
// Returned:
//   event  event_time   every field
//
// Notes:
// 1. UT = JDE - Delta T / 86400, rounded to the nearest tenth of a minute by
//    adding three seconds before truncating; the date, weekday and time all
//    come from that rounded value, so a syzygy less than three seconds before
//    midnight is dated 00:00.0 of the next day.
// 2. Julian calendar for a day number below 2299161, Gregorian from it on.
// 3. The JDE must be positive (true over the canon's span, -2000 to +4000).
void compute_event_time(std::int32_t k, std::int16_t phase, double jde, event_time& event);

}  // namespace vantaris
