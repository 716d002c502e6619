#pragma once

#include <filesystem>
#include <optional>
#include <system_error>

namespace vantaris::test {

// The first block device in /dev, if the host has one: a file no run may
// open, let alone write over.
inline std::optional<std::filesystem::path> some_block_device() {
  namespace fs = std::filesystem;
  std::error_code error;
  for (fs::directory_iterator it("/dev", error), end; !error && it != end; it.increment(error)) {
    if (fs::is_block_file(it->symlink_status(error))) {
      return it->path();
    }
  }
  return std::nullopt;
}

}  // namespace vantaris::test
