// Every entry's point of the span -2000..4000 through the library, as
// ground_points_text gives them: what tools/check_determinism.sh holds, build
// by build, to the SHA-256 of tests/data/frozen_points.sha256, as it holds
// the canon files to theirs.
#include "ground_points.hpp"

#include <cstdio>

int main() {
  const std::string text = vantaris::determinism::ground_points_text(vantaris::canon(-2000, 4000));
  return std::fwrite(text.data(), 1, text.size(), stdout) == text.size() && std::fflush(stdout) == 0
             ? 0
             : 1;
}
