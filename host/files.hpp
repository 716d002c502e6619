#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <system_error>

// Writing a file whole: a name opened once, links followed by the system; an
// earlier regular file replaced only by a complete new one, and put back when
// a later step fails; a device or FIFO written in place. Each host has its own
// implementation (posix.cpp, windows.cpp). Every operation returns the reason
// it failed, or no error.
namespace vantaris::host {

// What tells two names for one file from two files: device and inode on
// POSIX, volume serial number and file index on Windows.
struct file_identity {
  std::uint64_t device = 0;
  std::uint64_t file = 0;
  friend bool operator==(const file_identity&, const file_identity&) = default;
};

// target_file: one file of a run, from the name given to the file in place.
//
// 1. open(name) opens the name once, the system following its links, and
//    decides from the open file what it is: a regular file (the earlier file,
//    to be replaced), no file yet (a new one, where the links lead), or a
//    special file (a device, a FIFO), which is written in place through that
//    same open file. A directory, and a file that may not be written, are
//    refused.
// 2. create() makes the new file in the directory of the one it replaces,
//    with no name yet where the host can (Linux: O_TMPFILE; Windows: deleted
//    when closed), so that a process killed outright leaves nothing; else
//    under a hidden name, ".eclsolar.txt.XXXXXX", that an interrupt removes. A
//    replaced file's permission bits rwx pass to the new one (never setuid,
//    setgid or sticky); a new file gets those of a plain create.
// 3. write() as often as needed; sync() when the file is to survive a power
//    cut; complete() gives it its hidden name and closes it.
// 4. put_in_place() puts it under the name, keeping the earlier file aside;
//    then let_go() removes the earlier file, or put_back() puts it back and
//    the new one away. sync_directory() makes the renames durable.
// 5. discard(), and the destructor, remove what was not put in place.
//
// Every step after open() works relative to the directory held open, so
// that renaming or replacing the directory's name meanwhile changes nothing.
// Windows has no such calls: it names each file whole, in a directory held
// open so that it cannot be renamed or removed meanwhile.
// Not copyable; one object per file.
class target_file {
 public:
  enum class kind : std::uint8_t {
    none,     // not opened
    fresh,    // no file there yet: a new one is made
    regular,  // an earlier regular file: replaced
    special,  // a device or a FIFO: written in place
  };

  target_file() = default;
  ~target_file();
  target_file(const target_file&) = delete;
  target_file& operator=(const target_file&) = delete;

  std::error_code open(const char* name);
  kind what() const { return kind_; }

  // Whether both lead to one file that two canons would mix in: one regular
  // file, one FIFO, or one name not created yet. Two names for one
  // character device (/dev/null, a terminal) do not.
  bool same_file_as(const target_file& other) const;

  std::error_code create();
  std::error_code write(const char* data, std::size_t size);
  std::error_code sync();
  std::error_code complete();

  std::error_code put_in_place();
  std::error_code put_back();
  void let_go();
  void sync_directory();
  void discard();

  // Where the earlier file is while it is kept aside ("dir/.eclsolar.txt.XXXXXX").
  const std::string& kept_as() const { return kept_as_; }

 private:
  using name_type = std::filesystem::path::string_type;

  // Whether two names in one directory name one file, as the host compares names.
  static bool same_leaf(const name_type& one, const name_type& other);

  // Records the new file as in place, the earlier one (if any) under backup.
  void placed(name_type& backup);

  // Windows, whose calls take whole names, keeps directory_name_ whole and
  // names staged_, spare_ and backup_ whole in it; unnamed_ there says that
  // the new file is to go when its handle closes.
  kind kind_ = kind::none;
  file_identity identity_;  // the file opened; for a fresh one, its directory
  bool character_device_ = false;
  unsigned permissions_ = 0;              // rwx bits of the replaced file
  std::intptr_t directory_ = -1;          // the directory, held open where the host can
  std::filesystem::path directory_name_;  // as reached from the current directory
  name_type leaf_;                        // the file's name in its directory
  name_type whole_name_;                  // Windows: directory_name_ / leaf_
  std::intptr_t file_ = -1;               // the file written: descriptor or handle
  bool unnamed_ = false;                  // the new file has no name yet
  name_type staged_;                      // the new file's hidden name; empty while none
  // Made by complete(), so that nothing from put_in_place() to put_back()
  // allocates: a free hidden name for a backup, and room for kept_as_.
  name_type spare_;
  name_type backup_;       // the earlier file's hidden name while it is kept aside
  std::string kept_as_;    // directory_name_ / backup_, for messages
  bool placed_ = false;    // put_in_place() done and not undone
  int removal_slot_ = -1;  // in the interrupt handler's list; -1: not there
};

inline bool target_file::same_file_as(const target_file& other) const {
  if (kind_ != other.kind_ || identity_ != other.identity_) {
    return false;
  }
  switch (kind_) {
    case kind::fresh:
      return same_leaf(leaf_, other.leaf_);
    case kind::regular:
      return true;
    case kind::special:
      return !character_device_;
    case kind::none:
      break;
  }
  return false;
}

}  // namespace vantaris::host
