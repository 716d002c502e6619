#pragma once

#include <array>
#include <cstddef>
#include <cstdlib>
#include <memory>
#include <system_error>

#include "canon/canon_output.hpp"
#include "host/files.hpp"

namespace vantaris {

// One canon file on disk, written through a buffer into a host::target_file:
// an earlier regular file is replaced only by a complete new one, a device or
// FIFO is written in place, a directory is refused (host/files.hpp tells how).
// Written in binary, so that the CR LF of the lines reaches the file
// unchanged on every host. The first failure is kept and reported, so that a
// lost canon is never taken for a finished one.
class canon_file final : public canon_sink {
 public:
  explicit canon_file(const char* name) : name_(name) {}

  // Opens the name; false when the canon cannot go there.
  bool open();
  bool same_file_as(const canon_file& other) const { return target_.same_file_as(other.target_); }
  // Whether an earlier regular file is at stake.
  bool replaces_earlier() const { return target_.what() == host::target_file::kind::regular; }

  // Makes the new file and its buffer.
  bool create();

  // Appends bytes; a failure is kept for flush().
  void write(const char* data, std::size_t size) override;

  // Writes out the buffer, and to the disk when durable. False when this or
  // any earlier write failed.
  bool flush(bool durable);

  // The file, written and closed, ready to be put in place.
  host::target_file& target() { return target_; }

  // Fails the file with why the last host step failed; returns false.
  bool fail(std::error_code error);

  const char* name() const { return name_; }
  // Why the first failing step failed.
  std::error_code error() const { return error_; }

 private:
  bool write_out(const char* data, std::size_t size);

  // A canon is about a megabyte: a buffer this size writes it in a few dozen
  // system calls instead of tens of thousands. It lives on the heap, not in
  // the frame; where it cannot be had, a small one in the object does.
  static constexpr std::size_t buffer_size = std::size_t{64} * 1024;

  const char* name_;
  host::target_file target_;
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
  std::optional<canon_failure> begin() override;
  canon_sink& solar_file() override { return solar_; }
  canon_sink& lunar_file() override { return lunar_; }
  std::vector<canon_failure> finish() override;

 private:
  canon_file solar_{"eclsolar.txt"};
  canon_file lunar_{"ecllunar.txt"};
};

}  // namespace vantaris
