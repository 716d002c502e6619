#include "canon/records.hpp"

#include <cmath>
#include <cstring>

#include "canon/fixed_format.hpp"
#include "lunar/constants.hpp"

namespace vantaris {

namespace {

// Solar limits, Earth radii.
constexpr double solar_eclipse_limit = 1.5432;   // |gamma| beyond 1.5432 + u: no eclipse
constexpr double central_limit = 0.9972;         // |gamma| up to this: central
constexpr double annular_limit = 0.0047;         // central u above this: annular
constexpr double hybrid_omega_factor = 0.00464;  // omega = 0.00464 cos(asin gamma)
constexpr double partial_divisor = 0.546;        // magnitude = ... / (0.546 + 2u)

// Lunar shadow radii and rates, Earth radii (per hour for the motion).
constexpr double penumbra_contact = 1.5572;      // A = u + 1.5572
constexpr double umbra_outer_contact = 1.0129;   // B = 1.0129 - u
constexpr double umbra_inner_contact = 0.4679;   // C = 0.4679 - u
constexpr double magnitude_divisor = 0.545;      // Moon's diameter in Earth radii
constexpr double mean_relative_motion = 0.5458;  // Earth radii per hour
constexpr double motion_variation = 0.04;        // amplitude with cos M'
constexpr double minutes_per_hour = 60.0;

// The lines are formatted with line_writer; each piece below carries in its
// comment the printf format it renders, byte for byte.

// The columns common to both files: date, weekday, time of day (UT), JDE,
// Delta T in minutes and the lunation value, in the format
// "%5d/%02d/%02d %2s %02d:%02d.%1d %11.3f %5.1f %8.1f".
void format_prefix(line_writer& line, const event_time& event) {
  line.integer(event.year, 5);
  line.character('/');
  line.zero_padded(event.month, 2);
  line.character('/');
  line.zero_padded(event.day, 2);
  line.character(' ');
  line.string_field(weekday_names[static_cast<std::size_t>(event.weekday)], 2);
  line.character(' ');
  line.zero_padded(event.hour, 2);
  line.character(':');
  line.zero_padded(event.minute, 2);
  line.character('.');
  line.integer(event.tenth, 1);
  line.character(' ');
  line.fixed(event.jde, 11, 3);
  line.character(' ');
  line.fixed(event.delta_t / 60.0, 5, 1);
  line.character(' ');
  line.fixed(event.lunation, 8, 1);
}

}  // namespace

char classify_solar_eclipse(double gamma, double u) {
  const double g = std::fabs(gamma);
  const double v = std::fabs(u);
  if (g > solar_eclipse_limit + u) {
    return 0;
  }
  if (g > central_limit + v) {
    return 'p';
  }
  if (g > central_limit) {
    return u < 0 ? 't' : 'a';
  }
  if (u < 0) {
    return 'T';
  }
  if (u > annular_limit) {
    return 'A';
  }
  const double omega = hybrid_omega_factor * std::cos(std::asin(gamma));
  return u < omega ? 'H' : 'A';
}

double partial_solar_magnitude(double gamma, double u) {
  return (solar_eclipse_limit + u - std::fabs(gamma)) / (partial_divisor + 2.0 * u);
}

lunar_figures lunar_eclipse_figures(double gamma, double u, double moon_anomaly) {
  const double g = std::fabs(gamma);
  const double a = u + penumbra_contact;
  const double b = umbra_outer_contact - u;
  const double c = umbra_inner_contact - u;
  lunar_figures figures;
  figures.penumbral_magnitude = (a - g) / magnitude_divisor;
  figures.umbral_magnitude = (b - g) / magnitude_divisor;
  if (!(figures.penumbral_magnitude > 0)) {
    return figures;  // no eclipse: the Moon misses the penumbra
  }
  const double n =
      mean_relative_motion + motion_variation * std::cos(moon_anomaly * degree_to_radian);
  const double partial_square = b * b - gamma * gamma;
  const double total_square = c * c - gamma * gamma;
  figures.penumbral_semiduration = std::sqrt(a * a - gamma * gamma) * minutes_per_hour / n;
  figures.has_partial_phase = partial_square >= 0;
  figures.partial_semiduration = std::sqrt(std::fabs(partial_square)) * minutes_per_hour / n;
  figures.has_total_phase = total_square >= 0;
  figures.total_semiduration = std::sqrt(std::fabs(total_square)) * minutes_per_hour / n;
  return figures;
}

std::size_t format_solar_record(char* line, const event_time& event,
                                const syzygy_elements& elements) {
  const char type = classify_solar_eclipse(elements.gamma, elements.u);
  if (type == 0) {
    return 0;
  }
  line_writer writer(line, record_capacity);
  format_prefix(writer, event);
  // " %6.3f %6.3f "
  writer.character(' ');
  writer.fixed(elements.gamma, 6, 3);
  writer.character(' ');
  writer.fixed(elements.u, 6, 3);
  writer.character(' ');
  if (type == 'p') {
    // "p %5.3f\r\n"
    writer.text("p ", 2);
    writer.fixed(partial_solar_magnitude(elements.gamma, elements.u), 5, 3);
  } else {
    // "%c\r\n"
    writer.character(type);
  }
  writer.text(canon_line_end, sizeof canon_line_end - 1);
  return writer.size();
}

std::size_t format_lunar_record(char* line, const event_time& event,
                                const syzygy_elements& elements) {
  const lunar_figures figures =
      lunar_eclipse_figures(elements.gamma, elements.u, elements.moon_anomaly);
  if (!(figures.penumbral_magnitude > 0)) {
    return 0;
  }
  line_writer writer(line, record_capacity);
  format_prefix(writer, event);
  // " %5.2f %5.3f %6.3f %3.0f"
  writer.character(' ');
  writer.fixed(elements.gamma, 5, 2);
  writer.character(' ');
  writer.fixed(figures.penumbral_magnitude, 5, 3);
  writer.character(' ');
  writer.fixed(figures.umbral_magnitude, 6, 3);
  writer.character(' ');
  writer.fixed(figures.penumbral_semiduration, 3, 0);
  if (figures.has_partial_phase) {
    // " %3.0f"
    writer.character(' ');
    writer.fixed(figures.partial_semiduration, 3, 0);
  }
  if (figures.has_total_phase) {
    // " %2.0f"
    writer.character(' ');
    writer.fixed(figures.total_semiduration, 2, 0);
  }
  // "%s" with the line end
  writer.text(canon_line_end, sizeof canon_line_end - 1);
  return writer.size();
}

void write_solar_record(canon_file& solar_file, const event_time& event,
                        const syzygy_elements& elements) {
  char line[record_capacity];
  const std::size_t length = format_solar_record(line, event, elements);
  if (length != 0) {
    solar_file.write(line, length);
  }
}

void write_lunar_record(canon_file& lunar_file, const event_time& event,
                        const syzygy_elements& elements) {
  char line[record_capacity];
  const std::size_t length = format_lunar_record(line, event, elements);
  if (length != 0) {
    lunar_file.write(line, length);
  }
}

void write_canon_header(canon_file& file, const char* header) {
  file.write(header, std::strlen(header));
  file.write(canon_line_end, sizeof canon_line_end - 1);
}

}  // namespace vantaris
