#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <system_error>

namespace vantaris::host {

// What went wrong with a canon file, or what a failure left behind: one
// value, of which the run makes its one line (program/run.cpp), and on which
// the tests assert.
struct failure {
  enum class step : std::uint8_t {
    create,              // it cannot be created (or put in place where there was none)
    same_file,           // it is the same file as other
    write,               // writing it failed
    replace,             // it could not take the earlier file's place
    not_put_back,        // its earlier file could not be put back after a failure: it is at path
    other_not_put_back,  // what another program put at its name could not be put back: at path
    new_left,            // its new file, where there was none, could not be removed after a failure
    hidden_left,         // a hidden file of the run's could not be removed: it is at path
    twin_left,           // it is in place, but a second name of it could not be removed: path
    backup_left,         // it is in place, but its earlier file could not be removed: it is at path
    more_left,           // more was left behind than the lines before could name
  };
  step failed = step::create;
  const char* name = nullptr;   // the canon file's name
  std::error_code reason{};     // why, as the system said
  const char* other = nullptr;  // same_file: the other file's name
  bool earlier_kept = false;    // create, replace: the earlier canon is as it was
  const char* path = nullptr;   // where what is left is, as reached from the current directory
};

// What failures leave, held without allocating: they are found while the
// pair goes in, when nothing may fail for want of memory. Beyond its room,
// the last becomes one more_left, which stands for the rest.
class leftovers {
 public:
  void add(const failure& left) {
    if (count_ < items_.size()) {
      items_[count_++] = left;
    } else {
      items_.back() = {.failed = failure::step::more_left, .name = left.name};
    }
  }
  const failure* begin() const { return items_.data(); }
  const failure* end() const { return items_.data() + count_; }
  bool empty() const { return count_ == 0; }

 private:
  std::array<failure, 9> items_{};
  std::size_t count_ = 0;
};

}  // namespace vantaris::host
