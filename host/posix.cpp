// The host interface on POSIX systems, every file primitive relative to a
// directory held open. Linux adds O_TMPFILE, renameat2 and getrandom; built
// with VANTARIS_PORTABLE_POSIX, or elsewhere, the replacement's fallbacks run.

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "host/file_errors.hpp"
#include "host/file_system.hpp"
#include "host/process.hpp"

#ifdef __linux__
#include <sys/syscall.h>
#endif

#if defined(__linux__) && !defined(VANTARIS_PORTABLE_POSIX)
#define VANTARIS_LINUX_EXTRAS 1
#include <linux/magic.h>
#include <sys/random.h>
#include <sys/vfs.h>
#include <sys/xattr.h>
#endif

namespace vantaris::host {

namespace {

namespace fs = std::filesystem;

std::error_code last_error() { return {errno, std::generic_category()}; }
// The outcome of a call that returns 0 on success and -1 with errno set.
std::error_code checked(int result) { return result == 0 ? std::error_code{} : last_error(); }

// Removes the listed files, then ends the process by the same signal, whose
// default action SA_RESETHAND put back; it comes when the handler returns.
extern "C" void remove_and_end(int signal) {
  const int saved_errno = errno;
  remove_new_files();
  ::raise(signal);
  errno = saved_errno;
}

sigset_t saved_mask;     // the mask before the outermost interrupts_deferred
int deferral_depth = 0;  // interrupts_deferred objects alive

constexpr int max_links = 40;  // as the system counts a loop

file_identity identity_of(const struct stat& status) {
  return {static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino)};
}

// The text of the link name in directory, where it may be followed: in a
// sticky world-writable directory only the caller's or the directory owner's
// (protected_symlinks, always).
std::error_code read_link(int directory, const std::string& name, const struct stat& link,
                          std::string& text) {
  struct stat held {};
  if (::fstat(directory, &held) != 0) {
    return last_error();
  }
  const bool shared = (held.st_mode & S_ISVTX) != 0 && (held.st_mode & S_IWOTH) != 0;
  if (shared && link.st_uid != ::geteuid() && link.st_uid != held.st_uid) {
    return make_error_code(file_errc::foreign_link);
  }
  // Read into room for a long text: the size lstat gives may fall short (0
  // for some of /proc's links). A text that fills it is refused.
  text.assign(65536, '\0');
  const ssize_t length = ::readlinkat(directory, name.c_str(), text.data(), text.size());
  if (length < 0) {
    return last_error();
  }
  if (static_cast<std::size_t>(length) == text.size()) {
    return error_of(std::errc::filename_too_long);
  }
  text.resize(static_cast<std::size_t>(length));
  return text.empty() ? error_of(std::errc::no_such_file_or_directory) : std::error_code{};
}

// Where a name leads: its directory, held open, and its last component. The
// walk takes one component at a time through the directory before it, never
// following; a link read_link allows is read and walked on from there.
struct location {
  directory where;  // held till taken; its identity once the walk ends
  std::string leaf;
  bool exists = false;
  struct stat status {};  // of the leaf, when it exists
  // The last link followed, where it is one of /proc's (Linux): its text names
  // an open file, which may have no name to walk to (a pipe, a removed file).
  int magic_directory = -1;
  std::string magic_name;

