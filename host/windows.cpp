// The host interface on Windows, through Win32. Each file is named whole, in
// a directory held open so that it cannot be renamed or removed meanwhile.

#define WIN32_LEAN_AND_MEAN
#define NOMINMAX
// rand_s, which the C library declares only when asked by this name.
#define _CRT_RAND_S  // NOLINT(bugprone-reserved-identifier,cert-dcl37-c,cert-dcl51-cpp)
#include <stdlib.h>
#include <windows.h>

#include <array>
#include <cerrno>
#include <cwctype>
#include <string>
#include <utility>

#include "host/file_errors.hpp"
#include "host/file_system.hpp"
#include "host/process.hpp"

namespace vantaris::host {

namespace {

namespace fs = std::filesystem;

// The lock of interrupts_deferred (recursive), which the control handler, on
// a thread of its own, takes and never gives back. Never destroyed: the
// handler may use it at exit.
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
  for (const auto& [win32, number] : errnos) {
    if (win32 == error) {
      return {number, std::generic_category()};
    }
  }
  return {static_cast<int>(error), std::system_category()};
}

std::error_code last_error() { return error_code_of(GetLastError()); }

// The result of a call that returns FALSE on failure.
std::error_code done(BOOL succeeded) {
  return succeeded != FALSE ? std::error_code{} : last_error();
}

// A handle as kept: none for INVALID_HANDLE_VALUE.
HANDLE kept(HANDLE handle) { return handle == INVALID_HANDLE_VALUE ? no_handle : handle; }

constexpr DWORD share_all = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// Gives a replaced file back those of its former attributes (earlier) that a
// new canon does not decide: hidden, system, not indexed. ReplaceFileW does
// this on Windows; wine's does not. The archive bit stays set: the file changed.
void keep_attributes(const wchar_t* file, DWORD earlier) {
  constexpr DWORD carried =
      FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;
  constexpr DWORD settable = carried | FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_ARCHIVE |
                             FILE_ATTRIBUTE_OFFLINE | FILE_ATTRIBUTE_TEMPORARY;
  const DWORD now = GetFileAttributesW(file);
  if (earlier == INVALID_FILE_ATTRIBUTES || now == INVALID_FILE_ATTRIBUTES) {
    return;
  }
  const DWORD wanted = ((now & ~carried) | (earlier & carried)) & settable;
  if (wanted != (now & settable)) {
    // The canon is in place; attributes that cannot be set do not undo that.
    SetFileAttributesW(file, wanted != 0 ? wanted : FILE_ATTRIBUTE_NORMAL);
  }
}

// The whole name of an open file or directory, where the system found it:
// links resolved, "\\?\C:\dir\file" as "C:\dir\file" (a share,
// "\\?\UNC\...", keeps its form).
std::error_code final_name(HANDLE file, std::wstring& name) {
  constexpr DWORD flags = FILE_NAME_NORMALIZED | VOLUME_NAME_DOS;
  name.assign(MAX_PATH, L'\0');
  DWORD length =
      GetFinalPathNameByHandleW(file, name.data(), static_cast<DWORD>(name.size()), flags);
  if (length >= name.size()) {  // too small: length is the size needed
    name.resize(length);
    length = GetFinalPathNameByHandleW(file, name.data(), static_cast<DWORD>(name.size()), flags);
  }
  if (length == 0 || length >= name.size()) {
    const std::error_code error = last_error();
    name.clear();
    return error ? error : error_of(std::errc::filename_too_long);
  }
  name.resize(length);
  if (name.size() >= 6 && name.compare(0, 4, LR"(\\?\)") == 0 && name[5] == L':') {
    name.erase(0, 4);
  }
  return {};
}

file_identity identity_of(const BY_HANDLE_FILE_INFORMATION& info) {
  return {info.dwVolumeSerialNumber,
          (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32U) | info.nFileIndexLow};
}

bool is_directory(HANDLE file) {
  BY_HANDLE_FILE_INFORMATION info{};
  return GetFileInformationByHandle(file, &info) != FALSE &&
         (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// What tells a pipe from another where the system gives it no file index: its
// whole name, upper case, hashed (FNV-1a). Two pipes whose names it cannot
// tell apart count as one, and are refused together.
file_identity identity_of_pipe(HANDLE pipe) {
  BY_HANDLE_FILE_INFORMATION info{};
  if (GetFileInformationByHandle(pipe, &info) != FALSE) {
    return identity_of(info);
  }
  std::wstring name;
  std::uint64_t hash = 14695981039346656037ULL;
  if (!final_name(pipe, name)) {
    for (const wchar_t c : name) {
      hash = (hash ^ static_cast<std::uint64_t>(std::towupper(c))) * 1099511628211ULL;
    }
  }
  return {~std::uint64_t{0}, hash};
}

// Where whole leads: its directory, held, named as the system names it, and
// its leaf there; a fresh target takes the directory's identity. The
// directory is held without sharing delete, so that it is not renamed or
// removed meanwhile; shared where another program has it to delete.
std::error_code hold_where(const fs::path& whole, found_target& found) {
  found.leaf = whole.filename().native();
  if (found.leaf.empty() || found.leaf == L"." || found.leaf == L"..") {
    return error_of(std::errc::is_a_directory);
  }
  HANDLE directory = no_handle;
  for (const DWORD share : {DWORD{FILE_SHARE_READ | FILE_SHARE_WRITE}, share_all}) {
    directory = kept(CreateFileW(whole.parent_path().c_str(), FILE_TRAVERSE | SYNCHRONIZE, share,
                                 nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (directory != no_handle || GetLastError() != ERROR_SHARING_VIOLATION) {
      break;
    }
  }
  if (directory == no_handle) {
    return last_error();
  }
  BY_HANDLE_FILE_INFORMATION info{};
  std::error_code error = done(GetFileInformationByHandle(directory, &info));
  if (!error && (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
    error = error_of(std::errc::not_a_directory);
  }
  if (error) {
    CloseHandle(directory);
    return error;
  }
  std::wstring name;
  if (final_name(directory, name)) {
    name = whole.parent_path().native();
  }
  found.where = {directory, std::move(name), identity_of(info)};
  if (found.kind == target_kind::fresh) {
    found.identity = found.where.identity;
  }
  return {};
}

// Sets or clears a new file's mark to be deleted when its handle closes.
bool mark_for_deletion(HANDLE file, bool deleted) {
  FILE_DISPOSITION_INFO disposition{};
  disposition.DeleteFile = deleted ? TRUE : FALSE;
  return SetFileInformationByHandle(file, FileDispositionInfo, &disposition, sizeof disposition) !=
         FALSE;
}

class windows_file_system final : public file_system {
 public:
  std::error_code open_target(const char* name, found_target& found) override;
  std::error_code make_file(const found_target& target, const file_name& hidden,
                            native_handle& file, made_as& made) override {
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
    made = mark_for_deletion(file, true) ? made_as::until_kept : made_as::named;
    return {};
  }
  // NOLINTNEXTLINE(readability-make-member-function-const): it writes the file
  std::error_code write(native_handle file, const char* data, std::size_t size) override {
    constexpr std::size_t most = std::size_t{1} << 30U;  // what a DWORD count surely holds
    while (size > 0) {
      DWORD written = 0;
      if (WriteFile(file, data, static_cast<DWORD>(size < most ? size : most), &written, nullptr) ==
          FALSE) {
        return last_error();
      }
      if (written == 0) {
        return error_of(std::errc::io_error);
      }
      data += written;
      size -= written;
    }
    return {};
  }
  std::error_code sync(native_handle file) override {
    // Windows cannot flush a directory; MoveFileExW writes its renames through.
    return is_directory(file) ? std::error_code{} : done(FlushFileBuffers(file));
  }
  // The file is at name already: its mark is cleared.
  std::error_code name_file(native_handle file, const directory& /*where*/,
                            const file_name& /*name*/) override {
    return mark_for_deletion(file, false) ? std::error_code{} : last_error();
  }
  std::error_code close(native_handle file) override { return done(CloseHandle(file)); }
  std::error_code exchange(const directory& where, const file_name& staged, const file_name& leaf,
                           const file_name& spare, bool& earlier_at_spare) override;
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
    const HANDLE file = kept(
        CreateFileW(whole(0, where, name), FILE_READ_ATTRIBUTES, share_all, nullptr, OPEN_EXISTING,
                    FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (file == no_handle) {
      return last_error();
    }
    BY_HANDLE_FILE_INFORMATION info{};
    const std::error_code error = done(GetFileInformationByHandle(file, &info));
    CloseHandle(file);
    if (!error) {
      identity = identity_of(info);
    }
    return error;
  }

 private:
  // where's name / name in buffer i (0 to 2), which open_target gives room
  // enough, so that no step of a placement allocates.
  const wchar_t* whole(std::size_t i, const directory& where, const file_name& name) {
    std::wstring& buffer = buffers_.at(i);
    buffer = where.name.native();
    if (!buffer.empty() && buffer.back() != L'\\' && buffer.back() != L'/') {
      buffer += L'\\';
    }
    buffer += name;
    return buffer.c_str();
  }
  std::array<std::wstring, 3> buffers_;
};

std::error_code windows_file_system::open_target(const char* name, found_target& found) {
  const fs::path given = name;
  // A name that comes to be while it is looked at is tried again.
  for (int attempt = 0; attempt < 3; ++attempt) {
    // The system follows the name's links. A file that may not be written is
    // refused here; a directory opens only with backup semantics, and is
    // refused below.
    const HANDLE file = kept(CreateFileW(given.c_str(), GENERIC_WRITE, share_all, nullptr,
                                         OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    std::error_code error;
    fs::path at;  // the whole name
    if (file == no_handle) {
      const DWORD failure = GetLastError();
      if (failure == ERROR_ACCESS_DENIED) {
        // Said of a directory that may not be written, too: that is a
        // directory first. The name only chooses the reason told.
        const DWORD attributes = GetFileAttributesW(given.c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
          return error_of(std::errc::is_a_directory);
        }
      }
      if (failure != ERROR_FILE_NOT_FOUND) {
        return error_code_of(failure);  // no such directory, a file that may not be written ...
      }
      // No file: is the name a link that leads nowhere? Opened as itself.
      const HANDLE link =
          kept(CreateFileW(given.c_str(), FILE_READ_ATTRIBUTES, share_all, nullptr, OPEN_EXISTING,
                           FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
      if (link != no_handle) {
        BY_HANDLE_FILE_INFORMATION info{};
        const BOOL known = GetFileInformationByHandle(link, &info);
        CloseHandle(link);
        if (known != FALSE && (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
          return error_of(std::errc::no_such_file_or_directory);
        }
        continue;  // a file made meanwhile
      }
      if (GetLastError() != ERROR_FILE_NOT_FOUND) {
        return last_error();
      }
      found.kind = target_kind::fresh;
      at = fs::absolute(given, error);
    } else {
      const DWORD type = GetFileType(file);
      if (type == FILE_TYPE_UNKNOWN && GetLastError() != NO_ERROR) {
        error = last_error();
        CloseHandle(file);
        return error;
      }
      if (type != FILE_TYPE_DISK) {  // a device or a pipe: written through this handle
        found.kind = type == FILE_TYPE_CHAR ? target_kind::character_device : target_kind::fifo;
        found.identity = type == FILE_TYPE_CHAR ? file_identity{} : identity_of_pipe(file);
        found.file = file;
        return {};
      }
      BY_HANDLE_FILE_INFORMATION info{};
      std::wstring final;
      if (GetFileInformationByHandle(file, &info) == FALSE) {
        error = last_error();
      } else if ((info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        error = error_of(std::errc::is_a_directory);
      } else if ((info.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0) {
        // Windows refuses to open it for writing; wine, run as root, does not.
        error = error_of(std::errc::permission_denied);
      } else if (const std::error_code unnamed = final_name(file, final)) {
        // Some file systems cannot say; a name that is no link is where it is.
        const DWORD attributes = GetFileAttributesW(given.c_str());
        if (attributes == INVALID_FILE_ATTRIBUTES) {
          error = last_error();
        } else if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
          error = unnamed;
        } else {
          at = fs::absolute(given, error);
        }
      } else {
        at = std::move(final);
      }
      if (!error) {
        // Held while the run lasts, so that its identity cannot pass to
        // another file, by a handle that no sharing refuses: one that reads
        // attributes only. Opened for writing only to know that it may be.
        found.file = kept(ReOpenFile(file, FILE_READ_ATTRIBUTES | SYNCHRONIZE, share_all, 0));
        error = found.file == no_handle ? last_error() : std::error_code{};
      }
      CloseHandle(file);
      found.kind = target_kind::regular;
      found.identity = identity_of(info);
      found.size = (static_cast<std::uint64_t>(info.nFileSizeHigh) << 32U) | info.nFileSizeLow;
      found.modified = static_cast<std::int64_t>(
          (static_cast<std::uint64_t>(info.ftLastWriteTime.dwHighDateTime) << 32U) |
          info.ftLastWriteTime.dwLowDateTime);
    }
    if (!error) {
      error = hold_where(at, found);
    }
    if (!error) {
      for (std::wstring& buffer : buffers_) {  // a hidden name is the leaf and 8 more
        buffer.reserve(found.where.name.native().size() + found.leaf.size() + 16);
      }
    } else if (found.file != no_handle) {
      CloseHandle(std::exchange(found.file, no_handle));
    }
    return error;
  }
  return error_of(std::errc::resource_unavailable_try_again);
}

std::error_code windows_file_system::exchange(const directory& where, const file_name& staged,
                                              const file_name& leaf, const file_name& spare,
                                              bool& earlier_at_spare) {
  earlier_at_spare = false;
  const wchar_t* target = whole(0, where, leaf);
  const wchar_t* backup = whole(1, where, spare);
  if (GetFileAttributesW(backup) != INVALID_FILE_ATTRIBUTES) {
    return error_of(std::errc::file_exists);  // ReplaceFileW would put the earlier file over it
  }
  // ReplaceFileW keeps what belongs to the replaced file (its attributes, its
  // access control list, its creation time), and the file itself at spare.
  if (ReplaceFileW(target, whole(2, where, staged), backup,
                   REPLACEFILE_IGNORE_MERGE_ERRORS | REPLACEFILE_IGNORE_ACL_ERRORS, nullptr,
                   nullptr) != FALSE) {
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

}  // namespace

file_system& native_file_system() {
  static windows_file_system files;
  return files;
}

std::string shown_path(const fs::path& name) {
  const int length = WideCharToMultiByte(CP_ACP, 0, name.c_str(), -1, nullptr, 0, nullptr, nullptr);
  if (length <= 1) {
    return {};
  }
  std::string shown(static_cast<std::size_t>(length), '\0');
  WideCharToMultiByte(CP_ACP, 0, name.c_str(), -1, shown.data(), length, nullptr, nullptr);
  shown.pop_back();  // the terminating null
  return shown;
}

void remove_listed(const directory& where, const wchar_t* name) {
  DeleteFileW((where.name / name).c_str());  // on the handler's thread, which may allocate
}

bool system_random(unsigned char* bytes, std::size_t size) {
  for (std::size_t i = 0; i < size; ++i) {
    unsigned random = 0;
    if (rand_s(&random) != 0) {
      return false;
    }
    bytes[i] = static_cast<unsigned char>(random >> 8U);
  }
  return true;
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
