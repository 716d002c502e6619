#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <system_error>

#include "host/file_errors.hpp"

// The file primitives the replacement (replacement.hpp) is built from, one
// implementation per host (posix.cpp, windows.cpp). Each does one thing and
// returns why it failed; none decides what that means for the canon. Tests
// put a file_system of their own between the two, to fail any call.
namespace vantaris::host {

// An open file or directory: a descriptor on POSIX, a HANDLE on Windows.
#if defined(_WIN32)
using native_handle = void*;
inline constexpr native_handle no_handle = nullptr;  // INVALID_HANDLE_VALUE is never kept
#else
using native_handle = int;
inline constexpr native_handle no_handle = -1;
#endif

// A name within a directory, as the host's calls take it.
using file_name = std::filesystem::path::string_type;

// Device and inode on POSIX, volume serial number and file index on Windows.
struct file_identity {
  std::uint64_t device = 0;
  std::uint64_t file = 0;
  friend bool operator==(const file_identity&, const file_identity&) = default;
};

// What open_target found at a name, its links followed.
enum class target_kind : std::uint8_t {
  fresh,             // nothing there yet: a new file is made
  regular,           // an earlier regular file: replaced
  character_device,  // written in place (/dev/null, a terminal)
  fifo,              // written in place
};

// A directory held open for the run: its names are reached through it even
// if it is renamed meanwhile.
struct directory {
  native_handle handle = no_handle;
  std::filesystem::path name;  // as reached from the current directory ("" for it)
  file_identity identity;
};

struct found_target {
  target_kind kind = target_kind::fresh;
  file_identity identity;  // of the file; for a fresh one, of its directory
  directory where;         // fresh, regular: where the name leads
  file_name leaf;          // fresh, regular: the file's name there
  // Device, FIFO: open for writing (a FIFO without a reader: none yet).
  // Regular: held, so that its identity cannot pass to another file meanwhile.
  native_handle file = no_handle;
  // Regular: what tells one file under two names where each name has an
  // identity of its own (a FUSE file system that folds case).
  std::uint64_t size = 0;
  std::int64_t modified = 0;  // in the host's units
};

// Where a new file stands: make_file makes it unnamed, until_kept or named;
// the replacement (replacement.hpp) takes it through the rest.
enum class file_stage : std::uint8_t {
  opened,      // none made yet
  in_place,    // a device or FIFO, written through the target's handle
  unnamed,     // without a name (Linux's O_TMPFILE): gone when closed until name_file names it
  until_kept,  // at its hidden name, gone when closed or the process killed until name_file
  named,       // open at its hidden name
  sealed,      // closed at its hidden name
  placed,      // at the target's name, the earlier file at a hidden one
  settled,     // committed, undone or removed
};

// How rename treats a file at the new name.
enum class at_destination : std::uint8_t {
  replace,  // replaced
  keep,     // the rename fails with EEXIST; unsupported where the host has no such rename
};

class file_system {
 public:
  virtual ~file_system() = default;

  // Opens name once, its links followed (in a sticky world-writable directory
  // only the caller's or the directory owner's), and says what it leads to. A
  // directory, a block device and a file that may not be written are refused.
  virtual std::error_code open_target(const char* name, found_target& found) = 0;

  // Makes the new file for target: for a fresh or regular one, in its
  // directory, created exclusively as hidden (EEXIST: taken), with what of
  // the earlier file's access it may give; for a FIFO without a reader, its
  // writer (waiting for one), checked to be the FIFO opened.
  virtual std::error_code make_file(const found_target& target, const file_name& hidden,
                                    native_handle& file, file_stage& made) = 0;

  // Writes some of data, written saying how much: none only where it fails.
  virtual std::error_code write(native_handle file, const char* data, std::size_t size,
                                std::size_t& written) = 0;

  // Flushes a file, or a directory's names, to the disk.
  virtual std::error_code sync(native_handle file) = 0;

  // Keeps a file made unnamed or until_kept under name in where: gives it the
  // name (EEXIST: taken), or clears its mark (Windows).
  virtual std::error_code name_file(native_handle file, const directory& where,
                                    const file_name& name) = 0;

  virtual std::error_code close(native_handle file) = 0;

  // Puts staged under leaf in one step, the file there going to a hidden
  // name: staged itself where the host swaps two names (POSIX), spare where
  // it moves the earlier file aside (Windows); earlier_at_spare tells which.
  // A half-done step is undone before a failure is returned.
  virtual std::error_code exchange(const directory& where, const file_name& staged,
                                   const file_name& leaf, const file_name& spare,
                                   bool& earlier_at_spare) = 0;

  // A second name, to, for the file from (no link followed).
  virtual std::error_code link(const directory& where, const file_name& from,
                               const file_name& to) = 0;

  virtual std::error_code rename(const directory& where, const file_name& from, const file_name& to,
                                 at_destination existing) = 0;

  virtual std::error_code remove(const directory& where, const file_name& name) = 0;

  // The identity of what name in where is (no link followed); ENOENT: nothing.
  virtual std::error_code identify(const directory& where, const file_name& name,
                                   file_identity& identity) = 0;

 protected:
  file_system() = default;
  file_system(const file_system&) = default;
  file_system& operator=(const file_system&) = default;
};

// The host's file system, names taken relative to the current directory.
file_system& native_file_system();

// A name as messages show it: bytes as they are on POSIX, the ANSI code page
// on Windows.
std::string shown_path(const std::filesystem::path& name);

}  // namespace vantaris::host
