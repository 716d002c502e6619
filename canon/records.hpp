#pragma once

#include <cstddef>

#include "lunar/eclipse.hpp"
#include "timescale/event_time.hpp"

namespace vantaris {

// Header lines naming the columns; each is written as the first line of its file.
inline constexpr char solar_canon_header[] =
    "  Date      Dw Time UT Jul. day ET ET-UT  Meeus N Gamma    u    E Phase";
inline constexpr char lunar_canon_header[] =
    "  Date      Dw Time UT Jul. day ET ET-UT  Meeus N Gamma PhPU   PhU   TTl TPU TU";

// Every canon line ends with CR LF, whatever the host's convention.
inline constexpr char canon_line_end[] = "\r\n";

// Room for one record line with its CR LF (the longest, a total lunar eclipse,
// takes 81 bytes).
inline constexpr std::size_t record_capacity = 160;

// format_record: the canon line of a solar or a lunar eclipse, CR LF
// included, into line (record_capacity bytes, all of which the formatter may
// use; the line is the first length of them, followed by a zero byte).
// Return its length.
std::size_t format_record(char* line, const event_time& event, const solar_eclipse& eclipse);
std::size_t format_record(char* line, const event_time& event, const lunar_eclipse& eclipse);

}  // namespace vantaris
