/*
 * Runs the program under test in a child process and collects its exit status and both output
 * streams. run_vantaris prepares the input as a file, a pipe or a pseudo-terminal, forks, and lets
 * the child connect descriptors 0 to 2 before exec_vantaris replaces it with the program. The
 * parent then feeds the input, waits for the end, and reads the output files.
 */
#include "support/program_runner.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "support/sha256.hpp"

namespace vantaris::test {

namespace fs = std::filesystem;

scratch_dir::scratch_dir() {
  // mkdtemp overwrites the six X in place, so pattern holds the real name afterwards.
  std::string pattern = (fs::temp_directory_path() / "vantaris-test-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) {
    ADD_FAILURE() << "cannot create a temporary directory";
  }
  path_ = pattern;
}

scratch_dir::~scratch_dir() {
  std::error_code ignored;
  // A test may have taken the owner's permissions from the directory; without them remove_all
  // could not empty it.
  fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ignored);
  fs::remove_all(path_, ignored);
}

std::string read_file(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    ADD_FAILURE() << "cannot read " << file;
    return {};
  }
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Close-on-exec matters for the write end: a copy left open in the program would keep it from ever
// seeing the end of its input.
bool close_on_exec_pipe(int (&ends)[2]) {
  if (::pipe(ends) != 0) {
    return false;
  }
  if (::fcntl(ends[0], F_SETFD, FD_CLOEXEC) == 0 && ::fcntl(ends[1], F_SETFD, FD_CLOEXEC) == 0) {
    return true;
  }
  // Saved because close may change errno, and the caller should see the error of fcntl.
  const int error = errno;
  ::close(ends[0]);
  ::close(ends[1]);
  errno = error;
  return false;
}

program_run run_vantaris(const fs::path& dir, std::optional<std::string_view> input) {
  return run_vantaris(dir, launch{input});
}

namespace {

// Writes all of text to fd; stops early when the reader has gone (EPIPE).
void write_all(int fd, std::string_view text) {
  // write may take only part of the text, so the rest is offered again.
  while (!text.empty()) {
    const ssize_t n = ::write(fd, text.data(), text.size());
    if (n < 0 && errno == EINTR) {
      continue;
    }
    if (n <= 0) {
      return;
    }
    text.remove_prefix(static_cast<std::size_t>(n));
  }
}

// Opens a pseudo-terminal pair; false when the host has none.
bool open_terminal(int& controller, int& terminal) {
  controller = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (controller < 0 || ::grantpt(controller) != 0 || ::unlockpt(controller) != 0) {
    return false;
  }
  const char* name = ::ptsname(controller);
  terminal = name == nullptr ? -1 : ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
  return terminal >= 0;
}

}  // namespace

// Never returns. Ignored signals and the signal mask survive an exec, so both are reset first, and
// the program does not inherit what the test process had set. A failure ends in _exit, which
// leaves the parent's exit handlers and copied stream buffers alone.
void exec_vantaris(const fs::path& dir, child_setup setup, const wrapper& through) {
  for (const int signal : {SIGPIPE, SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM}) {
    ::signal(signal, SIG_DFL);
  }
  sigset_t none;
  sigemptyset(&none);
  ::sigprocmask(SIG_SETMASK, &none, nullptr);
  // A run ended by SIGQUIT would leave a core file in the directory under test.
  const rlimit no_core{0, 0};
  ::setrlimit(RLIMIT_CORE, &no_core);
  if (setup != nullptr && !setup(dir)) {
    ::_exit(setup_failed);
  }
  if (::chdir(dir.c_str()) != 0) {
    ::_exit(126);
  }
  if (through.empty()) {
    ::execl(VANTARIS_EXECUTABLE, "vantaris", static_cast<char*>(nullptr));
  } else {
    // execv searches no PATH, so the first word of the wrapper must be a path. The pointers refer
    // to the strings in through, and the list ends with a null pointer.
    std::vector<char*> command;
    for (const std::string& word : through) {
      command.push_back(const_cast<char*>(word.c_str()));
    }
    command.push_back(const_cast<char*>(VANTARIS_EXECUTABLE));
    command.push_back(nullptr);
    ::execv(command.front(), command.data());
  }
  ::_exit(127);
}

