#include "support/faulty_file_system.hpp"

#include <algorithm>
#include <csignal>
#include <utility>

namespace vantaris::test {

const char* name_of(primitive p) {
  switch (p) {
    case primitive::open_target:
      return "open_target";
    case primitive::make_file:
      return "make_file";
    case primitive::write:
      return "write";
    case primitive::sync:
      return "sync";
    case primitive::name_file:
      return "name_file";
    case primitive::close:
      return "close";
    case primitive::exchange:
      return "exchange";
    case primitive::link:
      return "link";
    case primitive::rename:
      return "rename";
    case primitive::remove:
      return "remove";
    case primitive::identify:
      return "identify";
  }
  return "?";
}

// The range is inclusive at both ends: nth 2 with times 3 fails calls 2, 3 and 4. refuse passes 1
// and 1 << 30, which ends at 1 << 30 and so still fits an int.
void faulty_file_system::fail(primitive what, int nth, std::error_code error, int times) {
  faults_.push_back({what, nth, nth + times - 1, error});
}

void faulty_file_system::before(primitive what, int nth, std::function<void()> action) {
  hooks_.push_back({what, nth, [action = std::move(action)](const std::string&) { action(); }});
}

void faulty_file_system::before(primitive what, int nth,
                                std::function<void(const std::string&)> action) {
  hooks_.push_back({what, nth, std::move(action)});
}

std::error_code faulty_file_system::called(primitive what, const std::string& about) {
  calls_.push_back({what, about});
  const int nth = static_cast<int>(std::count_if(
      calls_.begin(), calls_.end(), [what](const recorded_call& c) { return c.what == what; }));
  for (const hook& h : hooks_) {
    if (h.what == what && h.nth == nth) {
      h.action(about);
    }
  }
  // The fault planned last wins: a single failure over a host's refusals.
  for (auto f = faults_.rbegin(); f != faults_.rend(); ++f) {
    if (f->what == what && nth >= f->from && nth <= f->until) {
      return f->error;
    }
  }
  return {};
}

// Only what goes to the real system is folded; calls_ keeps the spelling the caller used. Bytes
// outside A to Z pass unchanged, whatever the locale: "EclSolar.txt" becomes "eclsolar.txt".
host::file_name faulty_file_system::as_given(const host::file_name& name) const {
  if (!ignore_case_) {
    return name;
  }
  host::file_name folded = name;
  std::transform(folded.begin(), folded.end(), folded.begin(), [](char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  });
  return folded;
}

// With a null new set sigprocmask changes nothing and only reports the current mask. The flag is
// never set back to true, so a single placement with one of these signals open shows until the end
// of the test.
void faulty_file_system::check_signals_held() {
  sigset_t held;
  sigemptyset(&held);
  ::sigprocmask(SIG_BLOCK, nullptr, &held);
  for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGALRM}) {
    if (sigismember(&held, signal) != 1) {
      placed_with_signals_held_ = false;
    }
  }
}

std::error_code faulty_file_system::open_target(const char* name, host::found_target& found) {
  if (const std::error_code error = called(primitive::open_target, name)) {
    return error;
  }
  const std::error_code error = real_.open_target(name, found);
  if (!error && found.where.handle != host::no_handle) {
    directories_.push_back(found.where.handle);
    open_.push_back(found.where.handle);
  }
  if (!error && found.file != host::no_handle) {
    open_.push_back(found.file);
    if (found.kind == host::target_kind::regular) {
      held_.push_back(found.file);
    }
  }
  return error;
}

std::error_code faulty_file_system::make_file(const host::found_target& target,
                                              const host::file_name& hidden,
                                              host::native_handle& file, host::file_stage& made) {
  if (const std::error_code error = called(primitive::make_file, hidden)) {
    return error;
  }
  const std::error_code error = real_.make_file(target, as_given(hidden), file, made);
  if (!error) {
    open_.push_back(file);
  }
  return error;
}

