#include "canon/canon_file.hpp"

#include <cerrno>
#include <random>

#include "host/files.hpp"

namespace vantaris {

namespace fs = std::filesystem;

namespace {

// Tries at a free temporary name before giving up.
constexpr int max_attempts = 100;

// Six random letters and digits, for a temporary's name.
std::string random_suffix(std::random_device& device) {
  static constexpr char alphabet[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  std::uniform_int_distribution<std::size_t> pick(0, sizeof alphabet - 2);
  std::string suffix(6, ' ');
  for (char& c : suffix) {
    c = alphabet[pick(device)];
  }
  return suffix;
}

}  // namespace

canon_file::~canon_file() { discard(); }

bool canon_file::locate() {
  std::error_code error;
  const fs::path path = host::final_name(name_, error);
  if (error) {
    fail(error);
    return false;
  }
  const fs::file_status status = fs::symlink_status(path, error);
  target_ = path;
  switch (status.type()) {
    case fs::file_type::not_found:  // a new file; creating it tells what is wrong, if anything
      return true;
    case fs::file_type::none:  // the name could not be examined
      fail(error);
      return false;
    case fs::file_type::directory:
      fail(std::make_error_code(std::errc::is_a_directory));
      return false;
    case fs::file_type::regular: {
      // An earlier canon that may not be written stays, as a plain create
      // would leave it.
      errno = 0;
      if (!host::may_write(path)) {
        fail_errno();
        return false;
      }
      permissions_ = status.permissions();
      return true;
    }
    default:  // a device, a FIFO or a socket
      in_place_ = true;
      return true;
  }
}

bool canon_file::same_file_as(const canon_file& other) const {
  if (in_place_ || other.in_place_) {
    return false;
  }
  std::error_code error;
  if (permissions_ && other.permissions_) {  // both exist
    return fs::equivalent(target_, other.target_, error) && !error;
  }
  if (permissions_ || other.permissions_) {
    return false;
  }
  // Neither exists yet: the same name once each is made whole.
  const auto whole_name = [&error](const fs::path& name) {
    fs::path whole;
    if (!error) {
      whole = fs::absolute(name, error);
    }
    if (!error) {
      whole = fs::weakly_canonical(whole, error);
    }
    return whole;
  };
  const fs::path mine = whole_name(target_);
  const fs::path theirs = whole_name(other.target_);
  return !error && mine == theirs;
}

bool canon_file::create() {
  errno = 0;
  if (in_place_) {
    file_ = std::fopen(name_, "wb");
  } else {
    std::random_device device;
    for (int attempt = 0; attempt < max_attempts && file_ == nullptr; ++attempt) {
      fs::path hidden = ".";
      hidden += target_.filename();
      hidden += ".";
      hidden += random_suffix(device);
      temporary_ = target_.parent_path() / hidden;
      // Created and registered at once, so that no interrupt leaves it behind.
      const host::interrupts_deferred whole;
      errno = 0;
      file_ = host::create_new_file(temporary_);
      if (file_ != nullptr) {
        removal_.emplace(temporary_);
      } else if (errno != EEXIST) {
        break;
      }
    }
  }
  if (file_ == nullptr) {
    fail_errno();
    temporary_.clear();
    return false;
  }
  if (permissions_) {
    std::error_code error;
    fs::permissions(temporary_, *permissions_, fs::perm_options::replace, error);
    if (error) {
      fail(error);
      return false;
    }
  }
  // Full buffering in a buffer of our own; should it be refused, the stream
  // keeps its default buffer, which writes the same bytes.
  buffer_ = std::make_unique_for_overwrite<char[]>(buffer_size);
  std::setvbuf(file_, buffer_.get(), _IOFBF, buffer_size);
  return true;
}

void canon_file::write(const char* data, std::size_t size) {
  if (file_ == nullptr || error_) {
    return;
  }
  errno = 0;
  if (std::fwrite(data, 1, size, file_) != size) {
    fail_errno();
  }
}

bool canon_file::close() {
  if (file_ == nullptr) {
    return !error_;
  }
  errno = 0;
  if (std::fflush(file_) != 0 || std::ferror(file_) != 0) {
    fail_errno();
  }
  errno = 0;
  if (std::fclose(file_) != 0) {
    fail_errno();
  }
  file_ = nullptr;
  buffer_.reset();
  return !error_;
}

bool canon_file::commit() {
  if (temporary_.empty()) {
    return !error_;  // written in place
  }
  const std::error_code error = host::replace_file(temporary_, target_);
  if (error) {
    fail(error);
    return false;
  }
  removal_.reset();
  temporary_.clear();
  return true;
}

void canon_file::discard() {
  if (file_ != nullptr) {
    std::fclose(file_);
    file_ = nullptr;
  }
  if (!temporary_.empty()) {
    std::error_code ignored;
    fs::remove(temporary_, ignored);
  }
  removal_.reset();
  temporary_.clear();
}

void canon_file::fail(std::error_code error) {
  if (!error_) {
    error_ = error ? error : std::make_error_code(std::errc::io_error);
  }
}

void canon_file::fail_errno() { fail(std::error_code(errno, std::generic_category())); }

std::optional<canon_failure> disk_canon_output::begin() {
  for (canon_file* file : {&solar_, &lunar_}) {
    if (!file->locate()) {
      return canon_failure{canon_failure::step::create, file->name(), file->error().message()};
    }
  }
  if (solar_.same_file_as(lunar_)) {
    return canon_failure{canon_failure::step::same_file, solar_.name(), lunar_.name()};
  }
  for (canon_file* file : {&solar_, &lunar_}) {
    if (!file->create()) {
      solar_.discard();
      return canon_failure{canon_failure::step::create, file->name(), file->error().message()};
    }
  }
  return std::nullopt;
}

std::vector<canon_failure> disk_canon_output::finish() {
  std::vector<canon_failure> failures;
  for (canon_file* file : {&solar_, &lunar_}) {
    if (!file->close()) {
      failures.push_back({canon_failure::step::write, file->name(), file->error().message()});
    }
  }
  if (failures.empty()) {
    const host::interrupts_deferred together;
    for (canon_file* file : {&solar_, &lunar_}) {
      if (!file->commit()) {
        failures.push_back({canon_failure::step::replace, file->name(), file->error().message()});
        break;
      }
    }
  }
  if (!failures.empty()) {
    solar_.discard();
    lunar_.discard();
  }
  return failures;
}

}  // namespace vantaris
