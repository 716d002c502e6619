// The replacement on a real Linux host, where the tests can make the kernel
// refuse what the program asks: system calls refused by a seccomp filter,
// signals sent by strace at the very call that places a file, mounts in a
// namespace of the run's own (a read-only directory, a full disk, a second
// file that cannot be renamed over), an append-only directory, a directory
// that only an unprivileged user is kept out of. Each time the directory
// must hold the earlier pair byte for byte, or the new one whole, and what
// the messages name, and nothing else.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <sched.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "support/block_device.hpp"
#include "support/canon_dir.hpp"
#include "support/frozen_canon.hpp"
#include "support/host_capabilities.hpp"
#include "support/privileges.hpp"
#include "support/program_runner.hpp"
#include "support/refused_calls.hpp"
#include "support/running_program.hpp"
#include "support/skipped_rows.hpp"

namespace vantaris {
namespace {

namespace fs = std::filesystem;
using test::earlier_lunar;
using test::earlier_pair;
using test::error_line;
using test::error_lines;
using test::launch;
using test::listing;
using test::lunar;
using test::new_pair;
using test::read_file;
using test::refused_call;
using test::run_vantaris;
using test::running_program;
using test::scratch_dir;
using test::short_span_file;
using test::solar;
using test::what_is_in;
using test::write_earlier_canon;
using test::write_file;

// ---------------------------------------------------------------- refused calls

// The calls the program prefers, refused as a kernel or a file system
// without them refuses them.
const refused_call exchange_refused{SYS_renameat2, 4, RENAME_EXCHANGE, RENAME_EXCHANGE, EINVAL};
const refused_call links_refused{SYS_linkat, 4, 0xFFFFFFFFU, 0, EPERM};
constexpr std::uint32_t unnamed = O_TMPFILE & ~O_DIRECTORY;
const refused_call unnamed_files_refused{SYS_openat, 2, unnamed, unnamed, EOPNOTSUPP};

// A call refused whatever its arguments.
refused_call every(long number, int error) { return {number, 0, 0, 0, error}; }

// The plain rename, as the C library makes it here.
refused_call plain_rename(int error) {
#ifdef SYS_renameat
  return every(SYS_renameat, error);
#else
  return {SYS_renameat2, 4, 0xFFFFFFFFU, 0, error};
#endif
}

// The state of the child setups below, set by each test before its run.
std::vector<refused_call> refusals;
fs::path held_lunar;  // the file mounted over ecllunar.txt

bool install_refusals() {
  if (!refusals.empty() && !test::refuse_calls(refusals)) {
    std::fprintf(stderr, "cannot refuse system calls here: %s\n", std::strerror(errno));
    return false;
  }
  return true;
}

// The refusals, under the umask 022 of a plain account: a new file then has
// the mode of write_earlier_canon's files (0644).
bool refuse(const fs::path& /*dir*/) {
  ::umask(022);
  return install_refusals();
}

// ---------------------------------------------------------------- namespaces

bool write_text(const char* file, const std::string& text) {
  const int fd = ::open(file, O_WRONLY | O_CLOEXEC);
  const bool written =
      fd >= 0 && ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  if (fd >= 0) {
    ::close(fd);
  }
  return written;
}

// Enters a mount namespace of this process's own, all its mounts private: as
// root a plain one; as anyone else one inside a user namespace of its own,
// in which the process keeps its ids, so that what it runs next has no more
// rights than before. False, saying why on standard error, where neither is
// allowed.
bool enter_mount_namespace() {
  if (::unshare(CLONE_NEWNS) != 0) {
    const bool refused = errno == EPERM;
    // The ids as the kernel has them, under fakeroot too.
    const auto uid = static_cast<uid_t>(::syscall(SYS_geteuid));
    const auto gid = static_cast<gid_t>(::syscall(SYS_getegid));
    if (!refused || ::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0 ||
        !write_text("/proc/self/setgroups", "deny") ||
        !write_text("/proc/self/uid_map", std::to_string(uid) + " " + std::to_string(uid) + " 1") ||
        !write_text("/proc/self/gid_map", std::to_string(gid) + " " + std::to_string(gid) + " 1")) {
      std::fprintf(stderr, "cannot enter a mount namespace here: %s\n", std::strerror(errno));
      return false;
    }
  }
  if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
    std::fprintf(stderr, "cannot make the mounts private: %s\n", std::strerror(errno));
    return false;
  }
  return true;
}

// ecllunar.txt a mount point, which cannot be renamed over (EBUSY): a bind
// mount of held_lunar in a mount namespace of the program's own, then the
// refusals.
bool lunar_mount_point(const fs::path& dir) {
  const fs::path point = dir / lunar;
  if (!enter_mount_namespace()) {
    return false;
  }
  if (::mount(held_lunar.c_str(), point.c_str(), nullptr, MS_BIND, nullptr) != 0) {
    std::fprintf(stderr, "cannot bind-mount a file here: %s\n", std::strerror(errno));
    return false;
  }
  return install_refusals();
}

// The directory read-only where it is mounted, which binds root too: a
// read-only bind mount of it onto itself, in a mount namespace of the
// program's own.
bool mount_read_only(const fs::path& dir) {
  if (!enter_mount_namespace()) {
    return false;
  }
  if (::mount(dir.c_str(), dir.c_str(), nullptr, MS_BIND, nullptr) != 0 ||
      ::mount(nullptr, dir.c_str(), nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr) != 0) {
    std::fprintf(stderr, "cannot mount the directory read-only: %s\n", std::strerror(errno));
    return false;
  }
  return true;
}

// ---------------------------------------------------------------- tests

bool refuses_unnamed_files(const std::vector<refused_call>& refused) {
  return !refused.empty() && refused[0].number == SYS_openat;
}

const char* name_of(const std::vector<refused_call>& refused) {
  if (refused.empty()) {
    return "nothing refused";
  }
  if (refuses_unnamed_files(refused)) {
    return "unnamed files refused";
  }
  return refused.size() == 1 ? "exchange refused" : "exchange and hard links refused";
}

// Whatever the host lacks, an earlier canon is replaced whole and a new one
// made whole; interrupted, the run leaves what was there. While it computes,
// the new files have no name where the host gives unnamed files; elsewhere
// (unnamed files refused, or a POSIX host without Linux's extras) they are
// hidden, and the interrupt removes them.
TEST(Replacement, RefusedHostCallsStillGiveTheWholePair) {
  const std::vector<refused_call> lacks[] = {
      {}, {exchange_refused}, {exchange_refused, links_refused}, {unnamed_files_refused}};
  for (const std::vector<refused_call>& refused : lacks) {
    for (const bool earlier : {true, false}) {
      for (const bool interrupted : {false, true}) {
        SCOPED_TRACE(testing::Message()
                     << name_of(refused) << (earlier ? ", over" : ", without")
                     << " an earlier canon" << (interrupted ? ", SIGINT while computing" : ""));
        const scratch_dir dir;
        if (earlier) {
          write_earlier_canon(dir.path());
        }
        const listing before = what_is_in(dir.path());
        refusals = refused;
        running_program program(dir.path(), {.setup = refuse, .output_capacity = 4096});
        // The full span, long enough to be held; the short one, which it
        // need not be, takes less flushing to the disk.
        program.give_input(interrupted ? test::full_span_answers : test::short_span_answers);
        if (interrupted) {
          ASSERT_TRUE(program.wait_until_blocked());
          std::set<std::string> meanwhile = test::names_of(before);
          if (!test::linux_extras || refuses_unnamed_files(refused)) {
            meanwhile.insert({".eclsolar.txt.XXXXXX", ".ecllunar.txt.XXXXXX"});
          }
          EXPECT_EQ(test::names_of(what_is_in(dir.path())), meanwhile) << "while the run computes";
          program.send_signal(SIGINT);
        }
        const auto run = program.finish();
        if (run.status == test::setup_failed) {
          GTEST_SKIP() << run.err;
        }
        EXPECT_EQ(run.status, interrupted ? 128 + SIGINT : 0) << run.err;
        EXPECT_EQ(run.err, "");
        EXPECT_EQ(what_is_in(dir.path()), interrupted ? before : new_pair);
      }
    }
  }
}

// The second file cannot take its place (a mount point): the first, already
// replaced, is put back, by exchange, hard link or rename, and both earlier
// files stay. The reason is the first refusal met: EBUSY from the exchange
// or the rename, EXDEV from the backup link (a mount point has no second
// name), where the host makes one.
TEST(Replacement, FailingSecondReplacementKeepsBothEarlierFiles) {
  const std::string busy = "Device or resource busy";
  const std::string cross_device = "Invalid cross-device link";
  struct failing {
    std::vector<refused_call> refused;
    std::string reason;
  };
  const failing cases[] = {
      {{}, test::linux_extras ? busy : cross_device},
      {{exchange_refused}, cross_device},
      {{exchange_refused, links_refused}, busy},
      {{unnamed_files_refused}, test::linux_extras ? busy : cross_device},
  };
  for (const failing& f : cases) {
    SCOPED_TRACE(name_of(f.refused));
    const scratch_dir dir;
    const scratch_dir elsewhere;
    write_earlier_canon(dir.path());
    held_lunar = elsewhere.path() / "held";
    write_file(held_lunar, earlier_lunar);
    refusals = f.refused;
    const auto run = run_vantaris(
        dir.path(), launch{test::full_span_answers, test::input_channel::file, lunar_mount_point});
    if (run.status == test::setup_failed) {
      GTEST_SKIP() << run.err;
    }
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, error_line("cannot replace ecllunar.txt: " + f.reason +
                                  "; the earlier canon is kept"));
    EXPECT_EQ(run.out.find("Done."), std::string::npos);
    EXPECT_EQ(what_is_in(dir.path()), earlier_pair);
    EXPECT_EQ(read_file(held_lunar), earlier_lunar);
  }
}

