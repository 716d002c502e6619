// The eclipses of a span of years, solar and lunar in the order of time, one
// a line, from the vantaris library:
//
//   eclipses [FIRST_YEAR [LAST_YEAR]]   (2024 to 2030 by default)
#include <cstddef>
#include <cstdio>
#include <exception>
#include <stdexcept>
#include <string>
#include <vantaris/canon.hpp>

namespace {

// Date and time of greatest eclipse, universal time.
void print_moment(const vantaris::canon_entry& eclipse) {
  // Five columns hold a sign and four digits, so -1999 and 2024 line up.
  std::printf("%5d-%02d-%02d %02d:%02d.%d UT  ", eclipse.year, eclipse.month, eclipse.day,
              eclipse.hour, eclipse.minute, eclipse.tenth);
}

void print_solar(const vantaris::solar_canon_entry& eclipse) {
  print_moment(eclipse);
  const char* kind = "partial";
  switch (eclipse.type) {
    case 'T':
      kind = "total";
      break;
    case 'A':
      kind = "annular";
      break;
    case 'H':
      kind = "hybrid";
      break;
    case 't':
      kind = "total, not central";
      break;
    case 'a':
      kind = "annular, not central";
      break;
    // A partial eclipse ends here with its own line, since it is the one kind printed with a
    // magnitude.
    default:
      std::printf("solar, partial, magnitude %.3f\n", eclipse.magnitude);
      return;
  }
  std::printf("solar, %s\n", kind);
}

void print_lunar(const vantaris::lunar_canon_entry& eclipse) {
  print_moment(eclipse);
  // Total is tested before partial because a total eclipse has a partial phase as well.
  if (eclipse.has_total_phase) {
    // The semiduration is half the phase, hence the doubling: 30.4 prints as 61 minutes.
    std::printf("lunar, total, %.0f minutes of totality\n", 2 * eclipse.total_semiduration);
  } else if (eclipse.has_partial_phase) {
    std::printf("lunar, partial, magnitude %.3f\n", eclipse.umbral_magnitude);
  } else {
    std::printf("lunar, penumbral, magnitude %.3f\n", eclipse.penumbral_magnitude);
  }
}

}  // namespace

int main(int argc, char** argv) {
  int first_year = 2024;
  int last_year = 2030;
  try {
    if (argc > 1) {
      // One argument sets both ends, so "eclipses 2027" lists that year alone; a second argument
      // then moves the last year.
      first_year = last_year = std::stoi(argv[1]);
    }
    if (argc > 2) {
      last_year = std::stoi(argv[2]);
    }
  } catch (const std::exception&) {
    // std::stoi throws when the text has no leading number or the number does not fit an int;
    // status 2 sets this apart from a refused span, which gives 1.
    std::fprintf(stderr, "usage: eclipses [FIRST_YEAR [LAST_YEAR]]\n");
    return 2;
  }

  std::size_t solar = 0;
  std::size_t lunar = 0;
  // Kept apart from the parsing above, because std::stoi throws std::invalid_argument too and a
  // mistyped year would be reported as a refused span.
  try {
    // Each visitor counts and prints its eclipse as it is handed over, so nothing is collected and
    // the lines keep the order of the visits.
    vantaris::visit_canon(
        first_year, last_year,
        [&](const vantaris::solar_canon_entry& eclipse) {
          ++solar;
          print_solar(eclipse);
        },
        [&](const vantaris::lunar_canon_entry& eclipse) {
          ++lunar;
          print_lunar(eclipse);
        });
  } catch (const std::invalid_argument& refused) {
    std::fprintf(stderr, "eclipses: %s\n", refused.what());  // a span outside -2000..4000
    return 1;
  }
  std::printf("%zu solar and %zu lunar eclipses\n", solar, lunar);
  return 0;
}
