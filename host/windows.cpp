// The host interface on Windows, through Win32. Each file is named whole, in
// a directory held open so that it cannot be renamed or removed meanwhile.

#define WIN32_LEAN_AND_MEAN
#define NOMINMAX
#include <windows.h>
// RtlGenRandom; after windows.h, which it needs.
#include <ntsecapi.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cwctype>
#include <memory>
#include <string>
#include <utility>

#include "host/file_errors.hpp"
#include "host/file_system.hpp"
#include "host/process.hpp"

namespace vantaris::host {

namespace {

namespace fs = std::filesystem;

// interrupts_deferred's lock (recursive), which the control handler takes on a
// thread of its own and never gives back. Never destroyed: used at exit too.
struct guard {
  CRITICAL_SECTION lock;
  guard() { InitializeCriticalSection(&lock); }
};
guard& interrupt_guard() {
  static guard& shared = *new guard;
  return shared;
}

// Every control event that ends the process: removes the listed files (open
// with FILE_SHARE_DELETE, so they go while written), then ends it at once with
// STATUS_CONTROL_C_EXIT, running no exit handlers, whose locks the run may
// hold (under wine, ExitProcess waits for them forever).
BOOL WINAPI remove_and_end(DWORD event) {
  if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT && event != CTRL_CLOSE_EVENT &&
      event != CTRL_LOGOFF_EVENT && event != CTRL_SHUTDOWN_EVENT) {
    return FALSE;
  }
  EnterCriticalSection(&interrupt_guard().lock);  // held until the process ends
  remove_new_files();
  TerminateProcess(GetCurrentProcess(), CONTROL_C_EXIT);
  return TRUE;
}

// Win32 errors whose C library text says the same. An operation the system
// lacks is ENOSYS: the replacement does without.
constexpr auto errnos = std::to_array<std::pair<DWORD, int>>({
    {ERROR_FILE_NOT_FOUND, ENOENT}, {ERROR_PATH_NOT_FOUND, ENOENT},
    {ERROR_INVALID_DRIVE, ENOENT},  {ERROR_INVALID_NAME, ENOENT},
    {ERROR_BAD_NETPATH, ENOENT},    {ERROR_BAD_NET_NAME, ENOENT},
    {ERROR_FILE_EXISTS, EEXIST},    {ERROR_ALREADY_EXISTS, EEXIST},
    {ERROR_ACCESS_DENIED, EACCES},  {ERROR_SHARING_VIOLATION, EACCES},
    {ERROR_LOCK_VIOLATION, EACCES}, {ERROR_WRITE_PROTECT, EROFS},
    {ERROR_DISK_FULL, ENOSPC},      {ERROR_HANDLE_DISK_FULL, ENOSPC},
    {ERROR_NOT_SAME_DEVICE, EXDEV}, {ERROR_TOO_MANY_OPEN_FILES, EMFILE},
    {ERROR_TOO_MANY_LINKS, EMLINK}, {ERROR_NOT_ENOUGH_MEMORY, ENOMEM},
    {ERROR_OUTOFMEMORY, ENOMEM},    {ERROR_FILENAME_EXCED_RANGE, ENAMETOOLONG},
    {ERROR_DIRECTORY, ENOTDIR},     {ERROR_INVALID_FUNCTION, ENOSYS},
    {ERROR_NOT_SUPPORTED, ENOSYS},  {ERROR_CALL_NOT_IMPLEMENTED, ENOSYS},
});

// A Win32 error as an error code: the C library's text where it has one (the
// texts of the other hosts), else the system's own message.
std::error_code error_code_of(DWORD error) {
  const auto* const known = std::ranges::find(errnos, error, &std::pair<DWORD, int>::first);
  if (known != errnos.end()) {
    return {known->second, std::generic_category()};
  }
  return {static_cast<int>(error), std::system_category()};
}

std::error_code last_error() { return error_code_of(GetLastError()); }

// The result of a call that returns FALSE on failure.
std::error_code done(BOOL ok) { return ok != FALSE ? std::error_code{} : last_error(); }

// A handle as kept: none for INVALID_HANDLE_VALUE.
HANDLE kept(HANDLE handle) { return handle == INVALID_HANDLE_VALUE ? no_handle : handle; }

// A handle closed when it goes, unless released.
struct closer {
  void operator()(HANDLE handle) const { CloseHandle(handle); }
};
using owned = std::unique_ptr<void, closer>;

constexpr DWORD share_all = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// name opened as it is, shared with every other opener unless share says less.
HANDLE open_existing(const wchar_t* name, DWORD access, DWORD flags, DWORD share = share_all) {
  return kept(CreateFileW(name, access, share, nullptr, OPEN_EXISTING, flags, nullptr));
}

// Whether attributes (INVALID_FILE_ATTRIBUTES: none known) include attribute.
bool has(DWORD attributes, DWORD attribute) {
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & attribute) != 0;
}

