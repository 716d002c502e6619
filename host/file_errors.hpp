#pragma once

#include <cstdint>
#include <system_error>

// The reasons the file primitives give beside the system's, and how the
// replacement reads a reason. Below both the primitives (posix.cpp,
// windows.cpp) and the replacement built on them (replacement.cpp).
namespace vantaris::host {

inline std::error_code error_of(std::errc e) { return std::make_error_code(e); }
inline bool is(std::error_code error, std::errc e) { return error == error_of(e); }

// Whether an error says that the host or the file system lacks an operation
// (EINVAL, ENOSYS, EOPNOTSUPP and their kin), rather than that it failed.
bool unsupported(std::error_code error);

// Reasons of the file primitives' own, beside the system's.
enum class file_errc : std::uint8_t {
  replaced_meanwhile = 1,  // what is at the name is no longer what was opened
  removed_meanwhile,       // the earlier file is no longer at its name
  block_device,            // a block device is never written over
  foreign_link,            // another user's link in a sticky world-writable directory
};
const std::error_category& file_category();
inline std::error_code make_error_code(file_errc e) {
  return {static_cast<int>(e), file_category()};
}
// The text of a file_errc, without allocating.
const char* file_error_text(int value);

}  // namespace vantaris::host

template <>
struct std::is_error_code_enum<vantaris::host::file_errc> : std::true_type {};
