#include "host/file_errors.hpp"

#include <cerrno>
#include <string>

namespace vantaris::host {

namespace {

class file_category_impl final : public std::error_category {
 public:
  const char* name() const noexcept override { return "vantaris file"; }
  std::string message(int value) const override { return file_error_text(value); }
};

}  // namespace

const std::error_category& file_category() {
  static const file_category_impl category;
  return category;
}

const char* file_error_text(int value) {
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

bool unsupported(std::error_code error) {
  if (error.category() != std::generic_category()) {
    return false;
  }
  switch (error.value()) {
    case EINVAL:
    case ENOSYS:
    case EOPNOTSUPP:
#if ENOTSUP != EOPNOTSUPP
    case ENOTSUP:
#endif
      return true;
    default:
      return false;
  }
}

}  // namespace vantaris::host
