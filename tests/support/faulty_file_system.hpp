#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <system_error>
#include <vector>

#include "host/file_system.hpp"

namespace vantaris::test {

// The primitives of host::file_system, by name.
enum class primitive : std::uint8_t {
  open_target,
  make_file,
  write,
  sync,
  name_file,
  close,
  exchange,
  link,
  rename,
  remove,
  identify,
};
const char* name_of(primitive p);

// One call a run made: the primitive and the name it was about (for sync,
// write and close: "file", "directory", or "earlier file", the one held
// while the run lasts).
struct recorded_call {
  primitive what;
  std::string about;
};

// faulty_file_system: the host's file system, with every call recorded and
// any of them failed at will, as a host without a call, a full disk or a
// hostile neighbour would fail it. A failed call does nothing.
class faulty_file_system final : public host::file_system {
 public:
  explicit faulty_file_system(host::file_system& real) : real_(real) {}

  // Fails the nth call of what (from 1), and the times - 1 after it, with error.
  void fail(primitive what, int nth, std::error_code error, int times = 1);
  // Fails every call of what with error: a host without it.
  void refuse(primitive what, std::error_code error) { fail(what, 1, error, 1 << 30); }
  // Runs action just before the nth call of what is made.
  void before(primitive what, int nth, std::function<void()> action);
  // The same, the action given the name the call is about.
  void before(primitive what, int nth, std::function<void(const std::string&)> action);
  // Fails every rename that would keep what is at its destination with
  // error: a host without renameat2's RENAME_NOREPLACE.
  void refuse_keeping_rename(std::error_code error) { keeping_rename_refused_ = error; }
  // Exchanges as Windows' ReplaceFileW does: the earlier file to the spare name.
  void exchange_to_spare() { exchange_to_spare_ = true; }
  // Fails the next such exchange with error once the earlier file is at the
  // spare name, as ReplaceFileW can; its undo fails too where undo_fails.
  void fail_exchange_midway(std::error_code error, bool undo_fails) {
    midway_ = error;
    undo_fails_ = undo_fails;
  }
  // Takes names as a file system that ignores case does (ASCII only).
  void ignore_case() { ignore_case_ = true; }

  const std::vector<recorded_call>& calls() const { return calls_; }
  // Whether every exchange, rename and link came with the ending signals held.
  bool placed_with_signals_held() const { return placed_with_signals_held_; }
  // The handles open_target and make_file gave that are not closed yet.
  std::size_t open_handles() const { return open_.size(); }

  std::error_code open_target(const char* name, host::found_target& found) override;
  std::error_code make_file(const host::found_target& target, const host::file_name& hidden,
                            host::native_handle& file, host::file_stage& made) override;
  std::error_code write(host::native_handle file, const char* data, std::size_t size,
                        std::size_t& written) override;
  std::error_code sync(host::native_handle file) override;
  std::error_code name_file(host::native_handle file, const host::directory& where,
                            const host::file_name& name) override;
  std::error_code close(host::native_handle file) override;
  std::error_code exchange(const host::directory& where, const host::file_name& staged,
                           const host::file_name& leaf, const host::file_name& spare,
                           bool& earlier_at_spare) override;
  std::error_code link(const host::directory& where, const host::file_name& from,
                       const host::file_name& to) override;
  std::error_code rename(const host::directory& where, const host::file_name& from,
                         const host::file_name& to, host::at_destination existing) override;
  std::error_code remove(const host::directory& where, const host::file_name& name) override;
  std::error_code identify(const host::directory& where, const host::file_name& name,
                           host::file_identity& identity) override;

 private:
  struct fault {
    primitive what;
    int from;
    int until;
    std::error_code error;
  };
  struct hook {
    primitive what;
    int nth;
    std::function<void(const std::string&)> action;
  };
  // Records the call; the planned error, if any.
  std::error_code called(primitive what, const std::string& about);
  host::file_name as_given(const host::file_name& name) const;
  void check_signals_held();

  host::file_system& real_;
  std::vector<fault> faults_;
  std::vector<hook> hooks_;
  std::vector<recorded_call> calls_;
  std::vector<host::native_handle> directories_;
  std::vector<host::native_handle> held_;
  std::vector<host::native_handle> open_;
  std::error_code midway_;
  bool undo_fails_ = false;
  std::error_code keeping_rename_refused_;
  bool exchange_to_spare_ = false;
  bool ignore_case_ = false;
  bool placed_with_signals_held_ = true;
};

}  // namespace vantaris::test
