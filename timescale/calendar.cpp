#include "timescale/calendar.hpp"

namespace vantaris {

// Compile-time checks of the conversions in calendar.hpp.
//
// Anchor facts: the reform of 1582 and the first day of the Julian day count.
static_assert(jdn_to_julian_date(gregorian_reform_jdn - 1) == calendar_date{1582, 10, 4});
static_assert(jdn_to_julian_date(gregorian_reform_jdn) == calendar_date{1582, 10, 5});
static_assert(jdn_to_gregorian_date(gregorian_reform_jdn - 1) == calendar_date{1582, 10, 14});
static_assert(jdn_to_gregorian_date(gregorian_reform_jdn) == calendar_date{1582, 10, 15});
static_assert(jdn_to_julian_date(0) == calendar_date{-4712, 1, 1});

// The ends of each domain, where every value held in 16 bits is checked (one
// beyond 16 bits does not compile). Of those values only the year counts
// depend on the day number, and they never decrease with it: smallest on the
// first day, largest on the last. The other steps are bounded by their
// divisors whatever the day. So the widths hold over the whole domain, and a
// domain widened past 22767 December 31 fails here.
static_assert(jdn_to_julian_date(-1931382) == calendar_date{-10000, 3, 1});
static_assert(jdn_to_julian_date(10037069) == calendar_date{22767, 12, 31});
static_assert(jdn_to_gregorian_date(-1931305) == calendar_date{-10000, 3, 1});
static_assert(jdn_to_gregorian_date(10036900) == calendar_date{22767, 12, 31});

// The inverses at the same anchors, and at each end of the span's days.
static_assert(julian_date_to_jdn(1582, 10, 4) == gregorian_reform_jdn - 1);
static_assert(gregorian_date_to_jdn(1582, 10, 15) == gregorian_reform_jdn);
static_assert(julian_date_to_jdn(-4712, 1, 1) == 0);
static_assert(gregorian_date_to_jdn(-4713, 11, 24) == 0);
static_assert(julian_date_to_jdn(-10000, 3, 1) == -1931382);
static_assert(gregorian_date_to_jdn(22767, 12, 31) == 10036900);

}  // namespace vantaris
