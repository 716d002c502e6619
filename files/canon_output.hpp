#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "host/failure.hpp"
#include "lunar/syzygy.hpp"
#include "timescale/event_time.hpp"

namespace vantaris {

// Where the canon's lines go. The run writes through these two interfaces
// only, so that the same run fills the files on disk (disk_canon_output,
// canon_file.hpp) or two strings in memory (memory_canon_output, for tests and
// benchmarks).

// canon_sink: one canon file as the record writers see it.
class canon_sink {
 public:
  // Appends bytes; a failure is kept and reported when the file is finished.
  virtual void write(const char* data, std::size_t size) = 0;

 protected:
  canon_sink() = default;
  ~canon_sink() = default;
  canon_sink(const canon_sink&) = default;
  canon_sink& operator=(const canon_sink&) = default;
};

// write_canon_header: a header text and its line end.
void write_canon_header(canon_sink& file, const char* header);

// write_solar_record, write_lunar_record: the line of a candidate new or full
// moon (eclipse_possible set) when it gives an eclipse, written whole; nothing
// when it gives none.
void write_solar_record(canon_sink& solar_file, const event_time& event,
                        const syzygy_elements& elements);
void write_lunar_record(canon_sink& lunar_file, const event_time& event,
                        const syzygy_elements& elements);

// What went wrong with a canon file, or what a failure left behind: each is
// one line of the run's report.
using canon_failure = host::failure;

// canon_output: the two canon files of a run.
class canon_output {
 public:
  virtual ~canon_output() = default;

  // Readies both files for a new canon. A failure leaves everything as it was.
  virtual std::optional<canon_failure> begin() = 0;

  virtual canon_sink& solar_file() = 0;
  virtual canon_sink& lunar_file() = 0;

  // Completes both files and puts them in place of any earlier canon, both
  // or neither. Empty when that is done and nothing is left behind; else one
  // failure for each file that could not be written, or the replacement that
  // failed, then one for each thing that could not be undone or removed.
  virtual std::vector<canon_failure> finish() = 0;

 protected:
  canon_output() = default;
  canon_output(const canon_output&) = default;
  canon_output& operator=(const canon_output&) = default;
};

// memory_canon_output: both files as strings, which never fail.
class memory_canon_output final : public canon_output {
 public:
  // One file's bytes.
  class text_sink final : public canon_sink {
   public:
    void write(const char* data, std::size_t size) override { text.append(data, size); }
    std::string text;
  };

  std::optional<canon_failure> begin() override;
  canon_sink& solar_file() override { return solar; }
  canon_sink& lunar_file() override { return lunar; }
  std::vector<canon_failure> finish() override { return {}; }

  text_sink solar;
  text_sink lunar;
};

}  // namespace vantaris
