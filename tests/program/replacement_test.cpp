// Both canon files are replaced together, or neither, whatever the directory
// does: the built program is run over an earlier canon whose second file
// cannot be replaced, with the host calls it prefers refused, killed outright
// at many points, short of memory, as an unprivileged user, over special
// files and a directory renamed under it. Each time the directory must hold
// the earlier pair byte for byte or the new one whole, and nothing else.

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>

#include "support/canon_dir.hpp"
#include "support/frozen_canon.hpp"
#include "support/program_runner.hpp"
#include "support/refused_calls.hpp"
#include "support/running_program.hpp"

namespace vantaris {
namespace {

namespace fs = std::filesystem;
using test::earlier_lunar;
using test::earlier_solar;
using test::error_line;
using test::expect_earlier_canon;
using test::launch;
using test::lunar;
using test::names_in;
using test::read_file;
using test::run_vantaris;
using test::running_program;
using test::scratch_dir;
using test::short_span_file;
using test::solar;
using test::write_earlier_canon;
using test::write_file;

// The host calls the program prefers, refused as by a kernel or a file
// system without them.
enum class refusal : std::uint8_t {
  none,
  exchange,            // renameat2 RENAME_EXCHANGE: EINVAL
  exchange_and_links,  // ... and hard links (linkat without flags): EPERM
  unnamed_files,       // openat O_TMPFILE: EOPNOTSUPP
};

constexpr refusal all_refusals[] = {refusal::none, refusal::exchange, refusal::exchange_and_links,
                                    refusal::unnamed_files};

const char* name_of(refusal r) {
  switch (r) {
    case refusal::none:
      return "nothing refused";
    case refusal::exchange:
      return "exchange refused";
    case refusal::exchange_and_links:
      return "exchange and hard links refused";
    case refusal::unnamed_files:
      return "unnamed files refused";
  }
  return "?";
}

bool install(refusal r) {
  const test::refused_call exchange{SYS_renameat2, 4, RENAME_EXCHANGE, RENAME_EXCHANGE, EINVAL};
  const test::refused_call links{SYS_linkat, 4, 0xFFFFFFFFU, 0, EPERM};
  constexpr std::uint32_t unnamed = O_TMPFILE & ~O_DIRECTORY;
  const test::refused_call unnamed_files{SYS_openat, 2, unnamed, unnamed, EOPNOTSUPP};
  bool installed = true;
  switch (r) {
    case refusal::none:
      break;
    case refusal::exchange:
      installed = test::refuse_calls({exchange});
      break;
    case refusal::exchange_and_links:
      installed = test::refuse_calls({exchange, links});
      break;
    case refusal::unnamed_files:
      installed = test::refuse_calls({unnamed_files});
      break;
  }
  if (!installed) {
    std::fprintf(stderr, "cannot refuse system calls here: %s\n", std::strerror(errno));
  }
  return installed;
}

// The state of the child setups below, set by each test before its run.
refusal current_refusal = refusal::none;
fs::path held_lunar;  // the file mounted over ecllunar.txt
rlim_t address_space = RLIM_INFINITY;

bool refuse_current(const fs::path& /*dir*/) { return install(current_refusal); }

// ecllunar.txt a mount point, which cannot be renamed over (EBUSY): a bind
// mount of held_lunar in a mount namespace of the program's own, then the
// refusals.
bool lunar_mount_point(const fs::path& dir) {
  const fs::path point = dir / lunar;
  if (::unshare(CLONE_NEWNS) != 0 ||
      ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
      ::mount(held_lunar.c_str(), point.c_str(), nullptr, MS_BIND, nullptr) != 0) {
    std::fprintf(stderr, "cannot bind-mount a file here (needs root): %s\n", std::strerror(errno));
    return false;
  }
  return install(current_refusal);
}

bool limit_address_space(const fs::path& /*dir*/) {
  const rlimit limit{address_space, address_space};
  return ::setrlimit(RLIMIT_AS, &limit) == 0;
}

// The dialogue's standard error on its standard output, a pipe.
bool standard_error_to_output(const fs::path& /*dir*/) { return ::dup2(1, 2) == 2; }

// Hidden names, those a new file or a kept earlier one would have.
std::set<std::string> hidden_names_in(const fs::path& dir) {
  std::set<std::string> hidden;
  for (const std::string& name : names_in(dir)) {
    if (name.starts_with('.')) {
      hidden.insert(name);
    }
  }
  return hidden;
}

void expect_short_span_canon(const fs::path& dir) {
  EXPECT_EQ(names_in(dir), (std::set<std::string>{solar, lunar}));
  EXPECT_EQ(read_file(dir / solar), short_span_file(solar));
  EXPECT_EQ(read_file(dir / lunar), short_span_file(lunar));
}

// Whatever the host refuses, an earlier canon is replaced whole, and a new
// one is made whole.
TEST(Replacement, RefusedHostCallsStillGiveTheWholePair) {
  for (const refusal r : all_refusals) {
    for (const bool earlier : {true, false}) {
      SCOPED_TRACE(testing::Message()
                   << name_of(r) << (earlier ? ", over" : ", without") << " an earlier canon");
      const scratch_dir dir;
      if (earlier) {
        write_earlier_canon(dir.path());
      }
      current_refusal = r;
      const auto run = run_vantaris(
          dir.path(), launch{test::short_span_answers, test::input_channel::file, refuse_current});
      if (run.status == test::setup_failed) {
        GTEST_SKIP() << run.err;
      }
      EXPECT_EQ(run.status, 0) << run.err;
      expect_short_span_canon(dir.path());
    }
  }
}

// The second file cannot take its place: the first, already replaced, is put
// back, by exchange, hard link or rename, and both earlier files stay.
TEST(Replacement, FailingSecondReplacementKeepsBothEarlierFiles) {
  struct failing {
    refusal refused;
    const char* reason;
  };
  const failing cases[] = {
      {refusal::none, "Device or resource busy"},
      {refusal::exchange, "Invalid cross-device link"},  // the backup link to a mount point
      {refusal::exchange_and_links, "Device or resource busy"},
      {refusal::unnamed_files, "Device or resource busy"},
  };
  for (const failing& f : cases) {
    SCOPED_TRACE(name_of(f.refused));
    const scratch_dir dir;
    const scratch_dir elsewhere;
    write_earlier_canon(dir.path());
    held_lunar = elsewhere.path() / "held";
    write_file(held_lunar, earlier_lunar);
    current_refusal = f.refused;
    const auto run = run_vantaris(
        dir.path(), launch{test::full_span_answers, test::input_channel::file, lunar_mount_point});
    if (run.status == test::setup_failed) {
      GTEST_SKIP() << run.err;
    }
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, error_line(std::string("cannot replace ecllunar.txt: ") + f.reason +
                                  "; the earlier canon is kept"));
    EXPECT_EQ(run.out.find("Done."), std::string::npos);
    expect_earlier_canon(dir.path());
    EXPECT_EQ(read_file(held_lunar), earlier_lunar);
  }
}

// While the run computes, the new files have no name where the host gives
// unnamed files; elsewhere they are hidden, and an interrupt removes them.
TEST(Replacement, NewFilesHaveNoNameUntilTheyAreComplete) {
  for (const refusal r : {refusal::none, refusal::unnamed_files}) {
    SCOPED_TRACE(name_of(r));
    const scratch_dir dir;
    write_earlier_canon(dir.path());
    current_refusal = r;
    running_program program(dir.path(), {.setup = refuse_current, .output_capacity = 4096});
    program.give_input(test::full_span_answers);
    ASSERT_TRUE(program.wait_until_blocked());
    const std::set<std::string> hidden = hidden_names_in(dir.path());
    if (r == refusal::none) {
      EXPECT_TRUE(hidden.empty());
    } else {
      ASSERT_EQ(hidden.size(), 2U);
      EXPECT_TRUE(hidden.begin()->starts_with(".ecllunar.txt.")) << *hidden.begin();
      EXPECT_TRUE(hidden.rbegin()->starts_with(".eclsolar.txt.")) << *hidden.rbegin();
    }
    program.send_signal(SIGINT);
    EXPECT_EQ(program.finish().status, 128 + SIGINT);
    expect_earlier_canon(dir.path());
  }
}

// The earlier pair as write_earlier_canon left it, or the new full-span pair
// whole, and nothing else.
void expect_one_whole_pair(const fs::path& dir) {
  EXPECT_EQ(names_in(dir), (std::set<std::string>{solar, lunar}));
  const std::string solar_bytes = read_file(dir / solar);
  const std::string lunar_bytes = read_file(dir / lunar);
  if (solar_bytes != earlier_solar || lunar_bytes != earlier_lunar) {
    EXPECT_EQ(test::sha256_of_file(dir / solar), test::full_span_solar_sha256);
    EXPECT_EQ(test::sha256_of_file(dir / lunar), test::full_span_lunar_sha256);
  }
}

// Killed outright at any point of a full-span run, the program leaves the
// earlier pair or the new one, and nothing else.
TEST(Replacement, KillAtAnyPointLeavesOnlyThePair) {
  // The output pipe holds 4096 bytes; the run writes some 12,200 (1000
  // progress updates of 12). Having read this much, the test finds the run
  // blocked further on, or finished.
  for (std::size_t read = 0; read <= 10000; read += 500) {
    SCOPED_TRACE(testing::Message() << read << " bytes of output read");
    const scratch_dir dir;
    write_earlier_canon(dir.path());
    running_program program(dir.path(), {.output_capacity = 4096});
    program.give_input(test::full_span_answers);
    if (program.read_output(read) && program.wait_until_blocked()) {
      program.send_signal(SIGKILL);
      EXPECT_EQ(program.finish().status, 128 + SIGKILL);
    } else {
      EXPECT_EQ(program.finish().status, 0);
    }
    expect_one_whole_pair(dir.path());
  }
}

// Short of memory at any amount, the program ends with the new pair, or with
// one message, status 1 and the earlier pair; never by a signal, never with
// a file left. Below what the system needs to start it at all, the loader
// refuses it (status 127) and nothing is touched either.
TEST(Replacement, ShortOfMemoryNeverAborts) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "AddressSanitizer's shadow memory does not fit in a limited address space";
#else
  const auto run_with = [](rlim_t bytes, const fs::path& dir) {
    write_earlier_canon(dir);
    address_space = bytes;
    return run_vantaris(
        dir, launch{test::short_span_answers, test::input_channel::file, limit_address_space});
  };
  constexpr rlim_t kibibyte = 1024;
  // The least address space with which the program starts, by bisection.
  rlim_t low = 256 * kibibyte;
  rlim_t high = rlim_t{256} * 1024 * kibibyte;
  {
    const scratch_dir dir;
    ASSERT_EQ(run_with(high, dir.path()).status, 0) << "the program does not run in 256 MiB";
  }
  while (high - low > 4 * kibibyte) {
    const scratch_dir dir;
    const rlim_t middle = low + (high - low) / 2;
    (run_with(middle, dir.path()).status == 127 ? low : high) = middle;
  }
  // From there up in steps of 4 KiB, until it has run through a while.
  int whole_runs = 0;
  int refused_runs = 0;
  for (rlim_t bytes = low; whole_runs < 16; bytes += 4 * kibibyte) {
    SCOPED_TRACE(testing::Message() << bytes / kibibyte << " KiB of address space");
    const scratch_dir dir;
    const auto run = run_with(bytes, dir.path());
    ASSERT_TRUE(run.status == 0 || run.status == 1 || run.status == 127)
        << "status " << run.status << ", " << run.err;
    if (run.status == 0) {
      ++whole_runs;
      expect_short_span_canon(dir.path());
      continue;
    }
    whole_runs = 0;
    expect_earlier_canon(dir.path());
    if (run.status == 1) {
      ++refused_runs;
      EXPECT_TRUE(run.err.starts_with("vantaris: ") && run.err.find('\n') == run.err.size() - 1)
          << run.err;
    }
  }
  RecordProperty("runs_ended_by_out_of_memory", refused_runs);
#endif
}

