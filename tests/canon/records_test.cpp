#include "canon/records.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

namespace vantaris {
namespace {

std::string solar_line(const event_time& e, const syzygy_elements& s) {
  char line[record_capacity];
  return {line, format_solar_record(line, e, s)};
}

std::string lunar_line(const event_time& e, const syzygy_elements& s) {
  char line[record_capacity];
  return {line, format_lunar_record(line, e, s)};
}

event_time moment(int year, int month, int day, int weekday, int hour, int minute, int tenth,
                  double jde, double delta_t, double lunation) {
  event_time e;
  e.year = static_cast<std::int16_t>(year);
  e.month = static_cast<std::int16_t>(month);
  e.day = static_cast<std::int16_t>(day);
  e.weekday = static_cast<std::int16_t>(weekday);
  e.hour = static_cast<std::int16_t>(hour);
  e.minute = static_cast<std::int16_t>(minute);
  e.tenth = static_cast<std::int16_t>(tenth);
  e.jde = jde;
  e.delta_t = delta_t;
  e.lunation = lunation;
  return e;
}

syzygy_elements elements(double gamma, double u, double moon_anomaly = 0.0) {
  syzygy_elements s;
  s.gamma = gamma;
  s.u = u;
  s.moon_anomaly = moon_anomaly;
  s.eclipse_possible = 1;
  return s;
}

// Columns, counted from 1:
//   1234567890123456789012345678901234567890123456789012345678901234567890123456789
TEST(CanonRecords, WorkedLinesUnderTheRuler) {
  EXPECT_EQ(solar_line(moment(1999, 8, 11, 3, 11, 4, 6, 2451401.96224, 64.0, 1232.0),
                       elements(0.5063, -0.0049)),
            " 1999/08/11 We 11:04.6 2451401.962   1.1   1232.0  0.506 -0.005 T\r\n");
  EXPECT_EQ(solar_line(moment(2000, 7, 31, 1, 7, 12, 2, 2451756.80090, 64.0, 1244.0),
                       elements(1.2166, 0.0050)),
            " 2000/07/31 Mo 07:12.2 2451756.801   1.1   1244.0  1.217  0.005 p 0.596\r\n");
  EXPECT_EQ(lunar_line(moment(-607, 7, 25, 4, 22, 17, 7, 1499557.64712, 18850.0, -31000.5),
                       elements(-0.2543, 0.0105, 123.4)),
            " -607/07/25 Th 22:17.7 1499557.647 314.2 -31000.5 -0.25 2.410  1.373 177 111 44\r\n");
  EXPECT_EQ(lunar_line(moment(2002, 5, 26, 0, 21, 39, 5, 2452421.40320, 64.0, 1266.5),
                       elements(1.1759, 0.0030, 200.0)),
            " 2002/05/26 Su 21:39.5 2452421.403   1.1   1266.5  1.18 0.705 -0.305 121\r\n");
  EXPECT_EQ(lunar_line(moment(2001, 11, 30, 5, 17, 28, 0, 2452244.22850, 64.0, 1260.5),
                       elements(-0.7500, 0.0080, 45.0)),
            " 2001/11/30 Fr 17:28.0 2452244.229   1.1   1260.5 -0.75 1.496  0.468 144  70\r\n");
}

TEST(CanonRecords, WorkedFigures) {
  EXPECT_NEAR(partial_solar_magnitude(1.2166, 0.0050), 0.59640, 5e-6);
  const lunar_figures total = lunar_eclipse_figures(-0.2543, 0.0105, 123.4);
  EXPECT_NEAR(total.penumbral_magnitude, 2.40991, 5e-6);
  EXPECT_NEAR(total.umbral_magnitude, 1.37266, 5e-6);
  EXPECT_NEAR(total.penumbral_semiduration, 177.204, 5e-4);
  EXPECT_NEAR(total.partial_semiduration, 111.070, 5e-4);
  EXPECT_NEAR(total.total_semiduration, 43.552, 5e-4);
  EXPECT_TRUE(total.has_partial_phase);
  EXPECT_TRUE(total.has_total_phase);
  const lunar_figures penumbral = lunar_eclipse_figures(1.1759, 0.0030, 200.0);
  EXPECT_NEAR(penumbral.penumbral_magnitude, 0.705138, 5e-7);
  EXPECT_NEAR(penumbral.umbral_magnitude, -0.304587, 5e-7);
  EXPECT_NEAR(penumbral.penumbral_semiduration, 121.062, 5e-4);
  EXPECT_FALSE(penumbral.has_partial_phase);
  EXPECT_FALSE(penumbral.has_total_phase);
  const lunar_figures partial = lunar_eclipse_figures(-0.7500, 0.0080, 45.0);
  EXPECT_NEAR(partial.penumbral_semiduration, 143.583, 5e-4);
  EXPECT_NEAR(partial.partial_semiduration, 69.902, 5e-4);
  EXPECT_TRUE(partial.has_partial_phase);
  EXPECT_FALSE(partial.has_total_phase);
}

struct classification_case {
  const char* what;
  double gamma;
  double u;
  char type;  // 0: no eclipse
};

// Ties are built to land exactly: each gamma is the very sum the classifier forms.
const classification_case classification_cases[] = {
    {"|gamma| = 1.5432 + u is an eclipse", 1.5432 + 0.0047, 0.0047, 'p'},
    {"just beyond 1.5432 + u is none", std::nextafter(1.5432 + 0.0047, 2.0), 0.0047, 0},
    {"negative gamma at the outer limit", -(1.5432 + -0.002), -0.002, 'p'},
    {"|gamma| = 0.9972 + |u| with u < 0 is not partial", 0.9972 + 0.003, -0.003, 't'},
    {"|gamma| = 0.9972 + |u| with u > 0 is not partial", -(0.9972 + 0.003), 0.003, 'a'},
    {"just beyond 0.9972 + |u| is partial", std::nextafter(0.9972 + 0.003, 2.0), 0.003, 'p'},
    {"|gamma| = 0.9972 is central", 0.9972, -0.001, 'T'},
    {"|gamma| = 0.9972 with u = 0 is central and hybrid", 0.9972, 0.0, 'H'},
    {"central u = 0 is hybrid", 0.3, 0.0, 'H'},
    {"central negative zero u is hybrid", 0.3, -0.0, 'H'},
    {"central u = 0.0047 is annular", 0.0, 0.0047, 'A'},
    {"central u just above 0.0047 is annular", 0.5, std::nextafter(0.0047, 1.0), 'A'},
    {"central u below omega is hybrid", 0.0, 0.004, 'H'},
    {"central u = omega at gamma 0 is annular", 0.0, 0.00464, 'A'},
    {"omega shrinks with gamma", 0.9, 0.003, 'A'},
    {"central negative u is total", -0.5, -0.0001, 'T'},
};

TEST(ClassifySolarEclipse, RowsAndTies) {
  for (const auto& c : classification_cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(classify_solar_eclipse(c.gamma, c.u), c.type);
  }
}

TEST(CanonRecords, SolarLineEndsWithTheTypeOrTheMagnitude) {
  const event_time e = moment(2000, 1, 1, 6, 0, 0, 0, 2451545.0, 64.0, 1236.0);
  EXPECT_EQ(solar_line(e, elements(std::nextafter(1.5432 + 0.0047, 2.0), 0.0047)), "");
  const std::string grazing = solar_line(e, elements(1.5432 + 0.0047, 0.0047));
  EXPECT_EQ(grazing.substr(49), "  1.548  0.005 p 0.000\r\n");
  EXPECT_EQ(solar_line(e, elements(0.9972 + 0.003, -0.003)).substr(49),
            "  1.000 -0.003 t\r\n");
  EXPECT_EQ(solar_line(e, elements(0.3, -0.0004)).substr(49), "  0.300 -0.000 T\r\n");
}

TEST(CanonRecords, LunarLimitsAndZeroSemidurations) {
  const event_time e = moment(2000, 1, 21, 5, 4, 45, 6, 2451564.699, 64.0, 1237.5);
  // Penumbral magnitude exactly 0: not written.
  EXPECT_EQ(lunar_eclipse_figures(0.01 + 1.5572, 0.01, 0.0).penumbral_magnitude, 0.0);
  EXPECT_EQ(lunar_line(e, elements(0.01 + 1.5572, 0.01)), "");
  EXPECT_NE(lunar_line(e, elements(std::nextafter(0.01 + 1.5572, 0.0), 0.01)), "");
  // B^2 - gamma^2 exactly 0: a partial phase of no length, "   0" in columns 73-76.
  const std::string touching_umbra = lunar_line(e, elements(1.0129 - 0.01, 0.01));
  ASSERT_EQ(touching_umbra.size(), 78U);
  EXPECT_EQ(touching_umbra.substr(72), "   0\r\n");
  // C^2 - gamma^2 exactly 0: "  0" in columns 77-79.
  const std::string inner_contact = lunar_line(e, elements(-(0.4679 - 0.01), 0.01));
  ASSERT_EQ(inner_contact.size(), 81U);
  EXPECT_EQ(inner_contact.substr(76), "  0\r\n");
}

TEST(CanonRecords, HeadersAreTheColumnLabels) {
  EXPECT_EQ(std::strlen(solar_canon_header), 71U);
  EXPECT_EQ(std::strlen(lunar_canon_header), 79U);
  EXPECT_EQ(std::string(solar_canon_header, 56), std::string(lunar_canon_header, 56));
  // Label columns over the fields, counted from 1.
  const std::string solar = solar_canon_header;
  const std::string lunar = lunar_canon_header;
  EXPECT_EQ(solar.substr(2, 4), "Date");
  EXPECT_EQ(solar.substr(42, 7), "Meeus N");
  EXPECT_EQ(solar.substr(59, 1), "u");
  EXPECT_EQ(solar.substr(64, 1), "E");
  EXPECT_EQ(solar.substr(66, 5), "Phase");
  EXPECT_EQ(lunar.substr(56, 4), "PhPU");
  EXPECT_EQ(lunar.substr(63, 3), "PhU");
  EXPECT_EQ(lunar.substr(69, 3), "TTl");
  EXPECT_EQ(lunar.substr(73, 3), "TPU");
  EXPECT_EQ(lunar.substr(77, 2), "TU");
}

}  // namespace
}  // namespace vantaris
