// Frozen arithmetic: the canon files are fixed to the byte, and the full-span
// SHA-256 test holds them there. The digits of each constant, the grouping of
// each expression and the order of its terms are the ones they were made
// with. Regrouping, merging constants or fusing a multiply-add changes last
// bits, which can move a printed digit or an exact decision; no such change
// without that test.

#include "timescale/delta_t.hpp"

#include <cmath>
#include <iterator>

namespace vantaris {

namespace {

// Source and extent: see the header. Row Y holds the years Y to Y + 9. The
// table sizes itself: adding entries at the end moves the last index and the
// end of the table regime with it.
// clang-format off
constexpr std::int16_t table_entries[] = {
    // 1620
    12400, 11900, 11500, 11000, 10600, 10200, 9800, 9500, 9100, 8800,
    8500, 8200, 7900, 7700, 7400, 7200, 7000, 6700, 6500, 6300,
    6200, 6000, 5800, 5700, 5500, 5400, 5300, 5100, 5000, 4900,
    4800, 4700, 4600, 4500, 4400, 4300, 4200, 4100, 4000, 3800,
    3700, 3600, 3500, 3400, 3300, 3200, 3100, 3000, 2800, 2700,
    2600, 2500, 2400, 2300, 2200, 2100, 2000, 1900, 1800, 1700,
    1600, 1500, 1400, 1400, 1300, 1200, 1200, 1100, 1100, 1000,
    1000, 1000, 900, 900, 900, 900, 900, 900, 900, 900,
    // 1700
    900, 900, 900, 900, 900, 900, 900, 900, 1000, 1000,
    1000, 1000, 1000, 1000, 1000, 1000, 1000, 1100, 1100, 1100,
    1100, 1100, 1100, 1100, 1100, 1100, 1100, 1100, 1100, 1100,
    1100, 1100, 1100, 1100, 1200, 1200, 1200, 1200, 1200, 1200,
    1200, 1200, 1200, 1200, 1300, 1300, 1300, 1300, 1300, 1300,
    1300, 1400, 1400, 1400, 1400, 1400, 1400, 1400, 1500, 1500,
    1500, 1500, 1500, 1500, 1500, 1600, 1600, 1600, 1600, 1600,
    1600, 1600, 1600, 1600, 1600, 1700, 1700, 1700, 1700, 1700,
    1700, 1700, 1700, 1700, 1700, 1700, 1700, 1700, 1700, 1700,
    1700, 1700, 1600, 1600, 1600, 1600, 1500, 1500, 1400, 1400,
    // 1800
    1370, 1340, 1310, 1290, 1270, 1260, 1250, 1250, 1250, 1250,
    1250, 1250, 1250, 1250, 1250, 1250, 1250, 1240, 1230, 1220,
    1200, 1170, 1140, 1110, 1060, 1020, 960, 910, 860, 800,
    750, 700, 660, 630, 600, 580, 570, 560, 560, 560,
    570, 580, 590, 610, 620, 630, 650, 660, 680, 690,
    710, 720, 730, 740, 750, 760, 770, 770, 780, 780,
    788, 782, 754, 697, 640, 602, 541, 410, 292, 182,
    161, 10, -102, -128, -269, -324, -364, -454, -471, -511,
    -540, -542, -520, -546, -546, -579, -563, -564, -580, -566,
    -587, -601, -619, -664, -644, -647, -609, -576, -466, -374,
    // 1900
    -272, -154, -2, 124, 264, 386, 537, 614, 775, 913,
    1046, 1153, 1336, 1465, 1601, 1720, 1824, 1906, 2025, 2095,
    2116, 2225, 2241, 2303, 2349, 2362, 2386, 2449, 2434, 2408,
    2402, 2400, 2387, 2395, 2386, 2393, 2373, 2392, 2396, 2402,
    2433, 2483, 2530, 2570, 2624, 2677, 2728, 2778, 2825, 2871,
    2915, 2957, 2997, 3036, 3072, 3107, 3135, 3168, 3218, 3268,
    3315, 3359, 3400, 3447, 3503, 3573, 3654, 3743, 3829, 3920,
    4018, 4117, 4223, 4337, 4449, 4548, 4646, 4752, 4853, 4959,
    5054, 5138, 5217, 5296, 5379, 5434, 5487, 5532, 5582, 5630,
    5686, 5757, 5831, 5912, 5998, 6078, 6183, 6280, 6377, 6475,
    // 2000
    6572, 6667, 6765, 6861, 6957,
};
// clang-format on

constexpr double j2000_jde = 2451545.0;          // JDE of 2000 January 1.5 (y = 2000.0)
constexpr double days_per_julian_year = 365.25;  // days
constexpr double table_first_year = 1620.0;      // epoch of table_entries[0]
constexpr int table_last_index = static_cast<int>(std::size(table_entries)) - 1;  // 384 today
constexpr double table_last_year = table_first_year + table_last_index;           // 2004.0 today
constexpr double medieval_first_year = 948.0;  // the ancient polynomial holds before it
// The extrapolation is a polynomial in years from 2004.0, where it gives
// 69.573 s; its origin does not move with the end of the table.
constexpr double extrapolation_origin = 2004.0;
// -0.000091 * (26.0 - 25.8) as formed in double arithmetic (s per year^2): the
// pre-1955 tidal correction for the table, kept to the last bit of that product.
constexpr double pre_1955_coefficient = -1.8199999999999938e-05;

// Bessel interpolation of the table at epoch y, in seconds;
// table_first_year <= y <= table_last_year.
double interpolate_table(double y) {
  const std::int16_t* t = table_entries;
  const double y0 = std::floor(y);
  const int i = static_cast<int>(y0 - table_first_year);  // [0, table_last_index]
  const double n = y - y0;                                // [0, 1)
  double a = t[i];                                        // hundredths of a second
  if (i == table_last_index) {
    return a * 0.01;  // y = table_last_year exactly
  }
  a = a + (t[i + 1] - t[i]) * n;
  if (i >= 1 && i <= table_last_index - 2) {
    // Second and third differences exist: entries i - 1 to i + 2. Every
    // difference and every sum of two differences fits in 16 bits.
    const int s0 = t[i + 1] - 2 * t[i] + t[i - 1];
    const int s1 = t[i + 2] - 2 * t[i + 1] + t[i];
    const int r = s1 - s0;
    double b = (0.25 * n) * (n - 1.0);  // n(n - 1)/4
    a = a + (s0 + s1) * b;
    b = (b * 2.0) / 3.0;  // n(n - 1)/6
    a = a + ((n - 0.5) * b) * r;
    if (i >= 2 && i <= table_last_index - 3) {
      // Fourth differences: entries i - 2 to i + 3.
      const int q0 = t[i + 2] - 4 * t[i + 1] + 6 * t[i] - 4 * t[i - 1] + t[i - 2];
      const int q1 = t[i + 3] - 4 * t[i + 2] + 6 * t[i + 1] - 4 * t[i] + t[i - 1];
      b = ((b * 0.125) * (n + 1.0)) * (n - 2.0);  // (n + 1) n (n - 1)(n - 2)/48
      a = a + (q0 + q1) * b;
    }
  }
  return a * 0.01;
}

}  // namespace

const std::span<const std::int16_t> delta_t_table{table_entries};

double delta_t(double jde) {
  const double y = (jde - j2000_jde) / days_per_julian_year + 2000.0;
  if (std::isnan(y)) {
    return y;  // no regime; keeps the table index defined
  }
  if (y > table_last_year) {
    const double u = y - extrapolation_origin;
    return (0.963 * u + 69.573) + (0.00275 * u) * u;
  }
  if (y < table_first_year && y >= medieval_first_year) {
    const double t = (y - 2000.0) * 0.01;
    return (23.58 * t + 100.3) * t + 101.6;
  }
  if (y < medieval_first_year) {
    const double u = (y - 2000.0) * 0.01 + 3.75;
    return (35.0 * u) * u + 40.0;
  }
  double dt = interpolate_table(y);
  if (y < 1955.0) {
    const double v = y - 1955.0;
    dt = dt + (pre_1955_coefficient * v) * v;
  }
  return dt;
}

}  // namespace vantaris
