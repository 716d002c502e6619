#include "canon/run.hpp"

#include <cerrno>
#include <cstring>

#include "canon/canon_file.hpp"
#include "canon/diagnostics.hpp"
#include "canon/dialogue.hpp"
#include "canon/event_time.hpp"
#include "canon/records.hpp"
#include "lunar/syzygy.hpp"

#ifndef VANTARIS_VERSION
#define VANTARIS_VERSION "dev"
#endif

namespace vantaris {

namespace {

constexpr double lunation_epoch_year = 1900.0;  // year of lunation 0
constexpr double lunations_per_year = 12.3685;  // mean lunations in a year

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

// One line "vantaris: ..." on err, from one of diagnostic_formats, written at
// once. Returns the exit status of a failed run.
template <typename... Texts>
int report(std::FILE* err, const char* format, Texts... texts) {
  char line[256];
  std::snprintf(line, sizeof line, format, texts...);
  std::fprintf(err, "vantaris: %s\n", line);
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

double year_to_lunation(double year) { return (year - lunation_epoch_year) * lunations_per_year; }

lunation_span span_of_years(std::int16_t first_year, std::int16_t last_year) {
  const auto year_after = static_cast<std::int16_t>(last_year + 1);
  return {static_cast<std::int32_t>(year_to_lunation(first_year)),
          static_cast<std::int32_t>(year_to_lunation(year_after))};
}

int run_canon(std::FILE* in, std::FILE* out, std::FILE* err) {
  console screen(out);
  screen.say(banner);

  canon_answers answers;
  const dialogue_result dialogue = ask_canon_span(in, out, answers);
  if (dialogue.outcome != dialogue_outcome::accepted) {
    screen.say("\n");
    if (dialogue.outcome == dialogue_outcome::read_error) {
      return report(err, read_error_format, std::strerror(dialogue.read_error));
    }
    return report(err, input_ended_format, unanswered_question(dialogue.outcome));
  }

  canon_file solar_file("eclsolar.txt");
  canon_file lunar_file("ecllunar.txt");
  const auto both = {&solar_file, &lunar_file};
  for (canon_file* file : both) {
    if (!file->locate()) {
      return report(err, cannot_create_format, file->name(), file->error().message().c_str());
    }
  }
  if (solar_file.same_file_as(lunar_file)) {
    return report(err, same_file_format, solar_file.name(), lunar_file.name());
  }
  for (canon_file* file : both) {
    if (!file->create()) {
      return report(err, cannot_create_format, file->name(), file->error().message().c_str());
    }
  }

  const lunation_span span = span_of_years(answers.first_year, answers.last_year);
  if (answers.write_headers == 1) {
    write_canon_header(solar_file, solar_canon_header);
    write_canon_header(lunar_file, lunar_canon_header);
  }

  screen.say(calculating);
  progress_display progress(screen, 2 * (span.k_last - span.k_first + 1));
  syzygy_elements elements;
  event_time event;
  for (std::int32_t k = span.k_first; k < span.k_last; ++k) {
    for (const std::int16_t phase : {std::int16_t{0}, std::int16_t{2}}) {
      progress.step();
      compute_syzygy(k, phase, elements);
      if (elements.eclipse_possible == 0) {
        continue;
      }
      compute_event_time(k, phase, elements.jde, event);
      if (elements.phase == 0) {
        write_solar_record(solar_file, event, elements);
      } else {
        write_lunar_record(lunar_file, event, elements);
      }
    }
  }

  // Both files are closed, and each failure named, before either replaces
  // anything; a failed run leaves the earlier canon as it was.
  int status = 0;
  for (canon_file* file : both) {
    if (!file->close()) {
      if (status == 0) {
        screen.say("\n");  // the messages go below the progress display
      }
      status = report(err, write_error_format, file->name(), file->error().message().c_str());
    }
  }
  if (status != 0) {
    return status;
  }
  {
    // Solar then lunar, one right after the other, not parted by an interrupt.
    const host::interrupts_deferred together;
    for (canon_file* file : both) {
      if (!file->commit()) {
        screen.say("\n");
        return report(err, cannot_replace_format, file->name(), file->error().message().c_str());
      }
    }
  }
  screen.say(done);
  if (screen.error_number() != 0) {
    return report(err, write_error_format, "standard output", std::strerror(screen.error_number()));
  }
  return 0;
}

}  // namespace vantaris
