// Both canons of the full span, -2000 to +4000, through the library as
// vectors, in a process of their own (bench/whole_run.sh times it beside the
// program): prints the number of entries and the memory they take.
#include <cstdio>
#include <vantaris/canon.hpp>

int main() {
  const vantaris::eclipse_canon canon = vantaris::canon(-2000, 4000);
  const std::size_t used = canon.solar.size() * sizeof(vantaris::solar_canon_entry) +
                           canon.lunar.size() * sizeof(vantaris::lunar_canon_entry);
  const std::size_t held = canon.solar.capacity() * sizeof(vantaris::solar_canon_entry) +
                           canon.lunar.capacity() * sizeof(vantaris::lunar_canon_entry);
  std::printf("%zu solar and %zu lunar entries of %zu and %zu bytes: %zu bytes, %zu held\n",
              canon.solar.size(), canon.lunar.size(), sizeof(vantaris::solar_canon_entry),
              sizeof(vantaris::lunar_canon_entry), used, held);
  return 0;
}
