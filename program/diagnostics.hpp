#pragma once

#include <concepts>
#include <cstddef>
#include <cstdio>

namespace vantaris {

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
inline constexpr diagnostic<2> cannot_replace_message =
    "cannot replace %s: %s; the earlier canon is kept";
// The second file could not be put in place, nor the first put back as it was.
inline constexpr diagnostic<5> cannot_put_back_message =
    "cannot replace %s: %s, nor put the earlier %s back: %s; it is kept as %s";
inline constexpr diagnostic<4> cannot_remove_new_message =
    "cannot replace %s: %s, nor remove the new %s: %s";
inline constexpr diagnostic<0> out_of_memory_message = "out of memory";
inline constexpr diagnostic<1> internal_error_message = "internal error: %s";

inline constexpr const char* diagnostic_formats[] = {
    input_ended_message.format(),     read_error_message.format(),
    cannot_create_message.format(),   same_file_message.format(),
    write_error_message.format(),     cannot_replace_message.format(),
    cannot_put_back_message.format(), cannot_remove_new_message.format(),
    out_of_memory_message.format(),   internal_error_message.format(),
};

// report: one line "vantaris: ..." on err, written at once, with no memory
// allocated (it reports running out of it). Returns 1, the exit status of a
// failed run.
template <std::size_t N, typename... Texts>
requires(sizeof...(Texts) == N && (std::convertible_to<Texts, const char*> &&
                                   ...)) int report(std::FILE* err, diagnostic<N> message,
                                                    Texts... texts) {
  char line[512];
  if constexpr (N == 0) {
    std::snprintf(line, sizeof line, "%s", message.format());
  } else {
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"  // checked by diagnostic<N> instead
#endif
    std::snprintf(line, sizeof line, message.format(), static_cast<const char*>(texts)...);
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif
  }
  std::fprintf(err, "vantaris: %s\n", line);
  std::fflush(err);
  return 1;
}

}  // namespace vantaris
