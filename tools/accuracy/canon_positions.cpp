// canon_positions: the ground point of every eclipse of the canon, one CSV row
// each, for tools/accuracy/position_accuracy.py.
//
//   canon_positions [FIRST LAST] > positions.csv
//   canon_positions --given < instants.csv > points.csv
//
// Years FIRST..LAST (default -2000..4000). Columns: body (solar, lunar),
// lunation, jde, delta_t (s), gamma, arg_latitude (F, degrees), type (the
// solar letter; lunar: N penumbral, P partial, T total), latitude, longitude
// (degrees). With --given, the points of instants given instead, one a line
// "body,jde,delta_t,gamma,arg_latitude", each answered "latitude,longitude".

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "canon/candidates.hpp"
#include "geography/eclipse_point.hpp"
#include "lunar/eclipse.hpp"
#include "lunar/span.hpp"

namespace {

char lunar_type(const vantaris::lunar_figures& figures) {
  if (figures.has_total_phase) {
    return 'T';
  }
  return figures.has_partial_phase ? 'P' : 'N';
}

void print_row(const char* body, const vantaris::event_time& event, double gamma,
               double arg_latitude, char type, const vantaris::ground_point& point) {
  std::printf("%s,%.1f,%.6f,%.1f,%.4f,%.4f,%c,%.3f,%.3f\n", body, event.lunation, event.jde,
              event.delta_t, gamma, arg_latitude, type, point.latitude, point.longitude);
}

// --given: the points of the instants on standard input.
int points_of_given_instants() {
  char body[8];
  double jde = 0.0;
  double delta_t = 0.0;
  double gamma = 0.0;
  double arg_latitude = 0.0;
  while (std::scanf(" %7[a-z],%lf,%lf,%lf,%lf", body, &jde, &delta_t, &gamma, &arg_latitude) ==
         5) {
    const bool solar = std::strcmp(body, "solar") == 0;
    const vantaris::ground_point point =
        solar ? vantaris::greatest_eclipse_point(jde, delta_t, gamma, arg_latitude)
              : vantaris::sublunar_point(jde, delta_t, gamma, arg_latitude);
    std::printf("%.3f,%.3f\n", point.latitude, point.longitude);
  }
  return std::feof(stdin) != 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  int first = vantaris::earliest_year;
  int last = vantaris::latest_year;
  if (argc == 2 && std::strcmp(argv[1], "--given") == 0) {
    return points_of_given_instants();
  }
  if (argc == 3) {
    first = std::atoi(argv[1]);
    last = std::atoi(argv[2]);
  } else if (argc != 1) {
    std::fputs("usage: canon_positions [FIRST LAST | --given]\n", stderr);
    return 2;
  }
  const vantaris::lunation_span span = vantaris::span_of_years(
      static_cast<std::int16_t>(first), static_cast<std::int16_t>(last));
  std::puts("body,lunation,jde,delta_t,gamma,arg_latitude,type,latitude,longitude");
  vantaris::walk_candidates(
      span, [] {},
      [](const vantaris::syzygy_elements& elements, const vantaris::event_time& event) {
        if (elements.phase == 0) {
          if (const std::optional<vantaris::solar_eclipse> eclipse =
                  vantaris::solar_eclipse_of(elements)) {
            print_row("solar", event, eclipse->gamma, elements.arg_latitude, eclipse->type,
                      vantaris::greatest_eclipse_point(event.jde, event.delta_t, eclipse->gamma,
                                                       elements.arg_latitude));
          }
        } else if (const std::optional<vantaris::lunar_eclipse> eclipse =
                       vantaris::lunar_eclipse_of(elements)) {
          print_row("lunar", event, eclipse->gamma, elements.arg_latitude,
                    lunar_type(eclipse->figures),
                    vantaris::sublunar_point(event.jde, event.delta_t, eclipse->gamma,
                                             elements.arg_latitude));
        }
      });
  return 0;
}
