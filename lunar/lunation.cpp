// Frozen arithmetic: the canon files are fixed to the byte, and the full-span
// SHA-256 test holds them there. The digits of each constant, the grouping of
// each expression and the order of its terms are the ones they were made
// with. Regrouping, merging constants or fusing a multiply-add changes last
// bits, which can move a printed digit or an exact decision; no such change
// without that test.

#include "lunar/lunation.hpp"

#include <cmath>
#include <cstdint>

#include "lunar/constants.hpp"

namespace vantaris {

double eval_poly(std::int16_t degree, double x, const double* coefficients) {
  if (degree < 0) {
    return 0.0;
  }
  double value = coefficients[degree];
  for (int i = degree - 1; i >= 0; --i) {
    value = value * x + coefficients[i];
  }
  return value;
}

double fmod_full_turn(double x) {
  // Below 2^43 degrees:
  // - the rounded quotient x / 360 never reaches the next whole number n: x
  //   and 360 n are both multiples of ulp(x), so x is at least ulp(x) short
  //   of 360 n, and ulp(x) / 360 exceeds half the spacing of doubles at n;
  //   its truncation q is therefore the true number of whole turns;
  // - q * 360 is a whole number below 2^53, exact;
  // - x - q * 360 is a multiple of ulp(x) smaller than 360 in magnitude,
  //   exact as well.
  constexpr double exact_limit = 8796093022208.0;  // 2^43
  if (!(std::fabs(x) < exact_limit)) {
    return std::fmod(x, full_turn);  // huge, infinite or not a number
  }
  // Whole turns, truncated toward zero; |x / 360| < 2^35 fits in 64 bits.
  const auto q = static_cast<double>(static_cast<std::int64_t>(x / full_turn));
  const double r = x - q * full_turn;
  return r == 0.0 ? std::copysign(0.0, x) : r;  // a zero remainder has the sign of x
}

double reduce_angle(double x, double m) {
  const double r = m == full_turn ? fmod_full_turn(x) : std::fmod(x, m);
  if (r < 0.0) {
    return r + std::fabs(m);
  }
  return r;
}

double mean_syzygy_jde(std::int32_t k, std::int16_t phase) {
  const double kp = static_cast<double>(k) + 0.25 * (phase & 3);
  const double t = kp / lunations_per_century;
  const double a = eval_poly(2, t, mean_phase_sine_coefficients.data());
  return (29.53058868 * kp + 2415020.75933) + t * t * (0.0001178 - 0.000000155 * t) +
         0.00033 * std::sin(a * degree_to_radian);
}

namespace {

// The one-entry cache of each mean angle.
struct element_cache {
  std::int16_t first_call = 1;  // 1 until the first computation
  double last_argument = 0.0;   // k' of the last computation
  double last_value = 0.0;      // degrees, the angle it returned
};

template <typename Formula>
double cached(element_cache& cache, double kp, Formula formula) {
  if (cache.first_call == 0 && kp == cache.last_argument) {
    return cache.last_value;
  }
  cache.first_call = 0;
  cache.last_argument = kp;
  cache.last_value = formula(kp / lunations_per_century);
  return cache.last_value;
}

// Each thread has its own: canons computed at once in several threads never
// see another's last angle.
thread_local element_cache sun_anomaly_cache;
thread_local element_cache moon_anomaly_cache;
thread_local element_cache argument_of_latitude_cache;

}  // namespace

double sun_mean_anomaly(double kp) {
  return cached(sun_anomaly_cache, kp, [kp](double t) {
    return (29.10535608 * kp + 359.2242) - t * t * (0.0000333 + 0.00000347 * t);
  });
}

double moon_mean_anomaly(double kp) {
  return cached(moon_anomaly_cache, kp, [kp](double t) {
    return (385.81691806 * kp + 306.0253) + t * t * (0.0107306 + 0.00001236 * t);
  });
}

double moon_argument_of_latitude(double kp) {
  return cached(argument_of_latitude_cache, kp, [kp](double t) {
    return (390.67050646 * kp + 21.2964) - t * t * (0.0016528 + 0.00000239 * t);
  });
}

}  // namespace vantaris
