#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <system_error>

#include "host/failure.hpp"
#include "host/file_system.hpp"
#include "host/process.hpp"

// Replacing a file whole, in stages, each a type: a target (the name opened),
// a staged file (being written), a sealed file (written, under a hidden name
// ".<leaf>.XXXXXX"), a placement (in place, the earlier file under a hidden
// name until commit: by one exchange, else a hard link, else a rename aside,
// a fallback that fails undoing its own half-step). Every step goes through a
// file_system, the same on every host. A device or FIFO is written in place.
namespace vantaris::host {

// ".<leaf>.XXXXXX" beside a file, and the same as reached from the current
// directory, for messages. reroll() draws new letters in place.
class hidden_name {
 public:
  hidden_name(const directory& where, const file_name& leaf);
  void reroll();
  const file_name& name() const { return name_; }
  const std::string& shown() const { return shown_; }

 private:
  file_name name_;
  std::string shown_;
};

class staged_file;
class sealed_file;
class placement;

// target: what a name leads to, opened once (file_system::open_target).
class target {
 public:
  static std::error_code open(file_system& files, const char* name, std::optional<target>& opened);

  target(file_system& files, const char* name, found_target&& found);
  ~target();
  target(const target&) = delete;
  target& operator=(const target&) = delete;

  const char* name() const { return name_; }
  target_kind kind() const { return found_.kind; }
  bool replaces_earlier() const { return found_.kind == target_kind::regular; }

  // Whether both lead to one file that two canons would mix in: one regular
  // file, one FIFO, or one name not made yet; not one character device. Names
  // in one directory one but for case, of one size and time, are one file.
  bool same_file_as(const target& other) const;

  // Whether the name, empty when opened, now leads to other's file (a file
  // system that ignores case).
  bool now_same_file_as(const target& other) const;

 private:
  friend class staged_file;
  friend class sealed_file;
  friend class placement;
  file_system& files_;
  const char* name_;
  found_target found_;
};

// staged_file: the new file of a target, open for writing.
class staged_file {
 public:
  static std::error_code make(target& where, std::optional<staged_file>& staged);

  staged_file(target& where, native_handle file, std::optional<hidden_name> hidden,
              std::optional<hidden_name> to_be_named = std::nullopt);
  ~staged_file();
  staged_file(const staged_file&) = delete;
  staged_file& operator=(const staged_file&) = delete;

  std::error_code write(const char* data, std::size_t size);
  // To the disk. A file system that cannot flush a file says so, and that is
  // no failure: it keeps no such promise.
  std::error_code sync();
  // Gives a file made without a name its hidden one (EEXIST: every name
  // tried was taken).
  std::error_code name_hidden();
  // Closes it under its hidden name; the staged file is then empty.
  std::error_code seal(std::optional<sealed_file>& sealed);
  // Removes it; what cannot be removed is told in left.
  void discard(leftovers& left);

 private:
  target& target_;
  native_handle file_;
  std::optional<hidden_name> hidden_;       // the name it has, where it has one
  std::optional<hidden_name> to_be_named_;  // made without one: the name it was made for
  std::optional<hidden_name> left_behind_;  // the name it has, which could not be removed
  removal_on_interrupt removal_;
};

// sealed_file: complete, closed, under a hidden name (a special file: still
// open, nameless), with a spare hidden name for the earlier file.
class sealed_file {
 public:
  sealed_file(target& where, std::optional<hidden_name> hidden, std::optional<hidden_name> spare,
              removal_on_interrupt removal);
  ~sealed_file();
  sealed_file(const sealed_file&) = delete;
  sealed_file& operator=(const sealed_file&) = delete;

  void discard(leftovers& left);

 private:
  friend class placement;
  // The hidden name no longer the new file's: neither removed nor listed.
  void forget_name();
  // The hidden name a second one of the new file in place, which could not
  // be removed (why): kept for commit() or undo() to tell.
  void keep_twin(std::error_code why);

  target& target_;
  std::optional<hidden_name> hidden_;       // the new file's name; empty once placed
  std::optional<hidden_name> spare_;        // a free name for the earlier file
  std::optional<hidden_name> twin_;         // a second name of the new file, left
  std::optional<hidden_name> left_behind_;  // its name, which could not be removed
  std::error_code twin_reason_;             // why it could not be removed
  removal_on_interrupt removal_;
};

// placement: the new file under the target's name, the earlier one kept
// under a hidden name until commit() drops it; undo() puts it back.
class placement {
 public:
  // Puts file in place. Fails with the step's reason, its own half-step
  // undone (what could not be, in left); the file stays sealed then.
  static std::error_code place(sealed_file& file, std::optional<placement>& placed,
                               leftovers& left);

  placement(sealed_file& file, const hidden_name* backup, file_identity made);
  ~placement();
  placement(const placement&) = delete;
  placement& operator=(const placement&) = delete;

  // The earlier file back under its name, or the new one removed where there
  // was none; a file another program put at the name meanwhile stays, and
  // the earlier one is then left under its hidden name.
  void undo(leftovers& left);
  // The earlier file removed; the new one stays.
  void commit(leftovers& left);
  // The directory's names to the disk (best effort: they are in place).
  void sync_directory();

 private:
  sealed_file& file_;
  const hidden_name* backup_;  // where the earlier file is; null when none, or once settled
  file_identity made_;         // the new file's
  bool settled_ = false;       // undone or committed
};

}  // namespace vantaris::host