  // Moves on to the directory name in at (no link followed), shown as shown.
  std::error_code enter(int at, const char* name, fs::path shown) {
    int next = ::openat(at, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
#ifdef O_PATH
    if (next < 0 && errno == EACCES) {  // may be searched, not read
      next = ::openat(at, name, O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    }
#endif
    if (next < 0) {
      return last_error();
    }
    if (where.handle >= 0) {
      ::close(where.handle);
    }
    where = {next, std::move(shown), {}};
    return {};
  }
  ~location() {
    for (const int fd : {where.handle, magic_directory}) {
      if (fd >= 0) {
        ::close(fd);
      }
    }
  }
};

std::error_code walk(const char* name, location& at) {
  const bool absolute = name[0] == '/';
  if (const std::error_code error = at.enter(AT_FDCWD, absolute ? "/" : ".", absolute ? "/" : "")) {
    return error;
  }
  if (name[0] == '\0') {
    return error_of(std::errc::no_such_file_or_directory);
  }
  // What is left to walk, a link's text put in front. A name that ends in
  // "/" or "/." names a directory: its last component is refused.
  std::string rest = name;
  for (int links = 0;;) {
    const std::size_t slash = rest.find('/');
    const bool last = slash == std::string::npos;
    const std::string part = rest.substr(0, slash);
    rest = last ? "" : rest.substr(slash + 1);
    const bool here = part.empty() || part == ".";
    if (last && (here || part == "..")) {
      return error_of(std::errc::is_a_directory);
    }
    if (here) {
      continue;
    }
    struct stat status {};
    const int directory = at.where.handle;
    const bool exists =
        part == ".." || ::fstatat(directory, part.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0;
    if (!exists && (errno != ENOENT || !last)) {
      return last_error();
    }
    if (S_ISLNK(status.st_mode)) {  // (status is empty for ".." and a leaf not there)
      std::string text;
      std::error_code error = ++links > max_links
                                  ? error_of(std::errc::too_many_symbolic_link_levels)
                                  : read_link(directory, part, status, text);
#ifdef VANTARIS_LINUX_EXTRAS
      struct statfs kind {};
      if (!error && last && ::fstatfs(directory, &kind) == 0 && kind.f_type == PROC_SUPER_MAGIC) {
        // dup2 puts it in place of the one noted before
        at.magic_directory =
            at.magic_directory < 0 ? ::dup(directory) : ::dup2(directory, at.magic_directory);
        at.magic_name = part;
      }
#endif
      if (!error && text[0] == '/') {
        error = at.enter(AT_FDCWD, "/", "/");
      }
      if (error) {
        return error;
      }
      rest.insert(0, last ? text : text + '/');
      continue;
    }
    if (last) {
      struct stat held {};
      if (::fstat(directory, &held) != 0) {
        return last_error();
      }
      at.where.identity = identity_of(held);
      at.leaf = part;
      at.exists = exists;
      at.status = status;
      return {};
    }
    if (const std::error_code error = at.enter(directory, part.c_str(), at.where.name / part)) {
      if (!is(error, std::errc::too_many_symbolic_link_levels) || ++links > max_links) {
        return error;
      }
      rest.insert(0, part + '/');  // became a link meanwhile: examined again
    }
  }
}

// Decides from found.file, opened at the end of the walk to at, and keeps it
// open: a regular file so that its identity cannot pass to another meanwhile.
std::error_code decide(found_target& found, const location& at) {
  struct stat status {};
  if (::fstat(found.file, &status) != 0) {
    return last_error();
  }
  found.identity = identity_of(status);
  if (S_ISREG(status.st_mode)) {
    found.kind = target_kind::regular;
    found.size = static_cast<std::uint64_t>(status.st_size);
    found.modified =
        static_cast<std::int64_t>(status.st_mtim.tv_sec) * 1000000000 + status.st_mtim.tv_nsec;
    // Through a link of /proc's: the file the walk found, or one without a name.
    const bool named =
        at.magic_directory < 0 || (at.exists && identity_of(at.status) == found.identity);
    return named ? std::error_code{} : error_of(std::errc::no_such_file_or_directory);
  }
  if (!S_ISCHR(status.st_mode) && !S_ISFIFO(status.st_mode)) {
    return S_ISBLK(status.st_mode) ? make_error_code(file_errc::block_device)
                                   : error_of(std::errc::no_such_device_or_address);
  }
  // Written through from now on: the O_NONBLOCK that kept opening it from waiting goes.
  found.kind = S_ISFIFO(status.st_mode) ? target_kind::fifo : target_kind::character_device;
  const int flags = ::fcntl(found.file, F_GETFL);
  const bool blocking = flags >= 0 && ::fcntl(found.file, F_SETFL, flags & ~O_NONBLOCK) == 0;
  return blocking ? std::error_code{} : last_error();
}

#ifdef VANTARIS_LINUX_EXTRAS
// "/proc/self/fd/N": the name by which a file made without one is given one.
std::array<char, 32> self_link(int fd) {
  std::array<char, 32> link{};
  std::snprintf(link.data(), link.size(), "/proc/self/fd/%d", fd);
  return link;
}

// The earlier file's access ACL and user attributes, on the new file. An ACL
// that cannot pass fails the make (the mode bits alone give the group more);
// a user attribute that cannot is left.
std::error_code keep_extended_attributes(int earlier, int made) {
  std::string names;
  ssize_t size = 0;
  do {  // again while the list grows between the two calls
    size = ::flistxattr(earlier, nullptr, 0);
    if (size > 0) {
      names.assign(static_cast<std::size_t>(size), '\0');
      size = ::flistxattr(earlier, names.data(), names.size());
    }
  } while (size < 0 && errno == ERANGE);
  if (size < 0) {
    return unsupported(last_error()) ? std::error_code{} : last_error();  // none, or unknown
  }
  names.resize(static_cast<std::size_t>(size));
  std::string value;
  const char* const end = names.c_str() + names.size();
  for (const char* name = names.c_str(); name < end; name += std::strlen(name) + 1) {
    const bool acl = std::strcmp(name, "system.posix_acl_access") == 0;
    if (!acl && std::strncmp(name, "user.", 5) != 0) {
      continue;
    }
    const ssize_t length = ::fgetxattr(earlier, name, nullptr, 0);
    value.assign(length > 0 ? static_cast<std::size_t>(length) : 0, '\0');
    const ssize_t got = length < 0 ? -1 : ::fgetxattr(earlier, name, value.data(), value.size());
    if ((got < 0 || ::fsetxattr(made, name, value.data(), static_cast<std::size_t>(got), 0) != 0) &&
        acl) {
      return last_error();
    }
  }
  return {};
}
#endif

// What the user had passes on to the new file: the owner and group where the
// run may give them (root; a group the user is in), and the permission bits,
// where they are not already so (a file system without modes refuses any).
std::error_code keep_access(int earlier_file, int made_file) {
  struct stat earlier {};
  struct stat made {};
  if (::fstat(earlier_file, &earlier) != 0 || ::fstat(made_file, &made) != 0) {
    return last_error();
  }
  if (made.st_uid != earlier.st_uid || made.st_gid != earlier.st_gid) {
    if (::fchown(made_file, earlier.st_uid, earlier.st_gid) != 0 && made.st_gid != earlier.st_gid &&
        ::fchown(made_file, static_cast<uid_t>(-1), earlier.st_gid) != 0) {
      // The owner and group the run may not give stay the writer's.
    }
    ::fstat(made_file, &made);  // a change of owner may clear bits
  }
  const mode_t mode = earlier.st_mode & 0777U;  // never setuid, setgid or sticky
  if ((made.st_mode & 07777U) != mode && ::fchmod(made_file, mode) != 0) {
    return last_error();
  }
#ifdef VANTARIS_LINUX_EXTRAS
  return keep_extended_attributes(earlier_file, made_file);
#else
  return {};
#endif
}

class posix_file_system final : public file_system {
 public:
  std::error_code open_target(const char* name, found_target& found) override;
  std::error_code make_file(const found_target& target, const file_name& hidden,
                            native_handle& file, file_stage& how) override;
  std::error_code sync(native_handle file) override { return checked(::fsync(file)); }
  std::error_code close(native_handle file) override {
    // After EINTR the descriptor is gone all the same (Linux, and POSIX 2024).
    return ::close(file) == 0 || errno == EINTR ? std::error_code{} : last_error();
  }
  std::error_code link(const directory& where, const file_name& from,
                       const file_name& to) override {
    return checked(::linkat(where.handle, from.c_str(), where.handle, to.c_str(), 0));
  }
  std::error_code remove(const directory& where, const file_name& name) override {
    return checked(::unlinkat(where.handle, name.c_str(), 0));
  }
  std::error_code write(native_handle file, const char* data, std::size_t size,
                        std::size_t& written) override {
    ssize_t n = 0;
    do {
      n = ::write(file, data, size);
    } while (n < 0 && errno == EINTR);
    written = n > 0 ? static_cast<std::size_t>(n) : 0;
    return n < 0 ? last_error() : std::error_code{};
  }
  std::error_code name_file([[maybe_unused]] native_handle file,
                            [[maybe_unused]] const directory& where,
                            [[maybe_unused]] const file_name& name) override {
#ifdef VANTARIS_LINUX_EXTRAS
    return checked(
        ::linkat(AT_FDCWD, self_link(file).data(), where.handle, name.c_str(), AT_SYMLINK_FOLLOW));
#else
    return error_of(std::errc::function_not_supported);
#endif
  }
  std::error_code exchange([[maybe_unused]] const directory& where,
                           [[maybe_unused]] const file_name& staged,
                           [[maybe_unused]] const file_name& leaf, const file_name& /*spare*/,
                           bool& earlier_at_spare) override {
    earlier_at_spare = false;
#if defined(VANTARIS_LINUX_EXTRAS) && defined(RENAME_EXCHANGE)
    return checked(
        ::renameat2(where.handle, staged.c_str(), where.handle, leaf.c_str(), RENAME_EXCHANGE));
#else
    return error_of(std::errc::function_not_supported);
#endif
  }
  std::error_code rename(const directory& where, const file_name& from, const file_name& to,
                         at_destination existing) override {
    if (existing == at_destination::keep) {
#if defined(VANTARIS_LINUX_EXTRAS) && defined(RENAME_NOREPLACE)
      return checked(
          ::renameat2(where.handle, from.c_str(), where.handle, to.c_str(), RENAME_NOREPLACE));
#else
      return error_of(std::errc::function_not_supported);
#endif
    }
    return checked(::renameat(where.handle, from.c_str(), where.handle, to.c_str()));
  }
  std::error_code identify(const directory& where, const file_name& name,
                           file_identity& identity) override {
    struct stat status {};
    if (::fstatat(where.handle, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
      return last_error();
    }
    identity = identity_of(status);
    return {};
  }
};

std::error_code posix_file_system::open_target(const char* name, found_target& found) {
  // A name that changes between the walk and the open is walked again.
  for (int attempt = 0; attempt < 3; ++attempt) {
    location at;
    if (const std::error_code error = walk(name, at)) {
      return error;
    }
    if (at.exists && S_ISBLK(at.status.st_mode)) {  // never opened: that may start a device
      return make_error_code(file_errc::block_device);
    }
    // The system follows a link of /proc's, and what it opens decides: a device
    // or FIFO is written in place, a regular file replaced where the walk found it.
    const bool magic = at.magic_directory >= 0;
    const int flags = O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    found.file = magic       ? ::openat(at.magic_directory, at.magic_name.c_str(), flags)
                 : at.exists ? ::openat(at.where.handle, at.leaf.c_str(), flags | O_NOFOLLOW)
                             : no_handle;
    if (found.file < 0 && !magic && at.exists && (errno == ELOOP || errno == ENOENT)) {
      continue;  // became a link, or went, since the walk
    }
    if (found.file >= 0) {
      const std::error_code error = decide(found, at);
      if (error) {
        ::close(std::exchange(found.file, no_handle));
      }
      if (error || found.kind != target_kind::regular) {
        return error;
      }
    } else if (!magic && !at.exists) {
      found.kind = target_kind::fresh;  // nothing there yet
      found.identity = at.where.identity;
    } else if (!magic && errno == ENXIO && S_ISFIFO(at.status.st_mode)) {
      // A FIFO without a reader, as the walk found it: make_file opens its
      // writer, which waits, once the two names are known to be two files.
      found.kind = target_kind::fifo;
      found.identity = identity_of(at.status);
    } else {
      return last_error();
    }
    found.where = std::exchange(at.where, {});
    found.leaf = std::move(at.leaf);
    return {};
  }
  return error_of(std::errc::resource_unavailable_try_again);
}

std::error_code posix_file_system::make_file(const found_target& target, const file_name& hidden,
                                             native_handle& file, file_stage& how) {
  const int directory = target.where.handle;
  if (target.kind == target_kind::fifo) {
    how = file_stage::named;
    file = ::openat(directory, target.leaf.c_str(), O_WRONLY | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC);
    struct stat status {};
    if (file >= 0 && (::fstat(file, &status) != 0 || identity_of(status) != target.identity)) {
      ::close(std::exchange(file, no_handle));
      return make_error_code(file_errc::replaced_meanwhile);
    }
    return file < 0 ? last_error() : std::error_code{};
  }
  int fd = -1;
#ifdef VANTARIS_LINUX_EXTRAS
  // A file without a name, of which a killed process leaves nothing. It can
  // be given one later only through /proc, so it is used where that is there.
  fd = ::openat(directory, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
  if (fd < 0 && !unsupported(last_error()) && errno != EISDIR) {  // EISDIR: a kernel without it
    return last_error();
  }
  if (fd >= 0 && ::access(self_link(fd).data(), F_OK) != 0) {
    ::close(std::exchange(fd, -1));
  }
#endif
  how = fd >= 0 ? file_stage::unnamed : file_stage::named;
  if (fd < 0) {
    fd = ::openat(directory, hidden.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                  0666);
    if (fd < 0) {
      return last_error();
    }
  }
  if (target.kind == target_kind::regular) {
    if (const std::error_code error = keep_access(target.file, fd)) {
      ::close(fd);
      if (how == file_stage::named) {
        ::unlinkat(directory, hidden.c_str(), 0);
      }
      return error;
    }
  }
  file = fd;
  return {};
}

}  // namespace

file_system& native_file_system() {
  static posix_file_system files;
  return files;
}

std::string shown_path(const fs::path& name) { return name.native(); }

void remove_listed(const directory& where, const char* name) { ::unlinkat(where.handle, name, 0); }

bool system_random([[maybe_unused]] unsigned char* bytes, [[maybe_unused]] std::size_t size) {
#ifdef VANTARIS_LINUX_EXTRAS
  return ::getrandom(bytes, size, GRND_NONBLOCK) == static_cast<ssize_t>(size);
#else
  return false;
#endif
}

void prepare_process() {
  // A standard descriptor closed at start is held on the null device. The
  // lower ones are open by then, so open() gives fd itself.
  for (int fd = 0; fd <= 2; ++fd) {
    if (::fcntl(fd, F_GETFD) == -1 && errno == EBADF) {
      ::open("/dev/null", O_RDONLY);
    }
  }
  std::signal(SIGPIPE, SIG_IGN);
  std::signal(SIGXFSZ, SIG_IGN);

  // The signals whose default ends the process, less those a fault raises and
  // the two ignored.
  std::vector<int> ending = {
      SIGHUP,    SIGINT, SIGQUIT, SIGTERM, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU,
#ifdef SIGIO
      SIGIO,
#endif
#ifdef SIGPWR
      SIGPWR,
#endif
#ifdef SIGSTKFLT
      SIGSTKFLT,
#endif
#ifdef SIGEMT
      SIGEMT,
#endif
  };
#ifdef SIGRTMIN
  for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal) {
    ending.push_back(signal);
  }
#endif
  struct sigaction cleanup {};
  cleanup.sa_handler = remove_and_end;
  sigfillset(&cleanup.sa_mask);                                    // one clean-up at a time
  cleanup.sa_flags = static_cast<int>(SA_RESETHAND | SA_RESTART);  // SA_RESETHAND is the sign bit
  for (const int signal : ending) {
    struct sigaction previous {};
    // A signal ignored at start (nohup, a background job) stays ignored.
    if (::sigaction(signal, nullptr, &previous) == 0 && previous.sa_handler != SIG_IGN) {
      ::sigaction(signal, &cleanup, nullptr);
    }
  }
}

// Every signal that can be held is; on Linux, by the kernel's call, also
// those below SIGRTMIN that the C library reserves and its sigprocmask leaves out.
interrupts_deferred::interrupts_deferred() {
  if (deferral_depth++ == 0) {
    sigset_t all;
    sigfillset(&all);
    ::sigprocmask(SIG_BLOCK, &all, &saved_mask);
#ifdef __linux__
    std::uint64_t reserved = 0;  // the kernel's set: signal n is bit n - 1
    for (int signal = 32; signal < SIGRTMIN && signal <= 64; ++signal) {
      reserved |= std::uint64_t{1} << static_cast<unsigned>(signal - 1);
    }
    ::syscall(SYS_rt_sigprocmask, SIG_BLOCK, &reserved, nullptr, sizeof reserved);
#endif
  }
}

interrupts_deferred::~interrupts_deferred() {
  if (--deferral_depth == 0) {
    ::sigprocmask(SIG_SETMASK, &saved_mask, nullptr);
  }
}

std::error_code wait_for_input(std::FILE* in) {
  pollfd ready{::fileno(in), POLLIN, 0};  // a stream without one has nothing to wait on
  while (ready.fd >= 0 && ::poll(&ready, 1, -1) < 0) {
    if (errno != EINTR) {
      return last_error();
    }
  }
  return {};  // input, its end or an error: the next read tells which
}

}  // namespace vantaris::host
