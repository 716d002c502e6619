// The canon a user already has is replaced only by a complete new one, and a
// new one is made whole or not at all. The built program is run over an
// earlier canon and without one, and made to fail, interrupted, killed, short
// of memory, pointed through links, given one file under two names; every
// time the directory must hold what was there byte for byte, or the new canon
// whole, and nothing else. What other programs and users do to the directory
// meanwhile: shared_directory_test.cpp; the cases that need Linux (seccomp,
// mounts, strace, chattr): replacement_test.cpp.

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/block_device.hpp"
#include "support/canon_dir.hpp"
#include "support/console_texts.hpp"
#include "support/frozen_canon.hpp"
#include "support/host_capabilities.hpp"
#include "support/privileges.hpp"
#include "support/program_runner.hpp"
#include "support/running_program.hpp"
#include "support/sha256.hpp"
#include "support/skipped_rows.hpp"

namespace vantaris {
namespace {

namespace fs = std::filesystem;
using test::earlier_pair;
using test::earlier_solar;
using test::error_line;
using test::error_lines;
using test::launch;
using test::listing;
using test::lunar;
using test::new_pair;
using test::run_vantaris;
using test::running_program;
using test::scratch_dir;
using test::solar;
using test::what_is_in;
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

rlim_t address_space = RLIM_INFINITY;  // of the next run

bool limit_address_space(const fs::path& /*dir*/) {
  const rlimit limit{address_space, address_space};
  return ::setrlimit(RLIMIT_AS, &limit) == 0;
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

mode_t run_umask = 022;  // of the next run

bool set_umask(const fs::path& /*dir*/) {
  ::umask(run_umask);
  return true;
}

bool close_standard_output_and_error(const fs::path& /*dir*/) {
  return ::close(1) == 0 && ::close(2) == 0;
}

// A group no user has, that a run as nobody is given beside its own.
constexpr gid_t shared_group = 4242;

// A child setup: the run as nobody, a member of shared_group too.
bool as_member_of_shared_group(const fs::path& dir) {
  const gid_t groups[] = {shared_group};
  return set_umask(dir) && ::setgroups(1, groups) == 0 && ::setgid(test::nogroup) == 0 &&
         ::setuid(test::nobody) == 0;
}

// A run that would wait for ever ends by SIGALRM (status 142) instead.
bool end_a_hang(const fs::path& /*dir*/) {
  ::alarm(60);
  return true;
}

// A canon file that cannot be made or written, over an earlier canon or
// without one: the run says which, " Done." is not shown, and the directory
// holds what it held: the other file neither made nor replaced.
TEST(FileSafety, FailedRunKeepsWhatWasThere) {
  struct failure {
    std::string what;
    std::function<void(const fs::path& dir)> prepare;
    test::child_setup setup = nullptr;
    const char* answers = test::short_span_answers;
    bool computes = false;  // whether the run shows its progress before it fails
    std::string err{};
    listing names{};
  };
  const auto directory_at = [](const char* name, bool earlier) {
    return [name, earlier](const fs::path& dir) {
      if (earlier) {
        write_earlier_canon(dir);
        fs::remove(dir / name);
      }
      fs::create_directory(dir / name);
    };
  };
  const auto full_device_at = [](const char* name, bool earlier) {
    return [name, earlier](const fs::path& dir) {
      if (earlier) {
        write_earlier_canon(dir);
        fs::remove(dir / name);
      }
      fs::create_symlink("/dev/full", dir / name);
    };
  };
  std::vector<failure> failures = {
      {.what = "eclsolar.txt a directory",
       .prepare = directory_at(solar, false),
       .err = error_line("cannot create eclsolar.txt: Is a directory"),
       .names = {{solar, "directory"}}},
      {.what = "ecllunar.txt a directory",
       .prepare = directory_at(lunar, false),
       .err = error_line("cannot create ecllunar.txt: Is a directory"),
       .names = {{lunar, "directory"}}},
      {.what = "eclsolar.txt a directory, beside an earlier ecllunar.txt",
       .prepare = directory_at(solar, true),
       .err = error_line("cannot create eclsolar.txt: Is a directory"),
       .names = {{solar, "directory"}, {lunar, "earlier lunar"}}},
      {.what = "ecllunar.txt a directory, beside an earlier eclsolar.txt",
       .prepare = directory_at(lunar, true),
       .err = error_line("cannot create ecllunar.txt: Is a directory"),
       .names = {{solar, "earlier solar"}, {lunar, "directory"}}},
      {.what = "ecllunar.txt a directory, beside an earlier eclsolar.txt, standard output and "
               "error closed at start: the message goes into no canon file",
       .prepare = directory_at(lunar, true),
       .setup = close_standard_output_and_error,
       .names = {{solar, "earlier solar"}, {lunar, "directory"}}},
      {.what = "eclsolar.txt leads to a full device",
       .prepare = full_device_at(solar, false),
       .computes = true,
       .err = error_line("error writing eclsolar.txt: No space left on device"),
       .names = {{solar, "link to /dev/full"}}},
      {.what = "ecllunar.txt leads to a full device",
       .prepare = full_device_at(lunar, false),
       .computes = true,
       .err = error_line("error writing ecllunar.txt: No space left on device"),
       .names = {{lunar, "link to /dev/full"}}},
      {.what = "ecllunar.txt leads to a full device, beside an earlier eclsolar.txt",
       .prepare = full_device_at(lunar, true),
       .computes = true,
       .err = error_line("error writing ecllunar.txt: No space left on device"),
       .names = {{solar, "earlier solar"}, {lunar, "link to /dev/full"}}},
      {.what = "a file-size limit below the canon's size, over an earlier canon",
       .prepare = write_earlier_canon,
       .setup = limit_file_size,
       .answers = test::full_span_answers,
       .computes = true,
       .err = error_lines({"error writing eclsolar.txt: File too large",
                           "error writing ecllunar.txt: File too large"}),
       .names = earlier_pair},
      {.what = "a file-size limit below the canon's size, no earlier canon",
       .prepare = [](const fs::path& /*dir*/) {},
       .setup = limit_file_size,
       .answers = test::full_span_answers,
       .computes = true,
       .err = error_lines({"error writing eclsolar.txt: File too large",
                           "error writing ecllunar.txt: File too large"}),
       .names = {}},
  };
  // A block device is never written over, nor opened: not through a link, and
  // not where it stands in the directory itself.
  test::skipped_rows not_run;
  const std::optional<fs::path> device = test::some_block_device();
  if (device) {
    failures.push_back(
        {.what = "eclsolar.txt a link to the block device " + device->string(),
         .prepare = [&device](const fs::path& dir) { fs::create_symlink(*device, dir / solar); },
         .err = error_line("cannot create eclsolar.txt: Is a block device"),
         .names = {{solar, "link to " + device->string()}}});
    if (test::real_root()) {
      failures.push_back(
          {.what = "eclsolar.txt a block device, beside an earlier ecllunar.txt",
           .prepare =
               [&device](const fs::path& dir) {
                 write_earlier_canon(dir);
                 fs::remove(dir / solar);
                 struct stat node {};
                 ASSERT_EQ(::stat(device->c_str(), &node), 0);
                 ASSERT_EQ(::mknod((dir / solar).c_str(), S_IFBLK | 0600, node.st_rdev), 0)
                     << std::strerror(errno);
               },
           .err = error_line("cannot create eclsolar.txt: Is a block device"),
           .names = {{solar, "block device"}, {lunar, "earlier lunar"}}});
    } else {
      not_run.add("a block device made in the directory", test::why_not_real_root());
    }
  } else {
    not_run.add("the block device rows", "no block device in /dev");
  }
  for (const failure& f : failures) {
    SCOPED_TRACE(f.what);
    const scratch_dir dir;
    f.prepare(dir.path());
    const auto run =
        run_vantaris(dir.path(), launch{f.answers, test::input_channel::file, f.setup});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, f.err);
    EXPECT_EQ(run.out.find("Done."), std::string::npos);
    if (f.computes) {
      // The message stands on a line of its own below the progress display.
      EXPECT_TRUE(run.out.ends_with("%\n")) << run.out.substr(run.out.size() - 20);
    } else {
      EXPECT_EQ(run.out.find("Calculating"), std::string::npos);
    }
    EXPECT_EQ(what_is_in(dir.path()), f.names);
  }
  not_run.report();
}

// A child setup: SIGHUP ignored, as nohup starts a program.
bool ignore_hangup(const fs::path& /*dir*/) { return std::signal(SIGHUP, SIG_IGN) != SIG_ERR; }

// A run ended by a signal that ends a process, at a question or while it
// computes, removes what it made and ends by that signal, leaving what was
// there. Meanwhile the new files have no name where the host makes them
// without one (Linux); elsewhere they are hidden.
TEST(FileSafety, InterruptedRunLeavesWhatWasThere) {
  struct interruption {
    int signal;
    bool at_question;        // at the first question; else while computing
    bool earlier;            // over an earlier canon
    bool ignored = false;    // SIGHUP ignored from the start (nohup): the run goes on
    bool elsewhere = false;  // the two names links into another directory
  };
  const interruption interruptions[] = {
      {SIGINT, true, false},
      {SIGINT, true, true},
      {SIGINT, false, true},
      {SIGTERM, false, true},
      {SIGHUP, false, true},
      {SIGQUIT, false, true},
      {SIGUSR1, false, true},
      {SIGUSR2, false, true},
      {SIGALRM, false, true},
      {SIGINT, false, false},
      {SIGTERM, false, false},
      {SIGHUP, false, true, true},
      {SIGHUP, false, false, true},
      {SIGTERM, false, true, false, true},
      {SIGINT, false, false, false, true},
  };
  test::skipped_rows skipped;
  for (const interruption& i : interruptions) {
    std::ostringstream row;
    row << strsignal(i.signal) << (i.ignored ? ", ignored from the start," : "")
        << (i.at_question ? " at a question" : " while computing")
        << (i.earlier ? ", over" : ", without") << " an earlier canon"
        << (i.elsewhere ? ", its names links into another directory" : "");
    SCOPED_TRACE(row.str());
    if (!i.at_question && !test::output_can_be_held()) {
      skipped.add(row.str(), "a run cannot be held midway here");
      continue;
    }
    const scratch_dir dir;
    const scratch_dir other;
    // Where the canon files are: dir, or other through two links.
    const fs::path& files = i.elsewhere ? other.path() : dir.path();
    if (i.earlier) {
      write_earlier_canon(files);
    }
    if (i.elsewhere) {
      fs::create_symlink(files / solar, dir.path() / solar);
      fs::create_symlink(files / lunar, dir.path() / lunar);
    }
    const listing links = what_is_in(dir.path());
    const listing before = what_is_in(files);
    // An output pipe that nobody reads holds the run midway.
    running_program program(dir.path(), {.setup = i.ignored ? ignore_hangup : nullptr,
                                         .output_capacity = i.at_question ? 0 : 4096});
    if (i.at_question) {
      ASSERT_TRUE(program.wait_for_output(test::first_year_prompt));
    } else {
      program.give_input(test::full_span_answers);
      ASSERT_TRUE(program.wait_until_blocked());
      std::set<std::string> meanwhile = test::names_of(before);
      if (!test::linux_extras) {
        meanwhile.insert({".eclsolar.txt.XXXXXX", ".ecllunar.txt.XXXXXX"});
      }
      EXPECT_EQ(test::names_of(what_is_in(files)), meanwhile) << "while the run computes";
    }
    program.send_signal(i.signal);
    const auto run = program.finish();
    EXPECT_EQ(run.err, "");
    if (i.ignored) {
      EXPECT_EQ(run.status, 0);
      EXPECT_EQ(what_is_in(files), (listing{{solar, "full solar"}, {lunar, "full lunar"}}));
    } else {
      EXPECT_EQ(run.status, 128 + i.signal);
      EXPECT_EQ(what_is_in(files), before);
    }
    if (i.elsewhere) {
      EXPECT_EQ(what_is_in(dir.path()), links);
    }
  }
  skipped.report();
}

// Killed outright at any point of a full-span run, the program leaves the
// earlier pair or the new one whole. Where new files have names from the
// start (without Linux's extras) it may also leave hidden ones of its own.
TEST(FileSafety, KillAtAnyPointLeavesOnlyThePair) {
  if (!test::output_can_be_held()) {
    GTEST_SKIP() << "a run cannot be held midway here (no F_SETPIPE_SZ)";
  }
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
      // A run whose last bytes just filled the pipe may have ended first.
      const auto run = program.finish();
      EXPECT_TRUE(run.status == 128 + SIGKILL || (run.status == 0 && run.out.ends_with(" Done.\n")))
          << run.status;
    } else {
      EXPECT_EQ(program.finish().status, 0);
    }
    listing pair = what_is_in(dir.path());
    const auto hidden = std::erase_if(pair, [](const auto& seen) {
      return seen.first == ".eclsolar.txt.XXXXXX" || seen.first == ".ecllunar.txt.XXXXXX";
    });
    EXPECT_TRUE(hidden == 0 || !test::linux_extras) << hidden << " hidden files left";
    if (pair != earlier_pair) {
      EXPECT_EQ(pair, (listing{{solar, "full solar"}, {lunar, "full lunar"}}));
    }
  }
}

