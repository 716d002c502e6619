#pragma once

namespace vantaris {

// A direction or place in space, equatorial of date: x toward the equinox, z
// toward the north pole; a direction is a unit vector, a place is in Earth
// equatorial radii.
struct space_vector {
  double x = 0.0;
  double y = 0.0;
  double z = 0.0;
};

}  // namespace vantaris
