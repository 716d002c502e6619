// The canon a user already has is replaced only by a complete new one. The
// built program is run over an earlier canon and made to fail, interrupted,
// run twice at once, pointed through links, given one file under two names;
// every time the earlier files must come out byte for byte as they were, or
// the new canon whole, and no temporary file may be left behind.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <string_view>
#include <thread>

#include "support/canon_dir.hpp"
#include "support/console_texts.hpp"
#include "support/frozen_canon.hpp"
#include "support/program_runner.hpp"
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

// Child setups: each runs just before the program starts.

constexpr rlim_t kibibyte = 1024;

bool limit_file_size(const fs::path& /*dir*/) {
  const rlimit limit{64 * kibibyte, 64 * kibibyte};
  return ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
}

bool limit_stack(const fs::path& /*dir*/) {
  const rlimit limit{100 * kibibyte, 100 * kibibyte};
  return ::setrlimit(RLIMIT_STACK, &limit) == 0;
}

bool standard_output_to_closed_pipe(const fs::path& /*dir*/) {
  int ends[2];
  if (::pipe(ends) != 0 || ::dup2(ends[1], 1) != 1) {
    return false;
  }
  ::close(ends[0]);
  ::close(ends[1]);
  return true;
}

bool standard_input_from_directory(const fs::path& /*dir*/) {
  const int root = ::open("/", O_RDONLY | O_DIRECTORY);
  return root >= 0 && ::dup2(root, 0) == 0;
}

bool umask_027(const fs::path& /*dir*/) {
  ::umask(027);
  return true;
}

// A run that fails leaves the earlier canon as it was, and every file that
// failed is named.
TEST(FileSafety, FailedRunKeepsTheEarlierCanon) {
  struct failure {
    const char* what;
    void (*prepare)(const fs::path& dir);  // after the earlier canon is written
    test::child_setup setup;
    const char* answers;
    std::string message;
  };
  const failure failures[] = {
      {"eclsolar.txt is a directory",
       [](const fs::path& dir) {
         fs::remove(dir / solar);
         fs::create_directory(dir / solar);
       },
       nullptr, test::short_span_answers, error_line("cannot create eclsolar.txt: Is a directory")},
      {"ecllunar.txt is a directory",
       [](const fs::path& dir) {
         fs::remove(dir / lunar);
         fs::create_directory(dir / lunar);
       },
       nullptr, test::short_span_answers, error_line("cannot create ecllunar.txt: Is a directory")},
      {"ecllunar.txt leads to a full device",
       [](const fs::path& dir) {
         fs::remove(dir / lunar);
         fs::create_symlink("/dev/full", dir / lunar);
       },
       nullptr, test::short_span_answers,
       error_line("error writing ecllunar.txt: No space left on device")},
      {"a file-size limit below the canon's size", [](const fs::path& /*dir*/) {}, limit_file_size,
       test::full_span_answers,
       error_line("error writing eclsolar.txt: File too large") +
           error_line("error writing ecllunar.txt: File too large")},
  };
  for (const auto& f : failures) {
    SCOPED_TRACE(f.what);
    const scratch_dir dir;
    write_earlier_canon(dir.path());
    f.prepare(dir.path());
    const auto run =
        run_vantaris(dir.path(), launch{f.answers, test::input_channel::file, f.setup});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, f.message);
    EXPECT_EQ(run.out.find("Done."), std::string::npos);
    expect_earlier_canon(dir.path());
  }
}

// A disk that fills up midway: a small tmpfs in a mount namespace of the
// test's own, which needs root.
TEST(FileSafety, FullDiskKeepsTheEarlierCanon) {
  const scratch_dir dir;
  if (::unshare(CLONE_NEWNS) != 0 ||
      ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
      ::mount("tmpfs", dir.path().c_str(), "tmpfs", 0, "size=256k") != 0) {
    GTEST_SKIP() << "cannot mount a small tmpfs here (needs root): " << std::strerror(errno);
  }
  write_earlier_canon(dir.path());
  const auto run = run_vantaris(dir.path(), test::full_span_answers);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, error_line("error writing eclsolar.txt: No space left on device") +
                         error_line("error writing ecllunar.txt: No space left on device"));
  expect_earlier_canon(dir.path());
  ::umount2(dir.path().c_str(), MNT_DETACH);
}

