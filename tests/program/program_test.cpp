// The whole program, run as a user runs it: the built executable with a real
// standard input, in a scratch directory where it writes its canon files.
// Input that ends early: faults_test.cpp; canon files that cannot be made:
// file_safety_test.cpp.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/console_texts.hpp"
#include "support/frozen_canon.hpp"
#include "support/program_runner.hpp"

namespace vantaris {
namespace {

namespace fs = std::filesystem;
using test::read_file;
using test::run_vantaris;
using test::scratch_dir;

constexpr const char* first = test::first_year_prompt;
constexpr const char* last = test::last_year_prompt;
constexpr const char* headers = test::header_prompt;
constexpr const char* refused = test::refusal;
constexpr const char* calculating = "Calculating canons...       ";
constexpr const char* done = "\b\b\b\b\b\b Done.\n";

// The banner: name, method, the project's version, an empty line.
void expect_banner(const std::string& out, std::string& rest) {
  const std::string banner =
      "Vantaris.\nBased on J.Meeus formulae.\nVersion " VANTARIS_VERSION "\n\n";
  ASSERT_EQ(out.substr(0, banner.size()), banner);
  rest = out.substr(banner.size());
}

// "\b\b\b\b\b\b%5.1f%%" for each value shown.
std::string progress(std::initializer_list<const char*> shown) {
  std::string s;
  for (const char* value : shown) {
    s += "\b\b\b\b\b\b";
    s += value;
    s += '%';
  }
  return s;
}

TEST(Program, DialogueAndProgressForOneYear) {
  const scratch_dir dir;
  const auto run = run_vantaris(dir.path(), "2000\n2000\nn\n");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "");
  std::string rest;
  expect_banner(run.out, rest);
  // 13 lunations, 26 syzygies, the divisor 28: the last value shown is 89.2.
  const std::string shown =
      progress({"  0.0", "  3.5", "  7.1", " 10.7", " 14.2", " 17.8", " 21.4", " 25.0", " 28.5",
                " 32.1", " 35.7", " 39.2", " 42.8", " 46.4", " 50.0", " 53.5", " 57.1", " 60.7",
                " 64.2", " 67.8", " 71.4", " 75.0", " 78.5", " 82.1", " 85.7", " 89.2"});
  EXPECT_EQ(rest, std::string(first) + last + headers + calculating + shown + done);
}

TEST(Program, RefusedAnswersAreAskedAgain) {
  const scratch_dir dir;
  const auto run = run_vantaris(dir.path(), "-2001\n4001\n65636\n2000\n1999\n4001\n2000\nn\n");
  EXPECT_EQ(run.status, 0);
  std::string rest;
  expect_banner(run.out, rest);
  const std::string dialogue = std::string(first) + refused + first + refused + first + refused +
                               first + last + refused + last + refused + last + headers;
  EXPECT_EQ(rest.substr(0, dialogue.size()), dialogue);
  EXPECT_EQ(rest.substr(dialogue.size(), std::string(calculating).size()), calculating);
}

TEST(Program, ShortSpanFilesByteForByte) {
  const std::string solar = test::short_span_file("eclsolar.txt");
  const std::string lunar = test::short_span_file("ecllunar.txt");
  const std::size_t solar_header = solar.find("\r\n") + 2;
  const std::size_t lunar_header = lunar.find("\r\n") + 2;
  ASSERT_EQ(solar_header, 73U);
  ASSERT_EQ(lunar_header, 81U);

  // Every answer ends with the line end: an answer file written on Windows has
  // CR LF, and the CR is no part of the header choice.
  struct variant {
    const char* answer;
    const char* line_end;
    std::size_t solar_from;
    std::size_t lunar_from;
  };
  for (const variant& v :
       {variant{"y", "\n", 0, 0}, variant{"Yes please", "\n", 0, 0},
        variant{"n", "\n", solar_header, lunar_header},
        variant{"", "\n", solar_header, lunar_header}, variant{"y", "\r\n", 0, 0},
        variant{"n", "\r\n", solar_header, lunar_header},
        variant{"", "\r\n", solar_header, lunar_header}}) {
    SCOPED_TRACE(testing::Message() << "header answer \"" << v.answer << "\", line end "
                                    << (v.line_end[0] == '\r' ? "CR LF" : "LF"));
    const scratch_dir dir;
    std::string input = "1999";
    for (const char* piece : {v.line_end, "2001", v.line_end, v.answer, v.line_end}) {
      input += piece;
    }
    const auto run = run_vantaris(dir.path(), input);
    ASSERT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(read_file(dir.path() / "eclsolar.txt"), solar.substr(v.solar_from));
    EXPECT_EQ(read_file(dir.path() / "ecllunar.txt"), lunar.substr(v.lunar_from));
  }
}

TEST(Program, PipedAnswersWithCrLfAndNoFinalLineEnd) {
  const scratch_dir dir;
  const auto run = run_vantaris(dir.path(), "  1999\r\n\t2001\r\ny");
  ASSERT_EQ(run.status, 0);
  EXPECT_EQ(read_file(dir.path() / "eclsolar.txt"), test::short_span_file("eclsolar.txt"));
}

}  // namespace
}  // namespace vantaris
