#include "canon/canon_output.hpp"

#include <cstring>

#include "canon/records.hpp"
#include "lunar/eclipse.hpp"

namespace vantaris {

void write_canon_header(canon_sink& file, const char* header) {
  file.write(header, std::strlen(header));
  file.write(canon_line_end, sizeof canon_line_end - 1);
}

void write_solar_record(canon_sink& solar_file, const event_time& event,
                        const syzygy_elements& elements) {
  if (const std::optional<solar_eclipse> eclipse = solar_eclipse_of(elements)) {
    char line[record_capacity];
    solar_file.write(line, format_solar_record(line, event, *eclipse));
  }
}

void write_lunar_record(canon_sink& lunar_file, const event_time& event,
                        const syzygy_elements& elements) {
  if (const std::optional<lunar_eclipse> eclipse = lunar_eclipse_of(elements)) {
    char line[record_capacity];
    lunar_file.write(line, format_lunar_record(line, event, *eclipse));
  }
}

// Clearing both texts lets one object serve several runs, as each starts empty.
std::optional<canon_failure> memory_canon_output::begin() {
  solar.text.clear();
  lunar.text.clear();
  return std::nullopt;
}

}  // namespace vantaris
