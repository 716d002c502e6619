#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace vantaris::test {

// A fresh temporary directory, removed with everything in it at the end.
class scratch_dir {
 public:
  scratch_dir();
  ~scratch_dir();
  scratch_dir(const scratch_dir&) = delete;
  scratch_dir& operator=(const scratch_dir&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

struct program_run {
  int status = -1;  // exit status; 128 + signal number when killed by a signal
  std::string out;  // standard output, byte for byte
  std::string err;  // standard error
};

// Runs the built vantaris with dir as its current directory and input as its
// standard input; with no input, standard input is closed.
program_run run_vantaris(const std::filesystem::path& dir, std::optional<std::string_view> input);

// The bytes of a file; fails the calling test when it cannot be read.
std::string read_file(const std::filesystem::path& file);

// Hex SHA-256 of a file's bytes.
std::string sha256_of_file(const std::filesystem::path& file);

}  // namespace vantaris::test