// A call that fails for real, over an earlier canon: the run says what became
// of it, and the directory holds just that. A refusal that only says the file
// system lacks the call (fsync, fchmod where the mode is already right) is
// no failure.
TEST(Replacement, FailingCallsSayWhatBecameOfTheCanon) {
  using p = fs::perms;
  struct failing_call {
    const char* what;
    std::vector<refused_call> refused;
    bool earlier = true;
    p solar_bits = p::owner_read | p::owner_write | p::group_read | p::others_read;
    int status = 1;
    std::string err{};
    listing names{};
    // fakeroot keeps the mode given to a new file that then goes without a
    // name, and shows it on the next file at its inode, in another test.
    bool stains_fakeroot = false;
  };
  const std::string kept = "; the earlier canon is kept";
  const failing_call cases[] = {
      {.what = "fsync fails",
       .refused = {every(SYS_fsync, EIO)},
       .err = error_lines({"error writing eclsolar.txt: Input/output error",
                           "error writing ecllunar.txt: Input/output error"}),
       .names = earlier_pair},
      {.what = "fsync fails, no earlier canon to keep: not called",
       .refused = {every(SYS_fsync, EIO)},
       .earlier = false,
       .status = 0,
       .names = new_pair},
      {.what = "fsync unsupported",
       .refused = {every(SYS_fsync, EINVAL)},
       .status = 0,
       .names = new_pair},
      {.what = "fchmod unsupported, the mode already right",
       .refused = {every(SYS_fchmod, ENOSYS)},
       .status = 0,
       .names = new_pair},
      {.what = "fchmod unsupported, the mode to be set",
       .refused = {every(SYS_fchmod, ENOSYS)},
       .solar_bits = p::owner_read | p::owner_write,
       .err = error_line("cannot create eclsolar.txt: Function not implemented"),
       .names = earlier_pair,
       .stains_fakeroot = true},
      {.what = "exchange refused; after the backup link, the rename fails",
       .refused = {exchange_refused, plain_rename(EIO)},
       .err = error_line("cannot replace eclsolar.txt: Input/output error" + kept),
       .names = earlier_pair},
      {.what = "exchange and links refused; the rename aside fails",
       .refused = {exchange_refused, links_refused, every(SYS_renameat2, EIO), plain_rename(EIO)},
       .err = error_line("cannot replace eclsolar.txt: Input/output error" + kept),
       .names = earlier_pair},
      {.what = "the backups cannot be removed",
       .refused = {every(SYS_unlinkat, EPERM)},
       .err = error_lines({"cannot remove the earlier eclsolar.txt, kept as .eclsolar.txt.XXXXXX: "
                           "Operation not permitted",
                           "cannot remove the earlier ecllunar.txt, kept as .ecllunar.txt.XXXXXX: "
                           "Operation not permitted"}),
       .names = {{solar, "new solar"},
                 {lunar, "new lunar"},
                 {".eclsolar.txt.XXXXXX", "earlier solar"},
                 {".ecllunar.txt.XXXXXX", "earlier lunar"}}},
  };
  test::skipped_rows not_run;
  for (const failing_call& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.stains_fakeroot && test::under_fakeroot()) {
      not_run.add(c.what, "fakeroot would show the mode it was given on another file");
      continue;
    }
    const scratch_dir dir;
    if (c.earlier) {
      write_earlier_canon(dir.path());
      fs::permissions(dir.path() / solar, c.solar_bits);
    }
    refusals = c.refused;
    const auto run = run_vantaris(
        dir.path(), launch{test::short_span_answers, test::input_channel::file, refuse});
    if (run.status == test::setup_failed) {
      GTEST_SKIP() << run.err;
    }
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(test::without_letters(run.err), c.err);
    EXPECT_EQ(what_is_in(dir.path()), c.names);
    if (c.status == 0) {
      EXPECT_EQ(fs::status(dir.path() / solar).permissions(), c.solar_bits);
    }
  }
  not_run.report();
}

