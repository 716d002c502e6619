#include "support/running_program.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <thread>

namespace vantaris::test {

bool output_can_be_held() {
#ifdef F_SETPIPE_SZ
  return true;
#else
  return false;
#endif
}

namespace {

// Long enough for any run of the tests on a slow or loaded host.
constexpr int patience_ms = 60000;

// The longest single write of the run's loop: "\b\b\b\b\b\b%5.1f%%".
constexpr int progress_update = 12;

}  // namespace

running_program::running_program(const std::filesystem::path& dir, const options& how)
    : output_capacity_(how.output_capacity) {
  // A program that has ended must not kill the test when it is given input.
  ::signal(SIGPIPE, SIG_IGN);
  int in[2] = {-1, -1};
  int out[2] = {-1, -1};
  if (!close_on_exec_pipe(in) || !close_on_exec_pipe(out)) {
    ADD_FAILURE() << "cannot create the pipes";
    return;
  }
  if (how.output_capacity > 0) {
#ifdef F_SETPIPE_SZ
    output_capacity_ = ::fcntl(out[1], F_SETPIPE_SZ, how.output_capacity);
    EXPECT_GE(output_capacity_, how.output_capacity) << "cannot size the output pipe";
#else
    ADD_FAILURE() << "this host cannot size a pipe: ask output_can_be_held() first";
#endif
  }
  if (how.nonblocking_input) {
    ::fcntl(in[0], F_SETFL, ::fcntl(in[0], F_GETFL) | O_NONBLOCK);
  }
  const std::string err_path = (streams_.path() / "stderr").string();
  child_ = ::fork();
  if (child_ == 0) {
    const int err = ::open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    ::dup2(in[0], 0);
    ::dup2(out[1], 1);
    ::dup2(err, 2);
    exec_vantaris(dir, how.setup);
  }
  ::close(in[0]);
  ::close(out[1]);
  input_ = in[1];
  output_ = out[0];
  if (child_ < 0) {
    ADD_FAILURE() << "cannot start " << VANTARIS_EXECUTABLE;
  }
}

running_program::~running_program() {
  if (child_ > 0) {
    ::kill(child_, SIGKILL);
    ::waitpid(child_, nullptr, 0);
  }
  for (const int fd : {input_, output_}) {
    if (fd >= 0) {
      ::close(fd);
    }
  }
}

void running_program::give_input(std::string_view text) const {
  while (!text.empty()) {
    const ssize_t n = ::write(input_, text.data(), text.size());
    if (n < 0 && errno == EINTR) {
      continue;
    }
    if (n <= 0) {
      return;  // the program has gone
    }
    text.remove_prefix(static_cast<std::size_t>(n));
  }
}

void running_program::end_input() {
  if (input_ >= 0) {
    ::close(input_);
    input_ = -1;
  }
}

bool running_program::read_some(int timeout_ms) {
  pollfd ready{output_, POLLIN, 0};
  if (::poll(&ready, 1, timeout_ms) <= 0) {
    return false;
  }
  char chunk[4096];
  const ssize_t n = ::read(output_, chunk, sizeof chunk);
  if (n <= 0) {
    return false;
  }
  out_.append(chunk, static_cast<std::size_t>(n));
  return true;
}

bool running_program::wait_for_output(std::string_view text) {
  while (!std::string_view(out_).ends_with(text)) {
    if (!read_some(patience_ms)) {
      return false;
    }
  }
  return true;
}

bool running_program::read_output(std::size_t bytes) {
  while (out_.size() < bytes) {
    if (!read_some(patience_ms)) {
      return false;
    }
  }
  return true;
}

bool running_program::wait_until_blocked() const {
  using clock = std::chrono::steady_clock;
  const auto give_up = clock::now() + std::chrono::milliseconds(patience_ms);
  while (clock::now() < give_up) {
    int held = 0;
    if (::ioctl(output_, FIONREAD, &held) == 0 && held > output_capacity_ - progress_update) {
      return true;
    }
    siginfo_t ended{};
    if (::waitid(P_PID, static_cast<id_t>(child_), &ended, WEXITED | WNOHANG | WNOWAIT) == 0 &&
        ended.si_pid == child_) {
      return false;  // it ended without blocking
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return false;
}

void running_program::send_signal(int signal) const { ::kill(child_, signal); }

program_run running_program::finish() {
  end_input();
  while (read_some(patience_ms)) {
  }
  program_run run;
  int wait_status = 0;
  if (::waitpid(child_, &wait_status, 0) == child_) {
    run.status = WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : 128 + WTERMSIG(wait_status);
  }
  child_ = -1;
  run.out = out_;
  run.err = read_file(streams_.path() / "stderr");
  return run;
}

}  // namespace vantaris::test
