#pragma once

#include <array>
#include <concepts>
#include <cstddef>
#include <cstdio>

namespace vantaris {

namespace detail {

// A line gathered in a fixed buffer and written when it is full or done, so
// that a message is one write as a rule and never cut.
class line_buffer {
 public:
  explicit line_buffer(std::FILE* out) : out_(out) {}
  void append(char c) {
    if (used_ == text_.size()) {
      write_out();
    }
    text_[used_++] = c;
  }
  void append(const char* text) {
    for (; *text != '\0'; ++text) {
      append(*text);
    }
  }
  void write_out() {
    std::fwrite(text_.data(), 1, used_, out_);
    std::fflush(out_);
    used_ = 0;
  }

 private:
  std::FILE* out_;
  std::array<char, 1024> text_{};
  std::size_t used_ = 0;
};

}  // namespace detail

// diagnostic<N>: a line the program writes to standard error, as the printf
// format of what follows "vantaris: ", with exactly N conversions, each "%s".
// Checked when the program is compiled: a format with another count, or
// another conversion, does not compile, and report() takes exactly N texts.
template <std::size_t N>
class diagnostic {
 public:
  // NOLINTNEXTLINE(google-explicit-constructor): a format literal is a diagnostic
  consteval diagnostic(const char* format) : format_(format) {
    std::size_t conversions = 0;
    for (const char* c = format; *c != '\0'; ++c) {
      if (*c == '%') {
        if (c[1] != 's') {
          throw "a diagnostic's only conversion is %s";  // not a constant: does not compile
        }
        ++conversions;
      }
    }
    if (conversions != N) {
      throw "a diagnostic's format has another number of %s than its texts";
    }
  }
  constexpr const char* format() const { return format_; }

 private:
  const char* format_;
};

// Every message. A %s stands for a canon file's name, the question left
// unanswered ("first year", "last year", "header choice"), "standard
// output", the name of a hidden file, or the system's reason.
inline constexpr diagnostic<1> input_ended_message = "standard input ended before the %s was given";
inline constexpr diagnostic<1> read_error_message = "error reading standard input: %s";
inline constexpr diagnostic<2> cannot_create_message = "cannot create %s: %s";
inline constexpr diagnostic<2> same_file_message = "%s and %s are the same file";
inline constexpr diagnostic<2> write_error_message = "error writing %s: %s";
inline constexpr diagnostic<2> cannot_replace_message = "cannot replace %s: %s";
// The same two when nothing of the earlier canon was moved or lost.
inline constexpr diagnostic<2> cannot_create_kept_message =
    "cannot create %s: %s; the earlier canon is kept";
inline constexpr diagnostic<2> cannot_replace_kept_message =
    "cannot replace %s: %s; the earlier canon is kept";
// What a failure could not undo, or a run could not remove, each after the
// failure or on its own.
inline constexpr diagnostic<3> not_put_back_message =
    "cannot put the earlier %s back: %s; it is kept as %s";
inline constexpr diagnostic<3> other_not_put_back_message =
    "cannot put back the file that took the place of %s: %s; it is at %s";
inline constexpr diagnostic<2> new_left_message = "cannot remove the new %s: %s";
inline constexpr diagnostic<2> hidden_left_message = "cannot remove %s: %s";
inline constexpr diagnostic<3> twin_left_message =
    "cannot remove %s, a second name of the new %s: %s";
inline constexpr diagnostic<3> backup_left_message = "cannot remove the earlier %s, kept as %s: %s";
inline constexpr diagnostic<0> more_left_message = "more was left behind than the lines above name";
inline constexpr diagnostic<0> out_of_memory_message = "out of memory";
inline constexpr diagnostic<1> internal_error_message = "internal error: %s";

inline constexpr const char* diagnostic_formats[] = {
    input_ended_message.format(),        read_error_message.format(),
    cannot_create_message.format(),      same_file_message.format(),
    write_error_message.format(),        cannot_replace_message.format(),
    cannot_create_kept_message.format(), cannot_replace_kept_message.format(),
    not_put_back_message.format(),       other_not_put_back_message.format(),
    new_left_message.format(),           hidden_left_message.format(),
    twin_left_message.format(),          backup_left_message.format(),
    more_left_message.format(),          out_of_memory_message.format(),
    internal_error_message.format(),
};

// report: one line "vantaris: ..." on err, written at once and whole, however
// long its texts, with no memory allocated (it reports running out of it).
// Returns 1, the exit status of a failed run.
template <std::size_t N, typename... Texts>
requires(sizeof...(Texts) == N && (std::convertible_to<Texts, const char*> &&
                                   ...)) int report(std::FILE* err, diagnostic<N> message,
                                                    Texts... texts) {
  const std::array<const char*, N + 1> pieces{static_cast<const char*>(texts)..., nullptr};
  detail::line_buffer line(err);
  line.append("vantaris: ");
  std::size_t next = 0;
  for (const char* c = message.format(); *c != '\0'; ++c) {
    if (*c == '%') {
      line.append(pieces[next++]);
      ++c;  // the 's'
    } else {
      line.append(*c);
    }
  }
  line.append('\n');
  line.write_out();
  return 1;
}

}  // namespace vantaris
