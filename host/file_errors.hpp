#pragma once

#include <cstdint>
#include <string>
#include <system_error>

// The reasons the file primitives give beside the system's, and how the
// replacement reads a reason. Below both the primitives (posix.cpp,
// windows.cpp) and the replacement built on them (replacement.cpp).
namespace vantaris::host {

inline std::error_code error_of(std::errc e) { return std::make_error_code(e); }
inline bool is(std::error_code error, std::errc e) { return error == error_of(e); }

// Whether an error says that the host or the file system lacks an operation
// (EINVAL, ENOSYS, EOPNOTSUPP or ENOTSUP), rather than that it failed.
inline bool unsupported(std::error_code error) {
  return is(error, std::errc::invalid_argument) || is(error, std::errc::function_not_supported) ||
         is(error, std::errc::operation_not_supported) || is(error, std::errc::not_supported);
}

// Reasons of the file primitives' own, beside the system's.
enum class file_errc : std::uint8_t {
  replaced_meanwhile = 1,  // what is at the name is no longer what was opened
  removed_meanwhile,       // the earlier file is no longer at its name
  block_device,            // a block device is never written over
  foreign_link,            // another user's link in a sticky world-writable directory
};

// The text of a file_errc, without allocating.
inline const char* file_error_text(int value) {
  switch (static_cast<file_errc>(value)) {
    case file_errc::replaced_meanwhile:
      return "Another file took its place during the run";
    case file_errc::removed_meanwhile:
      return "It was removed during the run";
    case file_errc::block_device:
      return "Is a block device";
    case file_errc::foreign_link:
      return "Another user's link in a shared directory";
  }
  return "Unknown error";
}

inline const std::error_category& file_category() {
  class category final : public std::error_category {
   public:
    const char* name() const noexcept override { return "vantaris file"; }
    std::string message(int value) const override { return file_error_text(value); }
  };
  static const category shared;
  return shared;
}

inline std::error_code make_error_code(file_errc e) {
  return {static_cast<int>(e), file_category()};
}

}  // namespace vantaris::host

template <>
struct std::is_error_code_enum<vantaris::host::file_errc> : std::true_type {};
