#include "lunar/eclipse.hpp"

#include <cmath>

#include "lunar/constants.hpp"

namespace vantaris {

namespace {

// Solar limits, Earth radii.
constexpr double solar_eclipse_limit = 1.5432;   // |gamma| beyond 1.5432 + u: no eclipse
constexpr double central_limit = 0.9972;         // |gamma| up to this: central
constexpr double annular_limit = 0.0047;         // central u above this: annular
constexpr double hybrid_omega_factor = 0.00464;  // omega = 0.00464 cos(asin gamma)
constexpr double partial_divisor = 0.546;        // magnitude = ... / (0.546 + 2u)

// Lunar shadow radii and rates, Earth radii (per hour for the motion).
constexpr double penumbra_contact = 1.5572;      // A = u + 1.5572
constexpr double umbra_outer_contact = 1.0129;   // B = 1.0129 - u
constexpr double umbra_inner_contact = 0.4679;   // C = 0.4679 - u
constexpr double magnitude_divisor = 0.545;      // Moon's diameter in Earth radii
constexpr double mean_relative_motion = 0.5458;  // Earth radii per hour
constexpr double motion_variation = 0.04;        // amplitude with cos M'
constexpr double minutes_per_hour = 60.0;

}  // namespace

char classify_solar_eclipse(double gamma, double u) {
  const double g = std::fabs(gamma);
  const double v = std::fabs(u);
  if (g > solar_eclipse_limit + u) {
    return 0;
  }
  if (g > central_limit + v) {
    return 'p';
  }
  if (g > central_limit) {
    return u < 0 ? 't' : 'a';
  }
  if (u < 0) {
    return 'T';
  }
  if (u > annular_limit) {
    return 'A';
  }
  const double omega = hybrid_omega_factor * std::cos(std::asin(gamma));
  return u < omega ? 'H' : 'A';
}

double partial_solar_magnitude(double gamma, double u) {
  return (solar_eclipse_limit + u - std::fabs(gamma)) / (partial_divisor + 2.0 * u);
}

lunar_figures lunar_eclipse_figures(double gamma, double u, double moon_anomaly) {
  const double g = std::fabs(gamma);
  const double a = u + penumbra_contact;
  const double b = umbra_outer_contact - u;
  const double c = umbra_inner_contact - u;
  lunar_figures figures;
  figures.penumbral_magnitude = (a - g) / magnitude_divisor;
  figures.umbral_magnitude = (b - g) / magnitude_divisor;
  if (!(figures.penumbral_magnitude > 0)) {
    return figures;  // no eclipse: the Moon misses the penumbra
  }
  const double n =
      mean_relative_motion + motion_variation * std::cos(moon_anomaly * degree_to_radian);
  const double partial_square = b * b - gamma * gamma;
  const double total_square = c * c - gamma * gamma;
  figures.penumbral_semiduration = std::sqrt(a * a - gamma * gamma) * minutes_per_hour / n;
  figures.has_partial_phase = partial_square >= 0;
  figures.partial_semiduration = std::sqrt(std::fabs(partial_square)) * minutes_per_hour / n;
  figures.has_total_phase = total_square >= 0;
  figures.total_semiduration = std::sqrt(std::fabs(total_square)) * minutes_per_hour / n;
  return figures;
}

std::optional<solar_eclipse> solar_eclipse_of(const syzygy_elements& elements) {
  const char type = classify_solar_eclipse(elements.gamma, elements.u);
  if (type == 0) {
    return std::nullopt;
  }
  solar_eclipse eclipse{type, elements.gamma, elements.u};
  if (type == 'p') {
    eclipse.magnitude = partial_solar_magnitude(elements.gamma, elements.u);
  }
  return eclipse;
}

std::optional<lunar_eclipse> lunar_eclipse_of(const syzygy_elements& elements) {
  const lunar_figures figures =
      lunar_eclipse_figures(elements.gamma, elements.u, elements.moon_anomaly);
  if (!(figures.penumbral_magnitude > 0)) {
    return std::nullopt;
  }
  return lunar_eclipse{elements.gamma, figures};
}

}  // namespace vantaris
