#pragma once

namespace vantaris::test {

// Whether the host room was built with Linux's extras: new files without a
// name until they are complete (O_TMPFILE), the exchange of two names and the
// rename that keeps its destination (renameat2), /proc's links followed as
// the kernel follows them. Without them (VANTARIS_PORTABLE_POSIX, another
// POSIX system) new files have hidden names from the start, and a process
// killed outright may leave them.
#if defined(__linux__) && !defined(VANTARIS_PORTABLE_POSIX)
inline constexpr bool linux_extras = true;
#else
inline constexpr bool linux_extras = false;
#endif

}  // namespace vantaris::test
