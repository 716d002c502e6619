#pragma once

#include <cstddef>
#include <cstdio>

namespace vantaris {

// One canon file, written in binary mode so that the CR LF the lines carry
// reaches the disk unchanged on every host. The first failure of a write is
// remembered and reported when the file is closed, so that a lost canon is
// never taken for a finished one.
class canon_file {
 public:
  explicit canon_file(const char* name) : name_(name) {}
  canon_file(const canon_file&) = delete;
  canon_file& operator=(const canon_file&) = delete;
  ~canon_file();

  // Creates the file, or empties it when it exists. False on failure, with
  // error_number() telling why.
  bool create();

  // Appends bytes; a failure is kept for close().
  void write(const char* data, std::size_t size);

  // Flushes and closes. False when this or any earlier write failed.
  bool close();

  const char* name() const { return name_; }
  int error_number() const { return error_; }

 private:
  void fail(int error);

  // A canon is about a megabyte: a buffer this size writes it in a few dozen
  // system calls instead of hundreds.
  static constexpr std::size_t buffer_size = std::size_t{64} * 1024;

  const char* name_;
  std::FILE* file_ = nullptr;
  int error_ = 0;             // errno of the first failure, 0 while all is well
  char buffer_[buffer_size];  // the stream's buffer while the file is open
};

}  // namespace vantaris
