#pragma once

#include <filesystem>
#include <initializer_list>
#include <set>
#include <string>
#include <string_view>
#include <utility>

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

// A line of standard error: "vantaris: " what "\n".
std::string error_line(const std::string& what);

// Lines of standard error, each "vantaris: " what "\n".
std::string error_lines(std::initializer_list<std::string> what);

// Hidden names have random letters: ".eclsolar.txt.XXXXXX" stands for any
// (and ".<leaf>.XXXXXX" for any other leaf's).
std::string without_letters(const std::string& text);

// What each name in a directory holds, hidden names without their letters
// (so a name may stand more than once):
// "earlier solar", "earlier lunar" (write_earlier_canon's), "new solar",
// "new lunar" (the short span's, with header lines), "full solar", "full
// lunar" (the full span's), "empty", "other bytes", "directory", "fifo",
// "link to <its text>", "block device", "character device".
using listing = std::multiset<std::pair<std::string, std::string>>;
listing what_is_in(const std::filesystem::path& dir);

// The earlier pair of write_earlier_canon and the new pair of the short span.
inline const listing earlier_pair = {{solar, "earlier solar"}, {lunar, "earlier lunar"}};
inline const listing new_pair = {{solar, "new solar"}, {lunar, "new lunar"}};

// The names of a listing, each once.
std::set<std::string> names_of(const listing& seen);

}  // namespace vantaris::test