// An access ACL as the kernel keeps it (system.posix_acl_access): a version,
// then each entry's tag, permission bits and id, in the order of the tags.
std::string access_acl(std::initializer_list<std::array<std::uint32_t, 3>> entries) {
  std::string blob;
  const auto append = [&blob](auto value) {
    blob.append(reinterpret_cast<const char*>(&value), sizeof value);
  };
  append(std::uint32_t{2});
  for (const auto& [tag, perm, id] : entries) {
    append(static_cast<std::uint16_t>(tag));
    append(static_cast<std::uint16_t>(perm));
    append(id);
  }
  return blob;
}

std::string attribute(const fs::path& file, const char* name) {
  std::string value(4096, '\0');
  const ssize_t size = ::getxattr(file.c_str(), name, value.data(), value.size());
  value.resize(size < 0 ? 0 : static_cast<std::size_t>(size));
  return size < 0 ? "(none: " + std::string(std::strerror(errno)) + ")" : value;
}

// A replaced file keeps the earlier one's access ACL and user attributes:
// mode 0640 with rw for user 1001 shows the ACL's mask in its group bits, and
// without the ACL the group would gain write and user 1001 lose access.
TEST(Replacement, AclAndUserAttributesPassToTheNewFile) {
  if (!test::linux_extras) {
    GTEST_SKIP() << "extended attributes are kept only with Linux's extras: POSIX has no call "
                    "for them";
  }
  constexpr std::uint32_t none = 0xFFFFFFFFU;
  const std::string acl = access_acl({{0x01, 6, none},    // the owner: rw
                                      {0x02, 6, 1001},    // user 1001: rw
                                      {0x04, 4, none},    // the group: r
                                      {0x10, 6, none},    // the mask: rw
                                      {0x20, 0, none}});  // others: nothing
  const scratch_dir dir;
  write_earlier_canon(dir.path());
  const fs::path earlier = dir.path() / solar;
  ::chmod(earlier.c_str(), 0640);
  if (::setxattr(earlier.c_str(), "system.posix_acl_access", acl.data(), acl.size(), 0) != 0 ||
      ::setxattr(earlier.c_str(), "user.note", "kept", 4, 0) != 0) {
    GTEST_SKIP() << "this file system takes no ACL or user attribute: " << std::strerror(errno);
  }
  const auto run = run_vantaris(dir.path(), launch{.input = test::short_span_answers});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(what_is_in(dir.path()), new_pair);
  EXPECT_EQ(attribute(earlier, "system.posix_acl_access"), acl);
  EXPECT_EQ(attribute(earlier, "user.note"), "kept");
  struct stat status {};
  ASSERT_EQ(::stat(earlier.c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 07777U, 0660U);  // the mask in the group bits, as before

  // Where the ACL cannot pass, the new file would give the group write: the
  // earlier canon is kept instead.
  refusals = {every(SYS_fsetxattr, EOPNOTSUPP)};
  const auto refused =
      run_vantaris(dir.path(), launch{test::short_span_answers, test::input_channel::file, refuse});
  if (refused.status == test::setup_failed) {
    GTEST_SKIP() << refused.err;
  }
  EXPECT_EQ(refused.status, 1);
  EXPECT_EQ(refused.err, error_line("cannot create eclsolar.txt: Operation not supported"));
  EXPECT_EQ(what_is_in(dir.path()), new_pair);
  EXPECT_EQ(attribute(earlier, "system.posix_acl_access"), acl);
}

// The program run with tests/support/failing_malloc.cpp preloaded, its
// refusals noted in refused, with settings in its environment.
[[maybe_unused]] test::wrapper with_failing_malloc(
    const fs::path& refused, std::initializer_list<std::string> settings = {}) {
  test::wrapper command = {"/usr/bin/env", "LD_PRELOAD=" VANTARIS_FAILING_MALLOC,
                           "VANTARIS_REFUSED_MALLOCS=" + refused.string()};
  command.insert(command.end(), settings);
  return command;
}

// The canon files' large write buffers cannot be had (every malloc of 64 KiB
// fails, all else succeeds): each file is written through the small buffer
// it holds itself, and the full span is whole all the same.
TEST(Replacement, WithoutTheLargeWriteBuffersTheCanonIsWhole) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "AddressSanitizer's malloc comes before any that is preloaded";
#else
  const scratch_dir dir;
  const scratch_dir elsewhere;
  const fs::path refused = elsewhere.path() / "refused";
  write_earlier_canon(dir.path());
  const auto run = run_vantaris(dir.path(), launch{.input = test::full_span_answers,
                                                   .through = with_failing_malloc(refused)});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(read_file(refused), "64 KiB\n64 KiB\n");  // one for each file
  EXPECT_EQ(what_is_in(dir.path()), (listing{{solar, "full solar"}, {lunar, "full lunar"}}));
#endif
}