program_run run_vantaris(const fs::path& dir, const launch& how) {
  // Standard streams go through files beside the scratch directory, so that
  // neither side can block on a full pipe.
  const scratch_dir streams;
  const fs::path in_path = streams.path() / "stdin";
  const fs::path out_path = streams.path() / "stdout";
  const fs::path err_path = streams.path() / "stderr";
  program_run run;
  // With no input the channel is ignored, so neither pipe nor terminal is opened and the child
  // starts the program with descriptor 0 closed.
  const input_channel channel = how.input ? how.channel : input_channel::file;
  int pipe_ends[2] = {-1, -1};
  int controller = -1;  // the terminal's other side, where the parent types
  int terminal = -1;
  switch (channel) {
    case input_channel::file:
      if (how.input) {
        std::ofstream(in_path, std::ios::binary) << *how.input;
      }
      break;
    case input_channel::pipe:
      if (!close_on_exec_pipe(pipe_ends)) {
        ADD_FAILURE() << "cannot create a pipe";
        return run;
      }
      break;
    case input_channel::terminal:
      if (!open_terminal(controller, terminal)) {
        ADD_FAILURE() << "cannot open a pseudo-terminal";
        return run;
      }
      break;
  }

  const pid_t child = ::fork();
  if (child == 0) {
    int in_fd = -1;
    if (!how.input) {
      ::close(0);
    } else if (channel == input_channel::file) {
      in_fd = ::open(in_path.c_str(), O_RDONLY);
    } else if (channel == input_channel::pipe) {
      in_fd = pipe_ends[0];
    } else {
      in_fd = terminal;
    }
    if (in_fd >= 0) {
      ::dup2(in_fd, 0);  // the copy is not close-on-exec
    }
    // If descriptor 0 was just closed, this open takes that number; O_CLOEXEC closes it again at
    // the exec, so the program still finds no standard input.
    const int out_fd = ::open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    const int err_fd = ::open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    ::dup2(out_fd, 1);
    ::dup2(err_fd, 2);
    exec_vantaris(dir, how.setup, how.through);
  }

  int wait_status = 0;
  bool waited = false;
  // The parent gives up its read end first, so that write_all gets EPIPE once the program has
  // gone. Closing the write end afterwards is what the program sees as end of input.
  if (channel == input_channel::pipe) {
    ::close(pipe_ends[0]);
    // A program that stops reading early must not kill the test with SIGPIPE.
    const auto previous = ::signal(SIGPIPE, SIG_IGN);
    write_all(pipe_ends[1], *how.input);
    ::close(pipe_ends[1]);
    ::signal(SIGPIPE, previous);
  } else if (channel == input_channel::terminal) {
    write_all(controller, *how.input);
    // Take the echo away until the program ends, so that it never fills up.
    while (child > 0 && !waited) {
      pollfd echo{controller, POLLIN, 0};
      // Reads only when poll reports data, since the read would otherwise block; the 100 ms limit
      // makes sure the child's end is noticed even when no echo comes.
      if (::poll(&echo, 1, 100) > 0 && (echo.revents & POLLIN) != 0) {
        std::array<char, 4096> discard{};
        [[maybe_unused]] const ssize_t ignored = ::read(controller, discard.data(), discard.size());
      }
      // waitpid gives 0 while the child still runs. Once it returns the child, the status has been
      // collected, and waited keeps the code below from waiting a second time.
      waited = ::waitpid(child, &wait_status, WNOHANG) == child;
    }
    ::close(terminal);
    ::close(controller);
  }
  if (child < 0 || (!waited && ::waitpid(child, &wait_status, 0) != child)) {
    ADD_FAILURE() << "cannot run " << VANTARIS_EXECUTABLE;
    return run;
  }
  // Follows the shell's convention for signals: an end by SIGTERM, 15, gives 143.
  run.status = WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : 128 + WTERMSIG(wait_status);
  run.out = read_file(out_path);
  run.err = read_file(err_path);
  return run;
}

std::string sha256_of_file(const fs::path& file) { return sha256_hex(read_file(file)); }

}  // namespace vantaris::test
