/*
 * Settles the span of years and the choice of headers by asking on the console. For each question
 * the prompt is written, one line of input goes character by character into a fresh parser, and
 * that question's check either stores the value or has the refusal printed and the prompt
 * repeated. A nonzero error number, handed up from the character read, separates a failed read
 * from the end of input.
 */
#include "program/dialogue.hpp"

#include <cerrno>

#include "host/process.hpp"

namespace vantaris {

namespace {

// Beyond any accepted year in either sign; digits past it do not count.
constexpr std::int32_t magnitude_cap = 10000;

constexpr const char* first_year_prompt = "First year [-2000 - +4000]? ";
constexpr const char* last_year_prompt = "Last year [-2000 - +4000]? ";
constexpr const char* header_prompt = "Write file headers [Y/N]? ";
constexpr const char* refusal = "Incorrect value.\n";

// The prompts have no line end, so without the flush one could stay in the buffer while the
// program already waits for its answer.
void say(std::FILE* out, const char* text) {
  std::fputs(text, out);
  std::fflush(out);
}

// The next character of in, or EOF at its end or on a read error (error set).
// An interrupted read is retried; one that would block waits for input first.
int next_character(std::FILE* in, int& error) {
  for (;;) {
    errno = 0;
    const int c = std::getc(in);
    if (c != EOF || std::ferror(in) == 0) {
      return c;
    }
    const int failure = errno;
    if (failure != EINTR && failure != EAGAIN && failure != EWOULDBLOCK) {
      // The callers know a failure only by a nonzero error, so a failed read that left errno at 0
      // becomes EIO; it would otherwise pass for the end of input.
      error = failure != 0 ? failure : EIO;
      return EOF;
    }
    // The stream's error flag stays set until cleared, and a later true end of input would then be
    // taken for a failed read.
    std::clearerr(in);
    if (failure != EINTR) {
      if (const std::error_code waiting = host::wait_for_input(in)) {
        error = waiting.value();  // an errno value: POSIX is the only host that waits
        return EOF;
      }
    }
  }
}

enum class answer_read : std::uint8_t { line, end_of_input, error };

// Feeds one line of in to the parser, its line end not included.
answer_read read_answer(std::FILE* in, answer_parser& parser, int& error) {
  int c = next_character(in, error);
  if (c == EOF) {
    return error != 0 ? answer_read::error : answer_read::end_of_input;
  }
  while (c != EOF && c != '\n') {
    parser.take(static_cast<char>(c));
    c = next_character(in, error);
  }
  return error != 0 ? answer_read::error : answer_read::line;
}

bool in_canon_range(std::int32_t year) { return year >= earliest_year && year <= latest_year; }

}  // namespace

void answer_parser::take(char c) {
  if (first_character_) {
    first_character_ = false;
    says_yes_ = c == 'y' || c == 'Y';
  }
  switch (stage_) {
    case stage::leading_blanks:
      if (c == ' ' || c == '\t') {
        return;
      }
      // Leaving this stage before looking at the sign allows one sign only: in "+-5" the '-'
      // arrives among the digits and ends the number, so the year is 0.
      stage_ = stage::digits;
      if (c == '+' || c == '-') {
        negative_ = c == '-';
        return;
      }
      [[fallthrough]];
    case stage::digits:
      if (c >= '0' && c <= '9') {
        // The cap keeps the old magnitude at 10000 or less, so this is at most 100009 and cannot
        // overflow. For 40000 the steps are 4, 40, 400, 4000, then 40000 cut to 10000.
        magnitude_ = magnitude_ * 10 + (c - '0');
        if (magnitude_ > magnitude_cap) {
          magnitude_ = magnitude_cap;
        }
        return;
      }
      stage_ = stage::rest;
      return;
    case stage::rest:
      return;
  }
}

const char* unanswered_question(dialogue_outcome outcome) {
  switch (outcome) {
    case dialogue_outcome::no_first_year:
      return "first year";
    case dialogue_outcome::no_last_year:
      return "last year";
    case dialogue_outcome::no_header_choice:
      return "header choice";
    case dialogue_outcome::accepted:
    case dialogue_outcome::read_error:
      break;
  }
  return nullptr;
}

dialogue_result ask_canon_span(std::FILE* in, std::FILE* out, canon_answers& answers) {
  dialogue_result result;
  // Asks until an answer is accepted; false when the input ended or failed.
  const auto ask = [&](const char* prompt, dialogue_outcome unanswered, auto accept) {
    for (;;) {
      say(out, prompt);
      answer_parser parser;
      switch (read_answer(in, parser, result.read_error)) {
        case answer_read::line:
          break;
        case answer_read::end_of_input:
          result.outcome = unanswered;
          return false;
        case answer_read::error:
          result.outcome = dialogue_outcome::read_error;
          return false;
      }
      if (accept(parser)) {
        return true;
      }
      say(out, refusal);
    }
  };
  const auto first_year = [&](const answer_parser& parser) {
    const bool accepted = in_canon_range(parser.year());
    if (accepted) {
      answers.first_year = static_cast<std::int16_t>(parser.year());
    }
    return accepted;
  };
  const auto last_year = [&](const answer_parser& parser) {
    // Needs the first year already stored: after 1990, 1989 is refused and 1990 accepted. An empty
    // line reads as 0, so it passes only when the first year is 0 or earlier.
    const bool accepted = in_canon_range(parser.year()) && parser.year() >= answers.first_year;
    if (accepted) {
      answers.last_year = static_cast<std::int16_t>(parser.year());
    }
    return accepted;
  };
  const auto header_choice = [&](const answer_parser& parser) {  // never refused
    answers.write_headers = parser.says_yes() ? 1 : 0;
    return true;
  };
  // The && stops at the first question left unanswered, so the outcome that question set is the
  // one returned.
  if (ask(first_year_prompt, dialogue_outcome::no_first_year, first_year) &&
      ask(last_year_prompt, dialogue_outcome::no_last_year, last_year) &&
      ask(header_prompt, dialogue_outcome::no_header_choice, header_choice)) {
    result.outcome = dialogue_outcome::accepted;
  }
  return result;
}

}  // namespace vantaris
