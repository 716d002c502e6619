#pragma once

#include <array>
#include <cstddef>
#include <cstdlib>
#include <memory>
#include <optional>
#include <system_error>

#include "files/canon_output.hpp"
#include "host/file_system.hpp"
#include "host/replacement.hpp"

namespace vantaris {

// One canon file on disk, written through a buffer: its name opened and its
// new file (host/replacement.hpp). An earlier regular file is replaced only
// by a complete new one, a device or FIFO is written in place, a directory
// is refused. Written in binary, so that the CR LF of the lines reaches the
// file unchanged on every host. The first failure is kept and reported, so
// that a lost canon is never taken for a finished one.
class canon_file final : public canon_sink {
 public:
  canon_file(host::file_system& files, const char* name) : files_(files), name_(name) {}

  // Opens the name; false when the canon cannot go there.
  bool open();
  bool same_file_as(const canon_file& other) const;
  // Whether an earlier regular file is at stake.
  bool replaces_earlier() const { return file_ && file_->replaces_earlier(); }

  // Makes the new file and its buffer.
  bool create();

  // Appends bytes; a failure is kept for flush().
  void write(const char* data, std::size_t size) override;

  // Writes out the buffer, and to the disk when durable. False when this or
  // any earlier write failed.
  bool flush(bool durable);
  // Keeps the complete file under its hidden name past its close.
  bool name_hidden();
  // Closes the complete file under its hidden name.
  bool seal();
  // Puts it in place, the earlier file kept aside; what could not be undone
  // is told in left.
  bool place(host::leftovers& left);
  // Whether this name now leads to the file of other's, in place: one name
  // for both on a file system that ignores case.
  bool now_same_file_as(const canon_file& other) const;
  void undo(host::leftovers& left);
  void commit(host::leftovers& left);
  void sync_directory();
  // Removes whatever new file is not in place.
  void discard(host::leftovers& left);

  const char* name() const { return name_; }
  // Why the first failing step failed.
  std::error_code error() const { return error_; }

 private:
  bool fail(std::error_code error);
  bool write_out(const char* data, std::size_t size);

  // A canon is about a megabyte: a buffer this size writes it in a few dozen
  // system calls instead of tens of thousands. It lives on the heap, not in
  // the frame; where it cannot be had, a small one in the object does.
  static constexpr std::size_t buffer_size = std::size_t{64} * 1024;

  host::file_system& files_;
  const char* name_;
  std::optional<host::replacement> file_;
  struct release {
    void operator()(char* buffer) const { std::free(buffer); }
  };
  std::unique_ptr<char, release> heap_buffer_;
  std::array<char, 512> small_buffer_{};
  char* buffer_ = nullptr;
  std::size_t capacity_ = 0;
  std::size_t used_ = 0;
  std::error_code error_;  // the first failure; clear while all is well
};

// disk_canon_output: "eclsolar.txt" and "ecllunar.txt" in the current
// directory, each a canon_file. Both are put in place, or neither: should the
// second fail, the first is put back. Interrupts wait while that happens, and
// flushing to the disk is paid for only where an earlier canon is replaced.
class disk_canon_output final : public canon_output {
 public:
  explicit disk_canon_output(host::file_system& files = host::native_file_system())
      : solar_(files, "eclsolar.txt"), lunar_(files, "ecllunar.txt") {}

  std::optional<canon_failure> begin() override;
  canon_sink& solar_file() override { return solar_; }
  canon_sink& lunar_file() override { return lunar_; }
  std::vector<canon_failure> finish() override;

 private:
  canon_file solar_;
  canon_file lunar_;
};

}  // namespace vantaris
