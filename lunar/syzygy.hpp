#pragma once

#include <cstdint>

namespace vantaris {

// The eclipse elements of one new or full moon, filled by compute_syzygy.
struct syzygy_elements {
  double jde = 0.0;                   // days, dynamical time: corrected JDE of the syzygy when
                                      // eclipse_possible is 1, else the mean JDE
  double arg_latitude = 0.0;          // degrees in [0, 360) (compute_syzygy, note 4): F, the
                                      // Moon's argument of latitude, reduced
  double q = 0.0;                     // Earth equatorial radii: Q, the factor of sin F in gamma
  double p = 0.0;                     // Earth equatorial radii: P, the factor of cos F in gamma
  double gamma = 0.0;                 // Earth equatorial radii, signed: least distance of the
                                      // shadow axis from the centre of the body it falls on
  double u = 0.0;                     // Earth equatorial radii: radius of the Moon's umbral cone
                                      // in the fundamental plane
  double moon_anomaly = 0.0;          // degrees in [0, 360) (compute_syzygy, note 4): M', the
                                      // Moon's mean anomaly, reduced
  std::int16_t eclipse_possible = 0;  // 1: an eclipse is possible; 0: none is
  std::int16_t phase = 0;             // phase code: 0 new moon, 2 full moon
};

// compute_syzygy: eclipse elements of a new or full moon.
//
// Given:
//   k         int32_t           lunation number (0: mean new moon of 1900 January 1)
//   phase     int16_t           phase code; only its bit of value 2 counts:
//                               0 (or 1) new moon, 2 (or 3) full moon
// Returned:
//   elements  syzygy_elements   jde, arg_latitude, phase and eclipse_possible always;
//                               moon_anomaly, q, p, gamma, u and the corrected jde
//                               only when eclipse_possible is 1
//
// Notes:
// 1. An eclipse is possible when |sin F| <= 0.36, F within about 21.1 degrees
//    of a node. Otherwise the call stops there and the other fields keep what
//    they held.
// 2. M, M' and F are the angles at the mean syzygy; the periodic correction
//    moves only the time.
// 3. No state besides the caches of the mean angles.
// 4. arg_latitude and moon_anomaly are reduce_angle(angle, 360.0), which is
//    360.0 only for an angle in [-2^-45, 0). Over the canon's span no
//    unreduced F or M' comes nearer 0 than 21.3 degrees (F at k' = 0), so
//    both fields lie in [0, 360); a test walks the span.
//
// Reference: J. Meeus, Astronomical Formulae for Calculators, the chapter on
// eclipses: its 1900-epoch Q (5.19595 - 0.0048 cos M + ...), P, gamma =
// Q sin F + P cos F and u (0.0059 + 0.0046 cos M - ...). Edition and chapter
// number not verified here, nor whether the seven terms of the time
// correction are that chapter's. (The eclipse chapter of Astronomical
// Algorithms has other constants.)
void compute_syzygy(std::int32_t k, std::int16_t phase, syzygy_elements& elements);

// eclipse_possible_at: the test compute_syzygy begins with (note 1), alone:
// whether |sin F| <= 0.36 at the mean syzygy, from the same F by the same
// steps, so always compute_syzygy's eclipse_possible. It leaves out the mean
// syzygy's time, which compute_syzygy computes for every syzygy, and the sine
// where F lies more than 21.2 degrees from both nodes (three syzygies in
// four), where |sin F| is above 0.3616; F stays in its one-entry cache, so a
// compute_syzygy of the same syzygy after it does not compute F again.
bool eclipse_possible_at(std::int32_t k, std::int16_t phase);

}  // namespace vantaris
