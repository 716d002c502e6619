#pragma once

#include <cstdint>

namespace vantaris {

// saros_series: the saros series of the eclipse at a syzygy, in the
// numbering of NASA's Five Millennium Canons.
//
// Given:
//   k      int32_t   lunation number (0: mean new moon of 1900 January 1)
//   phase  int16_t   phase code: 0 new moon (solar series), 2 full moon (lunar)
// Returned:
//          int       the series, signed (lunar series before about -1900 are
//                    negative)
//
// Notes:
// 1. Eclipses one saros (223 lunations) apart belong to one series, eclipses
//    one inex (358 lunations) apart to consecutive series. So k - 358 s is
//    constant modulo 223 along the whole numbering: 166 for the solar series,
//    107 for the lunar ones (k the full moon's own lunation). As 38 * 358 =
//    61 * 223 + 1, s = 38 (k - c) modulo 223.
// 2. Of that class the series is the member nearest the line 133 + k / 383
//    (solar) or 126 + k / 383 (lunar), along which the series of the eclipses
//    of any time rise: NASA's series lie within 26 of it from -1999 to 3000,
//    and a class's members are 223 apart.
// 3. Meaningful for a syzygy that may give an eclipse (eclipse_possible):
//    for all of those of the canon's span the two steps of note 1 hold. Far
//    from a node the class is that of a series with no eclipse there.
//
// Checked against the saros column of every row of NASA's solar and lunar
// five-millennium canons and of NASA's lunar catalogue of 1701-2200
// (anchors/), and over the whole canon by the saros and inex steps
// (tests/lunar/saros_test.cpp, tests/api/saros_test.cpp).
int saros_series(std::int32_t k, std::int16_t phase);

}  // namespace vantaris
