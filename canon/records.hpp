#pragma once

#include <cstddef>

#include "canon/canon_file.hpp"
#include "canon/event_time.hpp"
#include "lunar/syzygy.hpp"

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

// classify_solar_eclipse: type of the solar eclipse of a new moon.
//
// Given:
//   gamma  double   Earth radii, signed: least distance of the shadow axis
//   u      double   Earth radii: radius of the umbral cone
// Returned:
//          char     0 for no eclipse, else the type letter: 'p' partial,
//                   't' total not central, 'a' annular not central,
//                   'T' total, 'A' annular, 'H' hybrid (annular-total)
//
// Notes:
// 1. Exact comparisons. |gamma| = 1.5432 + u is an eclipse; |gamma| = 0.9972 + |u|
//    is not partial; |gamma| = 0.9972 is central; central u = 0 is 'H' and
//    u = 0.0047 is 'A'.
//
// Reference: J. Meeus, Astronomical Algorithms, ch. 54.
char classify_solar_eclipse(double gamma, double u);

// partial_solar_magnitude: (1.5432 + u - |gamma|) / (0.546 + 2 u), the fraction
// of the Sun's diameter covered at greatest eclipse.
double partial_solar_magnitude(double gamma, double u);

// Magnitudes and semidurations of a lunar eclipse.
struct lunar_figures {
  double penumbral_magnitude = 0.0;     // fraction of the Moon's diameter in the penumbra
  double umbral_magnitude = 0.0;        // in the umbra; negative for a penumbral eclipse
  double penumbral_semiduration = 0.0;  // minutes; 0 when penumbral_magnitude <= 0
  double partial_semiduration = 0.0;    // minutes; meaningful when has_partial_phase
  double total_semiduration = 0.0;      // minutes; meaningful when has_total_phase
  bool has_partial_phase = false;
  bool has_total_phase = false;
};

// lunar_eclipse_figures: the figures of a full moon.
//
// Given:
//   gamma         double   Earth radii, signed: least distance of the Moon's centre
//                          from the axis of the Earth's shadow
//   u             double   Earth radii: umbral cone radius, from the elements
//   moon_anomaly  double   degrees: Moon's mean anomaly M'
// Returned:
//                 lunar_figures
//
// Notes:
// 1. The Moon touches the penumbra at |gamma| = u + 1.5572, the umbra from
//    outside at 1.0129 - u and from inside at 0.4679 - u; magnitudes divide
//    by 0.545 and semidurations by the Moon's hourly motion relative to the
//    shadow, 0.5458 + 0.04 cos M' Earth radii per hour.
//
// Reference: J. Meeus, Astronomical Algorithms, ch. 54.
lunar_figures lunar_eclipse_figures(double gamma, double u, double moon_anomaly);

// format_solar_record, format_lunar_record: the canon line of a candidate,
// CR LF included, into line (record_capacity bytes, all of which the
// formatter may use; the line is the first length of them, followed by a zero
// byte). Return its length, or 0 when the candidate gives no eclipse.
std::size_t format_solar_record(char* line, const event_time& event,
                                const syzygy_elements& elements);
std::size_t format_lunar_record(char* line, const event_time& event,
                                const syzygy_elements& elements);

// write_solar_record, write_lunar_record: the candidate's line, written whole
// or not at all.
void write_solar_record(canon_file& solar_file, const event_time& event,
                        const syzygy_elements& elements);
void write_lunar_record(canon_file& lunar_file, const event_time& event,
                        const syzygy_elements& elements);

// write_canon_header: a header text and its line end.
void write_canon_header(canon_file& file, const char* header);

}  // namespace vantaris
