#pragma once

#include "lunar/span.hpp"
#include "lunar/syzygy.hpp"
#include "timescale/event_time.hpp"

namespace vantaris {

// walk_candidates: the eclipse candidates of a span, as the run examines them.
// For every syzygy in the span's order (for_each_syzygy), first each_syzygy();
// then compute_syzygy; and when eclipse_possible is set, compute_event_time
// and each_candidate(elements, event). The two records are the walk's own,
// refilled for every syzygy and candidate; the callbacks see them only for the
// length of a call. New and full moons come alike: elements.phase says which
// (0 new, 2 full), and solar_eclipse_of is for new moons, lunar_eclipse_of
// for full moons only.
template <typename EachSyzygy, typename EachCandidate>
void walk_candidates(lunation_span span, EachSyzygy&& each_syzygy, EachCandidate&& each_candidate) {
  syzygy_elements elements;
  event_time event;
  for_each_syzygy(span, [&](std::int32_t k, std::int16_t phase) {
    each_syzygy();
    compute_syzygy(k, phase, elements);
    if (elements.eclipse_possible == 0) {
      return;
    }
    compute_event_time(k, phase, elements.jde, event);
    each_candidate(static_cast<const syzygy_elements&>(elements),
                   static_cast<const event_time&>(event));
  });
}

}  // namespace vantaris
