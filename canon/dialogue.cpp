/*
 * Asks on out for a first year, a last year and file headers, and reads one line of in for each.
 * Every line goes character by character through a fresh answer_parser, so none is stored and its
 * length has no limit. A refused year is asked for again; the header question is put once. Input
 * that ends before an answer begins stops the dialogue with the outcome for that question.
 */
#include "canon/dialogue.hpp"

namespace vantaris {

namespace {

// Beyond any accepted year in either sign; digits past it do not count.
constexpr std::int32_t magnitude_cap = 10000;

constexpr const char* first_year_prompt = "First year [-2000 - +4000]? ";
constexpr const char* last_year_prompt = "Last year [-2000 - +4000]? ";
constexpr const char* header_prompt = "Write file headers [Y/N]? ";
constexpr const char* refusal = "Incorrect value.\n";

// The prompts end without a newline, so the flush is what shows them before the read waits.
void say(std::FILE* out, const char* text) {
  std::fputs(text, out);
  std::fflush(out);
}

// Feeds one line of in to the parser, its line end not included. False when
// the input ended before any character of the line.
bool read_answer(std::FILE* in, answer_parser& parser) {
  int c = std::getc(in);
  if (c == EOF) {
    return false;
  }
  // An empty line, or a last one without its line end, still counts as an answer.
  while (c != EOF && c != '\n') {
    parser.take(static_cast<char>(c));
    c = std::getc(in);
  }
  return true;
}

bool in_canon_range(std::int32_t year) { return year >= earliest_year && year <= latest_year; }

}  // namespace

void answer_parser::take(char c) {
  // Tested before blanks are skipped: "yellow" is a yes, " yes" is not.
  if (first_character_) {
    first_character_ = false;
    says_yes_ = c == 'y' || c == 'Y';
  }
  switch (stage_) {
    case stage::leading_blanks:
      if (c == ' ' || c == '\t') {
        return;
      }
      stage_ = stage::digits;
      // One sign is taken; in "+-5" the minus ends the number with magnitude 0.
      if (c == '+' || c == '-') {
        negative_ = c == '-';
        return;
      }
      [[fallthrough]];
    case stage::digits:
      if (c >= '0' && c <= '9') {
        // Capping at each digit prevents overflow: 12345 becomes 10000, and further digits leave
        // it there.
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
      break;
  }
  return nullptr;
}

dialogue_outcome ask_canon_span(std::FILE* in, std::FILE* out, canon_answers& answers) {
  for (;;) {
    say(out, first_year_prompt);
    answer_parser parser;
    if (!read_answer(in, parser)) {
      return dialogue_outcome::no_first_year;
    }
    if (in_canon_range(parser.year())) {
      answers.first_year = static_cast<std::int16_t>(parser.year());
      break;
    }
    say(out, refusal);
  }
  for (;;) {
    say(out, last_year_prompt);
    answer_parser parser;
    if (!read_answer(in, parser)) {
      return dialogue_outcome::no_last_year;
    }
    if (in_canon_range(parser.year()) && parser.year() >= answers.first_year) {
      answers.last_year = static_cast<std::int16_t>(parser.year());
      break;
    }
    say(out, refusal);
  }
  say(out, header_prompt);
  answer_parser parser;
  if (!read_answer(in, parser)) {
    return dialogue_outcome::no_header_choice;
  }
  answers.write_headers = parser.says_yes() ? 1 : 0;
  return dialogue_outcome::accepted;
}

}  // namespace vantaris