std::uint64_t joined(DWORD high, DWORD low) { return (std::uint64_t{high} << 32U) | low; }

file_identity identity_of(const BY_HANDLE_FILE_INFORMATION& info) {
  return {info.dwVolumeSerialNumber, joined(info.nFileIndexHigh, info.nFileIndexLow)};
}

// Gives a replaced file back those of its former attributes (earlier) that a
// new canon does not decide: hidden, system, not indexed. ReplaceFileW does
// this on Windows; wine's does not. The archive bit stays set: the file changed.
void keep_attributes(const wchar_t* file, DWORD earlier) {
  constexpr DWORD carried =
      FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;
  constexpr DWORD settable = carried | FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_ARCHIVE |
                             FILE_ATTRIBUTE_OFFLINE | FILE_ATTRIBUTE_TEMPORARY;
  const DWORD now = GetFileAttributesW(file);
  if (earlier != INVALID_FILE_ATTRIBUTES && now != INVALID_FILE_ATTRIBUTES &&
      (earlier & carried) != (now & carried)) {
    // The canon is in place; attributes that cannot be set do not undo that.
    const DWORD wanted = ((now & ~carried) | (earlier & carried)) & settable;
    SetFileAttributesW(file, wanted != 0 ? wanted : FILE_ATTRIBUTE_NORMAL);
  }
}

