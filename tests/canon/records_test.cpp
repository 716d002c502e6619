/*
 * Checks the fixed-width text of canon records: worked solar and lunar lines, the edge cases of
 * their last fields, and the two header lines. Small helpers take hand-made elements through the
 * eclipse decision and then the formatter, so both are exercised together. A second path rebuilds
 * a line with printf_reference, and a walk over the years -2000 to 4000 demands that the two paths
 * give identical text. The substr offsets follow from the field widths, so changing one width
 * moves the expectations for the fields after it.
 */
#include "canon/records.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>

#include "canon/candidates.hpp"
#include "support/candidate.hpp"
#include "support/printf_reference.hpp"

namespace vantaris {
namespace {

using test::candidate;
using test::printf_reference;

// The line of an eclipse; "" when there is none.
template <typename Eclipse>
std::string line_of(const event_time& e, const std::optional<Eclipse>& eclipse) {
  // The result of format_record marks where the text ends, so the buffer needs no terminating
  // null.
  char line[record_capacity];
  return eclipse ? std::string(line, format_record(line, e, *eclipse)) : "";
}

std::string solar_line(const event_time& e, const syzygy_elements& s) {
  return line_of(e, solar_eclipse_of(s));
}

// The caller picks the lunar decision by calling this helper; the cases below pass no phase to
// candidate.
std::string lunar_line(const event_time& e, const syzygy_elements& s) {
  return line_of(e, lunar_eclipse_of(s));
}

// Columns, counted from 1:
//   1234567890123456789012345678901234567890123456789012345678901234567890123456789
TEST(CanonRecords, WorkedLinesUnderTheRuler) {
  // A central total eclipse: |gamma| is below 0.9972 and u is negative, so the line ends at the
  // type letter T. Delta T is given in seconds and printed in minutes: 64.0 / 60 = 1.07, shown as
  // 1.1.
  EXPECT_EQ(solar_line({.year = 1999,
                        .month = 8,
                        .day = 11,
                        .weekday = 3,
                        .hour = 11,
                        .minute = 4,
                        .tenth = 6,
                        .delta_t = 64.0,
                        .jde = 2451401.96224,
                        .lunation = 1232.0},
                       candidate(0.5063, -0.0049)),
            " 1999/08/11 We 11:04.6 2451401.962   1.1   1232.0  0.506 -0.005 T\r\n");
  // Partial, since 1.2166 exceeds 0.9972 + 0.0050 = 1.0022; only this type adds a magnitude after
  // its letter.
  EXPECT_EQ(solar_line({.year = 2000,
                        .month = 7,
                        .day = 31,
                        .weekday = 1,
                        .hour = 7,
                        .minute = 12,
                        .tenth = 2,
                        .delta_t = 64.0,
                        .jde = 2451756.80090,
                        .lunation = 1244.0},
                       candidate(1.2166, 0.0050)),
            " 2000/07/31 Mo 07:12.2 2451756.801   1.1   1244.0  1.217  0.005 p 0.596\r\n");
  // A negative year and a lunation of eight characters, which fills its field completely. The
  // eclipse is total, so all three semidurations appear: 177, 111 and 44 minutes.
  EXPECT_EQ(lunar_line({.year = -607,
                        .month = 7,
                        .day = 25,
                        .weekday = 4,
                        .hour = 22,
                        .minute = 17,
                        .tenth = 7,
                        .delta_t = 18850.0,
                        .jde = 1499557.64712,
                        .lunation = -31000.5},
                       candidate(-0.2543, 0.0105, 123.4)),
            " -607/07/25 Th 22:17.7 1499557.647 314.2 -31000.5 -0.25 2.410  1.373 177 111 44\r\n");
  // A penumbral eclipse: the umbral magnitude is printed although negative, and the line stops
  // after the first semiduration.
  EXPECT_EQ(lunar_line({.year = 2002,
                        .month = 5,
                        .day = 26,
                        .weekday = 0,
                        .hour = 21,
                        .minute = 39,
                        .tenth = 5,
                        .delta_t = 64.0,
                        .jde = 2452421.40320,
                        .lunation = 1266.5},
                       candidate(1.1759, 0.0030, 200.0)),
            " 2002/05/26 Su 21:39.5 2452421.403   1.1   1266.5  1.18 0.705 -0.305 121\r\n");
  // A partial eclipse has the second semiduration but not the third, so the line is 76 columns
  // long before CR LF.
  EXPECT_EQ(lunar_line({.year = 2001,
                        .month = 11,
                        .day = 30,
                        .weekday = 5,
                        .hour = 17,
                        .minute = 28,
                        .tenth = 0,
                        .delta_t = 64.0,
                        .jde = 2452244.22850,
                        .lunation = 1260.5},
                       candidate(-0.7500, 0.0080, 45.0)),
            " 2001/11/30 Fr 17:28.0 2452244.229   1.1   1260.5 -0.75 1.496  0.468 144  70\r\n");
}

TEST(CanonRecords, SolarLineEndsWithTheTypeOrTheMagnitude) {
  const event_time e{.year = 2000,
                     .month = 1,
                     .day = 1,
                     .weekday = 6,
                     .delta_t = 64.0,
                     .jde = 2451545.0,
                     .lunation = 1236.0};
  // Gamma lies exactly on the outer limit, which still counts as an eclipse, so a line with
  // magnitude 0.000 is expected instead of an empty one.
  const std::string grazing = solar_line(e, candidate(1.5432 + 0.0047, 0.0047));
  EXPECT_EQ(grazing.substr(49), "  1.548  0.005 p 0.000\r\n");
  // Offset 49 is the first character after the fields that solar and lunar lines share. Here
  // 1.0002 prints as 1.000, yet the type is the non-central t: it is decided on the unrounded
  // gamma.
  EXPECT_EQ(solar_line(e, candidate(0.9972 + 0.003, -0.003)).substr(49), "  1.000 -0.003 t\r\n");
  // The minus sign must survive rounding to zero, as printf keeps it.
  EXPECT_EQ(solar_line(e, candidate(0.3, -0.0004)).substr(49), "  0.300 -0.000 T\r\n");
}

TEST(CanonRecords, LunarZeroSemidurations) {
  const event_time e{.year = 2000,
                     .month = 1,
                     .day = 21,
                     .weekday = 5,
                     .hour = 4,
                     .minute = 45,
                     .tenth = 6,
                     .delta_t = 64.0,
                     .jde = 2451564.699,
                     .lunation = 1237.5};
  // B^2 - gamma^2 exactly 0: a partial phase of no length, "   0" in columns 73-76.
  const std::string touching_umbra = lunar_line(e, candidate(1.0129 - 0.01, 0.01));
  // 72 columns up to the penumbral semiduration, 4 for the partial one and 2 for CR LF. A phase of
  // zero length must print a 0, not drop its field.
  ASSERT_EQ(touching_umbra.size(), 78U);
  EXPECT_EQ(touching_umbra.substr(72), "   0\r\n");
  // C^2 - gamma^2 exactly 0: "  0" in columns 77-79.
  const std::string inner_contact = lunar_line(e, candidate(-(0.4679 - 0.01), 0.01));
  // All 79 columns and CR LF. The negative gamma shows that the contact depends on its size, not
  // its sign.
  ASSERT_EQ(inner_contact.size(), 81U);
  EXPECT_EQ(inner_contact.substr(76), "  0\r\n");
}

// The canon line of an eclipse built from the format literals with snprintf,
// as the records were written before line_writer.
std::string reference_prefix(const event_time& e) {
  // The widths and separators add up to 49 columns. The weekday indexes weekday_names, where 0
  // gives Su, so it must not be negative.
  return printf_reference("%5d/%02d/%02d %2s %02d:%02d.%1d %11.3f %5.1f %8.1f", e.year, e.month,
                          e.day, weekday_names[static_cast<std::size_t>(e.weekday)], e.hour,
                          e.minute, e.tenth, e.jde, e.delta_t / 60.0, e.lunation);
}

// The two overloads let the generic comparison below choose the right tail from the eclipse's
// type.
std::string reference_line(const event_time& e, const solar_eclipse& s) {
  std::string line = reference_prefix(e) + printf_reference(" %6.3f %6.3f ", s.gamma, s.u);
  if (s.type == 'p') {
    return line + printf_reference("p %5.3f\r\n", s.magnitude);
  }
  return line + printf_reference("%c\r\n", s.type);
}

std::string reference_line(const event_time& e, const lunar_eclipse& l) {
  const lunar_figures& f = l.figures;
  std::string line = reference_prefix(e) +
                     printf_reference(" %5.2f %5.3f %6.3f %3.0f", l.gamma, f.penumbral_magnitude,
                                      f.umbral_magnitude, f.penumbral_semiduration);
  // The flags decide, not the durations: a semiduration of 0 with its flag set is still printed.
  if (f.has_partial_phase) {
    line += printf_reference(" %3.0f", f.partial_semiduration);
  }
  if (f.has_total_phase) {
    line += printf_reference(" %2.0f", f.total_semiduration);
  }
  return line + printf_reference("%s", "\r\n");
}

// Every line of the full span as line_writer makes it equals snprintf's.
TEST(CanonRecords, FastLinesEqualPrintfLinesOverTheFullSpan) {
  std::int32_t solar_lines = 0;
  std::int32_t lunar_lines = 0;
  std::int32_t differing = 0;
  std::string first_difference;
  walk_candidates(
      span_of_years(-2000, 4000), [] {},
      [&](const syzygy_elements& elements, const event_time& event) {
        // Takes either kind of optional eclipse. A candidate that is no eclipse is skipped and not
        // counted, so the totals below count lines, not candidates.
        const auto compare = [&](const auto& eclipse, std::int32_t& lines) {
          if (!eclipse) {
            return;
          }
          ++lines;
          const std::string fast = line_of(event, eclipse);
          const std::string reference = reference_line(event, *eclipse);
          // The increment runs only when the lines differ, so each difference is counted but only
          // the first is kept for the message.
          if (fast != reference && differing++ == 0) {
            first_difference = fast + "differs from\n" + reference;
          }
        };
        if (elements.phase == 0) {
          compare(solar_eclipse_of(elements), solar_lines);
        } else {
          compare(lunar_eclipse_of(elements), lunar_lines);
        }
      });
  EXPECT_EQ(differing, 0) << first_difference;
  // The walk really compared lines of both files (each header-less file of
  // the span has this many).
  EXPECT_EQ(solar_lines, 14274);
  // The same two counts are expected of visit_canon in tests/api/visit_test.cpp.
  EXPECT_EQ(lunar_lines, 14427);
}

TEST(CanonRecords, HeadersAreTheColumnLabels) {
  // Each header is as long as the longest line of its kind: 71 columns for a partial solar
  // eclipse, 79 for a total lunar one.
  EXPECT_EQ(std::strlen(solar_canon_header), 71U);
  EXPECT_EQ(std::strlen(lunar_canon_header), 79U);
  // The 49 shared columns and the next 7, where both kinds of line hold gamma.
  EXPECT_EQ(std::string(solar_canon_header, 56), std::string(lunar_canon_header, 56));
  // Label columns over the fields, counted from 1.
  const std::string solar = solar_canon_header;
  const std::string lunar = lunar_canon_header;
  // Offsets count from 0, so offset 2 is column 3.
  EXPECT_EQ(solar.substr(2, 4), "Date");
  EXPECT_EQ(solar.substr(42, 7), "Meeus N");
  EXPECT_EQ(solar.substr(59, 1), "u");
  EXPECT_EQ(solar.substr(64, 1), "E");
  EXPECT_EQ(solar.substr(66, 5), "Phase");
  // Each label starts at its field's first column or inside it: the penumbral magnitude fills
  // columns 57-61, the umbral one 63-68, and the semidurations 70-72, 74-76 and 78-79.
  EXPECT_EQ(lunar.substr(56, 4), "PhPU");
  EXPECT_EQ(lunar.substr(63, 3), "PhU");
  EXPECT_EQ(lunar.substr(69, 3), "TTl");
  EXPECT_EQ(lunar.substr(73, 3), "TPU");
  EXPECT_EQ(lunar.substr(77, 2), "TU");
}

}  // namespace
}  // namespace vantaris
