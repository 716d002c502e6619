#pragma once

#include <cstdint>
#include <vector>

namespace vantaris::test {

// A system call that the kernel is to refuse with an errno, as a host
// without it would, when one of its arguments has the given bits.
struct refused_call {
  long number;          // SYS_renameat2, SYS_linkat, ...
  unsigned argument;    // which argument is tested, from 0
  std::uint32_t mask;   // its bits that count (the low 32)
  std::uint32_t value;  // refused when (argument & mask) == value
  int error;            // the errno the caller sees
};

// Installs a seccomp filter in the calling process, inherited by what it
// executes, that refuses the calls listed. False where the host cannot
// (no seccomp, or an architecture the filter does not know), with errno set.
bool refuse_calls(const std::vector<refused_call>& calls);

}  // namespace vantaris::test
