// The library as its users see it: only the installed header, in C++17.
#include "vantaris/canon.hpp"

#include <gtest/gtest.h>

#include <climits>
#include <cstddef>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "api/entry_at.hpp"
#include "support/sha256.hpp"

namespace {

using vantaris::test::entry_at;

// A canon file as the program writes it: the header line, then every
// entry's line, each with CR LF.
template <typename Entry>
std::string file_of(const char* header, const std::vector<Entry>& entries) {
  std::string file = std::string(header) + "\r\n";
  for (const Entry& entry : entries) {
    file += entry.line() + "\r\n";
  }
  return file;
}

std::string read_data_file(const char* name) {
  std::ifstream in(std::string(VANTARIS_TEST_DATA) + "/span_1999_2001/" + name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(Library, FullSpanIsTheProgramsCanon) {
  const vantaris::eclipse_canon canon = vantaris::canon(-2000, 4000);
  EXPECT_EQ(canon.solar.size(), 14274U);
  EXPECT_EQ(canon.lunar.size(), 14427U);
  EXPECT_EQ(vantaris::test::sha256_hex(file_of(vantaris::solar_header_line, canon.solar)),
            VANTARIS_FULL_SPAN_SOLAR_SHA256);
  EXPECT_EQ(vantaris::test::sha256_hex(file_of(vantaris::lunar_header_line, canon.lunar)),
            VANTARIS_FULL_SPAN_LUNAR_SHA256);
  // Each canon alone is the same.
  EXPECT_EQ(file_of("", vantaris::solar_canon(-2000, 4000)), file_of("", canon.solar));
  EXPECT_EQ(file_of("", vantaris::lunar_canon(-2000, 4000)), file_of("", canon.lunar));
}

TEST(Library, ShortSpanIsTheProgramsFiles) {
  EXPECT_EQ(file_of(vantaris::solar_header_line, vantaris::solar_canon(1999, 2001)),
            read_data_file("eclsolar.txt"));
  EXPECT_EQ(file_of(vantaris::lunar_header_line, vantaris::lunar_canon(1999, 2001)),
            read_data_file("ecllunar.txt"));
}

// Each known eclipse below: its line, the year asked for (a span of that
// year alone), and its fields as the canon gives them, the doubles to within
// half the last digit given.

// The fields both kinds of entry hold, the doubles to within these.
template <typename Known>
void expect_moment(const vantaris::canon_entry& entry, const Known& known, double jde_within,
                   double delta_t_within, double gamma_within) {
  EXPECT_EQ(entry.year, known.year);
  EXPECT_EQ(entry.month, known.month);
  EXPECT_EQ(entry.day, known.day);
  EXPECT_EQ(entry.weekday, known.weekday);
  EXPECT_EQ(entry.hour, known.hour);
  EXPECT_EQ(entry.minute, known.minute);
  EXPECT_EQ(entry.tenth, known.tenth);
  EXPECT_NEAR(entry.jde, known.jde, jde_within);
  EXPECT_NEAR(entry.delta_t, known.delta_t, delta_t_within);
  EXPECT_NEAR(entry.gamma, known.gamma, gamma_within);
}

struct known_solar_eclipse {
  const char* line;
  int asked, year, month, day, weekday, hour, minute, tenth;
  double jde, jde_within, delta_t, delta_t_within, lunation, gamma, gamma_within;
  char type;
  double u, magnitude;  // to within 0.0005
};

const known_solar_eclipse known_solar_eclipses[] = {
    // The first line of the full span, in the year before the first asked for.
    {"-2001/12/28 Sa 09:12.4  990554.416 767.2 -48237.0  1.149  0.021 p 0.707", -2000, -2001, 12,
     28, 6, 9, 12, 4, 990554.416, 5e-4, 46032, 3, -48237.0, 1.149, 5e-4, 'p', 0.021, 0.707},
    // From JDE 2451401.96145, Delta T 65.343 s, gamma 0.5070 and u -0.0037.
    {" 1999/08/11 We 11:03.4 2451401.961   1.1   1232.0  0.507 -0.004 T", 1999, 1999, 8, 11, 3, 11,
     3, 4, 2451401.96145, 5e-6, 65.343, 5e-4, 1232.0, 0.5070, 5e-5, 'T', -0.0037, 0.0},
    {" 2023/04/20 Th 04:22.1 2460054.683   1.5   1525.0 -0.393  0.001 H", 2023, 2023, 4, 20, 4, 4,
     22, 1, 2460054.683, 5e-4, 90, 3, 1525.0, -0.393, 5e-4, 'H', 0.001, 0.0},
    {" 2026/02/17 Tu 12:12.4 2461089.010   1.5   1560.0 -0.974  0.012 A", 2026, 2026, 2, 17, 2, 12,
     12, 4, 2461089.010, 5e-4, 90, 3, 1560.0, -0.974, 5e-4, 'A', 0.012, 0.0},
    {" 3972/07/23 Su 23:14.6 3172007.615 210.4  25634.0 -1.003 -0.007 t", 3972, 3972, 7, 23, 0, 23,
     14, 6, 3172007.615, 5e-4, 12624, 3, 25634.0, -1.003, 5e-4, 't', -0.007, 0.0},
};

TEST(Library, KnownSolarEclipses) {
  for (const known_solar_eclipse& known : known_solar_eclipses) {
    SCOPED_TRACE(known.line);
    const vantaris::solar_canon_entry entry =
        entry_at(vantaris::solar_canon(known.asked, known.asked), known.lunation);
    expect_moment(entry, known, known.jde_within, known.delta_t_within, known.gamma_within);
    EXPECT_EQ(static_cast<char>(entry.type), known.type);
    EXPECT_NEAR(entry.u, known.u, 5e-4);
    EXPECT_NEAR(entry.magnitude, known.magnitude, 5e-4);
    EXPECT_EQ(entry.line(), known.line);
  }
}

// The lunar lines give jde to three decimals, Delta T to a tenth of a
// minute and gamma to two decimals; the span asked for is the year itself.
struct known_lunar_eclipse {
  int year, month, day, weekday, hour, minute, tenth;
  double jde, delta_t, lunation, gamma;
  double penumbral_magnitude, umbral_magnitude;  // to within 0.0005
  bool has_partial_phase, has_total_phase;
  double penumbral, partial, total;  // semidurations, minutes, to within 0.5
  const char* line;
};

const known_lunar_eclipse known_lunar_eclipses[] = {
    {-2000, 1, 11, 6, 11, 32, 8, 990568.514, 46032, -48236.5, 0.24, 2.417, 1.418, true, true, 164,
     105, 43, "-2000/01/11 Sa 11:32.8  990568.514 767.2 -48236.5  0.24 2.417  1.418 164 105 43"},
    // Penumbral: no partial and no total phase, both semidurations 0.
    {1999, 1, 31, 0, 16, 20, 7, 2451210.182, 66, 1225.5, -1.02, 1.002, -0.027, false, false, 130, 0,
     0, " 1999/01/31 Su 16:20.7 2451210.182   1.1   1225.5 -1.02 1.002 -0.027 130"},
    // Partial: no total phase.
    {1999, 7, 28, 3, 11, 32, 4, 2451387.982, 66, 1231.5, 0.79, 1.436, 0.399, true, false, 155, 71,
     0, " 1999/07/28 We 11:32.4 2451387.982   1.1   1231.5  0.79 1.436  0.399 155  71"},
    {2000, 1, 21, 5, 4, 45, 6, 2451564.699, 66, 1237.5, -0.29, 2.309, 1.328, true, true, 158, 101,
     38, " 2000/01/21 Fr 04:45.6 2451564.699   1.1   1237.5 -0.29 2.309  1.328 158 101 38"},
};

TEST(Library, KnownLunarEclipses) {
  for (const known_lunar_eclipse& known : known_lunar_eclipses) {
    SCOPED_TRACE(known.line);
    const vantaris::lunar_canon_entry entry =
        entry_at(vantaris::lunar_canon(known.year, known.year), known.lunation);
    expect_moment(entry, known, 5e-4, 3, 5e-3);
    EXPECT_NEAR(entry.penumbral_magnitude, known.penumbral_magnitude, 5e-4);
    EXPECT_NEAR(entry.umbral_magnitude, known.umbral_magnitude, 5e-4);
    EXPECT_EQ(entry.has_partial_phase, known.has_partial_phase);
    EXPECT_EQ(entry.has_total_phase, known.has_total_phase);
    EXPECT_NEAR(entry.penumbral_semiduration, known.penumbral, 0.5);
    EXPECT_NEAR(entry.partial_semiduration, known.partial, 0.5);
    EXPECT_NEAR(entry.total_semiduration, known.total, 0.5);
    EXPECT_EQ(entry.line(), known.line);
  }
}

// The solar eclipses of 2024..2030, new moons only, with their types.
TEST(Library, SolarEclipsesOf2024To2030) {
  std::string types;
  for (const vantaris::solar_canon_entry& entry : vantaris::solar_canon(2024, 2030)) {
    types += static_cast<char>(entry.type);
  }
  EXPECT_EQ(types, "TAppATATATppppAT");
}

// The type of every entry of the full span against its line: the solar
// letter is the E column's, the lunar type the phases the line shows (its
// length) and the two flags.
TEST(Library, TypesAreTheLinesAndThePhases) {
  const vantaris::eclipse_canon canon = vantaris::canon(-2000, 4000);
  for (const vantaris::solar_canon_entry& entry : canon.solar) {
    const std::string line = entry.line();
    ASSERT_EQ(static_cast<char>(entry.type), line.at(64)) << line;
    ASSERT_EQ(entry.type == vantaris::solar_eclipse_type::partial, line.size() == 71) << line;
  }
  std::size_t count[3] = {};
  for (const vantaris::lunar_canon_entry& entry : canon.lunar) {
    const std::string line = entry.line();
    using type = vantaris::lunar_eclipse_type;
    const type by_line = line.size() == 79   ? type::total
                         : line.size() == 76 ? type::partial
                                             : type::penumbral;
    const type by_flags = entry.has_total_phase     ? type::total
                          : entry.has_partial_phase ? type::partial
                                                    : type::penumbral;
    ASSERT_EQ(entry.type, by_line) << line;
    ASSERT_EQ(entry.type, by_flags) << line;
    ++count[entry.type == type::penumbral ? 0 : entry.type == type::partial ? 1 : 2];
  }
  // Each kind occurs, and the letters are NASA's.
  EXPECT_GT(count[0], 0U);
  EXPECT_GT(count[1], 0U);
  EXPECT_GT(count[2], 0U);
  EXPECT_EQ(static_cast<char>(vantaris::lunar_eclipse_type::penumbral), 'N');
  EXPECT_EQ(static_cast<char>(vantaris::lunar_eclipse_type::partial), 'P');
  EXPECT_EQ(static_cast<char>(vantaris::lunar_eclipse_type::total), 'T');
}

// The version macros are the library's version, 2.0.0.
TEST(Library, VersionMacros) {
  static_assert(VANTARIS_VERSION_MAJOR == 2);
  EXPECT_EQ(std::to_string(VANTARIS_VERSION_MAJOR) + "." + std::to_string(VANTARIS_VERSION_MINOR) +
                "." + std::to_string(VANTARIS_VERSION_PATCH),
            VANTARIS_TEST_PROJECT_VERSION);
}

struct refused_span {
  int first_year, last_year;
  const char* message;
};

const refused_span refused_spans[] = {
    {-2001, 0, "vantaris: first year -2001 is outside the years -2000 to 4000"},
    {4001, 4001, "vantaris: first year 4001 is outside the years -2000 to 4000"},
    {0, 4001, "vantaris: last year 4001 is outside the years -2000 to 4000"},
    {-2000, -2001, "vantaris: last year -2001 is outside the years -2000 to 4000"},
    {2000, 1999, "vantaris: first year 2000 is after last year 1999 (both within -2000 to 4000)"},
    // Not taken modulo 65536, as a 16-bit year would take them.
    {67536, 2000, "vantaris: first year 67536 is outside the years -2000 to 4000"},
    {INT_MIN, INT_MAX, "vantaris: first year -2147483648 is outside the years -2000 to 4000"},
};

TEST(Library, RefusedSpans) {
  for (const refused_span& span : refused_spans) {
    SCOPED_TRACE(span.message);
    const auto expect_refused = [&](auto compute) {
      try {
        compute();
        ADD_FAILURE() << "not refused";
      } catch (const std::invalid_argument& refusal) {
        EXPECT_STREQ(refusal.what(), span.message);
      }
    };
    expect_refused([&] { vantaris::solar_canon(span.first_year, span.last_year); });
    expect_refused([&] { vantaris::lunar_canon(span.first_year, span.last_year); });
    expect_refused([&] { vantaris::canon(span.first_year, span.last_year); });
    expect_refused([&] {
      vantaris::visit_canon(
          span.first_year, span.last_year, [](const vantaris::solar_canon_entry&) {},
          [](const vantaris::lunar_canon_entry&) {});
    });
  }
}

// The ends of the range and a single year are spans like any other.
TEST(Library, SpansAtTheEnds) {
  EXPECT_EQ(vantaris::solar_canon(-2000, -2000).front().year, -2001);
  EXPECT_EQ(vantaris::lunar_canon(4000, 4000).back().year, 4000);
  EXPECT_FALSE(vantaris::canon(4000, 4000).solar.empty());
}

}  // namespace
