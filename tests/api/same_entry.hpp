// Entries compared field by field, exactly: the library's entries have no ==.
#pragma once

#include "vantaris/canon.hpp"

namespace vantaris::test {

// Every field of two entries equal, exactly.
inline bool same_moment(const vantaris::canon_entry& a, const vantaris::canon_entry& b) {
  return a.year == b.year && a.month == b.month && a.day == b.day && a.weekday == b.weekday &&
         a.hour == b.hour && a.minute == b.minute && a.tenth == b.tenth && a.jde == b.jde &&
         a.delta_t == b.delta_t && a.lunation == b.lunation && a.gamma == b.gamma &&
         a.saros == b.saros && a.latitude == b.latitude && a.longitude == b.longitude;
}

inline bool same_entry(const vantaris::solar_canon_entry& a, const vantaris::solar_canon_entry& b) {
  return same_moment(a, b) && a.type == b.type && a.u == b.u && a.magnitude == b.magnitude;
}

inline bool same_entry(const vantaris::lunar_canon_entry& a, const vantaris::lunar_canon_entry& b) {
  return same_moment(a, b) && a.type == b.type && a.penumbral_magnitude == b.penumbral_magnitude &&
         a.umbral_magnitude == b.umbral_magnitude &&
         a.penumbral_semiduration == b.penumbral_semiduration &&
         a.partial_semiduration == b.partial_semiduration &&
         a.total_semiduration == b.total_semiduration &&
         a.has_partial_phase == b.has_partial_phase && a.has_total_phase == b.has_total_phase;
}

}  // namespace vantaris::test
