#pragma once

namespace vantaris {

// Degrees to radians (pi / 180, to these digits). Every sine and cosine of the
// canon is taken of an angle in degrees multiplied by this factor.
inline constexpr double degree_to_radian = 0.01745329251994329;

// One full turn, degrees: the period passed to reduce_angle.
inline constexpr double full_turn = 360.0;

// Mean lunations per Julian century: T = k' / lunations_per_century.
inline constexpr double lunations_per_century = 1236.85;

}  // namespace vantaris
