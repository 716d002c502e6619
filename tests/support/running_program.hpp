#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <string_view>

#include "support/program_runner.hpp"

namespace vantaris::test {

// Whether the host can size a pipe (Linux's F_SETPIPE_SZ), and so hold a run
// midway by an output pipe that nobody reads: the run's some 12 KB of
// progress overflow 4 KB, never a host's default.
bool output_can_be_held();

// The built vantaris, started in dir with its standard input and output on
// pipes that the test holds: for runs that the test feeds slowly, blocks,
// signals or lets go midway. Standard error goes to a file.
class running_program {
 public:
  struct options {
    child_setup setup = nullptr;     // run in the child before it starts
    int output_capacity = 0;         // bytes the output pipe holds; 0: the host's default
    bool nonblocking_input = false;  // its standard input set to O_NONBLOCK
  };

  running_program(const std::filesystem::path& dir, const options& how);
  ~running_program();  // kills the program if it still runs
  running_program(const running_program&) = delete;
  running_program& operator=(const running_program&) = delete;

  // Writes text to its standard input; end_input() closes it.
  void give_input(std::string_view text) const;
  void end_input();

  // Reads its standard output until what was read ends with text. False when
  // the output ended first or nothing came for a long while.
  bool wait_for_output(std::string_view text);

  // Reads its standard output until at least bytes of it have been read in
  // all. False when the output ended first or nothing came for a long while.
  bool read_output(std::size_t bytes);

  // Waits, without reading, until the program is blocked on a full output
  // pipe: a progress update no longer fits. False when it ended first.
  bool wait_until_blocked() const;

  void send_signal(int signal) const;

  // Reads the rest of its output and waits for it to end.
  program_run finish();

 private:
  bool read_some(int timeout_ms);

  pid_t child_ = -1;
  int input_ = -1;   // the write end of its standard input
  int output_ = -1;  // the read end of its standard output
  int output_capacity_ = 0;
  scratch_dir streams_;
  std::string out_;  // its standard output read so far
};

}  // namespace vantaris::test
