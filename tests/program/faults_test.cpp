// The built program under faults: input that ends or never gives an answer,
// canon files that cannot be created or written, a directory that cannot be
// written, a console that cannot be written. Every fault ends the run with one
// line "vantaris: ..." on standard error, a non-zero status and no " Done.";
// nothing that was written is lost or mixed with anything else.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <string>

#include "support/console_texts.hpp"
#include "support/frozen_canon.hpp"
#include "support/program_runner.hpp"

namespace vantaris {
namespace {

namespace fs = std::filesystem;
using test::input_channel;
using test::launch;
using test::read_file;
using test::run_vantaris;
using test::scratch_dir;

constexpr const char* span_answers = test::short_span_answers;

constexpr const char* first = test::first_year_prompt;
constexpr const char* last = test::last_year_prompt;
constexpr const char* headers = test::header_prompt;
constexpr const char* refused = test::refusal;

std::size_t count_of(const std::string& text, const std::string& piece) {
  std::size_t n = 0;
  for (std::size_t at = text.find(piece); at != std::string::npos;
       at = text.find(piece, at + piece.size())) {
    ++n;
  }
  return n;
}

std::string repeated(const std::string& piece, std::size_t times) {
  std::string s;
  s.reserve(piece.size() * times);
  for (std::size_t i = 0; i < times; ++i) {
    s += piece;
  }
  return s;
}

std::string ended_before(const char* question) {
  return std::string("vantaris: standard input ended before the ") + question + " was given\n";
}

const char* channel_name(input_channel channel) {
  switch (channel) {
    case input_channel::file:
      return "file";
    case input_channel::pipe:
      return "pipe";
    case input_channel::terminal:
      return "terminal";
  }
  return "?";
}

// Child setups: each runs just before the program starts.

bool close_standard_output(const fs::path& /*dir*/) {
  ::close(1);
  return true;
}

bool standard_output_to_dev_full(const fs::path& /*dir*/) {
  const int full = ::open("/dev/full", O_WRONLY);
  if (full < 0 || ::dup2(full, 1) != 1) {
    std::fprintf(stderr, "cannot open /dev/full: %s\n", std::strerror(errno));
    return false;
  }
  ::close(full);
  return true;
}

// Root writes through any permission bits, so the directory is made read-only
// where it is mounted: a read-only bind mount of it onto itself, in a mount
// namespace of the program's own.
bool mount_read_only(const fs::path& dir) {
  const char* step = nullptr;
  if (::unshare(CLONE_NEWNS) != 0) {
    step = "cannot enter a mount namespace of its own";
  } else if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
    step = "cannot make the mounts private";
  } else if (::mount(dir.c_str(), dir.c_str(), nullptr, MS_BIND, nullptr) != 0) {
    step = "cannot bind-mount the directory";
  } else if (::mount(nullptr, dir.c_str(), nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr) !=
             0) {
    step = "cannot remount it read-only";
  }
  if (step != nullptr) {
    std::fprintf(stderr, "%s: %s\n", step, std::strerror(errno));
    return false;
  }
  return true;
}

// Input that ends at each question, through a pipe and on a terminal, where
// Ctrl-D at the start of a line ends the input. Nothing is created.
TEST(Faults, InputEndsAtEachQuestion) {
  struct ending {
    input_channel channel;
    std::optional<std::string_view> input;  // none: standard input closed
    std::string dialogue;                   // the prompts shown
    const char* unanswered;
  };
  const ending endings[] = {
      {input_channel::file, std::nullopt, first, "first year"},
      {input_channel::pipe, "", first, "first year"},
      {input_channel::pipe, "1999\n", std::string(first) + last, "last year"},
      {input_channel::pipe, "1999\n2001\n", std::string(first) + last + headers, "header choice"},
      {input_channel::terminal, "\x04", first, "first year"},
      {input_channel::terminal, "1999\n\x04", std::string(first) + last, "last year"},
      {input_channel::terminal, "1999\n2001\n\x04", std::string(first) + last + headers,
       "header choice"},
      // Ctrl-D after characters sends them without a line end; they are the answer.
      {input_channel::terminal, "19\x04\x04", std::string(first) + last, "last year"},
  };
  for (const auto& e : endings) {
    SCOPED_TRACE(testing::Message() << channel_name(e.channel) << ", input \""
                                    << e.input.value_or("(closed)") << "\"");
    const scratch_dir dir;
    const auto run = run_vantaris(dir.path(), launch{e.input, e.channel});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, ended_before(e.unanswered));
    EXPECT_TRUE(run.out.ends_with(e.dialogue + "\n")) << run.out;
    EXPECT_EQ(run.out.find("Done."), std::string::npos);
    EXPECT_TRUE(fs::is_empty(dir.path()));
  }
}

