// The run in process, its canon in memory: the whole span against the frozen
// digests, and the run's reports of what its output could not do.
#include "program/run.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "host/file_system.hpp"
#include "program/diagnostics.hpp"
#include "support/frozen_canon.hpp"
#include "support/sha256.hpp"

namespace vantaris {
namespace {

// Feeds run_canon scripted answers and checks its exit status, its console text and the bytes it
// hands to its output. run_in_process turns strings into the C streams the run expects and returns
// what came back as a run_result. The output object stays with the test: memory_canon_output for
// the run that succeeds, failing_output where begin() or finish() has to report a chosen failure.
// Those failures are made up, so the wording for a full or busy device needs no such device. The
// digest helper has its own test, since the regression test leans on it.
struct run_result {
  int status = -1;
  std::string out;
  std::string err;
};

// run_canon with answers for standard input and memory for the console.
run_result run_in_process(std::string answers, canon_output& output) {
  // The stream reads straight from the by-value parameter's buffer, so answers must live until in
  // is closed. The size leaves out the terminating null: input ends right after the last answer.
  std::FILE* in = fmemopen(answers.data(), answers.size(), "r");
  char* out_text = nullptr;
  char* err_text = nullptr;
  std::size_t out_size = 0;
  std::size_t err_size = 0;
  std::FILE* out = open_memstream(&out_text, &out_size);
  std::FILE* err = open_memstream(&err_text, &err_size);
  run_result result;
  result.status = run_canon(in, out, err, output);
  std::fclose(in);
  // Closing flushes the memory streams and settles their pointers and sizes, so it must come
  // before the two assigns.
  std::fclose(out);
  std::fclose(err);
  result.out.assign(out_text, out_size);
  result.err.assign(err_text, err_size);
  // open_memstream allocates with malloc and leaves the buffers to the caller; fclose does not
  // release them.
  std::free(out_text);
  std::free(err_text);
  return result;
}

// The whole span, frozen: the first lines checked against the canon's known
// beginning, and both files by their SHA-256, so that no change moves a byte
// unnoticed.
TEST(Run, FullSpanRegression) {
  memory_canon_output output;
  const run_result run = run_in_process(test::full_span_answers, output);
  ASSERT_EQ(run.status, 0) << run.err;
  // Six backspaces step back over the six characters of " 99.9%", and " Done." is just as wide, so
  // it covers the percentage completely.
  EXPECT_TRUE(run.out.ends_with("\b\b\b\b\b\b 99.9%\b\b\b\b\b\b Done.\n"));
  const std::string& solar = output.solar.text;
  const std::string& lunar = output.lunar.text;
  // A solar line is 73 bytes with its CR and LF, so offset 73 skips the first line and compares
  // the second; lunar lines below are 81 bytes.
  EXPECT_EQ(solar.substr(73, 73),
            "-2001/12/28 Sa 09:12.4  990554.416 767.2 -48237.0  1.149  0.021 p 0.707\r\n");
  EXPECT_EQ(lunar.substr(81, 81),
            "-2000/01/11 Sa 11:32.8  990568.514 767.2 -48236.5  0.24 2.417  1.418 164 105 43\r\n");
  EXPECT_EQ(test::sha256_hex(solar), test::full_span_solar_sha256);
  EXPECT_EQ(test::sha256_hex(lunar), test::full_span_lunar_sha256);
}

TEST(Sha256, KnownDigests) {
  EXPECT_EQ(test::sha256_hex(""),
            "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  EXPECT_EQ(test::sha256_hex("abc"),
            "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  // 56 bytes: the length no longer fits in the block, the padding takes two.
  EXPECT_EQ(test::sha256_hex("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"),
            "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
  // 1,000,000 bytes are exactly 15,625 blocks of 64, so the padding gets a block of its own after
  // many full ones.
  EXPECT_EQ(test::sha256_hex(std::string(1000000, 'a')),
            "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0");
}

// An output that fails where it is told to, its files kept in memory.
class failing_output final : public canon_output {
 public:
  // Left empty, begin() reports no failure and the run goes on to compute.
  std::optional<canon_failure> begin_failure;
  // Handed back unchanged by finish(); the tests expect one error line per entry, in this order.
  std::vector<canon_failure> finish_failures;
  memory_canon_output files;

  std::optional<canon_failure> begin() override { return begin_failure; }
  canon_sink& solar_file() override { return files.solar; }
  canon_sink& lunar_file() override { return files.lunar; }
  std::vector<canon_failure> finish() override { return finish_failures; }
};

TEST(Run, AnOutputThatCannotBeginIsReportedBeforeAnyComputation) {
  failing_output output;
  output.begin_failure = canon_failure{
      .failed = canon_failure::step::same_file, .name = "eclsolar.txt", .other = "ecllunar.txt"};
  const run_result run = run_in_process("2000\n2000\ny\n", output);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "vantaris: eclsolar.txt and ecllunar.txt are the same file\n");
  // No progress text here and no solar text below: together they show that begin() was asked
  // before the computation started.
  EXPECT_EQ(run.out.find("Calculating"), std::string::npos);
  EXPECT_EQ(output.files.solar.text, "");
}

TEST(Run, EveryFileThatFailedIsNamedBelowTheProgress) {
  failing_output output;
  const std::error_code full = std::make_error_code(std::errc::no_space_on_device);
  output.finish_failures = {
      {.failed = canon_failure::step::write, .name = "eclsolar.txt", .reason = full},
      {.failed = canon_failure::step::write, .name = "ecllunar.txt", .reason = full}};
  const run_result run = run_in_process("2000\n2000\ny\n", output);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err,
            "vantaris: error writing eclsolar.txt: No space left on device\n"
            "vantaris: error writing ecllunar.txt: No space left on device\n");
  // The progress stops at a percentage instead of "Done.", and the newline lets the errors start
  // on a line of their own.
  EXPECT_TRUE(run.out.ends_with(" 89.2%\n")) << run.out.substr(run.out.size() - 20);
  // The sinks were filled all the same: a failure from finish() comes only after the lines have
  // been written.
  EXPECT_FALSE(output.files.solar.text.empty());
}

// Each failure of a replacement, and each thing it left behind, is one line
// that says what became of the earlier canon and where what was left is,
// however long its name.
TEST(Run, FailedReplacementSaysWhatBecameOfTheEarlierCanon) {
  const std::error_code busy = std::make_error_code(std::errc::device_or_resource_busy);
  const std::error_code io = std::make_error_code(std::errc::io_error);
  const std::error_code changed = host::file_errc::replaced_meanwhile;
  const std::string deep = std::string(600, 'd') + "/.eclsolar.txt.Ab12Cd";
  using step = canon_failure::step;
  struct outcome {
    canon_failure failure;
    std::string message;
  };
  const outcome outcomes[] = {
      {{.failed = step::replace, .name = "eclsolar.txt", .reason = busy, .earlier_kept = true},
       "cannot replace eclsolar.txt: Device or resource busy; the earlier canon is kept"},
      {{.failed = step::replace, .name = "eclsolar.txt", .reason = changed},
       "cannot replace eclsolar.txt: Another file took its place during the run"},
      {{.failed = step::create, .name = "ecllunar.txt", .reason = busy, .earlier_kept = true},
       "cannot create ecllunar.txt: Device or resource busy; the earlier canon is kept"},
      {{.failed = step::create, .name = "ecllunar.txt", .reason = busy},
       "cannot create ecllunar.txt: Device or resource busy"},
      {{.failed = step::not_put_back, .name = "eclsolar.txt", .reason = io, .path = deep.c_str()},
       "cannot put the earlier eclsolar.txt back: Input/output error; it is kept as " + deep},
      {{.failed = step::new_left, .name = "eclsolar.txt", .reason = io},
       "cannot remove the new eclsolar.txt: Input/output error"},
      {{.failed = step::hidden_left, .name = "eclsolar.txt", .reason = io, .path = ".x.Ab12Cd"},
       "cannot remove .x.Ab12Cd: Input/output error"},
      {{.failed = step::backup_left, .name = "eclsolar.txt", .reason = io, .path = deep.c_str()},
       "cannot remove the earlier eclsolar.txt, kept as " + deep + ": Input/output error"},
      {{.failed = step::other_not_put_back,
        .name = "eclsolar.txt",
        .reason = io,
        .path = deep.c_str()},
       "cannot put back the file that took the place of eclsolar.txt: Input/output error; it is "
       "at " +
           deep},
      {{.failed = step::twin_left, .name = "ecllunar.txt", .reason = io, .path = ".y.Ab12Cd"},
       "cannot remove .y.Ab12Cd, a second name of the new ecllunar.txt: Input/output error"},
      {{.failed = step::more_left, .name = "ecllunar.txt"},
       "more was left behind than the lines above name"},
  };
  for (const outcome& o : outcomes) {
    SCOPED_TRACE(o.message.substr(0, 60));
    failing_output output;
    output.finish_failures = {o.failure};
    const run_result run = run_in_process("2000\n2000\ny\n", output);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "vantaris: " + o.message + "\n");
    EXPECT_EQ(run.out.find("Done."), std::string::npos);
  }
}

// Each write that reaches standard error, as the stream passes it on.
ssize_t keep_write(void* writes, const char* data, std::size_t size) {
  static_cast<std::vector<std::string>*>(writes)->emplace_back(data, size);
  return static_cast<ssize_t>(size);
}

// A message reaches standard error in one write, however long its texts, up
// to the line's 1024 bytes; a longer one in pieces that make it whole.
TEST(Report, AMessageIsOneWrite) {
  for (const std::size_t length : {10U, 129U, 600U, 990U, 3000U}) {
    SCOPED_TRACE(length);
    std::vector<std::string> writes;
    std::FILE* err = fopencookie(&writes, "w", {nullptr, keep_write, nullptr, nullptr});
    ASSERT_NE(err, nullptr);
    std::setvbuf(err, nullptr, _IONBF, 0);  // as standard error is
    const std::string path = std::string(length, 'd') + "/.eclsolar.txt.Ab12Cd";
    EXPECT_EQ(report(err, hidden_left_message, path.c_str(), "Input/output error"), 1);
    std::fclose(err);
    const std::string line = "vantaris: cannot remove " + path + ": Input/output error\n";
    std::string joined;
    for (const std::string& piece : writes) {
      joined += piece;
    }
    EXPECT_EQ(joined, line);
    EXPECT_EQ(writes.size(), (line.size() + 1023) / 1024);
  }
}

TEST(Run, EndOfInputLeavesTheOutputUntouched) {
  failing_output output;
  // A tripwire: if the run called begin() before it had its answers, this create error would turn
  // up in the text compared below.
  output.begin_failure = canon_failure{.failed = canon_failure::step::create,
                                       .name = "eclsolar.txt",
                                       .reason = std::make_error_code(std::errc::io_error)};
  // Only the first year is answered; the other tests go on with a last year and "y".
  const run_result run = run_in_process("2000\n", output);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "vantaris: standard input ended before the last year was given\n");
}

}  // namespace
}  // namespace vantaris