// Only the permission bits pass to the new file: a setuid, setgid or sticky
// bit on a file now owned by whoever ran the program would be a gift.
TEST(Replacement, PermissionBitsPassOnWithoutSetuidSetgidOrSticky) {
  struct bits {
    fs::perms earlier;
    fs::perms after;
  };
  using p = fs::perms;
  const bits cases[] = {
      {p::set_uid | p::owner_all | p::group_read | p::group_exec,
       p::owner_all | p::group_read | p::group_exec},
      {p::set_gid | p::owner_read | p::owner_write | p::group_read,
       p::owner_read | p::owner_write | p::group_read},
      {p::sticky_bit | p::owner_read | p::owner_write | p::others_read,
       p::owner_read | p::owner_write | p::others_read},
  };
  for (const bits& b : cases) {
    SCOPED_TRACE(testing::Message() << std::oct << static_cast<unsigned>(b.earlier));
    const scratch_dir dir;
    write_earlier_canon(dir.path());
    fs::permissions(dir.path() / solar, b.earlier);
    const auto run = run_vantaris(dir.path(), test::short_span_answers);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(fs::status(dir.path() / solar).permissions(), b.after);
    EXPECT_EQ(read_file(dir.path() / solar), short_span_file(solar));
  }
}

// Two names for one FIFO would mix both canons in it; two for one character
// device are harmless (/dev/null).
TEST(Replacement, TwoNamesForOneSpecialFile) {
  {
    const scratch_dir dir;
    const fs::path fifo = dir.path() / "canon.fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    fs::create_symlink("canon.fifo", dir.path() / solar);
    fs::create_symlink("canon.fifo", dir.path() / lunar);
    // A reader, so that opening the FIFO for writing does not wait for one.
    const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    const auto run = run_vantaris(dir.path(), test::short_span_answers);
    char byte = 0;
    EXPECT_EQ(::read(reader, &byte, 1), 0) << "something was written to the FIFO";
    ::close(reader);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, error_line("eclsolar.txt and ecllunar.txt are the same file"));
    EXPECT_EQ(names_in(dir.path()), (std::set<std::string>{solar, lunar, "canon.fifo"}));
  }
  {
    const scratch_dir dir;
    fs::create_symlink("/dev/null", dir.path() / solar);
    fs::create_symlink("/dev/null", dir.path() / lunar);
    const auto run = run_vantaris(dir.path(), test::short_span_answers);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(names_in(dir.path()), (std::set<std::string>{solar, lunar}));
  }
}