// Input that only ever gives refused answers and then ends: each is refused
// once and asked again, and the end of input ends the run.
TEST(Faults, RefusedAnswersUntilInputEnds) {
  struct flood {
    std::string accepted;  // answers accepted before the flood
    std::string refusal;   // one refused answer line
    std::size_t times;
    const char* prompt;  // the question asked again
    const char* unanswered;
  };
  const flood floods[] = {
      {"", "5000\n", 50000, first, "first year"},
      {"", std::string(1 << 20, '9') + "\n", 3, first, "first year"},
      {"", "-2001\n4001\n65636\n", 1000, first, "first year"},
      {"2000\n", "1999\n", 50000, last, "last year"},
      {"2000\n", "4001", 1, last, "last year"},  // the last line has no line end
  };
  for (const auto& f : floods) {
    for (const input_channel channel : {input_channel::file, input_channel::pipe}) {
      SCOPED_TRACE(testing::Message() << channel_name(channel) << ", " << f.times << " x \""
                                      << f.refusal.substr(0, 20) << "\"");
      const std::string input = f.accepted + repeated(f.refusal, f.times);
      const std::size_t refusals =
          count_of(input, "\n") + (input.ends_with('\n') ? 0 : 1) - count_of(f.accepted, "\n");
      const scratch_dir dir;
      const auto run = run_vantaris(dir.path(), launch{input, channel});
      EXPECT_EQ(run.status, 1);
      EXPECT_EQ(run.err, ended_before(f.unanswered));
      EXPECT_EQ(count_of(run.out, refused), refusals);
      EXPECT_EQ(count_of(run.out, f.prompt), refusals + 1);
      EXPECT_EQ(run.out.find("Done."), std::string::npos);
      EXPECT_TRUE(fs::is_empty(dir.path()));
    }
  }
}

// A canon file that cannot be created, or whose writes fail: the failure is
// named, " Done." is not shown, and the other file is not created either.
TEST(Faults, CanonFileFaults) {
  struct fault {
    const char* failing;  // the file that fails
    const char* other;
    bool directory;  // true: a directory in its place; false: a link to /dev/full
    const char* message;
  };
  const fault faults[] = {
      {"eclsolar.txt", "ecllunar.txt", true,
       "vantaris: cannot create eclsolar.txt: Is a directory\n"},
      {"ecllunar.txt", "eclsolar.txt", false,
       "vantaris: error writing ecllunar.txt: No space left on device\n"},
      {"eclsolar.txt", "ecllunar.txt", false,
       "vantaris: error writing eclsolar.txt: No space left on device\n"},
  };
  for (const auto& f : faults) {
    SCOPED_TRACE(testing::Message()
                 << f.failing << (f.directory ? " is a directory" : " -> /dev/full"));
    const scratch_dir dir;
    if (f.directory) {
      fs::create_directory(dir.path() / f.failing);
    } else {
      fs::create_symlink("/dev/full", dir.path() / f.failing);
    }
    const auto run = run_vantaris(dir.path(), span_answers);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, f.message);
    EXPECT_EQ(run.out.find("Done."), std::string::npos);
    EXPECT_FALSE(fs::exists(dir.path() / f.other));
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
    if (f.directory) {
      EXPECT_EQ(run.out.find("Calculating"), std::string::npos);
    } else {
      // The message stands on a line of its own below the progress display.
      EXPECT_TRUE(run.out.ends_with("%\n")) << run.out.substr(run.out.size() - 20);
    }
  }
}

TEST(Faults, DirectoryNotWritable) {
  const scratch_dir dir;
  launch how{span_answers};
  std::string reason = "Permission denied";
  if (::geteuid() == 0) {
    how.setup = mount_read_only;
    reason = "Read-only file system";
  } else {
    fs::permissions(dir.path(),
                    fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
  }
  const auto run = run_vantaris(dir.path(), how);
  if (run.status == test::setup_failed) {
    GTEST_SKIP() << "running as root, and the directory cannot be made read-only here: " << run.err;
  }
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "vantaris: cannot create eclsolar.txt: " + reason + "\n");
  EXPECT_EQ(run.out.find("Calculating"), std::string::npos);
  EXPECT_TRUE(fs::is_empty(dir.path()));
}

// A console that cannot be written is reported at the end; the canon files
// are whole and hold nothing of the console text.
TEST(Faults, StandardOutputFaults) {
  struct fault {
    const char* what;
    test::child_setup setup;
    const char* message;
  };
  const fault faults[] = {
      {"closed", close_standard_output,
       "vantaris: error writing standard output: Bad file descriptor\n"},
      {"/dev/full", standard_output_to_dev_full,
       "vantaris: error writing standard output: No space left on device\n"},
  };
  for (const auto& f : faults) {
    SCOPED_TRACE(testing::Message() << "standard output " << f.what);
    const scratch_dir dir;
    const auto run = run_vantaris(dir.path(), launch{span_answers, input_channel::file, f.setup});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, f.message);
    for (const char* name : {"eclsolar.txt", "ecllunar.txt"}) {
      EXPECT_EQ(read_file(dir.path() / name), test::short_span_file(name)) << name;
    }
  }
}

}  // namespace
}  // namespace vantaris
