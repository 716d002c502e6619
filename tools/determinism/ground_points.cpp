// Every entry's point of the span -2000..4000 through the library, the solar
// canon's then the lunar's, one "latitude longitude" line each: what
// tools/check_determinism.sh holds, build by build, to the SHA-256 of
// tests/data/frozen_points.sha256, as it holds the canon files to theirs.
#include <cstdio>
#include <vantaris/canon.hpp>

int main() {
  const vantaris::eclipse_canon both = vantaris::canon(-2000, 4000);
  for (const vantaris::solar_canon_entry& eclipse : both.solar) {
    std::printf("%.3f %.3f\n", eclipse.latitude, eclipse.longitude);
  }
  for (const vantaris::lunar_canon_entry& eclipse : both.lunar) {
    std::printf("%.3f %.3f\n", eclipse.latitude, eclipse.longitude);
  }
  return std::fflush(stdout) == 0 ? 0 : 1;
}
