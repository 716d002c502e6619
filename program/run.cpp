#include "program/run.hpp"

#include <cerrno>
#include <cstring>
#include <string>

#include "canon/candidates.hpp"
#include "canon/records.hpp"
#include "files/canon_file.hpp"
#include "host/file_errors.hpp"
#include "program/diagnostics.hpp"
#include "program/dialogue.hpp"

#ifndef VANTARIS_VERSION
#define VANTARIS_VERSION "dev"
#endif

namespace vantaris {

namespace {

// The banner: name, method, version and an empty line.
constexpr const char* banner =
    "Vantaris.\nBased on J.Meeus formulae.\nVersion " VANTARIS_VERSION "\n\n";
constexpr const char* calculating = "Calculating canons...       ";
constexpr const char* done = "\b\b\b\b\b\b Done.\n";

// Console output that is visible at once: every write is flushed. The first
// failure is remembered, so that a run whose dialogue could not be shown does
// not pass for a success.
class console {
 public:
  explicit console(std::FILE* out) : out_(out) {}

  void say(const char* text) {
    std::fputs(text, out_);
    flush();
  }

  // Six backspaces, then the percentage right-aligned in five characters.
  void show_progress(std::int32_t per_mille) {
    std::fprintf(out_, "\b\b\b\b\b\b%5.1f%%", per_mille / 10.0);
    flush();
  }

  void flush() {
    errno = 0;
    if ((std::fflush(out_) != 0 || std::ferror(out_) != 0) && error_ == 0) {
      error_ = errno != 0 ? errno : EIO;
    }
  }

  int error_number() const { return error_; }

 private:
  std::FILE* out_;
  int error_ = 0;
};

// The system's text for a reason: strerror's, which needs no memory, for
// the C library's error numbers, and the file primitives' own.
const char* reason_text(const std::error_code& reason, std::string& storage) {
  if (!reason) {
    return "";  // a failure without one (the same file under two names)
  }
  if (reason.category() == std::generic_category()) {
    return std::strerror(reason.value());
  }
  if (reason.category() == host::file_category()) {
    return host::file_error_text(reason.value());
  }
  storage = reason.message();
  return storage.c_str();
}

// The message of a canon file's failure.
int report(std::FILE* err, const canon_failure& failure) {
  std::string storage;
  const char* reason = reason_text(failure.reason, storage);
  const char* name = failure.name;
  switch (failure.failed) {
    case canon_failure::step::create:
      return failure.earlier_kept ? report(err, cannot_create_kept_message, name, reason)
                                  : report(err, cannot_create_message, name, reason);
    case canon_failure::step::same_file:
      return report(err, same_file_message, name, failure.other);
    case canon_failure::step::write:
      return report(err, write_error_message, name, reason);
    case canon_failure::step::replace:
      return failure.earlier_kept ? report(err, cannot_replace_kept_message, name, reason)
                                  : report(err, cannot_replace_message, name, reason);
    case canon_failure::step::not_put_back:
      return report(err, not_put_back_message, name, reason, failure.path);
    case canon_failure::step::other_not_put_back:
      return report(err, other_not_put_back_message, name, reason, failure.path);
    case canon_failure::step::new_left:
      return report(err, new_left_message, name, reason);
    case canon_failure::step::hidden_left:
      return report(err, hidden_left_message, failure.path, reason);
    case canon_failure::step::twin_left:
      return report(err, twin_left_message, failure.path, name, reason);
    case canon_failure::step::backup_left:
      return report(err, backup_left_message, name, failure.path, reason);
    case canon_failure::step::more_left:
      return report(err, more_left_message);
  }
  return 1;
}

// The progress display: per mille of the syzygies begun, shown only when it changes.
class progress_display {
 public:
  progress_display(console& screen, std::int32_t total) : screen_(screen), total_(total) {}

  void step() {
    const std::int32_t per_mille = (count_ * 1000) / total_;  // [0, 999]
    ++count_;
    if (static_cast<std::int16_t>(per_mille) != shown_) {
      shown_ = static_cast<std::int16_t>(per_mille);
      screen_.show_progress(per_mille);
    }
  }

 private:
  console& screen_;
  std::int32_t total_;      // 2 (k_last - k_first + 1): two more than are examined
  std::int32_t count_ = 0;  // syzygies begun
  std::int16_t shown_ = -1;
};

}  // namespace

int run_canon(std::FILE* in, std::FILE* out, std::FILE* err, canon_output& output) {
  console screen(out);
  screen.say(banner);

  canon_answers answers;
  const dialogue_result dialogue = ask_canon_span(in, out, answers);
  if (dialogue.outcome != dialogue_outcome::accepted) {
    screen.say("\n");
    if (dialogue.outcome == dialogue_outcome::read_error) {
      return report(err, read_error_message, std::strerror(dialogue.read_error));
    }
    return report(err, input_ended_message, unanswered_question(dialogue.outcome));
  }

  if (const std::optional<canon_failure> failure = output.begin()) {
    return report(err, *failure);
  }
  canon_sink& solar_file = output.solar_file();
  canon_sink& lunar_file = output.lunar_file();

  const lunation_span span = span_of_years(answers.first_year, answers.last_year);
  if (answers.write_headers == 1) {
    write_canon_header(solar_file, solar_canon_header);
    write_canon_header(lunar_file, lunar_canon_header);
  }

  screen.say(calculating);
  progress_display progress(screen, 2 * (span.k_last - span.k_first + 1));
  walk_candidates(
      span, [&] { progress.step(); },
      [&](const syzygy_elements& elements, const event_time& event) {
        if (elements.phase == 0) {
          write_solar_record(solar_file, event, elements);
        } else {
          write_lunar_record(lunar_file, event, elements);
        }
      });

  // A failed run leaves the earlier canon as it was; each failure is named.
  const std::vector<canon_failure> failures = output.finish();
  if (!failures.empty()) {
    screen.say("\n");  // the messages go below the progress display
    for (const canon_failure& failure : failures) {
      report(err, failure);
    }
    return 1;
  }
  screen.say(done);
  if (screen.error_number() != 0) {
    return report(err, write_error_message, "standard output",
                  std::strerror(screen.error_number()));
  }
  return 0;
}

int run_canon(std::FILE* in, std::FILE* out, std::FILE* err) {
  disk_canon_output files;
  return run_canon(in, out, err, files);
}

}  // namespace vantaris