// Every allocation from the nth after main starts fails, and the C++ runtime
// has no reserve for an exception either: for each n until a run needs no
// more, a run that fails ends with status 1 and one line, never by a
// signal, and the earlier canon is as it was.
TEST(Replacement, NoMemoryEvenForTheExceptionEndsWithOneLine) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "AddressSanitizer's malloc comes before any that is preloaded";
#else
  int failed_runs = 0;
  for (int from = 1;; ++from) {
    SCOPED_TRACE(testing::Message() << "allocations fail from number " << from << " on");
    ASSERT_LT(from, 100000) << "every run failed";
    const scratch_dir dir;
    const scratch_dir elsewhere;
    const fs::path refused = elsewhere.path() / "refused";
    write_earlier_canon(dir.path());
    const auto run = run_vantaris(
        dir.path(),
        launch{.input = test::short_span_answers,
               .through = with_failing_malloc(
                   refused, {"VANTARIS_FAIL_ALLOCATIONS_FROM=" + std::to_string(from)})});
    const std::string noted = read_file(refused);
    ASSERT_TRUE(noted.starts_with("reserve\n")) << "the reserve was not refused: " << noted;
    if (run.status == 0) {
      EXPECT_EQ(what_is_in(dir.path()), new_pair);
      if (noted == "reserve\n") {
        break;  // nothing failed after main: the sweep is done
      }
      continue;
    }
    ++failed_runs;
    ASSERT_EQ(run.status, 1) << run.err;
    EXPECT_EQ(run.err, error_line("out of memory"));
    EXPECT_EQ(what_is_in(dir.path()), earlier_pair);
  }
  EXPECT_GT(failed_runs, 0);
