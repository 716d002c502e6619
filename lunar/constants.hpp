#pragma once

namespace vantaris {

// Degrees to radians. Every sine and cosine of the canon is taken of an angle
// in degrees multiplied by this factor.
// Frozen: 0.01745329251994329 is 0x1.1df46a2529d37p-6, two ulp below the
// double nearest pi / 180 (std::numbers::pi / 180, 0x1.1df46a2529d39p-6).
// Keep it: pi / 180 changes the last bits of gamma and u of nearly every
// eclipse candidate. (Tried: no printed digit of -2000..4000 moved; for any
// such change the full-span SHA-256 test is what has to show that.)
inline constexpr double degree_to_radian = 0.01745329251994329;

// One full turn, degrees: the period passed to reduce_angle.
inline constexpr double full_turn = 360.0;

// Mean lunations per Julian century: T = k' / lunations_per_century.
inline constexpr double lunations_per_century = 1236.85;

}  // namespace vantaris
