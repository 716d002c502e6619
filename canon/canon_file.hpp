#pragma once

#include <cstddef>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <system_error>

#include "canon/canon_output.hpp"
#include "host/process.hpp"

namespace vantaris {

// One canon file. An earlier canon is replaced only by a complete new one:
// the lines go to a new hidden file beside the final one, created exclusively
// (".eclsolar.txt.XXXXXX"), which is renamed over it by commit() once the whole
// run has succeeded; on any failure, or when the run is interrupted, the
// temporary is removed and the earlier file stays as it was.
//
// A name that is a symbolic link is followed to its final target, which is
// replaced; the link stays a link. A name that is neither a regular file nor a
// directory (a character device such as /dev/null, a FIFO) is written in place.
// The file is written in binary mode, so that the CR LF of the lines reaches it
// unchanged on every host. The first failure is kept and reported, so that a
// lost canon is never taken for a finished one.
class canon_file final : public canon_sink {
 public:
  explicit canon_file(const char* name) : name_(name) {}
  canon_file(const canon_file&) = delete;
  canon_file& operator=(const canon_file&) = delete;
  ~canon_file();  // discards what was not committed

  // Finds where the canon goes. False when it cannot go there (a directory,
  // a loop of links, an existing file that may not be written).
  bool locate();

  // True when both names, located, lead to one file: the same existing
  // regular file, or the same name not created yet.
  bool same_file_as(const canon_file& other) const;

  // Creates the temporary (or opens a special file in place). A replaced
  // file's permission bits pass to its successor; a new file gets those of a
  // plain create.
  bool create();

  // Appends bytes; a failure is kept for close().
  void write(const char* data, std::size_t size) override;

  // Flushes and closes. False when this or any earlier write failed.
  bool close();

  // Renames the closed temporary over the final file. False on failure.
  bool commit();

  // Closes the file and removes the temporary, if they are still there.
  void discard();

  const char* name() const { return name_; }
  // Why the last step failed.
  std::error_code error() const { return error_; }

 private:
  void fail(std::error_code error);
  void fail_errno();

  // A canon is about a megabyte: a buffer this size writes it in a few dozen
  // system calls instead of hundreds. It lives on the heap, not in the frame.
  static constexpr std::size_t buffer_size = std::size_t{64} * 1024;

  const char* name_;
  std::filesystem::path target_;  // the final file, links followed
  bool in_place_ = false;         // a special file, written directly
  // The permission bits of the regular file that is replaced; none for a new file.
  std::optional<std::filesystem::perms> permissions_;
  std::filesystem::path temporary_;  // the temporary's path; empty when none
  std::optional<host::removal_on_interrupt> removal_;
  std::FILE* file_ = nullptr;
  std::unique_ptr<char[]> buffer_;
  std::error_code error_;  // the first failure; clear while all is well
};

// disk_canon_output: "eclsolar.txt" and "ecllunar.txt" in the current
// directory, each a canon_file; both are replaced, solar then lunar, only when
// both were written whole, and not parted by an interrupt.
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
