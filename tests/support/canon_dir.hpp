#pragma once

#include <filesystem>
#include <set>
#include <string>
#include <string_view>

// A directory with an earlier canon in it, and what the tests check of it
// after a run: the names it holds and the bytes of the two files.
namespace vantaris::test {

inline constexpr const char* solar = "eclsolar.txt";
inline constexpr const char* lunar = "ecllunar.txt";
inline constexpr std::string_view earlier_solar = "an earlier solar canon\r\n";
inline constexpr std::string_view earlier_lunar = "an earlier lunar canon\r\n";

void write_file(const std::filesystem::path& file, std::string_view bytes);

// Both canon files, each with its earlier text.
void write_earlier_canon(const std::filesystem::path& dir);

// The names in a directory, hidden ones included.
std::set<std::string> names_in(const std::filesystem::path& dir);

// The earlier canon as write_earlier_canon left it, where a name still holds
// a regular file, and nothing else in the directory.
void expect_earlier_canon(const std::filesystem::path& dir);

// A line of standard error: "vantaris: " what "\n".
std::string error_line(const std::string& what);

}  // namespace vantaris::test
