// A message given too few or too many texts, or a format whose conversions
// do not match, must not compile. Built by CTest once as it stands (it must
// compile) and once with each of the faults below defined (it must not).

#include <cstdio>

#include "program/diagnostics.hpp"

int main() {
#if defined(TOO_FEW_TEXTS)
  return vantaris::report(stderr, vantaris::cannot_create_message, "eclsolar.txt");
#elif defined(TOO_MANY_TEXTS)
  return vantaris::report(stderr, vantaris::cannot_create_message, "eclsolar.txt", "why", "more");
#elif defined(ONE_PLACEHOLDER_TOO_MANY)
  constexpr vantaris::diagnostic<1> message = "cannot create %s: %s";
  return vantaris::report(stderr, message, "eclsolar.txt");
#elif defined(ANOTHER_CONVERSION)
  constexpr vantaris::diagnostic<1> message = "error number %d";
  return vantaris::report(stderr, message, "5");
#else
  return vantaris::report(stderr, vantaris::cannot_create_message, "eclsolar.txt", "why");
#endif
}
