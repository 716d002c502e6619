#include "host/replacement.hpp"

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <type_traits>
#include <utility>

namespace vantaris::host {

namespace {

// The longest name a directory takes: NAME_MAX; 255 UTF-16 units on Windows.
constexpr std::size_t longest_name = 255;

constexpr std::size_t suffix_length = 6;

// Tries at a free hidden name before giving up (EEXIST).
constexpr int max_attempts = 100;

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

// Whether two names are one but for the case of ASCII letters.
bool equal_but_case(const file_name& a, const file_name& b) {
  const auto lower = [](file_name::value_type c) {
    return c >= 'A' && c <= 'Z' ? static_cast<file_name::value_type>(c - 'A' + 'a') : c;
  };
  return std::ranges::equal(a, b, {}, lower, lower);
}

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

// What could not go back: another program's file, or the earlier one.
failure::step not_put_back(std::error_code why) {
  return why == file_errc::replaced_meanwhile ? failure::step::other_not_put_back
                                              : failure::step::not_put_back;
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

// The hidden files an interrupted run removes. A slot's name is filled, then
// published by its directory, with interrupts deferred; the handler reads
// only published ones.
struct listed {
  std::atomic<const directory*> where{nullptr};  // null: free
  std::array<file_name::value_type, longest_name + 1> name{};
};
static std::array<listed, 6> removals{};
static_assert(std::atomic<const directory*>::is_always_lock_free);

void remove_new_files() {
  for (const listed& entry : removals) {
    if (const directory* where = entry.where.load()) {
      remove_listed(*where, entry.name.data());
    }
  }
}

// A slot filled with name in where; none where every one is taken.
static listed* list_for_removal(const directory& where, const file_name& name) {
  if (name.size() > longest_name) {
    return nullptr;
  }
  const interrupts_deferred listing;
  for (listed& slot : removals) {
    if (slot.where.load() == nullptr) {
      std::copy(name.begin(), name.end(), slot.name.begin());
      slot.name[name.size()] = 0;
      slot.where.store(&where);
      return &slot;
    }
  }
  return nullptr;
}

void unlist::operator()(listed* slot) const {
  const interrupts_deferred dropping;
  slot->where.store(nullptr);
}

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
  name_.append(1, '.').append(leaf, 0, kept).append(1, '.').append(suffix_length, 'X');
  shown_ = shown_path(where.name / name_);
  reroll();
}

void hidden_name::reroll() {
  static constexpr char alphabet[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  std::array<unsigned char, suffix_length> random{};
  if (!system_random(random.data(), random.size())) {
    // Only to make a clash unlikely: the exclusive create settles one.
    static unsigned counter = 0;
    auto seed =
        static_cast<std::uint64_t>(std::chrono::system_clock::now().time_since_epoch().count()) ^
        ++counter;
    for (unsigned char& byte : random) {
      seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
      byte = static_cast<unsigned char>(seed >> 56U);
    }
  }
  for (std::size_t i = 0; i < suffix_length; ++i) {
    const char letter = alphabet[random[i] % (sizeof alphabet - 1)];
    name_[name_.size() - suffix_length + i] = static_cast<file_name::value_type>(letter);
    shown_[shown_.size() - suffix_length + i] = letter;
  }
}

std::error_code replacement::open(file_system& files, const char* name,
                                  std::optional<replacement>& opened) {
  found_target found;
  if (const std::error_code error = files.open_target(name, found)) {
    return error;
  }
  opened.emplace(files, name, std::move(found));
  return {};
}

replacement::replacement(file_system& files, const char* name, found_target&& found)
    : files_(files), name_(name), found_(std::move(found)) {}

replacement::~replacement() {
  leftovers ignored;  // only after a failure already reported, or an exception
  if (stage_ == stage::placed) {
    undo(ignored);
  } else {
    discard(ignored);
  }
  for (const native_handle handle : {found_.file, found_.where.handle}) {
    if (handle != no_handle) {
      files_.close(handle);
    }
  }
}

bool replacement::same_file_as(const replacement& other) const {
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
  return found_.kind == target_kind::fresh ? found_.leaf == theirs.leaf
                                           : found_.kind != target_kind::character_device;
}

bool replacement::now_same_file_as(const replacement& other) const {
  if (found_.kind != target_kind::fresh || other.found_.where.handle == no_handle) {
    return false;  // a file that was there then is told apart by its identity
  }
  file_identity mine;
  file_identity theirs;
  return !files_.identify(found_.where, found_.leaf, mine) &&
         !other.files_.identify(other.found_.where, other.found_.leaf, theirs) && mine == theirs;
}

std::error_code replacement::make() {
  if (found_.kind == target_kind::character_device || found_.kind == target_kind::fifo) {
    // A FIFO's writer, opened now that the two names are known to be two files.
    stage ignored = stage::named;
    if (found_.file == no_handle) {
      if (const std::error_code error = files_.make_file(found_, {}, found_.file, ignored)) {
        return error;
      }
    }
    file_ = found_.file;
    stage_ = stage::in_place;
    return {};
  }
  hidden_ = hidden_name(found_.where, found_.leaf);
  stage made = stage::named;
  // Made and listed at once, so that no interrupt leaves a hidden one behind.
  const interrupts_deferred whole;
  if (const std::error_code error = with_free_name(
          hidden_, [&] { return files_.make_file(found_, hidden_.name(), file_, made); })) {
    return error;
  }
  if (made != stage::unnamed) {
    removal_.reset(list_for_removal(found_.where, hidden_.name()));
  }
  stage_ = made;
  return {};
}

std::error_code replacement::write(const char* data, std::size_t size) {
  for (std::size_t written = 0; size > 0; data += written, size -= written) {
    const std::error_code error = files_.write(file_, data, size, written);
    if (error || written == 0) {
      return error ? error : error_of(std::errc::io_error);
    }
  }
  return {};
}

std::error_code replacement::sync() {
  if (stage_ == stage::in_place) {
    return {};
  }
  const std::error_code error = files_.sync(file_);
  return unsupported(error) ? std::error_code{} : error;
}

std::error_code replacement::name_hidden() {
  if (stage_ != stage::unnamed && stage_ != stage::until_kept) {
    return {};
  }
  const interrupts_deferred whole;
  const auto keep = [&] { return files_.name_file(file_, found_.where, hidden_.name()); };
  // The name it was made for first; a file at its name keeps that one.
  if (const std::error_code error =
          stage_ == stage::unnamed ? with_free_name(hidden_, keep) : keep()) {
    return error;  // still gone when closed: discard() closes it
  }
  if (stage_ == stage::unnamed) {
    removal_.reset(list_for_removal(found_.where, hidden_.name()));
  }
  stage_ = stage::named;
  return {};
}

std::error_code replacement::seal() {
  if (stage_ == stage::in_place) {
    return {};
  }
  if (const std::error_code error = name_hidden()) {
    return error;
  }
  spare_ = hidden_name(found_.where, found_.leaf);
  stage_ = stage::sealed;  // closed, whether or not that fails: discard() removes it
  return files_.close(std::exchange(file_, no_handle));
}

void replacement::tell(leftovers& left, failure::step what, const hidden_name* at,
                       std::error_code reason) const {
  left.add({.failed = what,
            .name = name_,
            .reason = reason,
            .path = at != nullptr ? at->shown().c_str() : nullptr});
}

std::error_code replacement::place(leftovers& left) {
  if (stage_ == stage::in_place) {
    return {};
  }
  const directory& where = found_.where;
  if (const std::error_code error = files_.identify(where, hidden_.name(), made_)) {
    return error;
  }
  const auto placed = [&](const hidden_name* backup) {
    removal_.reset();  // hidden_ no longer the new file's name
    backup_ = backup;
    stage_ = stage::placed;
    return std::error_code{};
  };

  if (found_.kind == target_kind::fresh) {  // nothing made there meanwhile is replaced
    const std::error_code error =
        rename_noreplace(files_, where, hidden_.name(), found_.leaf, twin_);
    return error ? error : placed(nullptr);
  }

  // 1. One exchange of the two names, where the host has it.
  bool earlier_at_spare = false;
  std::error_code error =
      files_.exchange(where, hidden_.name(), found_.leaf, spare_.name(), earlier_at_spare);
  if (!error) {
    const hidden_name& backup = earlier_at_spare ? spare_ : hidden_;
    if (const std::error_code changed = expect(files_, where, backup.name(), found_.identity)) {
      // Something else took the earlier file's place meanwhile: it goes back.
      bool ignored = false;
      const std::error_code back =
          earlier_at_spare
              ? files_.rename(where, spare_.name(), found_.leaf, at_destination::replace)
              : files_.exchange(where, hidden_.name(), found_.leaf, spare_.name(), ignored);
      if (back || earlier_at_spare) {  // the new file gone under it, or left at the name
        removal_.reset();
        stage_ = stage::settled;
      }
      if (back) {
        tell(left, not_put_back(changed), &backup, back);
      }
      return changed;
    }
    return placed(&backup);
  }
  if (earlier_at_spare) {  // the exchange's own undo failed
    tell(left, failure::step::not_put_back, &spare_, error);
    return error;
  }
  if (!unsupported(error)) {
    return moving_earlier(error);  // a mount point, a name held by another owner ...
  }

  // 2. A second name for the earlier file, then the new one over the first.
  error = with_free_name(spare_, [&] { return files_.link(where, found_.leaf, spare_.name()); });
  if (!error) {
    error = expect(files_, where, spare_.name(), found_.identity);
    if (!error) {
      error = files_.rename(where, hidden_.name(), found_.leaf, at_destination::replace);
    }
    if (error) {
      // The earlier file never left its name: its second one goes.
      if (const std::error_code kept = files_.remove(where, spare_.name())) {
        tell(left, failure::step::hidden_left, &spare_, kept);
      }
      return error;
    }
    return placed(&spare_);
  }
  if (!links_refused(error)) {
    return moving_earlier(error);
  }

  // 3. The earlier file renamed aside, then the new one into the free name.
  std::error_code doubled;  // links are refused here: never set
  error = with_free_name(
      spare_, [&] { return rename_noreplace(files_, where, found_.leaf, spare_.name(), doubled); });
  if (error) {
    return moving_earlier(error);
  }
  const std::error_code changed = expect(files_, where, spare_.name(), found_.identity);
  error = changed ? changed : rename_noreplace(files_, where, hidden_.name(), found_.leaf, twin_);
  if (error) {
    // Back only to a free name: what another program put there meanwhile stays.
    if (const std::error_code back =
            rename_noreplace(files_, where, spare_.name(), found_.leaf, doubled)) {
      tell(left, not_put_back(changed), &spare_, taken_meanwhile(back));
    } else if (doubled) {
      tell(left, failure::step::hidden_left, &spare_, doubled);
    }
    return error;
  }
  return placed(&spare_);
}

void replacement::undo(leftovers& left) {
  if (stage_ != stage::placed) {
    return;
  }
  stage_ = stage::settled;
  if (twin_) {  // no longer a second name of a file in place
    tell(left, failure::step::hidden_left, &hidden_, twin_);
  }
  // Only the new file is undone: what another program put at the name
  // meanwhile stays, and is not the run's to remove.
  const std::error_code mine = expect(files_, found_.where, found_.leaf, made_);
  if (backup_ == nullptr) {  // there was none
    const std::error_code error = mine ? mine : files_.remove(found_.where, found_.leaf);
    if (error && error != file_errc::replaced_meanwhile &&
        !is(error, std::errc::no_such_file_or_directory)) {
      tell(left, failure::step::new_left, nullptr, error);
    }
    return;
  }
  // The earlier file back over the new one, or into a name left free.
  std::error_code doubled;
  std::error_code error = mine;  // what is there unknown: left as it is
  if (!mine) {
    error = files_.rename(found_.where, backup_->name(), found_.leaf, at_destination::replace);
  } else if (mine == file_errc::replaced_meanwhile ||
             is(mine, std::errc::no_such_file_or_directory)) {
    error = rename_noreplace(files_, found_.where, backup_->name(), found_.leaf, doubled);
  }
  if (error) {
    tell(left, failure::step::not_put_back, backup_, taken_meanwhile(error));
  } else if (doubled) {  // back, and still under its hidden name too
    tell(left, failure::step::hidden_left, backup_, doubled);
  }
}

void replacement::commit(leftovers& left) {
  if (stage_ != stage::placed) {
    return;
  }
  stage_ = stage::settled;
  if (twin_) {
    tell(left, failure::step::twin_left, &hidden_, twin_);
  }
  if (backup_ == nullptr) {
    return;
  }
  if (const std::error_code error = files_.remove(found_.where, backup_->name())) {
    tell(left, failure::step::backup_left, backup_, error);
  }
}

void replacement::sync_directory() {
  if (const directory& where = found_.where; where.handle != no_handle) {
    files_.sync(where.handle);
  }
}

void replacement::discard(leftovers& left) {
  if (stage_ == stage::opened || stage_ == stage::in_place || stage_ == stage::placed ||
      stage_ == stage::settled) {
    return;
  }
  const interrupts_deferred whole;
  if (stage_ != stage::sealed) {
    files_.close(std::exchange(file_, no_handle));
  }
  const std::error_code error = stage_ == stage::unnamed || stage_ == stage::until_kept
                                    ? std::error_code{}  // gone with the close
                                    : files_.remove(found_.where, hidden_.name());
  if (error) {  // still listed
    tell(left, failure::step::hidden_left, &hidden_, error);
  } else {
    removal_.reset();
  }
  stage_ = stage::settled;
}

}  // namespace vantaris::host
