#include "files/canon_file.hpp"

#include <cstdlib>
#include <cstring>

#include "host/file_errors.hpp"
#include "host/process.hpp"

namespace vantaris {

bool canon_file::open() {
  const std::error_code error = host::replacement::open(files_, name_, file_);
  return !error || fail(error);
}

bool canon_file::same_file_as(const canon_file& other) const {
  return file_ && other.file_ && file_->same_file_as(*other.file_);
}

bool canon_file::create() {
  if (const std::error_code error = file_->make()) {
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
    if (const std::error_code error = file_->sync()) {
      fail(error);
    }
  }
  return !error_;
}

bool canon_file::name_hidden() {
  const std::error_code error = file_->name_hidden();
  return !error || fail(error);
}

bool canon_file::seal() {
  const std::error_code error = file_->seal();
  return !error || fail(error);
}

bool canon_file::place(host::leftovers& left) {
  const std::error_code error = file_->place(left);
  return !error || fail(error);
}

bool canon_file::now_same_file_as(const canon_file& other) const {
  return file_->now_same_file_as(*other.file_);
}

void canon_file::undo(host::leftovers& left) { file_->undo(left); }

void canon_file::commit(host::leftovers& left) { file_->commit(left); }

void canon_file::sync_directory() { file_->sync_directory(); }

void canon_file::discard(host::leftovers& left) {
  if (file_) {
    file_->discard(left);
  }
}

bool canon_file::write_out(const char* data, std::size_t size) {
  const std::error_code error = file_->write(data, size);
  return !error || fail(error);
}

bool canon_file::fail(std::error_code error) {
  if (!error_) {
    error_ = error ? error : std::make_error_code(std::errc::io_error);
  }
  return false;
}

namespace {

// The failures a finish can have, at most: the main one and a leftover for
// each step undone. Reserved first, so that recording one never allocates.
constexpr std::size_t most_failures = 12;

}  // namespace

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
  failures.reserve(most_failures);
  host::leftovers left;

  // Where an earlier canon is at stake the new one is on the disk before it
  // takes its place. An interrupt meanwhile still removes everything new.
  const bool durable = solar_.replaces_earlier() || lunar_.replaces_earlier();
  const auto each_file = [&](auto step, bool placing) {
    for (canon_file* file : {&solar_, &lunar_}) {
      if (!step(*file)) {
        failures.push_back({.failed = !placing                   ? canon_failure::step::write
                                      : file->replaces_earlier() ? canon_failure::step::replace
                                                                 : canon_failure::step::create,
                            .name = file->name(),
                            .reason = file->error(),
                            .earlier_kept = placing && durable});
      }
    }
  };
  each_file([durable](canon_file& file) { return file.flush(durable); }, false);
  if (failures.empty()) {
    // A complete file that cannot have a name does not take the earlier one's.
    each_file([](canon_file& file) { return file.name_hidden(); }, true);
  }
  if (failures.empty()) {
    each_file([](canon_file& file) { return file.seal(); }, false);
  }

  if (failures.empty()) {
    // The pair in one step: an interrupt now waits until both files are in
    // place, or until the earlier ones are back.
    const host::interrupts_deferred together;
    canon_file* failed = nullptr;
    if (!solar_.place(left)) {
      failed = &solar_;
    } else if (lunar_.now_same_file_as(solar_)) {
      // One file under both names, which the file system took for two.
      solar_.undo(left);
      failures.push_back({.failed = canon_failure::step::same_file,
                          .name = solar_.name(),
                          .other = lunar_.name()});
    } else if (!lunar_.place(left)) {
      failed = &lunar_;
      solar_.undo(left);
    } else {
      solar_.commit(left);
      lunar_.commit(left);
      if (durable) {
        solar_.sync_directory();
        lunar_.sync_directory();
      }
    }
    if (failed != nullptr) {
      // Kept when nothing of it was moved: what was opened is what is there,
      // and no name of the canon's holds anything new or foreign.
      bool kept = durable && failed->error() != host::file_errc::replaced_meanwhile &&
                  failed->error() != host::file_errc::removed_meanwhile;
      for (const canon_failure& l : left) {
        kept = kept && l.failed != canon_failure::step::not_put_back &&
               l.failed != canon_failure::step::other_not_put_back &&
               l.failed != canon_failure::step::new_left;
      }
      failures.push_back({.failed = failed->replaces_earlier() ? canon_failure::step::replace
                                                               : canon_failure::step::create,
                          .name = failed->name(),
                          .reason = failed->error(),
                          .earlier_kept = kept});
    }
  }
  solar_.discard(left);
  lunar_.discard(left);
  failures.insert(failures.end(), left.begin(), left.end());
  return failures;
}

}  // namespace vantaris
