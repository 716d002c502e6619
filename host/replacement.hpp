#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <system_error>

#include "host/failure.hpp"
#include "host/file_system.hpp"
#include "host/process.hpp"

// Replacing a file whole: the name opened once, then its new file, whose
// stage says where that is. Placing tries one exchange, else a hard link,
// else a rename aside, each undoing its own half-step when it fails.
namespace vantaris::host {

// ".<leaf>.XXXXXX" beside a file, and as reached from the current directory
// (shown). reroll() draws new letters in place.
class hidden_name {
 public:
  hidden_name() = default;
  hidden_name(const directory& where, const file_name& leaf);
  void reroll();
  const file_name& name() const { return name_; }
  const std::string& shown() const { return shown_; }

 private:
  file_name name_;
  std::string shown_;
};

// A slot in the list of files an interrupt removes (a few at a time), and
// what frees it.
struct listed;
struct unlist {
  void operator()(listed* slot) const;
};

// What a name leads to, opened once (file_system::open_target), and the new
// file made for it. Each step takes it to the next stage; one that fails
// leaves it where it was, or settled when nothing of it is left.
class replacement {
 public:
  using stage = file_stage;

  static std::error_code open(file_system& files, const char* name,
                              std::optional<replacement>& opened);

  replacement(file_system& files, const char* name, found_target&& found);
  ~replacement();
  replacement(const replacement&) = delete;
  replacement& operator=(const replacement&) = delete;

  const char* name() const { return name_; }
  bool replaces_earlier() const { return found_.kind == target_kind::regular; }

  // Whether both lead to one file that two canons would mix in: one regular
  // file or FIFO, or one name not made yet (never a character device); or
  // names in one directory one but for case, of one size and time.
  bool same_file_as(const replacement& other) const;

  // Whether the name, empty when opened, now leads to other's new file.
  bool now_same_file_as(const replacement& other) const;

  // Makes the new file (EEXIST: every hidden name tried was taken).
  std::error_code make();
  std::error_code write(const char* data, std::size_t size);
  // To the disk; a file system that cannot flush keeps no such promise: no failure.
  std::error_code sync();
  // Keeps it under its hidden name past its close (EEXIST: every name taken).
  std::error_code name_hidden();
  // Closes it under its hidden name, the earlier file's named too: nothing
  // from here to commit allocates.
  std::error_code seal();
  // Puts it in place; a failure undoes its own half-step (what cannot be, in left).
  std::error_code place(leftovers& left);
  // The earlier file back under its name, or the new one removed where there
  // was none; a file another program put at the name meanwhile stays, and
  // the earlier one is then left under its hidden name.
  void undo(leftovers& left);
  // The earlier file removed; the new one stays.
  void commit(leftovers& left);
  // The directory's names to the disk (best effort: they are in place).
  void sync_directory();
  // Removes it where it is not placed; what cannot be removed is told in left.
  void discard(leftovers& left);

 private:
  // Tells in left what a step left of it, and where (at).
  void tell(leftovers& left, failure::step what, const hidden_name* at,
            std::error_code reason) const;

  file_system& files_;
  const char* name_;
  found_target found_;
  stage stage_ = stage::opened;
  native_handle file_ = no_handle;       // while open
  hidden_name hidden_;                   // the name it is made for, has or had
  hidden_name spare_;                    // sealed: a free name for the earlier file
  const hidden_name* backup_ = nullptr;  // placed over an earlier file: hidden_ or spare_
  file_identity made_;                   // placed: by which an undo knows it at the name
  std::error_code twin_;                 // placed: why hidden_ could not be removed, a second name
  std::unique_ptr<listed, unlist> removal_;  // hidden_, while it names the new file
};

}  // namespace vantaris::host
