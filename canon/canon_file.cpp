#include "canon/canon_file.hpp"

#include <cstdlib>
#include <cstring>

#include "host/process.hpp"

namespace vantaris {

bool canon_file::open() {
  const std::error_code error = target_.open(name_);
  return !error || fail(error);
}

bool canon_file::create() {
  if (const std::error_code error = target_.create()) {
    return fail(error);
  }
  // malloc, not new: even a nothrow new throws (and catches) inside, and
  // with memory that short the exception itself cannot be had.
  heap_buffer_.reset(static_cast<char*>(std::malloc(buffer_size)));
  if (heap_buffer_) {
    buffer_ = heap_buffer_.get();
    capacity_ = buffer_size;
  } else {
    buffer_ = small_buffer_.data();
    capacity_ = small_buffer_.size();
  }
  return true;
}

void canon_file::write(const char* data, std::size_t size) {
  if (error_ || buffer_ == nullptr) {
    return;
  }
  if (size > capacity_ - used_) {
    if (!write_out(buffer_, used_)) {
      return;
    }
    used_ = 0;
    if (size >= capacity_) {
      write_out(data, size);
      return;
    }
  }
  std::memcpy(buffer_ + used_, data, size);
  used_ += size;
}

bool canon_file::flush(bool durable) {
  if (!error_ && used_ > 0 && write_out(buffer_, used_)) {
    used_ = 0;
  }
  if (!error_ && durable) {
    if (const std::error_code error = target_.sync()) {
      fail(error);
    }
  }
  return !error_;
}

bool canon_file::write_out(const char* data, std::size_t size) {
  const std::error_code error = target_.write(data, size);
  return !error || fail(error);
}

bool canon_file::fail(std::error_code error) {
  if (!error_) {
    error_ = error ? error : std::make_error_code(std::errc::io_error);
  }
  return false;
}

std::optional<canon_failure> disk_canon_output::begin() {
  for (canon_file* file : {&solar_, &lunar_}) {
    if (!file->open()) {
      return canon_failure{
          .failed = canon_failure::step::create, .name = file->name(), .reason = file->error()};
    }
  }
  if (solar_.same_file_as(lunar_)) {
    return canon_failure{
        .failed = canon_failure::step::same_file, .name = solar_.name(), .other = lunar_.name()};
  }
  for (canon_file* file : {&solar_, &lunar_}) {
    if (!file->create()) {  // what the other made goes with it
      return canon_failure{
          .failed = canon_failure::step::create, .name = file->name(), .reason = file->error()};
    }
  }
  return std::nullopt;
}

std::vector<canon_failure> disk_canon_output::finish() {
  std::vector<canon_failure> failures;
  failures.reserve(2);  // so that recording a failure never allocates
  const auto failed = [&failures](canon_failure::step step, canon_file& file) {
    failures.push_back({.failed = step, .name = file.name(), .reason = file.error()});
  };
  const auto discard_both = [this] {
    solar_.target().discard();
    lunar_.target().discard();
  };

  // Where an earlier canon is at stake the new one is on the disk before it
  // takes its place. An interrupt meanwhile still removes everything new.
  const bool durable = solar_.replaces_earlier() || lunar_.replaces_earlier();
  for (canon_file* file : {&solar_, &lunar_}) {
    if (!file->flush(durable)) {
      failed(canon_failure::step::write, *file);
    }
  }
  if (!failures.empty()) {
    discard_both();
    return failures;
  }

  // The pair in one step: an interrupt now waits until both files are in
  // place, or until the earlier ones are back.
  const host::interrupts_deferred together;
  for (canon_file* file : {&solar_, &lunar_}) {
    if (const std::error_code error = file->target().complete()) {
      file->fail(error);
      failed(canon_failure::step::write, *file);
    }
  }
  if (!failures.empty()) {
    discard_both();
    return failures;
  }
  if (const std::error_code error = solar_.target().put_in_place()) {
    solar_.fail(error);
    failed(canon_failure::step::replace, solar_);
    discard_both();
    return failures;
  }
  if (const std::error_code error = lunar_.target().put_in_place()) {
    lunar_.fail(error);
    failed(canon_failure::step::replace, lunar_);
    if (const std::error_code back = solar_.target().put_back()) {
      canon_failure& unpaired = failures.back();
      unpaired.failed = canon_failure::step::unpaired;
      unpaired.other = solar_.name();
      unpaired.other_reason = back;
      if (!solar_.target().kept_as().empty()) {
        unpaired.kept_as = solar_.target().kept_as().c_str();
      }
    }
    discard_both();
    return failures;
  }
  solar_.target().let_go();
  lunar_.target().let_go();
  if (durable) {
    solar_.target().sync_directory();
    lunar_.target().sync_directory();
  }
  return failures;
}

}  // namespace vantaris