// A link to /dev/stderr is followed as the system follows it: here to a pipe,
// written in place.
TEST(Replacement, LinkToStandardError) {
  const scratch_dir dir;
  fs::create_symlink("/dev/stderr", dir.path() / solar);
  running_program program(dir.path(), {.setup = standard_error_to_output});
  program.give_input(test::short_span_answers);
  const auto run = program.finish();
  EXPECT_EQ(run.status, 0) << run.out;
  EXPECT_NE(run.out.find(short_span_file(solar)), std::string::npos) << run.out;
  EXPECT_TRUE(run.out.ends_with(" Done.\n"));
  EXPECT_EQ(read_file(dir.path() / lunar), short_span_file(lunar));
  EXPECT_EQ(names_in(dir.path()), (std::set<std::string>{solar, lunar}));
}

// The directory the links lead to is renamed while the run computes: the new
// canon lands in it under its new name, with nothing left anywhere.
TEST(Replacement, DirectoryRenamedMidRun) {
  const scratch_dir dir;
  const fs::path out = dir.path() / "out";
  fs::create_directory(out);
  write_earlier_canon(out);
  fs::create_symlink("out/eclsolar.txt", dir.path() / solar);
  fs::create_symlink("out/ecllunar.txt", dir.path() / lunar);
  running_program program(dir.path(), {.output_capacity = 4096});
  program.give_input(test::full_span_answers);
  ASSERT_TRUE(program.wait_until_blocked());
  fs::rename(out, dir.path() / "moved");
  const auto run = program.finish();
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(test::sha256_of_file(dir.path() / "moved" / solar), test::full_span_solar_sha256);
  EXPECT_EQ(test::sha256_of_file(dir.path() / "moved" / lunar), test::full_span_lunar_sha256);
  EXPECT_EQ(names_in(dir.path() / "moved"), (std::set<std::string>{solar, lunar}));
  EXPECT_EQ(names_in(dir.path()), (std::set<std::string>{solar, lunar, "moved"}));
}

