#pragma once

#include <optional>

#include "lunar/syzygy.hpp"

namespace vantaris {

// classify_solar_eclipse: type of the solar eclipse of a new moon.
//
// Given:
//   gamma  double   Earth radii, signed: least distance of the shadow axis
//   u      double   Earth radii: radius of the umbral cone
// Returned:
//          char     0 for no eclipse, else the type letter: 'p' partial,
//                   't' total not central, 'a' annular not central,
//                   'T' total, 'A' annular, 'H' hybrid (annular-total)
//
// Notes:
// 1. Exact comparisons. |gamma| = 1.5432 + u is an eclipse; |gamma| = 0.9972 + |u|
//    is not partial; |gamma| = 0.9972 is central; central u = 0 is 'H' and
//    u = 0.0047 is 'A'.
char classify_solar_eclipse(double gamma, double u);

// partial_solar_magnitude: (1.5432 + u - |gamma|) / (0.546 + 2 u), the fraction
// of the Sun's diameter covered at greatest eclipse.
double partial_solar_magnitude(double gamma, double u);

// Magnitudes and semidurations of a lunar eclipse.
struct lunar_figures {
  double penumbral_magnitude = 0.0;     // fraction of the Moon's diameter in the penumbra
  double umbral_magnitude = 0.0;        // in the umbra; negative for a penumbral eclipse
  double penumbral_semiduration = 0.0;  // minutes; 0 when penumbral_magnitude <= 0
  double partial_semiduration = 0.0;    // minutes; meaningful when has_partial_phase
  double total_semiduration = 0.0;      // minutes; meaningful when has_total_phase
  bool has_partial_phase = false;
  bool has_total_phase = false;
};

// lunar_eclipse_figures: the figures of a full moon.
//
// Given:
//   gamma         double   Earth radii, signed: least distance of the Moon's centre
//                          from the axis of the Earth's shadow
//   u             double   Earth radii: umbral cone radius, from the elements
//   moon_anomaly  double   degrees: Moon's mean anomaly M'
// Returned:
//                 lunar_figures
//
// Notes:
// 1. The Moon touches the penumbra at |gamma| = u + 1.5572, the umbra from
//    outside at 1.0129 - u and from inside at 0.4679 - u; magnitudes divide
//    by 0.545 and semidurations by the Moon's hourly motion relative to the
//    shadow, 0.5458 + 0.04 cos M' Earth radii per hour.
// 2. There is an eclipse when penumbral_magnitude > 0; exactly 0 is none.
lunar_figures lunar_eclipse_figures(double gamma, double u, double moon_anomaly);

// A new moon's eclipse, as the canon lists it.
struct solar_eclipse {
  char type = 0;           // 'p', 't', 'a', 'T', 'A' or 'H' (classify_solar_eclipse)
  double gamma = 0.0;      // Earth radii, signed
  double u = 0.0;          // Earth radii: radius of the umbral cone
  double magnitude = 0.0;  // partial_solar_magnitude; only for type 'p'
};

// A full moon's eclipse, as the canon lists it.
struct lunar_eclipse {
  double gamma = 0.0;     // Earth radii, signed
  lunar_figures figures;  // penumbral_magnitude > 0
};

// solar_eclipse_of, lunar_eclipse_of: the eclipse of a candidate new or full
// moon (eclipse_possible set), or none when the Moon's shadow misses the
// Earth, or the Moon the Earth's penumbra.
std::optional<solar_eclipse> solar_eclipse_of(const syzygy_elements& elements);
std::optional<lunar_eclipse> lunar_eclipse_of(const syzygy_elements& elements);

}  // namespace vantaris
