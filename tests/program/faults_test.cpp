// The built program under faults of its console: input that ends or never
// gives an answer, a console that cannot be written. Every fault ends the run
// with one line "vantaris: ..." on standard error, a non-zero status and no
// " Done."; nothing that was written is lost or mixed with anything else.
// Canon files that cannot be made or written: file_safety_test.cpp.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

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

// Input that ends at each question, from a file, through a pipe and on a
// terminal, where Ctrl-D at the start of a line ends the input; refused
// answers before the end change nothing. Nothing is created.
TEST(Faults, InputEndsAtEachQuestion) {
  struct ending {
    input_channel channel;
    std::optional<std::string_view> input;  // none: standard input closed
    std::string dialogue;                   // the prompts shown, and refusals
    const char* unanswered;
  };
  const std::string first_refused = std::string(first) + refused + first;
  const ending endings[] = {
      {input_channel::file, std::nullopt, first, "first year"},
      {input_channel::file, "", first, "first year"},
      {input_channel::file, "5000\n", first_refused, "first year"},
      {input_channel::file, "1999\n", std::string(first) + last, "last year"},
      {input_channel::file, "1999\n1000\n", std::string(first) + last + refused + last,
       "last year"},
      {input_channel::file, "1999\n2001\n", std::string(first) + last + headers, "header choice"},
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
    EXPECT_EQ(run.out.find("Calculating"), std::string::npos);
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