// Short of memory at any amount, the program ends with the new pair, or with
// one message, status 1 and the earlier pair; never by a signal, never with
// a file left. Below what the system needs to start it at all, the loader
// refuses it (status 127) and nothing is touched either.
TEST(FileSafety, ShortOfMemoryNeverAborts) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "AddressSanitizer's shadow memory does not fit in a limited address space";
#else
  const auto run_with = [](rlim_t bytes, const fs::path& dir) {
    write_earlier_canon(dir);
    address_space = bytes;
    return run_vantaris(
        dir, launch{test::short_span_answers, test::input_channel::file, limit_address_space});
  };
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
      EXPECT_EQ(what_is_in(dir.path()), new_pair);
      continue;
    }
    whole_runs = 0;
    EXPECT_EQ(what_is_in(dir.path()), earlier_pair);
    if (run.status == 1) {
      ++refused_runs;
      EXPECT_TRUE(run.err.starts_with("vantaris: ") && run.err.find('\n') == run.err.size() - 1)
          << run.err;
    }
  }
  RecordProperty("runs_ended_by_out_of_memory", refused_runs);
#endif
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
  EXPECT_EQ(what_is_in(dir.path()), new_pair);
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
  EXPECT_EQ(what_is_in(dir.path()), (listing{{solar, "link to out/a.txt"},
                                             {lunar, "link to " + (out / "c.txt").string()},
                                             {"out", "directory"}}));
  EXPECT_EQ(what_is_in(out),
            (listing{{"a.txt", "link to b.txt"}, {"b.txt", "new solar"}, {"c.txt", "new lunar"}}));
}