std::error_code faulty_file_system::write(host::native_handle file, const char* data,
                                          std::size_t size, std::size_t& written) {
  written = 0;
  if (const std::error_code error = called(primitive::write, "file")) {
    return error;
  }
  return real_.write(file, data, size, written);
}

std::error_code faulty_file_system::sync(host::native_handle file) {
  const bool directory =
      std::find(directories_.begin(), directories_.end(), file) != directories_.end();
  if (const std::error_code error = called(primitive::sync, directory ? "directory" : "file")) {
    return error;
  }
  return real_.sync(file);
}

std::error_code faulty_file_system::name_file(host::native_handle file,
                                              const host::directory& where,
                                              const host::file_name& name) {
  if (const std::error_code error = called(primitive::name_file, name)) {
    return error;
  }
  return real_.name_file(file, where, as_given(name));
}

std::error_code faulty_file_system::close(host::native_handle file) {
  if (const auto at = std::find(open_.begin(), open_.end(), file); at != open_.end()) {
    open_.erase(at);
  }
  const bool directory =
      std::find(directories_.begin(), directories_.end(), file) != directories_.end();
  const bool held = std::find(held_.begin(), held_.end(), file) != held_.end();
  if (const std::error_code error = called(primitive::close, directory ? "directory"
                                                             : held    ? "earlier file"
                                                                       : "file")) {
    real_.close(file);  // a failed close closes all the same
    return error;
  }
  return real_.close(file);
}

std::error_code faulty_file_system::exchange(const host::directory& where,
                                             const host::file_name& staged,
                                             const host::file_name& leaf,
                                             const host::file_name& spare, bool& earlier_at_spare) {
  check_signals_held();
  earlier_at_spare = false;
  if (const std::error_code error = called(primitive::exchange, staged)) {
    return error;
  }
  if (!exchange_to_spare_) {
    return real_.exchange(where, as_given(staged), as_given(leaf), as_given(spare),
                          earlier_at_spare);
  }
  // The earlier file to spare, then the new one under its name; the first
  // step undone when the second fails, as ReplaceFileW does.
  if (const std::error_code error =
          real_.rename(where, as_given(leaf), as_given(spare), host::at_destination::replace)) {
    return error;
  }
  std::error_code error = std::exchange(midway_, {});
  if (!error) {
    error = real_.rename(where, as_given(staged), as_given(leaf), host::at_destination::replace);
  }
  if (error) {
    earlier_at_spare = undo_fails_ || real_.rename(where, as_given(spare), as_given(leaf),
                                                   host::at_destination::replace);
    return error;
  }
  earlier_at_spare = true;
  return {};
}

std::error_code faulty_file_system::link(const host::directory& where, const host::file_name& from,
                                         const host::file_name& to) {
  check_signals_held();
  if (const std::error_code error = called(primitive::link, from)) {
    return error;
  }
  return real_.link(where, as_given(from), as_given(to));
}

std::error_code faulty_file_system::rename(const host::directory& where,
                                           const host::file_name& from, const host::file_name& to,
                                           host::at_destination existing) {
  check_signals_held();
  if (const std::error_code error = called(primitive::rename, from)) {
    return error;
  }
  // Comes after called, so a refused rename is recorded too and a fault planned for that call
  // takes precedence. A rename that replaces its destination passes, and a default error_code,
  // which tests false, refuses nothing.
  if (keeping_rename_refused_ && existing == host::at_destination::keep) {
    return keeping_rename_refused_;
  }
  return real_.rename(where, as_given(from), as_given(to), existing);
}

std::error_code faulty_file_system::remove(const host::directory& where,
                                           const host::file_name& name) {
  if (const std::error_code error = called(primitive::remove, name)) {
    return error;
  }
  return real_.remove(where, as_given(name));
}

std::error_code faulty_file_system::identify(const host::directory& where,
                                             const host::file_name& name,
                                             host::file_identity& identity) {
  if (const std::error_code error = called(primitive::identify, name)) {
    return error;
  }
  return real_.identify(where, as_given(name), identity);
}

}  // namespace vantaris::test