#endif
}

// strace, which makes the kernel do what the tests ask at a chosen call.
const char* const strace = "/usr/bin/strace";

// The program run through strace with options, its trace written to trace.
test::wrapper through_strace(const std::string& trace, std::initializer_list<std::string> options) {
  test::wrapper command = {strace, "-qq", "-o", trace};
#if defined(__SANITIZE_ADDRESS__)
  // LeakSanitizer cannot run under ptrace.
  command.insert(command.end(), {"-E", "ASAN_OPTIONS=detect_leaks=0"});
#endif
  command.insert(command.end(), options);
  return command;
}

// Empty where strace is there and may trace the program, else why not.
std::string strace_missing() {
  if (!fs::exists(strace)) {
    return std::string("needs ") + strace;
  }
  const scratch_dir dir;
  const auto run = run_vantaris(dir.path(), launch{.input = test::short_span_answers,
                                                   .through = through_strace("/dev/null", {})});
  return run.status == 0 ? "" : "strace cannot trace the program here: " + run.err;
}

// A block device is refused from what the walk saw of it, never opened:
// opening one may start a device (a tape rewinds, a disk spins up).
TEST(Replacement, BlockDeviceIsNeverOpened) {
  const std::optional<fs::path> device = test::some_block_device();
  if (!device) {
    GTEST_SKIP() << "this host has no block device in /dev";
  }
  if (const std::string missing = strace_missing(); !missing.empty()) {
    GTEST_SKIP() << missing;
  }
  const scratch_dir dir;
  const scratch_dir elsewhere;
  const fs::path opens = elsewhere.path() / "opens";
  fs::create_symlink(*device, dir.path() / solar);
  const auto run = run_vantaris(
      dir.path(), launch{.input = test::short_span_answers,
                         .through = through_strace(opens.string(), {"-e", "trace=/^open"})});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, error_line("cannot create eclsolar.txt: Is a block device"));
  const std::string trace = read_file(opens);
  EXPECT_EQ(trace.find('"' + device->filename().string() + '"'), std::string::npos) << trace;
  EXPECT_EQ(what_is_in(dir.path()), (listing{{solar, "link to " + device->string()}}));
}

// Whether this process ignores a signal, as the run it starts then does from
// its start (Debian's build runs the suite so with signal 32): read from
// /proc, since the C library will not name 32 and 33.
bool ignored_here(int signal) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("SigIgn:", 0) == 0 &&
        ((std::stoull(line.substr(7), nullptr, 16) >> (signal - 1)) & 1U) != 0) {
      return true;
    }
  }
  return false;
}

// A signal that ends a process, sent as a file is being placed (strace sends
// it on entering the call), waits until both files are in place: the new pair
// whole, nothing hidden left, and the run ends by that signal. A signal the
// run was started ignoring it goes on ignoring: it ends with status 0.
TEST(Replacement, SignalAtEachPlacementWaitsForThePair) {
  if (const std::string missing = strace_missing(); !missing.empty()) {
    GTEST_SKIP() << "signals at each placement: " << missing;
  }
  for (const bool earlier : {true, false}) {
    // The call that places a file: the exchange, or the rename that keeps
    // its destination, where the host has them; else the rename over the
    // earlier file after its backup link, or the link of the new file.
    const std::string call = test::linux_extras ? "renameat2" : earlier ? "renameat" : "linkat";
    // 32 and 33: kept by the C library for itself, held all the same.
    for (const auto& [signal, name] :
         {std::pair{SIGQUIT, "SIGQUIT"}, std::pair{SIGUSR1, "SIGUSR1"},
          std::pair{SIGALRM, "SIGALRM"}, std::pair{32, "32"}, std::pair{33, "33"}}) {
      for (const int placement : {1, 2}) {
        SCOPED_TRACE(testing::Message()
                     << name << " at " << call << " #" << placement
                     << (earlier ? ", over" : ", without") << " an earlier canon");
        const scratch_dir dir;
        if (earlier) {
          write_earlier_canon(dir.path());
        }
        const std::string inject = "inject=" + call + ":signal=" + std::string(name) +
                                   ":when=" + std::to_string(placement);
        const auto run = run_vantaris(
            dir.path(),
            launch{.input = test::short_span_answers,
                   .through = through_strace("/dev/null", {"-e", "trace=" + call, "-e", inject})});
        EXPECT_EQ(run.status, ignored_here(signal) ? 0 : 128 + signal);
        EXPECT_EQ(run.err, "");
        EXPECT_EQ(what_is_in(dir.path()), new_pair);
      }
    }
  }
}

