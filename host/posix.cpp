// The host interface on POSIX systems: descriptors, signals, poll, and the
// file operations with their plain POSIX meaning.

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>

#include "host/files.hpp"
#include "host/process.hpp"

namespace vantaris::host {

namespace {

// The files an interrupted run removes. The handler only reads these
// pointers, so a lock-free atomic is all it needs.
std::array<std::atomic<const char*>, 2> removals{};
static_assert(std::atomic<const char*>::is_always_lock_free);

// The signals that end a run and that the run cleans up after.
constexpr std::array<int, 3> ending_signals = {SIGINT, SIGTERM, SIGHUP};

sigset_t ending_signal_set() {
  sigset_t set;
  sigemptyset(&set);
  for (const int signal : ending_signals) {
    sigaddset(&set, signal);
  }
  return set;
}

// Removes the registered files, then ends the process by the same signal:
// SA_RESETHAND has put back the default action, and the signal raised here
// stays pending until the handler returns, since it is blocked meanwhile.
extern "C" void remove_and_end(int signal) {
  const int saved_errno = errno;
  for (const auto& removal : removals) {
    const char* path = removal.load();
    if (path != nullptr) {
      ::unlink(path);
    }
  }
  ::raise(signal);
  errno = saved_errno;
}

void hold_closed_standard_descriptors() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) {
      continue;  // open
    }
    // The lower descriptors are open by now, so open() returns fd itself.
    // Read-only: input then ends at once, and writing to output or error
    // still fails with EBADF, as it does when they are closed.
    const int held = ::open("/dev/null", O_RDONLY);
    if (held >= 0 && held != fd) {
      ::dup2(held, fd);
      ::close(held);
    }
  }
}

sigset_t saved_mask;     // the mask before the outermost interrupts_deferred
int deferral_depth = 0;  // interrupts_deferred objects alive

}  // namespace

void prepare_process() {
  hold_closed_standard_descriptors();

  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  ::sigaction(SIGPIPE, &ignore, nullptr);
  ::sigaction(SIGXFSZ, &ignore, nullptr);

  struct sigaction cleanup {};
  cleanup.sa_handler = remove_and_end;
  cleanup.sa_mask = ending_signal_set();                           // one clean-up at a time
  cleanup.sa_flags = static_cast<int>(SA_RESETHAND | SA_RESTART);  // SA_RESETHAND is the sign bit
  for (const int signal : ending_signals) {
    struct sigaction previous {};
    // A signal ignored at start (nohup, a background job) stays ignored.
    if (::sigaction(signal, nullptr, &previous) == 0 && previous.sa_handler != SIG_IGN) {
      ::sigaction(signal, &cleanup, nullptr);
    }
  }
}

removal_on_interrupt::removal_on_interrupt(const std::filesystem::path& path) : slot_(-1) {
  for (std::size_t i = 0; i < removals.size(); ++i) {
    const char* expected = nullptr;
    if (removals[i].compare_exchange_strong(expected, path.c_str())) {
      slot_ = static_cast<int>(i);
      return;
    }
  }
}

removal_on_interrupt::~removal_on_interrupt() {
  if (slot_ >= 0) {
    removals[static_cast<std::size_t>(slot_)].store(nullptr);
  }
}

interrupts_deferred::interrupts_deferred() {
  if (deferral_depth++ == 0) {
    const sigset_t set = ending_signal_set();
    ::sigprocmask(SIG_BLOCK, &set, &saved_mask);
  }
}

interrupts_deferred::~interrupts_deferred() {
  if (--deferral_depth == 0) {
    ::sigprocmask(SIG_SETMASK, &saved_mask, nullptr);
  }
}

bool wait_for_input(std::FILE* in) {
  pollfd ready{::fileno(in), POLLIN, 0};
  if (ready.fd < 0) {
    return true;  // a stream without a descriptor: nothing to wait on
  }
  for (;;) {
    if (::poll(&ready, 1, -1) >= 0) {
      return true;  // input, its end or an error: the next read tells which
    }
    if (errno != EINTR) {
      return false;
    }
  }
}

std::filesystem::path final_name(const std::filesystem::path& name, std::error_code& error) {
  namespace fs = std::filesystem;
  constexpr int max_links = 40;  // as the system counts a loop
  error.clear();
  fs::path path = name;
  for (int links = 0; fs::is_symlink(fs::symlink_status(path, error)); ++links) {
    if (links == max_links) {
      error = std::make_error_code(std::errc::too_many_symbolic_link_levels);
      return path;
    }
    const fs::path to = fs::read_symlink(path, error);
    if (error) {
      return path;
    }
    path = to.is_absolute() ? to : path.parent_path() / to;
  }
  error.clear();  // symlink_status reports a name that does not exist
  return path;
}

bool may_write(const std::filesystem::path& path) {
  std::FILE* probe = std::fopen(path.c_str(), "ab");
  if (probe == nullptr) {
    return false;
  }
  std::fclose(probe);
  return true;
}

std::FILE* create_new_file(const std::filesystem::path& path) {
  return std::fopen(path.c_str(), "wbx");
}

std::error_code replace_file(const std::filesystem::path& from, const std::filesystem::path& to) {
  std::error_code error;
  std::filesystem::rename(from, to, error);
  return error;
}

}  // namespace vantaris::host