// Two names for one file would mix both canons in it: refused before
// anything is computed, however the names lead to it, with nothing changed
// and no wait for a FIFO's reader. Two names for one character device are
// harmless (/dev/null).
TEST(FileSafety, OneFileUnderTwoNames) {
  struct sharing {
    const char* what;
    void (*prepare)(const fs::path& dir);
    bool reader = false;  // canon.fifo held open by a reader, who must get nothing
    int status = 1;
    listing names{};  // the directory, before and after
  };
  const auto fifo_under_two_links = [](const fs::path& dir) {
    ASSERT_EQ(::mkfifo((dir / "canon.fifo").c_str(), 0600), 0) << std::strerror(errno);
    fs::create_symlink("canon.fifo", dir / solar);
    fs::create_symlink("canon.fifo", dir / lunar);
  };
  const listing fifo_links = {
      {solar, "link to canon.fifo"}, {lunar, "link to canon.fifo"}, {"canon.fifo", "fifo"}};
  const sharing cases[] = {
      {.what = "ecllunar.txt a link to eclsolar.txt",
       .prepare =
           [](const fs::path& dir) {
             write_file(dir / solar, earlier_solar);
             fs::create_symlink(solar, dir / lunar);
           },
       .names = {{solar, "earlier solar"}, {lunar, "link to eclsolar.txt"}}},
      {.what = "ecllunar.txt a hard link to eclsolar.txt",
       .prepare =
           [](const fs::path& dir) {
             write_file(dir / solar, earlier_solar);
             fs::create_hard_link(dir / solar, dir / lunar);
           },
       .names = {{solar, "earlier solar"}, {lunar, "earlier solar"}}},
      {.what = "both links to one name not created yet",
       .prepare =
           [](const fs::path& dir) {
             fs::create_symlink("canon.txt", dir / solar);
             fs::create_symlink("./canon.txt", dir / lunar);
           },
       .names = {{solar, "link to canon.txt"}, {lunar, "link to ./canon.txt"}}},
      {.what = "ecllunar.txt a link to eclsolar.txt, neither there yet",
       .prepare = [](const fs::path& dir) { fs::create_symlink(solar, dir / lunar); },
       .names = {{lunar, "link to eclsolar.txt"}}},
      {.what = "both links to one FIFO with a reader",
       .prepare = fifo_under_two_links,
       .reader = true,
       .names = fifo_links},
      {.what = "both links to one FIFO without a reader",
       .prepare = fifo_under_two_links,
       .names = fifo_links},
      {.what = "both hard links of one FIFO without a reader",
       .prepare =
           [](const fs::path& dir) {
             ASSERT_EQ(::mkfifo((dir / solar).c_str(), 0600), 0) << std::strerror(errno);
             fs::create_hard_link(dir / solar, dir / lunar);
           },
       .names = {{solar, "fifo"}, {lunar, "fifo"}}},
      {.what = "both links to /dev/null",
       .prepare =
           [](const fs::path& dir) {
             fs::create_symlink("/dev/null", dir / solar);
             fs::create_symlink("/dev/null", dir / lunar);
           },
       .status = 0,
       .names = {{solar, "link to /dev/null"}, {lunar, "link to /dev/null"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const scratch_dir dir;
    c.prepare(dir.path());
    // A reader, so that opening the FIFO for writing does not wait for one.
    const int reader =
        c.reader ? ::open((dir.path() / "canon.fifo").c_str(), O_RDONLY | O_NONBLOCK) : -1;
    ASSERT_TRUE(!c.reader || reader >= 0);
    const auto run = run_vantaris(
        dir.path(), launch{test::short_span_answers, test::input_channel::file, end_a_hang});
    if (reader >= 0) {
      char byte = 0;
      EXPECT_EQ(::read(reader, &byte, 1), 0) << "something was written to the FIFO";
      ::close(reader);
    }
    EXPECT_EQ(run.status, c.status);
    if (c.status == 0) {
      EXPECT_EQ(run.err, "");
      EXPECT_TRUE(run.out.ends_with(" Done.\n"));
    } else {
      EXPECT_EQ(run.err, error_line("eclsolar.txt and ecllunar.txt are the same file"));
      EXPECT_EQ(run.out.find("Calculating"), std::string::npos);
    }
    EXPECT_EQ(what_is_in(dir.path()), c.names);
  }
}

// A FIFO is written in place to a reader that takes its time: the whole
// canon, some 1 MB, many times what a pipe holds, reaches it byte for byte.
TEST(FileSafety, FifoGivesTheWholeCanonToASlowReader) {
  const scratch_dir dir;
  ASSERT_EQ(::mkfifo((dir.path() / solar).c_str(), 0600), 0) << std::strerror(errno);
  // The test's reader, and a writer of its own that keeps the FIFO from
  // ending until the run is over, whether or not it ever opened it.
  const int reader = ::open((dir.path() / solar).c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(reader, 0) << std::strerror(errno);
  const int held = ::open((dir.path() / solar).c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(held, 0) << std::strerror(errno);
  ASSERT_EQ(::fcntl(reader, F_SETFL, 0), 0);
  std::string received;
  std::thread slow([reader, &received] {
    // Late to start, so that the pipe is full and the run must wait for it.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    std::array<char, 4096> chunk{};
    for (int reads = 1;; ++reads) {
      const ssize_t got = ::read(reader, chunk.data(), chunk.size());
      if (got <= 0) {
        return;
      }
      received.append(chunk.data(), static_cast<std::size_t>(got));
      if (reads % 16 == 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
    }
  });
  const auto run = run_vantaris(dir.path(), test::full_span_answers);
  ::close(held);
  slow.join();
  ::close(reader);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(test::sha256_hex(received), test::full_span_solar_sha256);
  EXPECT_EQ(what_is_in(dir.path()), (listing{{solar, "fifo"}, {lunar, "full lunar"}}));
}

// What the user had passes on to the new file: the permission bits of the
// earlier one (never setuid, setgid or sticky, which on a file now written by
// whoever ran the program would be a gift), and as root its owner and group.
// A new file gets the bits of a plain create under the umask.
TEST(FileSafety, ModeAndOwnerPassOn) {
  using p = fs::perms;
  struct passing {
    const char* what;
    std::optional<p> earlier;  // eclsolar.txt's bits, where there is one; ecllunar.txt is new
    mode_t umask;
    p after;               // eclsolar.txt's
    bool nobodys = false;  // the earlier eclsolar.txt nobody's, the run root's
    // The earlier eclsolar.txt root's and of a group the run, nobody's, is in.
    bool group_member = false;
  };
  const p rw_r_r = p::owner_read | p::owner_write | p::group_read | p::others_read;
  const passing cases[] = {
      {"new, umask 022", std::nullopt, 022, rw_r_r},
      {"new, umask 027", std::nullopt, 027, p::owner_read | p::owner_write | p::group_read},
      {"new, umask 002", std::nullopt, 002, rw_r_r | p::group_write},
      {"0604 kept under umask 027", p::owner_read | p::owner_write | p::others_read, 027,
       p::owner_read | p::owner_write | p::others_read},
      {"0600 kept under umask 002", p::owner_read | p::owner_write, 002,
       p::owner_read | p::owner_write},
      {"setuid dropped", p::set_uid | p::owner_all | p::group_read | p::group_exec, 022,
       p::owner_all | p::group_read | p::group_exec},
      {"setgid dropped", p::set_gid | p::owner_read | p::owner_write | p::group_read, 022,
       p::owner_read | p::owner_write | p::group_read},
      {"sticky dropped", p::sticky_bit | p::owner_read | p::owner_write | p::others_read, 022,
       p::owner_read | p::owner_write | p::others_read},
      {"nobody's, replaced by root", p::owner_read | p::owner_write | p::group_read, 022,
       p::owner_read | p::owner_write | p::group_read, true},
      {"root's, of a group, replaced by a member of it",
       p::owner_read | p::owner_write | p::group_read | p::group_write, 022,
       p::owner_read | p::owner_write | p::group_read | p::group_write, false, true},
  };
  test::skipped_rows not_run;
  for (const passing& c : cases) {
    SCOPED_TRACE(c.what);
    if ((c.nobodys || c.group_member) && !test::real_root()) {
      not_run.add(c.what, test::why_not_real_root());
      continue;
    }
    const scratch_dir dir;
    if (c.earlier) {
      write_file(dir.path() / solar, earlier_solar);
      fs::permissions(dir.path() / solar, *c.earlier);
      if (c.nobodys) {
        ASSERT_EQ(::chown((dir.path() / solar).c_str(), test::nobody, test::nogroup), 0);
      }
      if (c.group_member) {
        ASSERT_EQ(::chown((dir.path() / solar).c_str(), 0, shared_group), 0);
        ASSERT_EQ(::chown(dir.path().c_str(), test::nobody, test::nogroup), 0);
      }
    }
    run_umask = c.umask;
    const auto run =
        run_vantaris(dir.path(), launch{test::short_span_answers, test::input_channel::file,
                                        c.group_member ? as_member_of_shared_group : set_umask});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(what_is_in(dir.path()), new_pair);
    EXPECT_EQ(fs::status(dir.path() / solar).permissions(), c.after);
    EXPECT_EQ(fs::status(dir.path() / lunar).permissions(), static_cast<p>(0666 & ~c.umask));
    struct stat solar_status {};
    struct stat lunar_status {};
    ASSERT_EQ(::stat((dir.path() / solar).c_str(), &solar_status), 0);
    ASSERT_EQ(::stat((dir.path() / lunar).c_str(), &lunar_status), 0);
    EXPECT_EQ(solar_status.st_uid, c.nobodys || c.group_member ? test::nobody : ::geteuid());
    if (c.nobodys) {
      EXPECT_EQ(solar_status.st_gid, test::nogroup);
    }
    if (c.group_member) {
      EXPECT_EQ(solar_status.st_gid, shared_group);
    }
    EXPECT_EQ(lunar_status.st_uid, c.group_member ? test::nobody : ::geteuid());
  }
  not_run.report();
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
  EXPECT_EQ(what_is_in(dir.path()), new_pair);
}

TEST(FileSafety, SmallStack) {
  const scratch_dir dir;
  const auto run = run_vantaris(
      dir.path(), launch{test::short_span_answers, test::input_channel::file, limit_stack});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(what_is_in(dir.path()), new_pair);
}

}  // namespace
}  // namespace vantaris
