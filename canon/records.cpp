#include "canon/records.hpp"

#include "text/line_writer.hpp"

namespace vantaris {

namespace {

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

std::size_t format_record(char* line, const event_time& event, const solar_eclipse& eclipse) {
  line_writer writer(line, record_capacity);
  format_prefix(writer, event);
  // " %6.3f %6.3f "
  writer.character(' ');
  writer.fixed(eclipse.gamma, 6, 3);
  writer.character(' ');
  writer.fixed(eclipse.u, 6, 3);
  writer.character(' ');
  if (eclipse.type == 'p') {
    // "p %5.3f\r\n"
    writer.text("p ", 2);
    writer.fixed(eclipse.magnitude, 5, 3);
  } else {
    // "%c\r\n"
    writer.character(eclipse.type);
  }
  writer.text(canon_line_end, sizeof canon_line_end - 1);
  return writer.size();
}

std::size_t format_record(char* line, const event_time& event, const lunar_eclipse& eclipse) {
  const lunar_figures& figures = eclipse.figures;
  line_writer writer(line, record_capacity);
  format_prefix(writer, event);
  // " %5.2f %5.3f %6.3f %3.0f"
  writer.character(' ');
  writer.fixed(eclipse.gamma, 5, 2);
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

}  // namespace vantaris
