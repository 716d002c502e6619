#include "canon/run.hpp"

#include <cerrno>
#include <cstring>

#include "canon/canon_file.hpp"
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

int report(std::FILE* err, const char* what, const char* name, int error_number) {
  std::fprintf(err, "vantaris: %s%s: %s\n", what, name, std::strerror(error_number));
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
  const dialogue_outcome outcome = ask_canon_span(in, out, answers);
  if (outcome != dialogue_outcome::accepted) {
    screen.say("\n");
    std::fprintf(err, "vantaris: standard input ended before the %s was given\n",
                 unanswered_question(outcome));
    return 1;
  }

  canon_file solar_file("eclsolar.txt");
  canon_file lunar_file("ecllunar.txt");
  for (canon_file* file : {&solar_file, &lunar_file}) {
    if (!file->create()) {
      return report(err, "cannot create ", file->name(), file->error_number());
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

  for (canon_file* file : {&solar_file, &lunar_file}) {
    if (!file->close()) {
      screen.say("\n");  // the message goes below the progress display
      return report(err, "error writing ", file->name(), file->error_number());
    }
  }
  screen.say(done);
  if (screen.error_number() != 0) {
    return report(err, "error writing ", "standard output", screen.error_number());
  }
  return 0;
}

}  // namespace vantaris
