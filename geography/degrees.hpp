#pragma once

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <type_traits>

namespace vantaris {

// nearest_whole: x rounded to the nearest whole number, a tie to the even one,
// for |x| below 2^51: adding 1.5 * 2^52 leaves no bits below the units, and
// taking it away again is exact. That holds where a sum is held as a double;
// where it is held with more bits (x87, FLT_EVAL_METHOD 2) rint does it at
// run time, in the rounding mode the program never changes.
constexpr double nearest_whole(double x) {
#if FLT_EVAL_METHOD != 0
  if (!std::is_constant_evaluated()) {
    return std::rint(x);
  }
#endif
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

namespace degrees_detail {

// atan(i / 16) in degrees, each the double nearest.
inline constexpr double sixteenths[] = {0.0,
                                        3.576334374997351,
                                        7.125016348901798,
                                        10.619655276155134,
                                        14.036243467926479,
                                        17.35402463626132,
                                        20.556045219583464,
                                        23.629377730656817,
                                        26.56505117707799,
                                        29.357753542791272,
                                        32.005383208083494,
                                        34.5085229876684,
                                        36.86989764584402,
                                        39.0938588862295,
                                        41.18592516570965,
                                        43.1523897340054,
                                        45.0};

}  // namespace degrees_detail

// atan2_degrees: std::atan2(y, x) in degrees, in [-180, 180], without the
// maths library.
//
// Notes:
// 1. Folded into the first octant, 0 <= n <= d, the angle is atan(n / d):
//    atan c for the nearest c = i / 16 from a table, plus atan w for
//    w = (n - c d) / (d + c n), |w| <= 1/32, by its series to w^9 (the next
//    term is below 3e-18). Then 90 - a, 180 - a and the sign of y unfold it.
// 2. Within about 5e-14 degrees of the exact angle; +-0 for (+-0, +-0).
inline double atan2_degrees(double y, double x) {
  // The series' coefficients times 180 / pi: 1, -1/3, 1/5, -1/7, 1/9.
  constexpr double d1 = 57.29577951308232;
  constexpr double d3 = 19.09859317102744;
  constexpr double d5 = 11.459155902616464;
  constexpr double d7 = 8.18511135901176;
  constexpr double d9 = 6.366197723675813;
  const double ax = std::fabs(x);
  const double ay = std::fabs(y);
  const bool steep = ay > ax;
  const double n = steep ? ax : ay;
  const double d = steep ? ay : ax;
  if (!(d > 0.0)) {
    return y;  // (+-0, +-0)
  }
  const auto i = static_cast<int>(nearest_whole(n / d * 16.0));  // n / d in [0, 1]
  const double c = i * (1.0 / 16.0);
  const double w = (n - c * d) / (d + c * n);
  const double w2 = w * w;
  const double a =
      degrees_detail::sixteenths[i] + w * (d1 - w2 * (d3 - w2 * (d5 - w2 * (d7 - w2 * d9))));
  const double octant = steep ? 90.0 - a : a;
  return std::copysign(x < 0.0 ? 180.0 - octant : octant, y);
}

}  // namespace vantaris
