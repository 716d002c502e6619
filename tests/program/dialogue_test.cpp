/*
 * Tests the console dialogue at two levels. Single lines go character by character into
 * answer_parser through parse(), and whole conversations go through ask_canon_span on in-memory
 * streams, with converse() capturing the text written. Read failures need a stream that fails on
 * cue, so the last test builds one from scripted pieces with fopencookie. Conversations are judged
 * by their outcome, their exact transcript and the answers left behind.
 */
#include "program/dialogue.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "support/console_texts.hpp"

namespace vantaris {
namespace {

// Feeds the whole line, even past the character that ends the number, so the parser itself must
// ignore what follows: "12 34" has to stay 12.
answer_parser parse(std::string_view line) {
  answer_parser parser;
  for (const char c : line) {
    parser.take(c);
  }
  return parser;
}

struct year_case {
  std::string_view line;
  std::int32_t year;
};

// Only spaces and tabs may come before the sign; a carriage return or vertical tab there leaves
// the year at 0. Large values stop at 10000 either way, outside the accepted years, whereas 65636
// cut to 16 bits would be 65636 - 65536 = 100 and pass for a valid year.
const year_case year_cases[] = {
    {"1999", 1999},
    {"", 0},
    {"abc", 0},
    {"  -500", -500},
    {"\t-500", -500},
    {" \t 42", 42},
    {"+4000", 4000},
    {"1999abc", 1999},
    {"12 34", 12},
    {"4000.9", 4000},
    {"-", 0},
    {"+", 0},
    {"+-5", 0},
    {"- 5", 0},
    {"0004000", 4000},
    {"-02000", -2000},
    {"1999\r", 1999},
    {"\r1999", 0},
    {"\v1999", 0},
    {"\n", 0},
    {std::string_view("19\0"
                      "99",
                      5),
     19},
    // Beyond the 16-bit range: never reduced to an accepted year.
    {"65636", 10000},
    {"-65536", -10000},
    {"123456789012345678901234567890", 10000},
    {"4001", 4001},
    {"-2001", -2001},
    {"10000", 10000},
    {"-10000", -10000},
};

TEST(AnswerParser, ReadsAYear) {
  for (const auto& c : year_cases) {
    SCOPED_TRACE(testing::Message() << "answer \"" << c.line << "\"");
    EXPECT_EQ(parse(c.line).year(), c.year);
  }
}

TEST(AnswerParser, HeaderChoiceIsTheFirstCharacter) {
  for (const auto* yes : {"yes", "Y", "y", "y\r", "Yn"}) {
    EXPECT_TRUE(parse(yes).says_yes()) << yes;
  }
  // Blanks are not skipped here, unlike before a year, so " y" counts as no.
  for (const auto* no : {"n", "", " y", "Ja", "N", "\ty", "1"}) {
    EXPECT_FALSE(parse(no).says_yes()) << no;
  }
}

// Runs the dialogue over an input text; returns what it wrote.
std::string converse(const std::string& input, canon_answers& answers, dialogue_outcome& outcome) {
  // fmemopen takes a non-const buffer, but mode "r" only reads it.
  std::FILE* in = fmemopen(const_cast<char*>(input.data()), input.size(), "r");
  if (input.empty()) {
    in = std::fopen("/dev/null", "r");
  }
  char* written = nullptr;
  std::size_t size = 0;
  std::FILE* out = open_memstream(&written, &size);
  outcome = ask_canon_span(in, out, answers).outcome;
  // open_memstream brings written and size up to date only on a flush or close, so out is closed
  // before the text is copied. The buffer belongs to the caller, hence the free.
  std::fclose(out);
  std::fclose(in);
  std::string text(written, size);
  std::free(written);
  return text;
}

constexpr std::string_view first = test::first_year_prompt;
constexpr std::string_view last = test::last_year_prompt;
constexpr std::string_view headers = test::header_prompt;
constexpr std::string_view refused = test::refusal;

struct dialogue_case {
  const char* what;
  std::string input;
  dialogue_outcome outcome;
  std::string transcript;
  // Compared even when the input ends early: answers accepted before that stay set.
  canon_answers answers;
};

std::string cat(std::initializer_list<std::string_view> pieces) {
  std::string s;
  for (const auto p : pieces) {
    s += p;
  }
  return s;
}

// A refusal repeats only the question it belongs to. In "5\n\n7\nY" the empty line reads as 0,
// which is before 5, so the last year is asked again and 7 is taken.
const dialogue_case dialogue_cases[] = {
    {"plain answers",
     "1999\n2001\ny\n",
     dialogue_outcome::accepted,
     cat({first, last, headers}),
     {1999, 2001, 1}},
    {"bounds accepted, beyond them refused",
     "-2001\n-2000\n4001\n4000\nn\n",
     dialogue_outcome::accepted,
     cat({first, refused, first, last, refused, last, headers}),
     {-2000, 4000, 0}},
    {"last year before the first asks only the last again",
     "2000\n1999\n2000\n\n",
     dialogue_outcome::accepted,
     cat({first, last, refused, last, headers}),
     {2000, 2000, 0}},
    {"empty answers read as year 0",
     "\n\n\n",
     dialogue_outcome::accepted,
     cat({first, last, headers}),
     {0, 0, 0}},
    {"empty last year refused after a positive first year",
     "5\n\n7\nY",
     dialogue_outcome::accepted,
     cat({first, last, refused, last, headers}),
     {5, 7, 1}},
    {"16-bit wrap is refused",
     "65636\n100\n100\ny\n",
     dialogue_outcome::accepted,
     cat({first, refused, first, last, headers}),
     {100, 100, 1}},
    {"CR LF line ends",
     "1999\r\n2001\r\ny\r\n",
     dialogue_outcome::accepted,
     cat({first, last, headers}),
     {1999, 2001, 1}},
    {"a last line without a line end counts",
     "1999\n2001\ny",
     dialogue_outcome::accepted,
     cat({first, last, headers}),
     {1999, 2001, 1}},
    {"no input at all", "", dialogue_outcome::no_first_year, cat({first}), {}},
    {"refused answers, then the end",
     "5000\n-3000\n",
     dialogue_outcome::no_first_year,
     cat({first, refused, first, refused, first}),
     {}},
    {"end at the last year",
     "1999\n",
     dialogue_outcome::no_last_year,
     cat({first, last}),
     {1999, 0, 0}},
    {"end at the header choice",
     "1999\n2000\n",
     dialogue_outcome::no_header_choice,
     cat({first, last, headers}),
     {1999, 2000, 0}},
};

TEST(AskCanonSpan, Transcripts) {
  for (const auto& c : dialogue_cases) {
    SCOPED_TRACE(c.what);
    canon_answers answers;
    dialogue_outcome outcome{};
    EXPECT_EQ(converse(c.input, answers, outcome), c.transcript);
    EXPECT_EQ(outcome, c.outcome);
    EXPECT_EQ(answers.first_year, c.answers.first_year);
    EXPECT_EQ(answers.last_year, c.answers.last_year);
    EXPECT_EQ(answers.write_headers, c.answers.write_headers);
  }
}

TEST(AskCanonSpan, AVeryLongLineIsOneAnswer) {
  // 1 MiB of digits after a valid year: the whole line is one (refused) answer,
  // and nothing of it reaches the next question.
  const std::string input = std::string(1 << 20, '7') + "\n1999\n2001\nn\n";
  canon_answers answers;
  dialogue_outcome outcome{};
  // A reader that cut the line at a buffer's end would print more than one refusal.
  EXPECT_EQ(converse(input, answers, outcome), cat({first, refused, first, last, headers}));
  EXPECT_EQ(outcome, dialogue_outcome::accepted);
  EXPECT_EQ(answers.first_year, 1999);
}

TEST(AskCanonSpan, NamesWhatWasLeftUnanswered) {
  EXPECT_STREQ(unanswered_question(dialogue_outcome::no_first_year), "first year");
  EXPECT_STREQ(unanswered_question(dialogue_outcome::no_last_year), "last year");
  EXPECT_STREQ(unanswered_question(dialogue_outcome::no_header_choice), "header choice");
  EXPECT_EQ(unanswered_question(dialogue_outcome::accepted), nullptr);
}

// An input that arrives piece by piece: each read gets the next piece's text,
// or fails with its error; after the last piece the input ends.
struct input_piece {
  std::string text;
  // Non-zero makes the read fail with this errno, and text is then ignored.
  int error = 0;
};

struct scripted_input {
  std::vector<input_piece> pieces;
  std::size_t next = 0;
};

// Keeps to the fopencookie contract: a positive count for data, 0 for the end, -1 with errno set
// for an error. A piece must fit in size, because its remainder would not be given again, and an
// empty one without an error would look like the end of input.
ssize_t read_next_piece(void* cookie, char* buffer, std::size_t size) {
  auto& input = *static_cast<scripted_input*>(cookie);
  if (input.next == input.pieces.size()) {
    return 0;
  }
  // Advancing before the error check makes each error happen once, so a retried read gets the next
  // piece.
  const input_piece& piece = input.pieces[input.next++];
  if (piece.error != 0) {
    errno = piece.error;
    return -1;
  }
  const std::size_t n = piece.text.copy(buffer, size);
  return static_cast<ssize_t>(n);
}

// A read error ends the dialogue as an error, never as the end of input or as
// an answer; an interrupted read and one that would block are tried again.
TEST(AskCanonSpan, ReadErrors) {
  struct read_case {
    const char* what;
    std::vector<input_piece> pieces;
    dialogue_outcome outcome;
    int read_error;
    std::string transcript;
    canon_answers answers;
  };
  // In the first row neither 19 nor 1999 may be taken as the year, though more text would follow
  // the error. In the interrupted one the "20" already read must survive the retry and join "01"
  // to make 2001.
  const read_case cases[] = {
      {"an error in the middle of an answer",
       {{"19"}, {"", EIO}, {"99\n2001\ny\n"}},
       dialogue_outcome::read_error,
       EIO,
       cat({first}),
       {}},
      {"an error at the last year",
       {{"1999\n"}, {"", EISDIR}},
       dialogue_outcome::read_error,
       EISDIR,
       cat({first, last}),
       {1999, 0, 0}},
      {"an interrupted read",
       {{"", EINTR}, {"1999\n20"}, {"", EINTR}, {"01\ny\n"}},
       dialogue_outcome::accepted,
       0,
       cat({first, last, headers}),
       {1999, 2001, 1}},
      {"no input yet",
       {{"", EAGAIN}, {"1999\n2001\n"}, {"", EWOULDBLOCK}, {"y\n"}},
       dialogue_outcome::accepted,
       0,
       cat({first, last, headers}),
       {1999, 2001, 1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Copied so that the script starts at its first piece. The stream keeps a pointer to it, so it
    // must outlive in.
    scripted_input input{c.pieces};
    std::FILE* in = fopencookie(&input, "r", {read_next_piece, nullptr, nullptr, nullptr});
    char* written = nullptr;
    std::size_t size = 0;
    std::FILE* out = open_memstream(&written, &size);
    canon_answers answers;
    // Called directly because converse() hands back only the outcome and drops read_error.
    const dialogue_result result = ask_canon_span(in, out, answers);
    std::fclose(out);
    std::fclose(in);
    EXPECT_EQ(std::string(written, size), c.transcript);
    std::free(written);
    EXPECT_EQ(result.outcome, c.outcome);
    EXPECT_EQ(result.read_error, c.read_error);
    EXPECT_EQ(answers.first_year, c.answers.first_year);
    EXPECT_EQ(answers.last_year, c.answers.last_year);
    EXPECT_EQ(answers.write_headers, c.answers.write_headers);
  }
}

}  // namespace
}  // namespace vantaris