// Root writes through any permission bits, so these refusals are seen only
// as another user: the run drops to nobody (65534) when the tests run as root.
constexpr uid_t nobody = 65534;

bool as_unprivileged_user(const fs::path& /*dir*/) {
  if (::geteuid() == 0 &&
      (::setgroups(0, nullptr) != 0 || ::setgid(nobody) != 0 || ::setuid(nobody) != 0)) {
    std::fprintf(stderr, "cannot become user %u: %s\n", nobody, std::strerror(errno));
    return false;
  }
  if (::access(VANTARIS_EXECUTABLE, X_OK) != 0) {
    std::fprintf(stderr, "user %u cannot run %s: %s\n", ::geteuid(), VANTARIS_EXECUTABLE,
                 std::strerror(errno));
    return false;
  }
  return true;
}

// Gives dir and what is in it to the user the run will be.
void hand_over(const fs::path& dir) {
  if (::geteuid() != 0) {
    return;
  }
  for (const fs::path& name : {dir, dir / solar, dir / lunar}) {
    ASSERT_EQ(::lchown(name.c_str(), nobody, nobody), 0) << name;
  }
}

TEST(Replacement, WhatMayNotBeWrittenIsRefusedForAnUnprivilegedUser) {
  struct refused {
    const char* what;
    fs::perms solar_bits;
    fs::perms directory_bits;
  };
  using p = fs::perms;
  const p readable = p::owner_read | p::group_read | p::others_read;
  const p enterable = p::owner_exec | p::group_exec | p::others_exec;
  const refused cases[] = {
      {"an earlier eclsolar.txt that may not be written", readable,
       readable | enterable | p::owner_write},
      {"a directory that may not be written", readable | p::owner_write, readable | enterable},
  };
  for (const refused& r : cases) {
    SCOPED_TRACE(r.what);
    const scratch_dir dir;
    write_earlier_canon(dir.path());
    fs::permissions(dir.path() / solar, r.solar_bits);
    hand_over(dir.path());
    fs::permissions(dir.path(), r.directory_bits);
    const auto run = run_vantaris(
        dir.path(),
        launch{test::short_span_answers, test::input_channel::file, as_unprivileged_user});
    if (run.status == test::setup_failed) {
      GTEST_SKIP() << run.err;
    }
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, error_line("cannot create eclsolar.txt: Permission denied"));
    EXPECT_EQ(run.out.find("Calculating"), std::string::npos);
    expect_earlier_canon(dir.path());
  }
}

}  // namespace
}  // namespace vantaris