// What the run may not write is refused before anything is computed: an
// earlier eclsolar.txt or a directory that the permission bits keep it out
// of, as a user they bind (the run drops to nobody when the tests run as
// root), and a directory on a read-only mount, which binds root too.
TEST(Replacement, WhatMayNotBeWrittenIsRefused) {
  using p = fs::perms;
  const p readable = p::owner_read | p::group_read | p::others_read;
  const p enterable = p::owner_exec | p::group_exec | p::others_exec;
  struct refused {
    const char* what;
    bool earlier;
    bool read_only_mount;  // else permission bits, as an unprivileged user
    p solar_bits;
    p directory_bits;
    std::string err;
  };
  const std::string denied = error_line("cannot create eclsolar.txt: Permission denied");
  const std::string read_only = error_line("cannot create eclsolar.txt: Read-only file system");
  const refused cases[] = {
      {"a directory that may not be written, no earlier canon", false, false, readable,
       readable | enterable, denied},
      {"a directory that may not be written, over an earlier canon", true, false,
       readable | p::owner_write, readable | enterable, denied},
      {"an earlier eclsolar.txt that may not be written", true, false, readable,
       readable | enterable | p::owner_write, denied},
      {"a read-only mount, no earlier canon", false, true, {}, {}, read_only},
      {"a read-only mount, over an earlier canon",
       true,
       true,
       readable | p::owner_write,
       {},
       read_only},
  };
  test::skipped_rows not_run;
  for (const refused& r : cases) {
    SCOPED_TRACE(r.what);
    const scratch_dir dir;
    if (r.earlier) {
      write_earlier_canon(dir.path());
      fs::permissions(dir.path() / solar, r.solar_bits);
    }
    const listing before = what_is_in(dir.path());
    if (!r.read_only_mount) {
      test::hand_over(dir.path());
      fs::permissions(dir.path(), r.directory_bits);
    }
    const auto run = run_vantaris(
        dir.path(), launch{test::short_span_answers, test::input_channel::file,
                           r.read_only_mount ? mount_read_only : test::as_unprivileged_user});
    if (run.status == test::setup_failed) {
      not_run.add(r.what, run.err.substr(0, run.err.find('\n')));
      continue;
    }
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, r.err);
    EXPECT_EQ(run.out.find("Calculating"), std::string::npos);
    EXPECT_EQ(what_is_in(dir.path()), before);
  }
  not_run.report();
}