// The whole name of an open file or directory, where the system found it:
// links resolved, "\\?\C:\dir\file" as "C:\dir\file" (a share,
// "\\?\UNC\...", keeps its form). Left as it was when the system cannot say.
std::error_code final_name(HANDLE file, fs::path& name) {
  std::wstring found(32768, L'\0');  // room for the longest name Windows has
  const DWORD length = GetFinalPathNameByHandleW(
      file, found.data(), static_cast<DWORD>(found.size()), FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
  if (length == 0 || length >= found.size()) {
    const std::error_code error = last_error();
    return error ? error : error_of(std::errc::filename_too_long);
  }
  found.resize(length);
  if (found.size() >= 6 && found.compare(0, 4, LR"(\\?\)") == 0 && found[5] == L':') {
    found.erase(0, 4);
  }
  name = std::move(found);
  return {};
}

// A pipe's identity where the system gives it no file index: its whole name,
// upper case, hashed (FNV-1a). Pipes the hash cannot tell apart are refused as one.
file_identity identity_of_pipe(HANDLE pipe) {
  BY_HANDLE_FILE_INFORMATION info{};
  if (GetFileInformationByHandle(pipe, &info) != FALSE) {
    return identity_of(info);
  }
  fs::path name;  // empty if the system cannot say
  final_name(pipe, name);
  std::uint64_t hash = 14695981039346656037ULL;
  for (const wchar_t c : name.native()) {
    hash = (hash ^ static_cast<std::uint64_t>(std::towupper(c))) * 1099511628211ULL;
  }
  return {~std::uint64_t{0}, hash};
}

// Sets or clears a new file's mark to be deleted when its handle closes.
std::error_code mark_for_deletion(HANDLE file, bool deleted) {
  FILE_DISPOSITION_INFO disposition{};
  disposition.DeleteFile = deleted ? TRUE : FALSE;
  return done(
      SetFileInformationByHandle(file, FileDispositionInfo, &disposition, sizeof disposition));
}

class windows_file_system final : public file_system {
 public:
  std::error_code open_target(const char* name, found_target& found) override;
  std::error_code make_file(const found_target& target, const file_name& hidden,
                            native_handle& file, file_stage& made) override {
    if (target.kind != target_kind::fresh && target.kind != target_kind::regular) {
      return error_of(std::errc::function_not_supported);  // a pipe is opened by open_target
    }
    // CREATE_NEW: exclusive. FILE_SHARE_DELETE: the control handler may remove
    // it while open; DELETE: it may be marked. ReplaceFileW passes the rest on.
    file = kept(CreateFileW(whole(0, target.where, hidden), GENERIC_WRITE | DELETE,
                            FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, CREATE_NEW,
                            FILE_ATTRIBUTE_NORMAL, nullptr));
    if (file == no_handle) {
      return last_error();
    }
    // Deleted when closed until kept, so that taskkill /f leaves nothing.
    made = mark_for_deletion(file, true) ? file_stage::named : file_stage::until_kept;
    return {};
  }
  // NOLINTNEXTLINE(readability-make-member-function-const): it writes the file
  std::error_code write(native_handle file, const char* data, std::size_t size,
                        std::size_t& written) override {
    constexpr std::size_t most = std::size_t{1} << 30U;  // what a DWORD count surely holds
    DWORD part = 0;
    const BOOL ok = WriteFile(file, data, static_cast<DWORD>(std::min(size, most)), &part, nullptr);
    written = part;
    return done(ok);
  }
  std::error_code sync(native_handle file) override {
    // Windows cannot flush a directory; MoveFileExW writes its renames through.
    BY_HANDLE_FILE_INFORMATION info{};
    if (GetFileInformationByHandle(file, &info) != FALSE &&
        has(info.dwFileAttributes, FILE_ATTRIBUTE_DIRECTORY)) {
      return {};
    }
    return done(FlushFileBuffers(file));
  }
  // The file is at name already: its mark is cleared.
  std::error_code name_file(native_handle file, const directory& /*where*/,
                            const file_name& /*name*/) override {
    return mark_for_deletion(file, false);
  }
  std::error_code close(native_handle file) override { return done(CloseHandle(file)); }
  std::error_code exchange(const directory& where, const file_name& staged, const file_name& leaf,
                           const file_name& spare, bool& earlier_at_spare) override {
    earlier_at_spare = false;
    const wchar_t* target = whole(0, where, leaf);
    const wchar_t* backup = whole(1, where, spare);
    if (GetFileAttributesW(backup) != INVALID_FILE_ATTRIBUTES) {
      return error_of(std::errc::file_exists);  // ReplaceFileW would put the earlier file over it
    }
    // ReplaceFileW keeps what belongs to the replaced file (its attributes, its
    // access control list, its creation time), and the file itself at spare.
    constexpr DWORD flags = REPLACEFILE_IGNORE_MERGE_ERRORS | REPLACEFILE_IGNORE_ACL_ERRORS;
    if (ReplaceFileW(target, whole(2, where, staged), backup, flags, nullptr, nullptr) != FALSE) {
      earlier_at_spare = true;
      keep_attributes(target, GetFileAttributesW(backup));
      return {};
    }
    const DWORD failure = GetLastError();
    if (failure == ERROR_UNABLE_TO_MOVE_REPLACEMENT_2) {
      // The earlier file is at spare already, the new one not in place: the
      // earlier one goes back under its own name.
      earlier_at_spare = MoveFileExW(backup, target, MOVEFILE_WRITE_THROUGH) == FALSE;
    }
    return error_code_of(failure);
  }
  std::error_code link(const directory& where, const file_name& from,
                       const file_name& to) override {
    return done(CreateHardLinkW(whole(0, where, to), whole(1, where, from), nullptr));
  }
  std::error_code rename(const directory& where, const file_name& from, const file_name& to,
                         at_destination existing) override {
    // Without MOVEFILE_REPLACE_EXISTING a file at to is kept (EEXIST).
    const DWORD replace = existing == at_destination::replace ? MOVEFILE_REPLACE_EXISTING : 0;
    return done(
        MoveFileExW(whole(0, where, from), whole(1, where, to), MOVEFILE_WRITE_THROUGH | replace));
  }
  std::error_code remove(const directory& where, const file_name& name) override {
    return done(DeleteFileW(whole(0, where, name)));
  }
  std::error_code identify(const directory& where, const file_name& name,
                           file_identity& identity) override {
    const owned file{open_existing(whole(0, where, name), FILE_READ_ATTRIBUTES,
                                   FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS)};
    BY_HANDLE_FILE_INFORMATION info{};
    if (!file || GetFileInformationByHandle(file.get(), &info) == FALSE) {
      return last_error();
    }
    identity = identity_of(info);
    return {};
  }

 private:
  // where's name / name in buffer i (0 to 2), which open_target gives room
  // enough, so that no step of a placement allocates.
  const wchar_t* whole(std::size_t i, const directory& where, const file_name& name) {
    std::wstring& buffer = buffers_.at(i);
    buffer = where.name.native();
    buffer += name;
    return buffer.c_str();
  }
  std::array<std::wstring, 3> buffers_;
};

std::error_code windows_file_system::open_target(const char* name, found_target& found) {
  const fs::path given = name;
  // A name that comes to be while it is looked at is tried again.
  for (int attempt = 0; attempt < 3; ++attempt) {
    // Links followed. A file that may not be written is refused here; a
    // directory opens only with backup semantics, and is refused below.
    owned file{open_existing(given.c_str(), GENERIC_WRITE, FILE_FLAG_BACKUP_SEMANTICS)};
    std::error_code error;
    fs::path at;  // where the name leads, once known
    owned held;   // an earlier file, held while the run lasts
    if (!file) {
      const DWORD failure = GetLastError();
      const DWORD attributes = GetFileAttributesW(given.c_str());  // its own: no link followed
      // Said of a directory that may not be written, too: that is a directory
      // first. The name only chooses the reason told.
      if (failure == ERROR_ACCESS_DENIED && has(attributes, FILE_ATTRIBUTE_DIRECTORY)) {
        return error_of(std::errc::is_a_directory);
      }
      if (failure != ERROR_FILE_NOT_FOUND) {
        return error_code_of(failure);  // no such directory, a file that may not be written ...
      }
      if (has(attributes, FILE_ATTRIBUTE_REPARSE_POINT)) {
        return error_of(std::errc::no_such_file_or_directory);  // a link that leads nowhere
      }
      if (attributes != INVALID_FILE_ATTRIBUTES) {
        continue;  // a file made meanwhile
      }
      if (GetLastError() != ERROR_FILE_NOT_FOUND) {
        return last_error();
      }
      found.kind = target_kind::fresh;
    } else {
      const DWORD type = GetFileType(file.get());
      if (type == FILE_TYPE_UNKNOWN && GetLastError() != NO_ERROR) {
        return last_error();
      }
      if (type != FILE_TYPE_DISK) {  // a device or a pipe: written through this handle
        found.kind = type == FILE_TYPE_CHAR ? target_kind::character_device : target_kind::fifo;
        found.identity = type == FILE_TYPE_CHAR ? file_identity{} : identity_of_pipe(file.get());
        found.file = file.release();
        return {};
      }
      BY_HANDLE_FILE_INFORMATION info{};
      if (GetFileInformationByHandle(file.get(), &info) == FALSE) {
        error = last_error();
      } else if (has(info.dwFileAttributes, FILE_ATTRIBUTE_DIRECTORY)) {
        error = error_of(std::errc::is_a_directory);
      } else if (has(info.dwFileAttributes, FILE_ATTRIBUTE_READONLY)) {
        // Windows refuses to open it for writing; wine, run as root, does not.
        error = error_of(std::errc::permission_denied);
      } else if (const std::error_code unnamed = final_name(file.get(), at)) {
        // Some file systems cannot say; a name that is no link is where it is.
        const DWORD attributes = GetFileAttributesW(given.c_str());
        if (attributes == INVALID_FILE_ATTRIBUTES) {
          error = last_error();
        } else if (has(attributes, FILE_ATTRIBUTE_REPARSE_POINT)) {
          error = unnamed;
        }
      }
      if (!error) {
        // Held, so that its identity cannot pass to another file, by a handle no
        // sharing refuses (attributes only); opened for writing only to know it may be.
        held.reset(kept(ReOpenFile(file.get(), FILE_READ_ATTRIBUTES | SYNCHRONIZE, share_all, 0)));
        error = held ? std::error_code{} : last_error();
      }
      file.reset();
      found.kind = target_kind::regular;
      found.identity = identity_of(info);
      found.size = joined(info.nFileSizeHigh, info.nFileSizeLow);
      found.modified = static_cast<std::int64_t>(
          joined(info.ftLastWriteTime.dwHighDateTime, info.ftLastWriteTime.dwLowDateTime));
    }
    if (!error && at.empty()) {
      at = fs::absolute(given, error);
    }
    if (error) {
      return error;
    }
    // Its directory, held without sharing delete so that it is not renamed or
    // removed meanwhile (shared where another program has it to delete), and
    // named as the system names it; a fresh target takes its identity.
    found.leaf = at.filename().native();
    if (found.leaf.empty() || found.leaf == L"." || found.leaf == L"..") {
      return error_of(std::errc::is_a_directory);
    }
    at = at.parent_path();
    owned directory;
    for (const DWORD share : {DWORD{FILE_SHARE_READ | FILE_SHARE_WRITE}, share_all}) {
      directory.reset(open_existing(at.c_str(), FILE_TRAVERSE | SYNCHRONIZE,
                                    FILE_FLAG_BACKUP_SEMANTICS, share));
      if (directory || GetLastError() != ERROR_SHARING_VIOLATION) {
        break;
      }
    }
    BY_HANDLE_FILE_INFORMATION info{};
    if (!directory || GetFileInformationByHandle(directory.get(), &info) == FALSE) {
      return last_error();
    }
    if (!has(info.dwFileAttributes, FILE_ATTRIBUTE_DIRECTORY)) {
      return error_of(std::errc::not_a_directory);
    }
    final_name(directory.get(), at);  // else the name it was reached by
    // Ending in a separator, so that whole() appends a leaf as it is.
    found.where = {directory.release(), at / L"", identity_of(info)};
    if (found.kind == target_kind::fresh) {
      found.identity = found.where.identity;
    }
    for (std::wstring& buffer : buffers_) {  // a hidden name is the leaf and 8 more
      buffer.reserve(found.where.name.native().size() + found.leaf.size() + 16);
    }
    found.file = held.release();
    return {};
  }
  return error_of(std::errc::resource_unavailable_try_again);
}

}  // namespace