// A run ended by a signal removes its temporaries and ends by that signal.
TEST(FileSafety, InterruptedRunKeepsTheEarlierCanon) {
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(strsignal(signal));
    const scratch_dir dir;
    write_earlier_canon(dir.path());
    // An output pipe that nobody reads holds the run midway.
    running_program program(dir.path(), {.output_capacity = 4096});
    program.give_input(test::full_span_answers);
    ASSERT_TRUE(program.wait_until_blocked());
    program.send_signal(signal);
    const auto run = program.finish();
    EXPECT_EQ(run.status, 128 + signal);
    EXPECT_EQ(run.err, "");
    expect_earlier_canon(dir.path());
  }
}

TEST(FileSafety, InterruptAtAQuestionLeavesNothing) {
  const scratch_dir dir;
  running_program program(dir.path(), {});
  ASSERT_TRUE(program.wait_for_output(test::first_year_prompt));
  program.send_signal(SIGINT);
  EXPECT_EQ(program.finish().status, 128 + SIGINT);
  EXPECT_TRUE(fs::is_empty(dir.path()));
}

// A closed pipe on standard output fails the console, not the canon.
TEST(FileSafety, ClosedPipeOnStandardOutput) {
  const scratch_dir dir;
  write_earlier_canon(dir.path());
  const auto run = run_vantaris(
      dir.path(),
      launch{test::short_span_answers, test::input_channel::file, standard_output_to_closed_pipe});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, error_line("error writing standard output: Broken pipe"));
  EXPECT_EQ(names_in(dir.path()), (std::set<std::string>{solar, lunar}));
  EXPECT_EQ(read_file(dir.path() / solar), short_span_file(solar));
  EXPECT_EQ(read_file(dir.path() / lunar), short_span_file(lunar));
}

// Links are followed to the file they lead to, which is replaced or created;
// the links stay links.
TEST(FileSafety, LinksAreFollowedAndKept) {
  const scratch_dir dir;
  const fs::path out = dir.path() / "out";
  fs::create_directory(out);
  // eclsolar.txt -> out/a.txt -> b.txt (relative to out/), an earlier canon;
  // ecllunar.txt -> an absolute name in out/ that does not exist yet.
  write_file(out / "b.txt", earlier_solar);
  fs::create_symlink("b.txt", out / "a.txt");
  fs::create_symlink("out/a.txt", dir.path() / solar);
  fs::create_symlink(out / "c.txt", dir.path() / lunar);

  const auto run = run_vantaris(dir.path(), test::short_span_answers);
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(fs::read_symlink(dir.path() / solar), "out/a.txt");
  EXPECT_EQ(fs::read_symlink(out / "a.txt"), "b.txt");
  EXPECT_EQ(fs::read_symlink(dir.path() / lunar), out / "c.txt");
  EXPECT_EQ(read_file(out / "b.txt"), short_span_file(solar));
  EXPECT_EQ(read_file(out / "c.txt"), short_span_file(lunar));
  EXPECT_EQ(names_in(dir.path()), (std::set<std::string>{solar, lunar, "out"}));
  EXPECT_EQ(names_in(out), (std::set<std::string>{"a.txt", "b.txt", "c.txt"}));
}

// Two names for one file would mix both canons in it: refused, nothing changed.
TEST(FileSafety, OneFileUnderTwoNamesIsRefused) {
  struct sharing {
    const char* what;
    void (*prepare)(const fs::path& dir);
    std::set<std::string> names;  // the directory, before and after
  };
  const sharing cases[] = {
      {"ecllunar.txt a link to eclsolar.txt",
       [](const fs::path& dir) {
         write_file(dir / solar, earlier_solar);
         fs::create_symlink(solar, dir / lunar);
       },
       {solar, lunar}},
      {"ecllunar.txt a hard link to eclsolar.txt",
       [](const fs::path& dir) {
         write_file(dir / solar, earlier_solar);
         fs::create_hard_link(dir / solar, dir / lunar);
       },
       {solar, lunar}},
      {"both links to one name not created yet",
       [](const fs::path& dir) {
         fs::create_symlink("canon.txt", dir / solar);
         fs::create_symlink("./canon.txt", dir / lunar);
       },
       {solar, lunar}},
      {"ecllunar.txt a link to eclsolar.txt, neither there yet",
       [](const fs::path& dir) { fs::create_symlink(solar, dir / lunar); },
       {lunar}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const scratch_dir dir;
    c.prepare(dir.path());
    const auto run = run_vantaris(dir.path(), test::short_span_answers);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, error_line("eclsolar.txt and ecllunar.txt are the same file"));
    EXPECT_EQ(run.out.find("Calculating"), std::string::npos);
    EXPECT_EQ(names_in(dir.path()), c.names);
    if (fs::exists(dir.path() / solar)) {
      EXPECT_EQ(read_file(dir.path() / solar), earlier_solar);
    }
  }
}

