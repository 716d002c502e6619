#include "host/replacement.hpp"

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <type_traits>
#include <utility>

namespace vantaris::host {

namespace {

// The longest name a directory takes: NAME_MAX; 255 UTF-16 units on Windows.
constexpr std::size_t longest_name = 255;

// The hidden files an interrupted run removes. A slot's name is filled, then
// published by its directory, with interrupts deferred; the handler reads
// only published ones.
struct listed {
  std::atomic<const directory*> where{nullptr};  // null: free
  std::array<file_name::value_type, longest_name + 1> name{};
};
std::array<listed, 6> removals{};
static_assert(std::atomic<const directory*>::is_always_lock_free);

}  // namespace

void remove_new_files() {
  for (const listed& entry : removals) {
    if (const directory* where = entry.where.load()) {
      remove_listed(*where, entry.name.data());
    }
  }
}

removal_on_interrupt::removal_on_interrupt(const directory& where, const file_name& name) {
  if (name.size() > longest_name) {
    return;
  }
  const interrupts_deferred listing;
  for (std::size_t i = 0; i < removals.size(); ++i) {
    if (removals[i].where.load() == nullptr) {
      std::copy(name.begin(), name.end(), removals[i].name.begin());
      removals[i].name[name.size()] = 0;
      removals[i].where.store(&where);
      slot_ = static_cast<int>(i);
      return;
    }
  }
}

void removal_on_interrupt::drop() {
  if (slot_ >= 0) {
    const interrupts_deferred dropping;
    removals[static_cast<std::size_t>(std::exchange(slot_, -1))].where.store(nullptr);
  }
}

removal_on_interrupt::~removal_on_interrupt() { drop(); }

removal_on_interrupt::removal_on_interrupt(removal_on_interrupt&& other) noexcept
    : slot_(std::exchange(other.slot_, -1)) {}

removal_on_interrupt& removal_on_interrupt::operator=(removal_on_interrupt&& other) noexcept {
  if (this != &other) {
    drop();
    slot_ = std::exchange(other.slot_, -1);
  }
  return *this;
}

namespace {

constexpr std::size_t suffix_length = 6;

// Tries at a free hidden name before giving up (EEXIST).
constexpr int max_attempts = 100;

// What a step left of the target's, where it is.
failure left_at(failure::step what, const target& of, const hidden_name* at,
                std::error_code reason) {
  return {.failed = what,
          .name = of.name(),
          .reason = reason,
          .path = at != nullptr ? at->shown().c_str() : nullptr};
}

}  // namespace

hidden_name::hidden_name(const directory& where, const file_name& leaf) {
  // As much of the leaf as leaves the name within the longest, not cut
  // inside a character.
  std::size_t kept = std::min(leaf.size(), longest_name - 2 - suffix_length);
  const auto continues = [](file_name::value_type c) {
    const auto unit = static_cast<std::uint32_t>(static_cast<std::make_unsigned_t<decltype(c)>>(c));
    return sizeof c == 1 ? (unit & 0xC0U) == 0x80U : unit >= 0xDC00U && unit <= 0xDFFFU;
  };
  while (kept > 0 && kept < leaf.size() && continues(leaf[kept])) {
    --kept;
  }
  name_.reserve(kept + 2 + suffix_length);
  name_ += '.';
  name_.append(leaf, 0, kept);
  name_ += '.';
  name_.append(suffix_length, 'X');
  shown_ = shown_path(where.name / name_);
  reroll();
}

void hidden_name::reroll() {
  static constexpr char alphabet[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  std::array<unsigned char, suffix_length> random{};
  fill_random(random.data(), random.size());
  for (std::size_t i = 0; i < suffix_length; ++i) {
    const char letter = alphabet[random[i] % (sizeof alphabet - 1)];
    name_[name_.size() - suffix_length + i] = static_cast<file_name::value_type>(letter);
    shown_[shown_.size() - suffix_length + i] = letter;
  }
}

namespace {

// Tries step with name, and with other letters while the name is taken.
template <typename Step>
std::error_code with_free_name(hidden_name& name, Step step) {
  for (int attempt = 1;; ++attempt, name.reroll()) {
    const std::error_code error = step();
    if (!is(error, std::errc::file_exists) || attempt == max_attempts) {
      return error;
    }
  }
}

}  // namespace

// Removes a hidden file of the run's, or tells in left why it cannot: then
// its name moves to left_behind, for the message, and is not tried again.
// It stays listed for an interrupt until the stage that made it goes.
void remove_hidden(file_system& files, const target& of, const directory& where,
                   std::optional<hidden_name>& hidden, std::optional<hidden_name>& left_behind,
                   removal_on_interrupt& removal, leftovers& left) {
  if (!hidden) {
    return;
  }
  const interrupts_deferred whole;
  if (const std::error_code error = files.remove(where, hidden->name())) {
    left_behind.swap(hidden);
    left.add(left_at(failure::step::hidden_left, of, &*left_behind, error));
  } else {
    removal = removal_on_interrupt{};
  }
  hidden.reset();
}

// target

std::error_code target::open(file_system& files, const char* name, std::optional<target>& opened) {
  found_target found;
  if (const std::error_code error = files.open_target(name, found)) {
    return error;
  }
  opened.emplace(files, name, std::move(found));
  return {};
}

target::target(file_system& files, const char* name, found_target&& found)
    : files_(files), name_(name), found_(std::move(found)) {}

target::~target() {
  if (found_.file != no_handle) {
    files_.close(found_.file);
  }
  if (found_.where.handle != no_handle) {
    files_.close(found_.where.handle);
  }
}

namespace {

// Whether two names are one but for the case of ASCII letters.
bool equal_but_case(const file_name& a, const file_name& b) {
  const auto lower = [](file_name::value_type c) {
    return c >= 'A' && c <= 'Z' ? static_cast<file_name::value_type>(c - 'A' + 'a') : c;
  };
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                            [&](auto x, auto y) { return lower(x) == lower(y); });
}

}  // namespace

bool target::same_file_as(const target& other) const {
  const found_target& theirs = other.found_;
  if (found_.kind == target_kind::regular && theirs.kind == target_kind::regular &&
      found_.where.identity == theirs.where.identity && equal_but_case(found_.leaf, theirs.leaf) &&
      found_.size == theirs.size && found_.modified == theirs.modified) {
    // Names one but for case, in one directory, of one size and time: one
    // file, on a file system that folds case and numbers each name.
    return true;
  }
  if (found_.kind != theirs.kind || found_.identity != theirs.identity) {
    return false;
  }
  switch (found_.kind) {
    case target_kind::fresh:
      return found_.leaf == other.found_.leaf;
    case target_kind::regular:
    case target_kind::fifo:
      return true;
    case target_kind::character_device:
      return false;
  }
  return false;
}

bool target::now_same_file_as(const target& other) const {
  if (found_.kind != target_kind::fresh || other.found_.where.handle == no_handle) {
    return false;  // a file that was there then is told apart by its identity
  }
  file_identity mine;
  file_identity theirs;
  return !files_.identify(found_.where, found_.leaf, mine) &&
         !other.files_.identify(other.found_.where, other.found_.leaf, theirs) && mine == theirs;
}

// staged_file

std::error_code staged_file::make(target& where, std::optional<staged_file>& staged) {
  const found_target& found = where.found_;
  if (found.kind == target_kind::character_device ||
      (found.kind == target_kind::fifo && found.file != no_handle)) {
    staged.emplace(where, found.file, std::nullopt);
    return {};
  }
  native_handle file = no_handle;
  bool named = false;
  if (found.kind == target_kind::fifo) {
    // Its writer, opened now that the two names are known to be two files.
    if (const std::error_code error = where.files_.make_file(found, {}, file, named)) {
      return error;
    }
    where.found_.file = file;
    staged.emplace(where, file, std::nullopt);
    return {};
  }
  hidden_name hidden(found.where, found.leaf);
  // Made and listed at once, so that no interrupt leaves a hidden one behind.
  const interrupts_deferred whole;
  if (const std::error_code error = with_free_name(
          hidden, [&] { return where.files_.make_file(found, hidden.name(), file, named); })) {
    return error;
  }
  if (named) {
    staged.emplace(where, file, std::move(hidden));
  } else {
    staged.emplace(where, file, std::nullopt, std::move(hidden));
  }
  return {};
}

staged_file::staged_file(target& where, native_handle file, std::optional<hidden_name> hidden,
                         std::optional<hidden_name> to_be_named)
    : target_(where),
      file_(file),
      hidden_(std::move(hidden)),
      to_be_named_(std::move(to_be_named)) {
  if (hidden_) {
    removal_ = removal_on_interrupt(where.found_.where, hidden_->name());
  }
}

staged_file::~staged_file() {
  leftovers ignored;  // only after a failure already reported, or an exception
  discard(ignored);
}

std::error_code staged_file::write(const char* data, std::size_t size) {
  return target_.files_.write(file_, data, size);
}

std::error_code staged_file::sync() {
  if (target_.kind() != target_kind::fresh && target_.kind() != target_kind::regular) {
    return {};
  }
  const std::error_code error = target_.files_.sync(file_);
  return unsupported(error) ? std::error_code{} : error;
}

std::error_code staged_file::seal(std::optional<sealed_file>& sealed) {
  file_system& files = target_.files_;
  const found_target& found = target_.found_;
  if (found.kind == target_kind::character_device || found.kind == target_kind::fifo) {
    sealed.emplace(target_, std::nullopt, std::nullopt, removal_on_interrupt{});
    file_ = no_handle;  // the target's own, closed with it
    return {};
  }
  if (const std::error_code error = name_hidden()) {
    return error;
  }
  // The names the placement needs are made now: nothing from here to the end
  // of the placement allocates.
  hidden_name spare(found.where, found.leaf);
  if (const std::error_code error = files.close(std::exchange(file_, no_handle))) {
    return error;  // discard() removes it
  }
  sealed.emplace(target_, std::move(hidden_), std::move(spare), std::move(removal_));
  hidden_.reset();
  return {};
}

std::error_code staged_file::name_hidden() {
  if (hidden_ || !to_be_named_) {
    return {};  // named already, or a special file
  }
  // The name it was made for first: a host that gives it one at once
  // (Windows, where it only goes when closed) then need not move it.
  hidden_ = std::move(to_be_named_);
  to_be_named_.reset();
  const interrupts_deferred whole;
  const found_target& found = target_.found_;
  if (const std::error_code error = with_free_name(*hidden_, [&] {
        return target_.files_.name_file(file_, found.where, hidden_->name());
      })) {
    hidden_.reset();
    return error;  // still without a name: discard() closes it, and it is gone
  }
  removal_ = removal_on_interrupt(found.where, hidden_->name());
  return {};
}

void staged_file::discard(leftovers& left) {
  if (file_ != no_handle) {
    if (target_.kind() == target_kind::fresh || target_.kind() == target_kind::regular) {
      target_.files_.close(file_);  // unnamed, it is gone with this
    }
    file_ = no_handle;
  }
  remove_hidden(target_.files_, target_, target_.found_.where, hidden_, left_behind_, removal_,
                left);
}
// sealed_file

sealed_file::sealed_file(target& where, std::optional<hidden_name> hidden,
                         std::optional<hidden_name> spare, removal_on_interrupt removal)
    : target_(where),
      hidden_(std::move(hidden)),
      spare_(std::move(spare)),
      removal_(std::move(removal)) {}

sealed_file::~sealed_file() {
  leftovers ignored;
  discard(ignored);
}

void sealed_file::forget_name() {
  const interrupts_deferred listing;
  removal_ = removal_on_interrupt{};
  hidden_.reset();
}

void sealed_file::keep_twin(std::error_code why) {
  const interrupts_deferred listing;
  removal_ = removal_on_interrupt{};
  twin_ = std::move(hidden_);
  twin_reason_ = why;
  hidden_.reset();
}

void sealed_file::discard(leftovers& left) {
  remove_hidden(target_.files_, target_, target_.found_.where, hidden_, left_behind_, removal_,
                left);
}
// placement

namespace {

bool links_refused(std::error_code error) {
  return unsupported(error) || is(error, std::errc::operation_not_permitted) ||
         is(error, std::errc::too_many_links);
}

// A failure to move the earlier file: ENOENT there means that another program
// removed it during the run.
std::error_code moving_earlier(std::error_code error) {
  return is(error, std::errc::no_such_file_or_directory)
             ? make_error_code(file_errc::removed_meanwhile)
             : error;
}

// A failure to put a file back into a name: EEXIST there means that another
// program put a file of its own at it during the run.
std::error_code taken_meanwhile(std::error_code error) {
  return is(error, std::errc::file_exists) ? make_error_code(file_errc::replaced_meanwhile) : error;
}

// Whether what is at name in where is the file opened.
std::error_code expect(file_system& files, const directory& where, const file_name& name,
                       const file_identity& opened) {
  file_identity now;
  if (const std::error_code error = files.identify(where, name, now)) {
    return error;
  }
  return now == opened ? std::error_code{} : make_error_code(file_errc::replaced_meanwhile);
}

// Renames from to to, keeping whatever is at to (EEXIST), in the shape of
// systemd's rename_noreplace: the rename that keeps, where the host has it;
// else a second name and the first removed, the second removed again should
// that fail (its own undo); else, where links are refused, a plain rename
// once to is seen free. Where the undo fails too, the file stays under both
// names, in place: twin says why the first stays.
std::error_code rename_noreplace(file_system& files, const directory& where, const file_name& from,
                                 const file_name& to, std::error_code& twin) {
  std::error_code error = files.rename(where, from, to, at_destination::keep);
  if (!unsupported(error)) {
    return error;
  }
  error = files.link(where, from, to);
  if (!error) {
    error = files.remove(where, from);
    if (error && files.remove(where, to)) {
      twin = error;
      return {};
    }
    return error;
  }
  if (!links_refused(error)) {
    return error;
  }
  file_identity there;
  error = files.identify(where, to, there);
  if (!is(error, std::errc::no_such_file_or_directory)) {
    return error ? error : error_of(std::errc::file_exists);
  }
  return files.rename(where, from, to, at_destination::replace);
}

}  // namespace

std::error_code placement::place(sealed_file& file, std::optional<placement>& placed,
                                 leftovers& left) {
  target& to = file.target_;
  file_system& files = to.files_;
  const found_target& found = to.found_;
  const directory& where = found.where;
  const auto told = [&](failure::step what, const hidden_name& at, std::error_code reason) {
    left.add(left_at(what, to, &at, reason));
  };
  if (found.kind == target_kind::character_device || found.kind == target_kind::fifo) {
    placed.emplace(file, nullptr, file_identity{});
    return {};
  }
  hidden_name& staged = *file.hidden_;
  hidden_name& spare = *file.spare_;
  // The new file's identity, by which an undo knows it at the name.
  file_identity made;
  if (const std::error_code error = files.identify(where, staged.name(), made)) {
    return error;
  }

  std::error_code twin;
  const auto placed_new = [&](const hidden_name* backup) {
    if (twin) {
      file.keep_twin(twin);
    }
    file.forget_name();
    placed.emplace(file, backup, made);
    return std::error_code{};
  };

  if (found.kind == target_kind::fresh) {
    // Nothing was there, and nothing made there meanwhile is replaced.
    if (const std::error_code error =
            rename_noreplace(files, where, staged.name(), found.leaf, twin)) {
      return error;
    }
    return placed_new(nullptr);
  }

  // 1. One exchange of the two names, where the host has it.
  bool earlier_at_spare = false;
  std::error_code error =
      files.exchange(where, staged.name(), found.leaf, spare.name(), earlier_at_spare);
  if (!error) {
    if (!earlier_at_spare) {
      file.hidden_.swap(file.spare_);
    }
    // spare_: where the earlier file is now; hidden_: a name with nothing there.
    hidden_name& backup = *file.spare_;
    if (const std::error_code changed = expect(files, where, backup.name(), found.identity)) {
      // Something else took the earlier file's place meanwhile: it goes back.
      std::error_code back;
      if (earlier_at_spare) {
        back = files.rename(where, backup.name(), found.leaf, at_destination::replace);
        file.forget_name();  // the new file is gone, under what went back
      } else {
        bool ignored = false;
        back = files.exchange(where, backup.name(), found.leaf, file.hidden_->name(), ignored);
        if (!back) {
          file.hidden_.swap(file.spare_);  // the new file is under its hidden name again
        }
      }
      if (back) {
        file.forget_name();
        told(changed == file_errc::replaced_meanwhile ? failure::step::other_not_put_back
                                                      : failure::step::not_put_back,
             backup, back);
      }
      return changed;
    }
    return placed_new(&backup);
  }
  if (earlier_at_spare) {  // the exchange's own undo failed
    told(failure::step::not_put_back, spare, error);
    return error;
  }
  if (!unsupported(error)) {
    return moving_earlier(error);  // a mount point, a name held by another owner ...
  }

  // 2. A second name for the earlier file, then the new one over the first.
  error = with_free_name(spare, [&] { return files.link(where, found.leaf, spare.name()); });
  if (!error) {
    error = expect(files, where, spare.name(), found.identity);
    if (!error) {
      error = files.rename(where, staged.name(), found.leaf, at_destination::replace);
    }
    if (error) {
      // The earlier file never left its name: its second one goes.
      if (const std::error_code kept = files.remove(where, spare.name())) {
        told(failure::step::hidden_left, spare, kept);
      }
      return error;
    }
    return placed_new(&spare);
  }
  if (!links_refused(error)) {
    return moving_earlier(error);
  }

  // 3. The earlier file renamed aside, then the new one into the free name.
  std::error_code doubled;  // links are refused here: never set
  error = with_free_name(
      spare, [&] { return rename_noreplace(files, where, found.leaf, spare.name(), doubled); });
  if (error) {
    return moving_earlier(error);
  }
  const std::error_code changed = expect(files, where, spare.name(), found.identity);
  error = changed ? changed : rename_noreplace(files, where, staged.name(), found.leaf, twin);
  if (error) {
    // Back only to a free name: what another program put there meanwhile stays.
    if (const std::error_code back =
            rename_noreplace(files, where, spare.name(), found.leaf, doubled)) {
      told(changed == file_errc::replaced_meanwhile ? failure::step::other_not_put_back
                                                    : failure::step::not_put_back,
           spare, taken_meanwhile(back));
    } else if (doubled) {
      told(failure::step::hidden_left, spare, doubled);
    }
    return error;
  }
  return placed_new(&spare);
}

placement::placement(sealed_file& file, const hidden_name* backup, file_identity made)
    : file_(file), backup_(backup), made_(made) {}

placement::~placement() {
  if (!settled_) {
    leftovers ignored;
    undo(ignored);
  }
}

void placement::undo(leftovers& left) {
  settled_ = true;
  target& to = file_.target_;
  const found_target& found = to.found_;
  if (found.kind == target_kind::character_device || found.kind == target_kind::fifo) {
    return;
  }
  if (file_.twin_) {  // no longer a second name of a file in place
    left.add(left_at(failure::step::hidden_left, to, &*file_.twin_, file_.twin_reason_));
  }
  // Only the new file is undone: what another program put at the name
  // meanwhile stays, and is not the run's to remove.
  file_system& files = to.files_;
  const std::error_code mine = expect(files, found.where, found.leaf, made_);
  if (backup_ == nullptr) {
    std::error_code error = mine;
    if (!mine) {
      error = files.remove(found.where, found.leaf);
    }
    if (error && error != file_errc::replaced_meanwhile &&
        !is(error, std::errc::no_such_file_or_directory)) {
      left.add(left_at(failure::step::new_left, to, nullptr, error));
    }
    return;
  }
  // The earlier file back over the new one, or into a name left free.
  std::error_code doubled;
  std::error_code error = mine;  // what is there unknown: left as it is
  if (!mine) {
    error = files.rename(found.where, backup_->name(), found.leaf, at_destination::replace);
  } else if (mine == file_errc::replaced_meanwhile ||
             is(mine, std::errc::no_such_file_or_directory)) {
    error = rename_noreplace(files, found.where, backup_->name(), found.leaf, doubled);
  }
  if (error) {
    left.add(left_at(failure::step::not_put_back, to, backup_, taken_meanwhile(error)));
  } else if (doubled) {  // back, and still under its hidden name too
    left.add(left_at(failure::step::hidden_left, to, backup_, doubled));
  }
  backup_ = nullptr;
}

void placement::commit(leftovers& left) {
  settled_ = true;
  if (file_.twin_) {
    left.add(left_at(failure::step::twin_left, file_.target_, &*file_.twin_, file_.twin_reason_));
  }
  if (backup_ == nullptr) {
    return;
  }
  target& to = file_.target_;
  if (const std::error_code error = to.files_.remove(to.found_.where, backup_->name())) {
    left.add(left_at(failure::step::backup_left, to, backup_, error));
  }
  backup_ = nullptr;
}

void placement::sync_directory() {
  const found_target& found = file_.target_.found_;
  if (found.where.handle != no_handle) {
    file_.target_.files_.sync(found.where.handle);
  }
}

}  // namespace vantaris::host
