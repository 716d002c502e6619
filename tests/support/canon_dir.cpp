#include "support/canon_dir.hpp"

#include <fstream>
#include <regex>
#include <utility>

#include "support/frozen_canon.hpp"
#include "support/program_runner.hpp"
#include "support/sha256.hpp"

namespace vantaris::test {

namespace fs = std::filesystem;

// The temporary stream is closed at the end of the statement, so the bytes are out before the
// return; binary mode keeps "\r\n" as it stands.
void write_file(const fs::path& file, std::string_view bytes) {
  std::ofstream(file, std::ios::binary) << bytes;
}

void write_earlier_canon(const fs::path& dir) {
  write_file(dir / solar, earlier_solar);
  write_file(dir / lunar, earlier_lunar);
}

std::set<std::string> names_in(const fs::path& dir) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

std::string error_line(const std::string& what) { return "vantaris: " + what + "\n"; }

std::string error_lines(std::initializer_list<std::string> what) {
  std::string lines;
  for (const std::string& line : what) {
    lines += error_line(line);
  }
  return lines;
}

std::string without_letters(const std::string& text) {
  static const std::regex hidden(R"((\.[^\s/:;,]+\.)[A-Za-z0-9]{6}\b)");
  return std::regex_replace(text, hidden, "$1XXXXXX");
}

namespace {

// A file that read_file cannot open fails the test there and then counts as "empty" here.
std::string bytes_held(const fs::path& file) {
  const std::string bytes = read_file(file);
  const std::pair<std::string, const char*> known[] = {
      {std::string(earlier_solar), "earlier solar"},
      {std::string(earlier_lunar), "earlier lunar"},
      {short_span_file(solar), "new solar"},
      {short_span_file(lunar), "new lunar"},
      {"", "empty"},
  };
  for (const auto& [text, what] : known) {
    if (bytes == text) {
      return what;
    }
  }
  const std::string digest = sha256_hex(bytes);
  if (digest == full_span_solar_sha256) {
    return "full solar";
  }
  return digest == full_span_lunar_sha256 ? "full lunar" : "other bytes";
}

}  // namespace

listing what_is_in(const fs::path& dir) {
  listing seen;
  for (const std::string& name : names_in(dir)) {
    const fs::path file = dir / name;
    // The entry itself is asked, not what a link points to, so a dangling link is still listed,
    // and a fifo is never opened, which could block.
    const fs::file_status status = fs::symlink_status(file);
    std::string what;
    switch (status.type()) {
      case fs::file_type::regular:
        what = bytes_held(file);
        break;
      case fs::file_type::directory:
        what = "directory";
        break;
      case fs::file_type::symlink: {
        std::error_code gone;
        what = "link to " + fs::read_symlink(file, gone).string();
        break;
      }
      case fs::file_type::fifo:
        what = "fifo";
        break;
      case fs::file_type::block:
        what = "block device";
        break;
      case fs::file_type::character:
        what = "character device";
        break;
      default:
        what = "something else";
        break;
    }
    // Two hidden names of one canon become equal here; the multiset keeps both.
    seen.emplace(without_letters(name), what);
  }
  return seen;
}

std::set<std::string> names_of(const listing& seen) {
  std::set<std::string> names;
  for (const auto& [name, what] : seen) {
    names.insert(name);
  }
  return names;
}

}  // namespace vantaris::test
