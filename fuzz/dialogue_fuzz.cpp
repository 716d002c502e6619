// The console dialogue under arbitrary standard input: any bytes, any line
// lengths, NULs, CR LF, no final line end, input that ends at any question.
//
// Each input is answered twice: by ask_canon_span reading it as a stream, and
// by the plain model below reading it as whole lines. Outcome, answers, every
// byte written to the console and the number of bytes consumed must agree, and
// an accepted span must lie in the canon's range. Any difference aborts, so
// libFuzzer keeps the input as a crash.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "program/dialogue.hpp"
#include "support/console_texts.hpp"

namespace {

using vantaris::canon_answers;
using vantaris::dialogue_outcome;

constexpr std::string_view first_prompt = vantaris::test::first_year_prompt;
constexpr std::string_view last_prompt = vantaris::test::last_year_prompt;
constexpr std::string_view header_prompt = vantaris::test::header_prompt;
constexpr std::string_view refusal = vantaris::test::refusal;

void require(bool condition, const char* what) {
  if (!condition) {
    std::fprintf(stderr, "dialogue_fuzz: %s\n", what);
    std::abort();
  }
}

// The year an answer line stands for, as a whole line: blanks and tabs, an
// optional sign, decimal digits. Magnitudes beyond a million are all the same
// to the range test, so they stop there.
struct model_year {
  bool in_range;
  std::int32_t value;  // meaningful when in_range
};

model_year read_model_year(std::string_view line) {
  std::size_t i = 0;
  while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) {
    ++i;
  }
  bool negative = false;
  if (i < line.size() && (line[i] == '+' || line[i] == '-')) {
    negative = line[i] == '-';
    ++i;
  }
  std::int64_t magnitude = 0;
  while (i < line.size() && line[i] >= '0' && line[i] <= '9') {
    if (magnitude < 1000000) {
      magnitude = magnitude * 10 + (line[i] - '0');
    }
    ++i;
  }
  const std::int64_t value = negative ? -magnitude : magnitude;
  if (value < vantaris::earliest_year || value > vantaris::latest_year) {
    return {false, 0};
  }
  return {true, static_cast<std::int32_t>(value)};
}

// The input cut into answer lines: each ends at '\n' (not included) or at the
// end of the input; the input's end right after a '\n' starts no line.
class line_source {
 public:
  explicit line_source(std::string_view text) : text_(text) {}

  bool next(std::string_view& line) {
    if (position_ >= text_.size()) {
      return false;
    }
    const std::size_t end = text_.find('\n', position_);
    if (end == std::string_view::npos) {
      line = text_.substr(position_);
      position_ = text_.size();
    } else {
      line = text_.substr(position_, end - position_);
      position_ = end + 1;
    }
    return true;
  }

  std::size_t consumed() const { return position_; }

 private:
  std::string_view text_;
  std::size_t position_ = 0;
};

struct model_result {
  dialogue_outcome outcome = dialogue_outcome::accepted;
  canon_answers answers;
  std::string console;
  std::size_t consumed = 0;
};

model_result run_model(std::string_view input) {
  model_result r;
  line_source lines(input);
  std::string_view line;
  const auto finish = [&](dialogue_outcome outcome) {
    r.outcome = outcome;
    r.consumed = lines.consumed();
    return r;
  };
  for (;;) {
    r.console += first_prompt;
    if (!lines.next(line)) {
      return finish(dialogue_outcome::no_first_year);
    }
    const model_year y = read_model_year(line);
    if (y.in_range) {
      r.answers.first_year = static_cast<std::int16_t>(y.value);
      break;
    }
    r.console += refusal;
  }
  for (;;) {
    r.console += last_prompt;
    if (!lines.next(line)) {
      return finish(dialogue_outcome::no_last_year);
    }
    const model_year y = read_model_year(line);
    if (y.in_range && y.value >= r.answers.first_year) {
      r.answers.last_year = static_cast<std::int16_t>(y.value);
      break;
    }
    r.console += refusal;
  }
  r.console += header_prompt;
  if (!lines.next(line)) {
    return finish(dialogue_outcome::no_header_choice);
  }
  r.answers.write_headers = !line.empty() && (line[0] == 'y' || line[0] == 'Y') ? 1 : 0;
  return finish(dialogue_outcome::accepted);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // fmemopen reads from a buffer of its own; one spare byte keeps it valid for size 0.
  std::vector<char> bytes(data, data + size);
  bytes.push_back('\0');
  std::FILE* in = fmemopen(bytes.data(), size, "r");
  char* written = nullptr;
  std::size_t written_size = 0;
  std::FILE* out = open_memstream(&written, &written_size);
  require(in != nullptr && out != nullptr, "cannot open the memory streams");

  canon_answers answers;
  const dialogue_outcome outcome = vantaris::ask_canon_span(in, out, answers).outcome;
  const long consumed = std::ftell(in);
  std::fclose(in);
  std::fclose(out);
  const std::string console(written, written_size);
  std::free(written);

  const model_result expected = run_model(std::string_view(bytes.data(), size));
  require(outcome == expected.outcome, "outcome differs from the line model");
  require(console == expected.console, "console text differs from the line model");
  require(consumed >= 0 && static_cast<std::size_t>(consumed) == expected.consumed,
          "read more or less input than the answers take");
  if (outcome == dialogue_outcome::accepted) {
    require(answers.first_year >= vantaris::earliest_year &&
                answers.first_year <= vantaris::latest_year,
            "accepted a first year out of range");
    require(answers.last_year >= answers.first_year && answers.last_year <= vantaris::latest_year,
            "accepted a last year out of range");
    require(answers.write_headers == 0 || answers.write_headers == 1, "header flag not 0 or 1");
    require(answers.first_year == expected.answers.first_year &&
                answers.last_year == expected.answers.last_year &&
                answers.write_headers == expected.answers.write_headers,
            "answers differ from the line model");
  } else {
    require(vantaris::unanswered_question(outcome) != nullptr,
            "no text for the unanswered question");
  }
  return 0;
}
