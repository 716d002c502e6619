#include "support/canon_dir.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <utility>

#include "support/program_runner.hpp"

namespace vantaris::test {

namespace fs = std::filesystem;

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

void expect_earlier_canon(const fs::path& dir) {
  EXPECT_EQ(names_in(dir), (std::set<std::string>{solar, lunar}));
  for (const auto& [name, bytes] : {std::pair{solar, earlier_solar}, {lunar, earlier_lunar}}) {
    if (fs::is_regular_file(fs::symlink_status(dir / name))) {
      const std::string now = read_file(dir / name);
      // Not EXPECT_EQ: a new canon in the file would be printed whole.
      EXPECT_TRUE(now == bytes) << name << " is not the earlier file: " << now.size()
                                << " bytes, beginning \"" << now.substr(0, 40) << "\"";
    }
  }
}

std::string error_line(const std::string& what) { return "vantaris: " + what + "\n"; }

}  // namespace vantaris::test
