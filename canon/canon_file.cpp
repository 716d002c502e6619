#include "canon/canon_file.hpp"

#include <cerrno>

namespace vantaris {

canon_file::~canon_file() {
  if (file_ != nullptr) {
    std::fclose(file_);
  }
}

bool canon_file::create() {
  errno = 0;
  file_ = std::fopen(name_, "wb");
  if (file_ == nullptr) {
    fail(errno);
    return false;
  }
  // Full buffering in our own buffer; should it be refused, the stream keeps
  // its default buffer, which writes the same bytes.
  std::setvbuf(file_, buffer_, _IOFBF, sizeof buffer_);
  return true;
}

void canon_file::write(const char* data, std::size_t size) {
  if (file_ == nullptr || error_ != 0) {
    return;
  }
  errno = 0;
  if (std::fwrite(data, 1, size, file_) != size) {
    fail(errno);
  }
}

bool canon_file::close() {
  if (file_ == nullptr) {
    return error_ == 0;
  }
  errno = 0;
  if (std::fflush(file_) != 0 || std::ferror(file_) != 0) {
    fail(errno);
  }
  errno = 0;
  if (std::fclose(file_) != 0) {
    fail(errno);
  }
  file_ = nullptr;
  return error_ == 0;
}

void canon_file::fail(int error) {
  if (error_ == 0) {
    error_ = error != 0 ? error : EIO;
  }
}

}  // namespace vantaris
