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

#include <array>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <iostream>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <system_error>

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

// A number of a type, the whole of text; none otherwise.
template <typename Number>
std::optional<Number> number_of(std::string_view text) {
  Number value{};
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) {
    return std::nullopt;
  }
  return value;
}

// --given: the points of the instants on standard input; status 1 at the
// first line that is not "body,jde,delta_t,gamma,arg_latitude".
int points_of_given_instants() {
  std::string line;
  while (std::getline(std::cin, line)) {
    std::array<std::string_view, 5> fields;
    std::string_view rest = line;
    for (std::size_t i = 0; i < fields.size(); ++i) {
      const std::size_t comma = rest.find(',');
      fields.at(i) = rest.substr(0, comma);
      rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
    }
    std::array<double, 4> values{};
    for (std::size_t i = 0; i < values.size(); ++i) {
      const std::optional<double> value = number_of<double>(fields.at(i + 1));
      if (!value || (fields[0] != "solar" && fields[0] != "lunar")) {
        std::fprintf(stderr, "canon_positions: not an instant: %s\n", line.c_str());
        return 1;
      }
      values.at(i) = *value;
    }
    const auto [jde, delta_t, gamma, arg_latitude] = values;
    const vantaris::ground_point point =
        fields[0] == "solar" ? vantaris::greatest_eclipse_point(jde, delta_t, gamma, arg_latitude)
                             : vantaris::sublunar_point(jde, delta_t, gamma, arg_latitude);
    std::printf("%.3f,%.3f\n", point.latitude, point.longitude);
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::span<char*> args(argv, static_cast<std::size_t>(argc));
  if (args.size() == 2 && std::string_view(args[1]) == "--given") {
    return points_of_given_instants();
  }
  std::optional<int> first = vantaris::earliest_year;
  std::optional<int> last = vantaris::latest_year;
  if (args.size() == 3) {
    first = number_of<int>(args[1]);
    last = number_of<int>(args[2]);
  }
  const auto in_span = [](std::optional<int> year) {
    return year && *year >= vantaris::earliest_year && *year <= vantaris::latest_year;
  };
  if ((args.size() != 1 && args.size() != 3) || !in_span(first) || !in_span(last) ||
      *first > *last) {
    std::fputs("usage: canon_positions [FIRST LAST | --given], years -2000..4000\n", stderr);
    return 2;
  }
  const vantaris::lunation_span span =
      vantaris::span_of_years(static_cast<std::int16_t>(*first), static_cast<std::int16_t>(*last));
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
