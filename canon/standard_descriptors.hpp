#pragma once

namespace vantaris {

// hold_closed_standard_descriptors: for each of standard input, output and
// error that is closed at start, opens /dev/null on its descriptor the wrong
// way round (input for writing, output and error for reading).
//
// Notes:
// 1. A closed descriptor 0, 1 or 2 would be handed to the first canon file
//    opened, and console text meant for it would land in the canon.
// 2. Held this way, using the stream still fails with EBADF, just as a closed
//    one does, so the run reports it as before.
void hold_closed_standard_descriptors();

}  // namespace vantaris
