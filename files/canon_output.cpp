#include "files/canon_output.hpp"

#include <cstring>

#include "canon/records.hpp"
#include "lunar/eclipse.hpp"

namespace vantaris {

void write_canon_header(canon_sink& file, const char* header) {
  file.write(header, std::strlen(header));
  file.write(canon_line_end, sizeof canon_line_end - 1);
}

namespace {

// The line of an eclipse, when there is one, written whole.
template <typename Eclipse>
void write_record(canon_sink& file, const event_time& event,
                  const std::optional<Eclipse>& eclipse) {
  if (eclipse) {
    char line[record_capacity];
    file.write(line, format_record(line, event, *eclipse));
  }
}

}  // namespace

void write_solar_record(canon_sink& solar_file, const event_time& event,
                        const syzygy_elements& elements) {
  write_record(solar_file, event, solar_eclipse_of(elements));
}

void write_lunar_record(canon_sink& lunar_file, const event_time& event,
                        const syzygy_elements& elements) {
  write_record(lunar_file, event, lunar_eclipse_of(elements));
}

std::optional<canon_failure> memory_canon_output::begin() {
  solar.text.clear();
  lunar.text.clear();
  return std::nullopt;
}

}  // namespace vantaris