file_system& native_file_system() {
  static windows_file_system files;
  return files;
}

std::string shown_path(const fs::path& name) {
  // Room for the most bytes a UTF-16 unit takes in any ANSI code page (UTF-8's 3).
  std::string shown(name.native().size() * 3, '\0');
  const int length =
      WideCharToMultiByte(CP_ACP, 0, name.c_str(), static_cast<int>(name.native().size()),
                          shown.data(), static_cast<int>(shown.size()), nullptr, nullptr);
  shown.resize(static_cast<std::size_t>(std::max(length, 0)));
  return shown;
}

void remove_listed(const directory& where, const wchar_t* name) {
  DeleteFileW((where.name / name).c_str());  // on the handler's thread, which may allocate
}

bool system_random(unsigned char* bytes, std::size_t size) {
  return RtlGenRandom(bytes, static_cast<ULONG>(size)) != FALSE;
}

void prepare_process() {
  // Missing standard handles need nothing (the C library keeps descriptors 0
  // to 2); Ctrl-C ignored at start stays so, the system handing it to no one.
  interrupt_guard();
  SetConsoleCtrlHandler(remove_and_end, TRUE);
}

interrupts_deferred::interrupts_deferred() { EnterCriticalSection(&interrupt_guard().lock); }

interrupts_deferred::~interrupts_deferred() { LeaveCriticalSection(&interrupt_guard().lock); }

std::error_code wait_for_input(std::FILE* /*in*/) {
  // Reads block here and never give EAGAIN; should one, the retry won't spin.
  Sleep(10);
  return {};
}

}  // namespace vantaris::host
