// The host interface on POSIX systems: descriptors, signals, poll, and the
// file operations relative to a directory descriptor. On Linux a new file
// starts without a name (O_TMPFILE) and an earlier one is exchanged with it in
// one step (renameat2 RENAME_EXCHANGE); elsewhere, and where those are
// refused, a hidden name and a hard-link backup do the same.

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <string>

#include "host/files.hpp"
#include "host/process.hpp"

#ifdef __linux__
#include <sys/random.h>
#endif

namespace vantaris::host {

namespace {

namespace fs = std::filesystem;

std::error_code last_error() { return {errno, std::generic_category()}; }

// The hidden files an interrupted run removes, each a name in a directory
// held open. Entries change only while interrupts are deferred, and the
// handler only reads them.
struct removal {
  std::atomic<int> directory{-1};
  std::atomic<const char*> name{nullptr};
};
std::array<removal, 4> removals{};
static_assert(std::atomic<const char*>::is_always_lock_free);
static_assert(std::atomic<int>::is_always_lock_free);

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
  remove_new_files();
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

// Lists a hidden file for removal on interrupt; the slot, or -1 when the
// list is full. Called with interrupts deferred.
int register_removal(int directory, const std::string& name) {
  for (std::size_t i = 0; i < removals.size(); ++i) {
    if (removals[i].name.load() == nullptr) {
      removals[i].directory.store(directory);
      removals[i].name.store(name.c_str());
      return static_cast<int>(i);
    }
  }
  return -1;
}

void unregister_removal(int& slot) {
  if (slot >= 0) {
    removals[static_cast<std::size_t>(slot)].name.store(nullptr);
    slot = -1;
  }
}

// Tries at a free hidden name before giving up.
constexpr int max_attempts = 100;

constexpr std::size_t suffix_length = 6;

// Writes new random letters and digits over the last suffix_length
// characters of name, in place: no allocation.
void reroll(std::string& name) {
  static constexpr char alphabet[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  std::array<unsigned char, suffix_length> random{};
  bool filled = false;
#ifdef __linux__
  filled = ::getrandom(random.data(), random.size(), GRND_NONBLOCK) ==
           static_cast<ssize_t>(random.size());
#endif
  if (!filled) {
    // The exclusive create settles a clash; this only makes one unlikely.
    static unsigned counter = 0;
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    auto seed = static_cast<unsigned long long>(now.tv_nsec) ^
                (static_cast<unsigned long long>(::getpid()) << 32U) ^ ++counter;
    for (unsigned char& byte : random) {
      seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
      byte = static_cast<unsigned char>(seed >> 56U);
    }
  }
  const std::size_t start = name.size() - suffix_length;
  for (std::size_t i = 0; i < suffix_length; ++i) {
    name[start + i] = alphabet[random[i] % (sizeof alphabet - 1)];
  }
}

// ".<leaf>.XXXXXX": a name for a new file or a backup beside leaf.
std::string hidden_name(const std::string& leaf) {
  std::string name = "." + leaf + "." + std::string(suffix_length, 'X');
  reroll(name);
  return name;
}

#if defined(__linux__) && defined(O_TMPFILE)
// "/proc/self/fd/N": the name by which an unnamed file is given one.
std::array<char, 32> self_link(int fd) {
  std::array<char, 32> link{};
  std::snprintf(link.data(), link.size(), "/proc/self/fd/%d", fd);
  return link;
}
#endif

bool exists_at(int directory, const std::string& name) {
  struct stat status {};
  return ::fstatat(directory, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0;
}

// The rename that swaps two names, where the host has one; false with errno
// EINVAL where it has none.
bool exchange(int directory, const std::string& from, const std::string& to) {
#if defined(__linux__) && defined(RENAME_EXCHANGE)
  return ::renameat2(directory, from.c_str(), directory, to.c_str(), RENAME_EXCHANGE) == 0;
#else
  errno = EINVAL;
  return false;
#endif
}

// Whether errno says that the kernel or the file system lacks an operation,
// rather than that the operation failed.
bool unsupported(int error) {
#if ENOTSUP != EOPNOTSUPP
  if (error == ENOTSUP) {
    return true;
  }
#endif
  return error == EINVAL || error == ENOSYS || error == EOPNOTSUPP;
}

// Where there is no exchange: keeps the earlier file leaf under the hidden
// name spare (rerolled while taken), by a hard link, or, where links are
// refused, by moving it aside (then, for a moment, leaf is free).
std::error_code keep_aside(int directory, const std::string& leaf, std::string& spare) {
  for (int attempt = 0; attempt < max_attempts; ++attempt, reroll(spare)) {
    if (::linkat(directory, leaf.c_str(), directory, spare.c_str(), 0) == 0) {
      return {};
    }
    const int link_error = errno;
    if (link_error == EEXIST) {
      continue;
    }
    if (!unsupported(link_error) && link_error != EPERM && link_error != EMLINK) {
      return {link_error, std::generic_category()};
    }
    if (!exists_at(directory, spare)) {
      return ::renameat(directory, leaf.c_str(), directory, spare.c_str()) == 0 ? std::error_code{}
                                                                                : last_error();
    }
  }
  return std::make_error_code(std::errc::file_exists);
}

}  // namespace

void remove_new_files() {
  for (const auto& entry : removals) {
    const char* name = entry.name.load();
    if (name != nullptr) {
      ::unlinkat(entry.directory.load(), name, 0);
    }
  }
}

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

std::error_code wait_for_input(std::FILE* in) {
  pollfd ready{::fileno(in), POLLIN, 0};
  if (ready.fd < 0) {
    return {};  // a stream without a descriptor: nothing to wait on
  }
  for (;;) {
    if (::poll(&ready, 1, -1) >= 0) {
      return {};  // input, its end or an error: the next read tells which
    }
    if (errno != EINTR) {
      return last_error();
    }
  }
}

target_file::~target_file() {
  discard();
  if (directory_ >= 0) {
    ::close(static_cast<int>(directory_));
  }
}

namespace {

// Follows name's symbolic links one by one to the directory in which it
// ends, opened, and the name there; found tells whether that name exists.
// Each link is read relative to the directory it lies in.
struct location {
  int directory = -1;
  fs::path directory_name;
  fs::path leaf;
  bool found = false;
  struct stat status {};  // of the leaf, when found
};

std::error_code locate(const char* name, location& where) {
  constexpr int max_links = 40;  // as the system counts a loop
  fs::path path = name;
  for (int links = 0;; ++links) {
    where.directory_name = path.parent_path();
    where.leaf = path.filename();
    if (where.leaf.empty() || where.leaf == "." || where.leaf == "..") {
      return std::make_error_code(std::errc::is_a_directory);
    }
    const char* directory = where.directory_name.empty() ? "." : where.directory_name.c_str();
    int fd = ::open(directory, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
#ifdef O_PATH
    if (fd < 0 && errno == EACCES) {
      fd = ::open(directory, O_PATH | O_DIRECTORY | O_CLOEXEC);  // may not be read, only used
    }
#endif
    if (fd < 0) {
      return last_error();
    }
    if (::fstatat(fd, where.leaf.c_str(), &where.status, AT_SYMLINK_NOFOLLOW) != 0) {
      if (errno != ENOENT) {
        const std::error_code error = last_error();
        ::close(fd);
        return error;
      }
      where.directory = fd;
      where.found = false;
      return {};
    }
    if (!S_ISLNK(where.status.st_mode)) {
      where.directory = fd;
      where.found = true;
      return {};
    }
    // The size lstat gives may fall short (0 for some of /proc's links).
    std::string to(std::max<std::size_t>(static_cast<std::size_t>(where.status.st_size), 255) + 1,
                   '\0');
    ssize_t length = 0;
    while ((length = ::readlinkat(fd, where.leaf.c_str(), to.data(), to.size())) >= 0 &&
           static_cast<std::size_t>(length) == to.size() && to.size() < 65536) {
      to.resize(2 * to.size());
    }
    const std::error_code error = last_error();
    ::close(fd);
    if (length < 0) {
      return error;
    }
    if (static_cast<std::size_t>(length) == to.size()) {
      return std::make_error_code(std::errc::filename_too_long);
    }
    if (links == max_links) {
      return std::make_error_code(std::errc::too_many_symbolic_link_levels);  // a loop
    }
    to.resize(static_cast<std::size_t>(length));
    const fs::path next = to;
    path = next.is_absolute() ? next : where.directory_name / next;
  }
}

}  // namespace

std::error_code target_file::open(const char* name) {
  // A name that changes between the open and the location is tried again.
  for (int attempt = 0; attempt < 3; ++attempt) {
    const int fd = ::open(name, O_WRONLY | O_NOCTTY | O_CLOEXEC);
    if (fd < 0 && errno != ENOENT) {
      return last_error();  // a directory, a file that may not be written, a loop ...
    }
    struct stat opened {};
    if (fd >= 0) {
      if (::fstat(fd, &opened) != 0) {
        const std::error_code error = last_error();
        ::close(fd);
        return error;
      }
      identity_ = {static_cast<std::uint64_t>(opened.st_dev),
                   static_cast<std::uint64_t>(opened.st_ino)};
      if (!S_ISREG(opened.st_mode)) {  // a device or a FIFO: written through this descriptor
        kind_ = kind::special;
        character_device_ = S_ISCHR(opened.st_mode);
        file_ = fd;
        return {};
      }
      ::close(fd);
    }
    location where;
    if (const std::error_code error = locate(name, where)) {
      return error;
    }
    const bool same =
        where.found && where.status.st_dev == opened.st_dev && where.status.st_ino == opened.st_ino;
    if ((fd < 0 && !where.found) || (fd >= 0 && same)) {
      directory_ = where.directory;
      directory_name_ = std::move(where.directory_name);
      leaf_ = where.leaf.native();
      if (fd >= 0) {
        kind_ = kind::regular;
        permissions_ = static_cast<unsigned>(opened.st_mode) & 0777U;
        return {};
      }
      struct stat directory {};
      if (::fstat(where.directory, &directory) != 0) {
        return last_error();
      }
      kind_ = kind::fresh;
      identity_ = {static_cast<std::uint64_t>(directory.st_dev),
                   static_cast<std::uint64_t>(directory.st_ino)};
      return {};
    }
    ::close(where.directory);
  }
  return std::make_error_code(std::errc::resource_unavailable_try_again);
}

bool target_file::same_leaf(const name_type& one, const name_type& other) { return one == other; }

std::error_code target_file::create() {
  if (kind_ == kind::special) {
    return {};
  }
  const int directory = static_cast<int>(directory_);
  int fd = -1;
#if defined(__linux__) && defined(O_TMPFILE)
  // A file without a name, of which a killed process leaves nothing. It can
  // be given one later only through /proc, so it is used where that is there.
  fd = ::openat(directory, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
  if (fd >= 0) {
    if (::access(self_link(fd).data(), F_OK) == 0) {
      unnamed_ = true;
    } else {
      ::close(fd);
      fd = -1;
    }
  } else if (!unsupported(errno) && errno != EISDIR) {  // EISDIR: a kernel before O_TMPFILE
    return last_error();
  }
#endif
  if (fd < 0) {
    staged_ = hidden_name(leaf_);
    // Created and listed at once, so that no interrupt leaves it behind.
    const interrupts_deferred whole;
    for (int attempt = 0; attempt < max_attempts; ++attempt, reroll(staged_)) {
      fd = ::openat(directory, staged_.c_str(),
                    O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
      if (fd >= 0 || errno != EEXIST) {
        break;
      }
    }
    if (fd < 0) {
      const std::error_code error = last_error();
      staged_.clear();
      return error;
    }
    removal_slot_ = register_removal(directory, staged_);
  }
  file_ = fd;
  // Only the permission bits pass on: a setuid or setgid bit, or the sticky
  // bit, on a file now owned by whoever runs the program would be a gift.
  if (kind_ == kind::regular && ::fchmod(fd, static_cast<mode_t>(permissions_)) != 0) {
    return last_error();
  }
  return {};
}

// NOLINTNEXTLINE(readability-make-member-function-const): it writes the file
std::error_code target_file::write(const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(static_cast<int>(file_), data, size);
    if (n < 0) {
      if (errno == EINTR) {
        continue;
      }
      return last_error();
    }
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return {};
}

std::error_code target_file::sync() {
  if (kind_ == kind::special || file_ < 0) {
    return {};
  }
  return ::fsync(static_cast<int>(file_)) == 0 ? std::error_code{} : last_error();
}

std::error_code target_file::complete() {
  std::error_code error;
  if (kind_ != kind::special) {
    spare_ = hidden_name(leaf_);
    kept_as_.reserve((directory_name_ / spare_).native().size());
  }
#if defined(__linux__) && defined(O_TMPFILE)
  if (unnamed_) {
    const int directory = static_cast<int>(directory_);
    const auto self = self_link(static_cast<int>(file_));
    name_type name = hidden_name(leaf_);
    const interrupts_deferred whole;
    for (int attempt = 0; attempt < max_attempts; ++attempt, reroll(name)) {
      if (::linkat(AT_FDCWD, self.data(), directory, name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
        staged_ = std::move(name);
        removal_slot_ = register_removal(directory, staged_);
        unnamed_ = false;
        break;
      }
      if (errno != EEXIST) {
        error = last_error();
        break;
      }
    }
  }
#endif
  if (file_ >= 0) {
    if (::close(static_cast<int>(file_)) != 0 && !error) {
      error = last_error();
    }
    file_ = -1;
  }
  return error;
}

std::error_code target_file::put_in_place() {
  if (kind_ == kind::special) {
    placed_ = true;
    return {};
  }
  const int directory = static_cast<int>(directory_);
  if (exchange(directory, staged_, leaf_)) {
    placed(staged_);  // the earlier file now has the hidden name
    return {};
  }
  if (errno != ENOENT && !unsupported(errno)) {
    return last_error();  // a mount point, a name held by another owner ...
  }
  if (!exists_at(directory, leaf_)) {  // nothing earlier: no backup
    if (::renameat(directory, staged_.c_str(), directory, leaf_.c_str()) != 0) {
      return last_error();
    }
    placed(backup_);
    return {};
  }
  if (const std::error_code error = keep_aside(directory, leaf_, spare_)) {
    return error;
  }
  if (::renameat(directory, staged_.c_str(), directory, leaf_.c_str()) != 0) {
    const std::error_code error = last_error();
    // Whether linked or moved aside, renaming it back restores the name.
    ::renameat(directory, spare_.c_str(), directory, leaf_.c_str());
    return error;
  }
  placed(spare_);
  return {};
}

void target_file::placed(name_type& backup) {
  {
    const interrupts_deferred dropping;
    unregister_removal(removal_slot_);
  }
  if (&backup != &backup_) {
    backup_.swap(backup);
  }
  staged_.clear();
  placed_ = true;
  if (!backup_.empty()) {  // within the room that complete() made
    kept_as_ = directory_name_.native();
    if (!kept_as_.empty()) {
      kept_as_ += '/';
    }
    kept_as_ += backup_;
  }
}

std::error_code target_file::put_back() {
  if (!placed_ || kind_ == kind::special) {
    return {};
  }
  const int directory = static_cast<int>(directory_);
  if (backup_.empty() ? ::unlinkat(directory, leaf_.c_str(), 0) != 0
                      : ::renameat(directory, backup_.c_str(), directory, leaf_.c_str()) != 0) {
    return last_error();  // the backup stays where kept_as() says
  }
  backup_.clear();
  placed_ = false;
  return {};
}

void target_file::let_go() {
  if (!backup_.empty()) {
    ::unlinkat(static_cast<int>(directory_), backup_.c_str(), 0);
    backup_.clear();
  }
}

// NOLINTNEXTLINE(readability-make-member-function-const): it flushes the directory
void target_file::sync_directory() {
  // Best effort: the files are in place whatever the answer, and a file
  // system that cannot flush a directory (or one opened only for lookups)
  // says so with EINVAL or EBADF.
  if (directory_ >= 0) {
    ::fsync(static_cast<int>(directory_));
  }
}

void target_file::discard() {
  if (file_ >= 0) {
    ::close(static_cast<int>(file_));
    file_ = -1;
  }
  unnamed_ = false;
  if (!staged_.empty()) {
    const interrupts_deferred whole;
    ::unlinkat(static_cast<int>(directory_), staged_.c_str(), 0);
    unregister_removal(removal_slot_);
    staged_.clear();
  }
}

}  // namespace vantaris::host
