#pragma once

#include <cstdint>
#include <cstdio>

#include "lunar/span.hpp"  // earliest_year, latest_year

namespace vantaris {

// Reads one console answer a character at a time, as it arrives, so that a
// line of any length is one answer and nothing of it reaches the next question.
//
// As a year: blanks and tabs at the start are skipped, one '+' or '-' may
// follow, then decimal digits up to the first other character; the rest of the
// line does not count. No digit reads as 0. The magnitude stops growing once it
// is beyond every accepted year, so a long number is out of range, never
// reduced to a small one.
// As the header choice: yes when the first character is 'y' or 'Y'.
class answer_parser {
 public:
  void take(char c);
  std::int32_t year() const { return negative_ ? -magnitude_ : magnitude_; }  // [-10000, 10000]
  bool says_yes() const { return says_yes_; }

 private:
  enum class stage : std::uint8_t { leading_blanks, digits, rest };
  stage stage_ = stage::leading_blanks;
  bool first_character_ = true;
  bool says_yes_ = false;
  bool negative_ = false;
  std::int32_t magnitude_ = 0;  // [0, 10000]
};

// The accepted answers.
struct canon_answers {
  std::int16_t first_year = 0;     // [-2000, 4000]
  std::int16_t last_year = 0;      // [first_year, 4000]
  std::int16_t write_headers = 0;  // 1: header lines requested
};

// How the dialogue ended.
enum class dialogue_outcome : std::uint8_t {
  accepted,          // all three answers given and accepted
  no_first_year,     // standard input ended at the first-year question
  no_last_year,      // ... at the last-year question
  no_header_choice,  // ... at the header question
  read_error,        // reading standard input failed
};

struct dialogue_result {
  dialogue_outcome outcome = dialogue_outcome::accepted;
  int read_error = 0;  // errno of the failed read, for dialogue_outcome::read_error
};

// What was left unanswered, for the message "standard input ended before the
// <what> was given"; null for accepted and read_error.
const char* unanswered_question(dialogue_outcome outcome);

// ask_canon_span: the three questions, each asked again after "Incorrect value."
// until its answer is accepted. Prompts go to out, flushed at once; answers
// are read from in one line at a time. A last line without a line end still
// counts; end of input with nothing read ends the dialogue. A read error ends
// it too, also in the middle of a line, whose characters then do not count;
// an interrupted read is retried, and one that would block waits for input.
dialogue_result ask_canon_span(std::FILE* in, std::FILE* out, canon_answers& answers);

}  // namespace vantaris