// An append-only directory (chattr +a) lets files be made and linked there,
// never renamed or removed: what the run makes stays, each hidden file named,
// and "the earlier canon is kept" only where there was one.
TEST(Replacement, AppendOnlyDirectory) {
  // Clears the flag before the scratch directory goes.
  struct append_only {
    const fs::path& dir;
    bool set = false;
    bool flag(bool on) {
      const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
      int flags = 0;
      bool done = fd >= 0 && ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
      flags = on ? flags | FS_APPEND_FL : flags & ~FS_APPEND_FL;
      done = done && ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
      if (fd >= 0) {
        ::close(fd);
      }
      set = on && done;
      return done;
    }
    ~append_only() {
      if (set) {
        flag(false);
      }
    }
  };
  const std::string not_permitted = ": Operation not permitted";
  const std::string left_solar = "cannot remove .eclsolar.txt.XXXXXX" + not_permitted;
  const std::string left_lunar = "cannot remove .ecllunar.txt.XXXXXX" + not_permitted;
  const std::string twin_solar =
      "cannot remove .eclsolar.txt.XXXXXX, a second name of the new eclsolar.txt" + not_permitted;
  const std::string twin_lunar =
      "cannot remove .ecllunar.txt.XXXXXX, a second name of the new ecllunar.txt" + not_permitted;
  struct append_case {
    bool earlier;
    std::string err;
    listing names;
  };
  // The new files go in by rename where the host has one that keeps its
  // destination (refused here); without, by a link, which is allowed, and
  // then their hidden names stay. Over an earlier canon, the backup link
  // stays too.
  const append_case cases[] = {
      test::linux_extras ? append_case{false,
                                       error_lines({"cannot create eclsolar.txt" + not_permitted,
                                                    left_solar, left_lunar}),
                                       {{".eclsolar.txt.XXXXXX", "new solar"},
                                        {".ecllunar.txt.XXXXXX", "new lunar"}}}
                         : append_case{false,
                                       error_lines({twin_solar, twin_lunar}),
                                       {{solar, "new solar"},
                                        {lunar, "new lunar"},
                                        {".eclsolar.txt.XXXXXX", "new solar"},
                                        {".ecllunar.txt.XXXXXX", "new lunar"}}},
      test::linux_extras ? append_case{true,
                                       error_lines({"cannot replace eclsolar.txt" + not_permitted +
                                                        "; the earlier canon is kept",
                                                    left_solar, left_lunar}),
                                       {{solar, "earlier solar"},
                                        {lunar, "earlier lunar"},
                                        {".eclsolar.txt.XXXXXX", "new solar"},
                                        {".ecllunar.txt.XXXXXX", "new lunar"}}}
                         : append_case{true,
                                       error_lines({"cannot replace eclsolar.txt" + not_permitted +
                                                        "; the earlier canon is kept",
                                                    left_solar, left_solar, left_lunar}),
                                       {{solar, "earlier solar"},
                                        {lunar, "earlier lunar"},
                                        {".eclsolar.txt.XXXXXX", "earlier solar"},
                                        {".eclsolar.txt.XXXXXX", "new solar"},
                                        {".ecllunar.txt.XXXXXX", "new lunar"}}},
  };
  for (const append_case& c : cases) {
    SCOPED_TRACE(c.earlier ? "over an earlier canon" : "no earlier canon");
    const scratch_dir dir;
    if (c.earlier) {
      write_earlier_canon(dir.path());
    }
    append_only guard{dir.path()};
    if (!guard.flag(true)) {
      GTEST_SKIP() << "cannot make a directory append-only here (needs root, and a file system "
                      "that has the flag): "
                   << std::strerror(errno);
    }
    const auto run = run_vantaris(dir.path(), test::short_span_answers);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(test::without_letters(run.err), c.err);
    EXPECT_EQ(what_is_in(dir.path()), c.names);
  }
}

// Whether a command ran and ended with status 0, its output dropped.
bool ran_quietly(std::vector<std::string> command) {
  std::vector<char*> argv;
  argv.reserve(command.size() + 1);
  for (std::string& word : command) {
    argv.push_back(word.data());
  }
  argv.push_back(nullptr);
  posix_spawn_file_actions_t quiet;
  posix_spawn_file_actions_init(&quiet);
  posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&quiet, 2, "/dev/null", O_WRONLY, 0);
  pid_t child = -1;
  const int failed = ::posix_spawn(&child, argv[0], &quiet, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&quiet);
  int status = 0;
  return failed == 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status) &&
         WEXITSTATUS(status) == 0;
}

// fusefat: a FAT file system through FUSE, which folds case and gives each
// name an inode number of its own. Two links to one file under names that
// differ in case are refused, and the earlier file stays.
TEST(Replacement, OneFileUnderTwoCasesOnFusefatIsRefused) {
  for (const char* tool : {"/usr/bin/fusefat", "/sbin/mkfs.vfat", "/dev/fuse"}) {
    if (!fs::exists(tool)) {
      GTEST_SKIP() << "needs " << tool << " (Debian: fusefat, dosfstools)";
    }
  }
  const scratch_dir dir;
  const fs::path image = dir.path() / "fat.img";
  const fs::path mounted = dir.path() / "m";
  const fs::path run_in = dir.path() / "w";
  fs::create_directory(mounted);
  fs::create_directory(run_in);
  write_file(image, "");
  fs::resize_file(image, 4 << 20);
  if (!ran_quietly({"/sbin/mkfs.vfat", image.string()}) ||
      !ran_quietly({"/usr/bin/fusefat", "-o", "rw+", image.string(), mounted.string()})) {
    GTEST_SKIP() << "cannot mount a FAT image with fusefat here (needs FUSE)";
  }
  struct unmount {
    const fs::path& at;
    ~unmount() { ::umount2(at.c_str(), MNT_DETACH); }
  } unmounted{mounted};
  write_file(mounted / "canon.txt", test::earlier_solar);
  struct stat image_dir {};
  struct stat mount_point {};
  if (::stat(dir.path().c_str(), &image_dir) != 0 || ::stat(mounted.c_str(), &mount_point) != 0 ||
      image_dir.st_dev == mount_point.st_dev || !fs::exists(mounted / "CANON.TXT")) {
    GTEST_SKIP() << "fusefat started but mounted no FAT file system here (FUSE for this user?)";
  }
  fs::create_symlink("../m/canon.txt", run_in / solar);
  fs::create_symlink("../m/CANON.TXT", run_in / lunar);
  const auto run = run_vantaris(run_in, test::short_span_answers);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, error_line("eclsolar.txt and ecllunar.txt are the same file"));
  EXPECT_EQ(read_file(mounted / "canon.txt"), test::earlier_solar);
  EXPECT_EQ(what_is_in(mounted), (listing{{"canon.txt", "earlier solar"}}));
}