// A new file gets the bits of a plain create, a replaced one keeps its own.
TEST(FileSafety, PermissionBits) {
  const scratch_dir dir;
  write_file(dir.path() / lunar, earlier_lunar);
  const auto kept = fs::perms::owner_read | fs::perms::owner_write | fs::perms::others_read;
  fs::permissions(dir.path() / lunar, kept);
  const auto run = run_vantaris(
      dir.path(), launch{test::short_span_answers, test::input_channel::file, umask_027});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(fs::status(dir.path() / solar).permissions(),
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  EXPECT_EQ(fs::status(dir.path() / lunar).permissions(), kept);
  EXPECT_EQ(read_file(dir.path() / lunar), short_span_file(lunar));
}

// A read error is an error, never the end of the input or an answer.
TEST(FileSafety, ReadErrorOnStandardInput) {
  const scratch_dir dir;
  const auto run = run_vantaris(
      dir.path(), launch{std::nullopt, test::input_channel::file, standard_input_from_directory});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, error_line("error reading standard input: Is a directory"));
  EXPECT_TRUE(run.out.ends_with(std::string(test::first_year_prompt) + "\n"));
  EXPECT_TRUE(fs::is_empty(dir.path()));
}

// A non-blocking standard input with no answer yet is waited for.
TEST(FileSafety, NonBlockingStandardInputIsWaitedFor) {
  const scratch_dir dir;
  running_program program(dir.path(), {.nonblocking_input = true});
  ASSERT_TRUE(program.wait_for_output(test::first_year_prompt));
  // Let the program reach its read before the answer comes.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  program.give_input("1999\n");
  ASSERT_TRUE(program.wait_for_output(test::last_year_prompt));
  program.give_input("2001\ny\n");
  const auto run = program.finish();
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(read_file(dir.path() / solar), short_span_file(solar));
}

TEST(FileSafety, SmallStack) {
  const scratch_dir dir;
  const auto run = run_vantaris(
      dir.path(), launch{test::short_span_answers, test::input_channel::file, limit_stack});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(read_file(dir.path() / solar), short_span_file(solar));
  EXPECT_EQ(read_file(dir.path() / lunar), short_span_file(lunar));
}

// Two runs at once in one directory: the first to finish puts its pair in
// place; the other finds the names taken meanwhile and says so, leaving that
// pair whole.
TEST(FileSafety, OverlappingRuns) {
  for (const bool earlier : {false, true}) {
    SCOPED_TRACE(earlier ? "over an earlier canon" : "in an empty directory");
    const scratch_dir dir;
    if (earlier) {
      write_earlier_canon(dir.path());
    }
    running_program full_span(dir.path(), {.output_capacity = 4096});
    full_span.give_input(test::full_span_answers);
    ASSERT_TRUE(full_span.wait_until_blocked());

    const auto short_run = run_vantaris(dir.path(), test::short_span_answers);
    ASSERT_EQ(short_run.status, 0);

    const auto late = full_span.finish();
    EXPECT_EQ(late.status, 1);
    EXPECT_EQ(late.err, error_line(earlier ? "cannot replace eclsolar.txt: Another file took "
                                             "its place during the run"
                                           : "cannot create eclsolar.txt: File exists"));
    EXPECT_EQ(names_in(dir.path()), (std::set<std::string>{solar, lunar}));
    EXPECT_EQ(read_file(dir.path() / solar), short_span_file(solar));
    EXPECT_EQ(read_file(dir.path() / lunar), short_span_file(lunar));
  }
}

}  // namespace
}  // namespace vantaris
