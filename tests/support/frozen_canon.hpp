#pragma once

#include <filesystem>
#include <string>

#include "support/program_runner.hpp"

namespace vantaris::test {

// The canon of the whole span, -2000..4000 with header lines, frozen by the
// SHA-256 of its two files: no change may move one of their bytes. The digests
// stand in tests/data/frozen_canon.sha256, read by the build and by the check
// scripts alike.
inline constexpr const char* full_span_answers = "-2000\n4000\ny\n";
inline constexpr const char* full_span_solar_sha256 = VANTARIS_FULL_SPAN_SOLAR_SHA256;
inline constexpr const char* full_span_lunar_sha256 = VANTARIS_FULL_SPAN_LUNAR_SHA256;

// The answers that give the files of tests/data/span_1999_2001.
inline constexpr const char* short_span_answers = "1999\n2001\ny\n";

// One of those files, "eclsolar.txt" or "ecllunar.txt", with its header line.
inline std::string short_span_file(const char* name) {
  return read_file(std::filesystem::path(VANTARIS_TEST_DATA) / "span_1999_2001" / name);
}

}  // namespace vantaris::test