// A disk that fills up midway: a small tmpfs in a mount namespace of the
// test's own.
TEST(Replacement, FullDiskKeepsTheEarlierCanon) {
  const scratch_dir dir;
  if (!enter_mount_namespace() ||
      ::mount("tmpfs", dir.path().c_str(), "tmpfs", 0, "size=256k") != 0) {
    GTEST_SKIP() << "cannot mount a small tmpfs here: " << std::strerror(errno);
  }
  write_earlier_canon(dir.path());
  const auto run = run_vantaris(dir.path(), test::full_span_answers);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, error_lines({"error writing eclsolar.txt: No space left on device",
                                  "error writing ecllunar.txt: No space left on device"}));
  EXPECT_EQ(what_is_in(dir.path()), earlier_pair);
  ::umount2(dir.path().c_str(), MNT_DETACH);
}

// The dialogue's standard error on its standard output, a pipe.
bool standard_error_to_output(const fs::path& /*dir*/) { return ::dup2(1, 2) == 2; }

// A link to /dev/stderr is followed as the kernel follows /proc's links: here
// to a pipe, written in place. Without Linux's extras the link is walked by
// its text, and /proc's text for a pipe names nothing there: the run fails.
TEST(Replacement, LinkToStandardError) {
  const scratch_dir dir;
  fs::create_symlink("/dev/stderr", dir.path() / solar);
  running_program program(dir.path(), {.setup = standard_error_to_output});
  program.give_input(test::short_span_answers);
  const auto run = program.finish();
  if (test::linux_extras) {
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_NE(run.out.find(short_span_file(solar)), std::string::npos) << run.out;
    EXPECT_TRUE(run.out.ends_with(" Done.\n"));
    EXPECT_EQ(what_is_in(dir.path()),
              (listing{{solar, "link to /dev/stderr"}, {lunar, "new lunar"}}));
  } else {
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(
        run.out.ends_with(error_line("cannot create eclsolar.txt: No such file or directory")))
        << run.out;
    EXPECT_EQ(what_is_in(dir.path()), (listing{{solar, "link to /dev/stderr"}}));
  }
}

// Through a directory that may be searched but not read (mode 0711, as many
// home directories are), the names beyond it are reached all the same.
TEST(Replacement, DirectoryThatMayOnlyBeSearchedIsWalkedThrough) {
  if (!test::real_root()) {
    GTEST_SKIP() << "a run kept out of reading a directory needs root to set up: "
                 << test::why_not_real_root();
  }
  const scratch_dir dir;
  fs::create_directories(dir.path() / "searched" / "open");
  fs::permissions(dir.path() / "searched",
                  fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
  fs::permissions(dir.path() / "searched" / "open", fs::perms::all);
  test::hand_over(dir.path());
  fs::create_symlink("searched/open/solar.txt", dir.path() / solar);
  fs::create_symlink("searched/open/lunar.txt", dir.path() / lunar);
  const auto run = run_vantaris(
      dir.path(),
      launch{test::short_span_answers, test::input_channel::file, test::as_unprivileged_user});
  ASSERT_NE(run.status, test::setup_failed) << run.err;
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(what_is_in(dir.path() / "searched" / "open"),
            (listing{{"solar.txt", "new solar"}, {"lunar.txt", "new lunar"}}));
}

// A child setup: descriptor 9 a file whose name is gone.
bool removed_file_on_descriptor_9(const fs::path& dir) {
  const fs::path gone = dir / "gone";
  const int fd = ::open(gone.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
  return fd >= 0 && ::dup2(fd, 9) == 9 && ::close(fd) == 0 && ::unlink(gone.c_str()) == 0;
}

// /proc/self/fd/9, a link to a regular file that has no name any more: no
// name to replace it under, so the run fails and nothing is made for it.
TEST(Replacement, LinkToAFileWithoutANameIsRefused) {
  if (!test::linux_extras) {
    GTEST_SKIP() << "without Linux's extras a link of /proc's is walked by its text, as any other";
  }
  const scratch_dir dir;
  fs::create_symlink("/proc/self/fd/9", dir.path() / solar);
  const auto run = run_vantaris(
      dir.path(),
      launch{test::short_span_answers, test::input_channel::file, removed_file_on_descriptor_9});
  ASSERT_NE(run.status, test::setup_failed) << run.err;
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, error_line("cannot create eclsolar.txt: No such file or directory"));
  EXPECT_EQ(what_is_in(dir.path()), (listing{{solar, "link to /proc/self/fd/9"}}));
}

}  // namespace
}  // namespace vantaris
