// Frozen arithmetic: the canon files are fixed to the byte, and the full-span
// SHA-256 test holds them there. The digits of each constant, the grouping of
// each expression and the order of its terms are the ones they were made
// with. Regrouping, merging constants or fusing a multiply-add changes last
// bits, which can move a printed digit or an exact decision; no such change
// without that test.

#include "lunar/syzygy.hpp"

#include <cmath>

#include "lunar/constants.hpp"
#include "lunar/lunation.hpp"

namespace vantaris {

namespace {

// Largest |sin F| for which an eclipse is still possible.
constexpr double eclipse_limit_sine = 0.36;
// Degrees from a node beyond which |sin F| is surely above the limit, whose
// angle is 21.1 degrees.
constexpr double far_from_node = 21.2;

double sin_deg(double degrees) { return std::sin(degrees * degree_to_radian); }
double cos_deg(double degrees) { return std::cos(degrees * degree_to_radian); }

// k' of a syzygy, and F there, reduced.
double lunation_of_phase(std::int32_t k, std::int16_t ph) {
  return static_cast<double>(k) + 0.25 * ph;
}
double reduced_argument_of_latitude(double kp) {
  return reduce_angle(moon_argument_of_latitude(kp), full_turn);
}

}  // namespace

bool eclipse_possible_at(std::int32_t k, std::int16_t phase) {
  const auto ph = static_cast<std::int16_t>(phase & 2);
  const double f = reduced_argument_of_latitude(lunation_of_phase(k, ph));  // [0, 360)
  // More than 21.2 degrees from both nodes |sin F| is at least 0.3616, above
  // the limit by far more than the sine's rounding: no eclipse, and no sine.
  const double from_180 = std::fabs(f - 180.0);
  if (from_180 > far_from_node && from_180 < 180.0 - far_from_node) {
    return false;
  }
  return !(std::fabs(sin_deg(f)) > eclipse_limit_sine);
}

void compute_syzygy(std::int32_t k, std::int16_t phase, syzygy_elements& elements) {
  const auto ph = static_cast<std::int16_t>(phase & 2);
  const double mean_jde = mean_syzygy_jde(k, ph);
  const double kp = lunation_of_phase(k, ph);
  const double t = kp / lunations_per_century;  // Julian centuries from 1900
  const double f = reduced_argument_of_latitude(kp);

  elements.arg_latitude = f;
  elements.jde = mean_jde;
  elements.phase = ph;
  const double sin_f = sin_deg(f);
  if (std::fabs(sin_f) > eclipse_limit_sine) {
    elements.eclipse_possible = 0;
    return;
  }
  elements.eclipse_possible = 1;

  const double m = reduce_angle(sun_mean_anomaly(kp), full_turn);
  const double mp = reduce_angle(moon_mean_anomaly(kp), full_turn);
  elements.moon_anomaly = mp;

  // Each sine and cosine once; the sums below use them in their own order.
  const double sin_m = sin_deg(m);
  const double cos_m = cos_deg(m);
  const double sin_2m = sin_deg(m * 2.0);
  const double cos_2m = cos_deg(m * 2.0);
  const double sin_mp = sin_deg(mp);
  const double cos_mp = cos_deg(mp);
  const double sin_2mp = sin_deg(mp * 2.0);
  const double cos_2mp = cos_deg(mp * 2.0);
  const double sin_2f = sin_deg(f * 2.0);
  const double sin_sum = sin_deg(m + mp);
  const double cos_sum = cos_deg(m + mp);
  const double sin_difference = sin_deg(m - mp);
  const double cos_difference = cos_deg(m - mp);

  // Time of greatest eclipse, days from the mean syzygy.
  const double correction = (0.1734 - 0.000393 * t) * sin_m + 0.0021 * sin_2m - 0.4068 * sin_mp +
                            0.0161 * sin_2mp - 0.0104 * sin_2f - 0.0051 * sin_sum -
                            0.0074 * sin_difference;
  elements.jde = mean_jde + correction;

  const double q = 5.19595 - 0.0048 * cos_m + 0.0020 * cos_2m - 0.3283 * cos_mp - 0.0060 * cos_sum +
                   0.0041 * cos_difference;
  const double p = 0.2070 * sin_m + 0.0024 * sin_2m - 0.0390 * sin_mp + 0.0115 * sin_2mp -
                   0.0073 * sin_sum - 0.0067 * sin_difference + 0.0117 * sin_2f;
  const double u = 0.0059 + 0.0046 * cos_m - 0.0182 * cos_mp + 0.0004 * cos_2mp - 0.0005 * cos_sum;

  elements.q = q;
  elements.p = p;
  elements.gamma = q * sin_f + p * cos_deg(f);
  elements.u = u;
}

}  // namespace vantaris
