// line_writer renders the canon formats with std::to_chars. These tests prove
// it byte-identical to snprintf with the format literals on hand-picked edge
// values and random ones; records_test.cpp does it for every line of the full
// span -2000..4000.
#include "text/line_writer.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <random>
#include <string>

#include "support/printf_reference.hpp"

namespace vantaris {
namespace {

using test::printf_reference;

template <typename Write>
std::string written(Write write) {
  char line[512];
  line_writer writer(line, sizeof line);
  write(writer);
  EXPECT_EQ(line[writer.size()], '\0');
  return std::string(line, writer.size());
}

const double nan_value = std::numeric_limits<double>::quiet_NaN();
const double infinity = std::numeric_limits<double>::infinity();

struct fixed_case {
  const char* format;  // the literal conversion
  int width;
  int precision;
  double value;
  const char* expected;
};

const fixed_case fixed_cases[] = {
    // negative values that round to zero keep their sign
    {"%6.3f", 6, 3, -0.0004, "-0.000"},
    {"%6.3f", 6, 3, -0.0, "-0.000"},
    {"%6.3f", 6, 3, -1e-300, "-0.000"},
    {"%6.3f", 6, 3, 0.0, " 0.000"},
    {"%5.2f", 5, 2, -0.004, "-0.00"},
    {"%3.0f", 3, 0, -0.4, " -0"},
    {"%2.0f", 2, 0, -0.5, "-0"},
    // ties of the exact binary value go to the even digit
    {"%6.3f", 6, 3, 0.0625, " 0.062"},
    {"%5.3f", 5, 3, 0.1875, "0.188"},
    {"%6.3f", 6, 3, -0.0625, "-0.062"},
    {"%5.2f", 5, 2, 0.125, " 0.12"},
    {"%5.2f", 5, 2, 0.375, " 0.38"},
    {"%5.1f", 5, 1, 0.25, "  0.2"},
    {"%5.1f", 5, 1, 0.75, "  0.8"},
    {"%3.0f", 3, 0, 2.5, "  2"},
    {"%3.0f", 3, 0, 3.5, "  4"},
    {"%2.0f", 2, 0, 0.5, " 0"},
    {"%2.0f", 2, 0, 1.5, " 2"},
    {"%3.0f", 3, 0, 999.5, "1000"},
    // decimal fractions that are not ties in binary
    {"%5.1f", 5, 1, 0.05, "  0.1"},
    {"%5.1f", 5, 1, 0.35, "  0.3"},
    {"%6.3f", 6, 3, 1.0005, " 1.000"},
    {"%5.3f", 5, 3, 0.0015, "0.002"},
    {"%11.3f", 11, 3, 2451401.9614500, "2451401.961"},
    {"%11.3f", 11, 3, 990554.4165, " 990554.417"},
    {"%8.1f", 8, 1, -48237.0, "-48237.0"},
    {"%8.1f", 8, 1, 25985.5, " 25985.5"},
    {"%8.1f", 8, 1, 1232.0, "  1232.0"},
    {"%5.1f", 5, 1, 767.2, "767.2"},
    {"%5.1f", 5, 1, -0.0366, " -0.0"},
    {"%3.0f", 3, 0, 177.204, "177"},
    {"%2.0f", 2, 0, 43.552, "44"},
    {"%2.0f", 2, 0, 0.0, " 0"},
    // too wide for the field: written whole
    {"%6.3f", 6, 3, 123.4567, "123.457"},
    {"%6.3f", 6, 3, -12.3456, "-12.346"},
    {"%5.1f", 5, 1, 12947.765, "12947.8"},
    {"%11.3f", 11, 3, 12345678.9, "12345678.900"},
    {"%2.0f", 2, 0, 100.0, "100"},
    {"%5.3f", 5, 3, -1.5, "-1.500"},
    {"%5.1f", 5, 1, 1e15, "1000000000000000.0"},
    // not finite numbers
    {"%6.3f", 6, 3, infinity, "   inf"},
    {"%6.3f", 6, 3, -infinity, "  -inf"},
    {"%5.2f", 5, 2, nan_value, "  nan"},
    {"%5.2f", 5, 2, -nan_value, " -nan"},
    // at the ends of the integer conversion, and beyond three decimals
    {"%5.3f", 5, 3, 9007199254740991.0, "9007199254740991.000"},
    {"%5.3f", 5, 3, -9007199254740992.0, "-9007199254740992.000"},
    {"%3.0f", 3, 0, 0.49999999999999994, "  0"},
    {"%5.3f", 5, 3, std::numeric_limits<double>::denorm_min(), "0.000"},
    {"%5.3f", 5, 3, -std::numeric_limits<double>::min(), "-0.000"},
    {"%5.3f", 5, 3, 1e22, "10000000000000000000000.000"},
    {"%5.3f", 5, 3, 1e23, "99999999999999991611392.000"},
    {"%8.5f", 8, 5, 0.0000125, " 0.00001"},
    {"%.9f", 0, 9, 2451401.96145, "2451401.961450000"},
    // fields wider than the writer assembles in one piece
    {"%40.3f", 40, 3, -1.5, nullptr},
    {"%33.1f", 33, 1, 2451401.96145, nullptr},
    {"%32.2f", 32, 2, -0.004, nullptr},
};

TEST(LineWriterFixed, MatchesPrintfOnEdgeValues) {
  for (const fixed_case& c : fixed_cases) {
    SCOPED_TRACE(std::string(c.format) + " of " + printf_reference("%.17g", c.value));
    const std::string fast =
        written([&](line_writer& w) { w.fixed(c.value, c.width, c.precision); });
    EXPECT_EQ(fast, printf_reference(c.format, c.value));
    if (c.expected != nullptr) {
      EXPECT_EQ(fast, c.expected);
    }
  }
}

// Random values of every size the conversion meets, and exact ties and their
// neighbours (whole numbers over a power of two), for each precision.
TEST(LineWriterFixed, MatchesPrintfOnRandomValuesAndTies) {
  std::mt19937_64 random(19990811);  // NOLINT(cert-msc32-c,cert-msc51-cpp): repeatable draws
  std::uniform_real_distribution<double> exponent(-8.0, 17.0);
  std::uniform_int_distribution<std::int64_t> numerator(-(std::int64_t{1} << 40),
                                                        std::int64_t{1} << 40);
  std::uniform_int_distribution<int> power(0, 12);
  const char* formats[] = {"%3.0f", "%5.1f", "%5.2f", "%6.3f"};
  const int widths[] = {3, 5, 5, 6};
  for (int i = 0; i < 20000; ++i) {
    const double magnitude = std::pow(10.0, exponent(random));
    const double tie = std::ldexp(static_cast<double>(numerator(random)), -power(random));
    for (const double value :
         {magnitude, -magnitude, tie, std::nextafter(tie, -1e300), std::nextafter(tie, 1e300)}) {
      for (int precision = 0; precision <= 3; ++precision) {
        const std::string fast = written([&](line_writer& w) { w.fixed(value, 0, precision); });
        const std::string wide =
            written([&](line_writer& w) { w.fixed(value, widths[precision], precision); });
        const char* format = formats[precision];
        ASSERT_EQ(fast, printf_reference("%.*f", precision, value))
            << std::hexfloat << value << " to " << precision << " decimals";
        ASSERT_EQ(wide, printf_reference(format, value)) << std::hexfloat << value;
      }
    }
  }
}

struct integer_case {
  const char* format;
  bool zero_padded;
  int width;
  int value;
  const char* expected;
};

const integer_case integer_cases[] = {
    {"%5d", false, 5, -2000, "-2000"},   {"%5d", false, 5, -44, "  -44"},
    {"%5d", false, 5, 0, "    0"},       {"%5d", false, 5, 4000, " 4000"},
    {"%5d", false, 5, -32768, "-32768"}, {"%5d", false, 5, 123456, "123456"},
    {"%1d", false, 1, 0, "0"},           {"%1d", false, 1, 9, "9"},
    {"%1d", false, 1, 10, "10"},         {"%1d", false, 1, -3, "-3"},
    {"%02d", true, 2, 0, "00"},          {"%02d", true, 2, 7, "07"},
    {"%02d", true, 2, 59, "59"},         {"%02d", true, 2, 123, "123"},
    {"%02d", true, 2, -5, "-5"},         {"%02d", true, 2, -12, "-12"},
    {"%03d", true, 3, -5, "-05"},        {"%05d", true, 5, -44, "-0044"},
    {"%32d", false, 32, -2000, nullptr}, {"%33d", false, 33, -2000, nullptr},
    {"%032d", true, 32, -7, nullptr},    {"%040d", true, 40, 7, nullptr},
    {"%040d", true, 40, -7, nullptr},
};

TEST(LineWriterInteger, MatchesPrintfOnEdgeValues) {
  for (const integer_case& c : integer_cases) {
    SCOPED_TRACE(std::string(c.format) + " of " + std::to_string(c.value));
    const std::string fast = written([&](line_writer& w) {
      if (c.zero_padded) {
        w.zero_padded(c.value, c.width);
      } else {
        w.integer(c.value, c.width);
      }
    });
    EXPECT_EQ(fast, printf_reference(c.format, c.value));
    if (c.expected != nullptr) {
      EXPECT_EQ(fast, c.expected);
    }
  }
}

TEST(LineWriterString, MatchesPrintfOnEdgeValues) {
  const char* names[] = {"Su", "Sa", "X", "", "Long"};
  for (const char* name : names) {
    SCOPED_TRACE(name);
    EXPECT_EQ(written([&](line_writer& w) { w.string_field(name, 2); }),
              printf_reference("%2s", name));
  }
}

// A line longer than the buffer is cut where snprintf, appending piece by
// piece into the same buffer, cuts it: for every capacity, so that the cut
// falls in every piece and at every character.
TEST(LineWriter, CutsAnOverlongLineLikeSnprintf) {
  const std::string reference =
      printf_reference("ab%6.3f%04d%3s%11.3f%-d%5d%2.0f%8.1f%02d", 1e20, -7, "x", 2451401.96145, -3,
                       -2000, 43.552, -48236.5, 9);
  for (std::size_t capacity = 1; capacity <= reference.size() + 2; ++capacity) {
    SCOPED_TRACE(capacity);
    char line[128];
    std::fill(std::begin(line), std::end(line), '#');
    line_writer writer(line, capacity);
    writer.text("ab", 2);
    writer.fixed(1e20, 6, 3);
    writer.zero_padded(-7, 4);
    writer.string_field("x", 3);
    writer.fixed(2451401.96145, 11, 3);
    writer.integer(-3, 0);
    writer.integer(-2000, 5);
    writer.fixed(43.552, 2, 0);
    writer.fixed(-48236.5, 8, 1);
    writer.zero_padded(9, 2);
    EXPECT_EQ(std::string(line, writer.size()), reference.substr(0, capacity - 1));
    EXPECT_EQ(line[writer.size()], '\0');
    // nothing written beyond the capacity
    EXPECT_EQ(std::string(line + capacity, std::end(line)), std::string(128 - capacity, '#'));
  }
}

}  // namespace
}  // namespace vantaris
