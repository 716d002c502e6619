#pragma once

#include <cstdint>

namespace vantaris {

// nearest_whole: x rounded to the nearest whole number, a tie to the even one,
// for |x| below 2^51: adding 1.5 * 2^52 leaves no bits below the units, and
// taking it away again is exact.
constexpr double nearest_whole(double x) {
  constexpr double whole = 6755399441055744.0;  // 1.5 * 2^52
  return (x + whole) - whole;
}

// within_half_turn: degrees reduced to [-180, 180], std::remainder(degrees,
// 360.0) to the last bit (a zero is +0), for |degrees| below 2^43.
//
// Notes:
// 1. A rounded quotient degrees / 360 never crosses the half between two
//    whole numbers unless it lies on it: degrees is a multiple of its ulp,
//    and an ulp of degrees / 360 is at most a 256th of it. So the whole
//    number nearest the rounded quotient is remainder's, ties included, and
//    degrees - 360 n is exact.
constexpr double within_half_turn(double degrees) {
  return degrees - 360.0 * nearest_whole(degrees / 360.0);
}

// within_turn: std::fmod(degrees, 360.0) to the last bit (a zero is +0), for
// |degrees| below 2^43.
//
// Notes:
// 1. The rounded quotient degrees / 360 never reaches the next whole number,
//    by note 1 of within_half_turn, so its truncation is the number of whole
//    turns; 360 times it and the difference are exact.
constexpr double within_turn(double degrees) {
  return degrees - 360.0 * static_cast<double>(static_cast<std::int64_t>(degrees / 360.0));
}

}  // namespace vantaris
