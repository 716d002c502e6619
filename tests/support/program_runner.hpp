#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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

// How the input reaches the program's standard input.
enum class input_channel {
  file,      // a regular file: all of it there from the start
  pipe,      // a pipe whose writer closes it after the last byte
  terminal,  // a pseudo-terminal in canonical mode; "\x04" (Ctrl-D) at the
             // start of a line is the end of input
};

// Work done in the child just before it enters dir, after its standard streams
// are in place. On failure it writes why to standard error and returns false;
// the run then has status setup_failed and that text in err.
using child_setup = bool (*)(const std::filesystem::path& dir);
inline constexpr int setup_failed = 125;

// A program that runs vantaris, as its command line before vantaris's own
// name (strace and its options); empty: vantaris runs itself.
using wrapper = std::vector<std::string>;

struct launch {
  std::optional<std::string_view> input;  // none: standard input closed
  input_channel channel = input_channel::file;
  child_setup setup = nullptr;
  wrapper through{};
};

// exec_vantaris: in a child whose standard streams are in place, puts back the
// default handling of the signals the tests touch, leaves no core file to be
// dumped, runs setup, enters dir and becomes the built vantaris (through
// wrapper, if any). Ends the child on failure (setup_failed after a failed
// setup).
[[noreturn]] void exec_vantaris(const std::filesystem::path& dir, child_setup setup,
                                const wrapper& through = {});

// run_vantaris with the input given through the chosen channel. Standard
// output and error always go to files; on a terminal its echo is discarded.
program_run run_vantaris(const std::filesystem::path& dir, const launch& how);

// A pipe whose ends are closed on exec (pipe2 with O_CLOEXEC, on any POSIX
// host). False, with errno set, where it cannot be made.
bool close_on_exec_pipe(int (&ends)[2]);

// The bytes of a file; fails the calling test when it cannot be read.
std::string read_file(const std::filesystem::path& file);

// Hex SHA-256 of a file's bytes.
std::string sha256_of_file(const std::filesystem::path& file);

}  // namespace vantaris::test
