// The host interface on Windows: the standard handles, the console's control
// events, and the file operations through Win32, whose errors are told with
// the C library's texts where there is one. Win32 has no calls relative to a
// directory: each file is named whole, in a directory held open so that it
// cannot be renamed or removed while the run lasts. A new file is deleted
// when closed until it is complete, and ReplaceFileW keeps the earlier one
// under a backup name until both canon files are in place.

#define WIN32_LEAN_AND_MEAN
#define NOMINMAX
// rand_s: the system's random numbers, through the C library, which declares
// it only when asked by this name.
#define _CRT_RAND_S  // NOLINT(bugprone-reserved-identifier,cert-dcl37-c,cert-dcl51-cpp)
#include <stdlib.h>
#include <windows.h>

#include <array>
#include <cerrno>
#include <cwctype>
#include <string>

#include "host/files.hpp"
#include "host/process.hpp"

namespace vantaris::host {

namespace {

namespace fs = std::filesystem;

// One lock keeps the run's thread and the control handler apart: the handler
// runs on a thread of its own, takes the lock and never gives it back. While
// interrupts_deferred holds it (it is recursive), the handler waits; a
// registration is made and dropped under it, so the handler never reads a
// name that is going away.
struct guard {
  CRITICAL_SECTION lock;
  guard() { InitializeCriticalSection(&lock); }  // never deleted: the handler may hold it at exit
};
guard& interrupt_guard() {
  static guard shared;
  return shared;
}

// The hidden files an interrupted run removes, each a whole name.
std::array<const wchar_t*, 4> removals{};

// Ctrl-C, Ctrl-Break, the console closed, logoff or shutdown: every event that
// ends the process. Removes the registered files, then ends the process at
// once with the status of the system's own handling (STATUS_CONTROL_C_EXIT),
// as a signal's default action would: no exit handlers run, whose locks the
// interrupted run may hold (under wine, ExitProcess waits for them forever).
// The new files are opened with FILE_SHARE_DELETE, so they go even while the
// run still writes to them; one still marked for deletion goes when the
// process ends and its handles close.
BOOL WINAPI remove_and_end(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
      break;
    default:
      return FALSE;
  }
  EnterCriticalSection(&interrupt_guard().lock);  // held until the process ends
  remove_new_files();
  TerminateProcess(GetCurrentProcess(), CONTROL_C_EXIT);
  return TRUE;
}

// The errno value of a Win32 error, where the C library has a text that says
// the same; 0 where it has none.
int errno_of(DWORD error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
      return ENOENT;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
      return EEXIST;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
      return EACCES;
    case ERROR_WRITE_PROTECT:
      return EROFS;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return ENOSPC;
    case ERROR_NOT_SAME_DEVICE:
      return EXDEV;
    case ERROR_TOO_MANY_OPEN_FILES:
      return EMFILE;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
      return ENOMEM;
    case ERROR_FILENAME_EXCED_RANGE:
      return ENAMETOOLONG;
    case ERROR_DIRECTORY:
      return ENOTDIR;
    default:
      return 0;
  }
}

// A Win32 error as an error code: the C library's text where it has one (the
// texts of the other hosts), else the system's own message.
std::error_code error_code_of(DWORD error) {
  const int number = errno_of(error);
  if (number != 0) {
    return {number, std::generic_category()};
  }
  return {static_cast<int>(error), std::system_category()};
}

std::error_code last_error() { return error_code_of(GetLastError()); }

// files.hpp keeps a handle as an integer, as it keeps a descriptor.
HANDLE handle_of(std::intptr_t held) {
  return reinterpret_cast<HANDLE>(held);  // NOLINT(performance-no-int-to-ptr)
}
std::intptr_t held_of(HANDLE handle) { return reinterpret_cast<std::intptr_t>(handle); }
constexpr std::intptr_t no_handle = -1;  // INVALID_HANDLE_VALUE
static_assert(sizeof(std::intptr_t) == sizeof(HANDLE));

// Gives a replaced file back those of its former attributes (kept) that a new
// canon does not decide: hidden, system, not indexed. ReplaceFileW does this
// on Windows; wine's does not. The archive bit stays set: the file changed.
void keep_attributes(const wchar_t* file, DWORD kept) {
  constexpr DWORD carried =
      FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;
  constexpr DWORD settable = carried | FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_ARCHIVE |
                             FILE_ATTRIBUTE_OFFLINE | FILE_ATTRIBUTE_TEMPORARY;
  const DWORD now = GetFileAttributesW(file);
  if (kept == INVALID_FILE_ATTRIBUTES || now == INVALID_FILE_ATTRIBUTES) {
    return;
  }
  const DWORD wanted = ((now & ~carried) | (kept & carried)) & settable;
  if (wanted != (now & settable)) {
    // The canon is in place; attributes that cannot be set do not undo that.
    SetFileAttributesW(file, wanted != 0 ? wanted : FILE_ATTRIBUTE_NORMAL);
  }
}

// Lists a hidden file for removal on interrupt; the slot, or -1 when the
// list is full. Called with interrupts deferred.
int register_removal(const std::wstring& name) {
  for (std::size_t i = 0; i < removals.size(); ++i) {
    if (removals[i] == nullptr) {
      removals[i] = name.c_str();
      return static_cast<int>(i);
    }
  }
  return -1;
}

void unregister_removal(int& slot) {
  if (slot >= 0) {
    removals[static_cast<std::size_t>(slot)] = nullptr;
    slot = -1;
  }
}

// Tries at a free hidden name before giving up.
constexpr int max_attempts = 100;

constexpr std::size_t suffix_length = 6;

// Writes new random letters and digits over the last suffix_length
// characters of name, in place: no allocation.
void reroll(std::wstring& name) {
  static constexpr wchar_t alphabet[] =
      L"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  static unsigned counter = 0;
  const std::size_t start = name.size() - suffix_length;
  for (std::size_t i = 0; i < suffix_length; ++i) {
    unsigned random = 0;
    if (rand_s(&random) != 0) {
      // The exclusive create settles a clash; this only makes one unlikely.
      random = static_cast<unsigned>(GetTickCount64()) ^ (GetCurrentProcessId() << 16U) ^
               (++counter * 2654435761U);
    }
    name[start + i] = alphabet[random % (sizeof alphabet / sizeof alphabet[0] - 1)];
  }
}

// "<directory>\.<leaf>.XXXXXX": a whole name for a new file or a backup beside leaf.
std::wstring hidden_name(const fs::path& directory, const std::wstring& leaf) {
  std::wstring name =
      (directory / (L"." + leaf + L"." + std::wstring(suffix_length, L'X'))).native();
  reroll(name);
  return name;
}

bool exists(const std::wstring& name) {
  return GetFileAttributesW(name.c_str()) != INVALID_FILE_ATTRIBUTES ||
         GetLastError() != ERROR_FILE_NOT_FOUND;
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
    return error ? error : std::make_error_code(std::errc::filename_too_long);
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

// Opens a directory to be held while the run lasts: without sharing delete,
// so that nothing renames or removes it meanwhile (as Windows holds a
// process's current directory), and only to pass through it. Where another
// program already has it open to delete it, it is held as it can be.
HANDLE hold_directory(const wchar_t* name) {
  HANDLE directory =
      CreateFileW(name, FILE_TRAVERSE | SYNCHRONIZE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                  OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (directory == INVALID_HANDLE_VALUE && GetLastError() == ERROR_SHARING_VIOLATION) {
    directory = CreateFileW(name, FILE_TRAVERSE | SYNCHRONIZE,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  }
  return directory;
}

// Sets or clears a new file's mark to be deleted when its handle closes.
bool mark_for_deletion(HANDLE file, bool deleted) {
  FILE_DISPOSITION_INFO disposition{};
  disposition.DeleteFile = deleted ? TRUE : FALSE;
  return SetFileInformationByHandle(file, FileDispositionInfo, &disposition, sizeof disposition) !=
         FALSE;
}

// The length of a whole name in the ANSI code page, for messages.
std::size_t narrow_length(const std::wstring& name) {
  const int length = WideCharToMultiByte(CP_ACP, 0, name.c_str(), -1, nullptr, 0, nullptr, nullptr);
  return length > 0 ? static_cast<std::size_t>(length - 1) : 0;
}

}  // namespace

void remove_new_files() {
  for (const wchar_t* name : removals) {
    if (name != nullptr) {
      DeleteFileW(name);
    }
  }
}

void prepare_process() {
  // A standard handle that is missing or invalid needs nothing: the C library
  // keeps descriptors 0 to 2 for its streams whatever they hold (with no
  // handle, or -2 under wine and the UCRT), so no canon file can take one, and
  // reading or writing such a stream fails with EBADF.
  //
  // A process started with Ctrl-C ignored keeps ignoring it: the system then
  // hands Ctrl-C to no handler. There are no SIGPIPE and SIGXFSZ to ignore: a
  // write to a closed pipe simply fails.
  interrupt_guard();
  SetConsoleCtrlHandler(remove_and_end, TRUE);
}

interrupts_deferred::interrupts_deferred() { EnterCriticalSection(&interrupt_guard().lock); }

interrupts_deferred::~interrupts_deferred() { LeaveCriticalSection(&interrupt_guard().lock); }

std::error_code wait_for_input(std::FILE* /*in*/) {
  // Reads of a console or a pipe block here and never give EAGAIN; should one
  // ever, a short pause keeps the retry from spinning.
  Sleep(10);
  return {};
}

target_file::~target_file() {
  discard();
  if (directory_ != no_handle) {
    CloseHandle(handle_of(directory_));
  }
}

std::error_code target_file::open(const char* name) {
  const fs::path given = name;
  // A name that comes to be while it is looked at is tried again.
  for (int attempt = 0; attempt < 3; ++attempt) {
    // The system follows the name's links. A file that may not be written is
    // refused here; a directory opens only with backup semantics, and is
    // refused below.
    const HANDLE file = CreateFileW(given.c_str(), GENERIC_WRITE,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    std::wstring whole;
    if (file == INVALID_HANDLE_VALUE) {
      const DWORD failure = GetLastError();
      if (failure == ERROR_ACCESS_DENIED) {
        // Said of a directory that may not be written, too: that is a
        // directory first. The name only chooses the reason told.
        const DWORD attributes = GetFileAttributesW(given.c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
          return std::make_error_code(std::errc::is_a_directory);
        }
      }
      if (failure != ERROR_FILE_NOT_FOUND) {
        return error_code_of(failure);  // no such directory, a file that may not be written ...
      }
      // No file: is the name a link that leads nowhere? Opened as itself.
      const HANDLE link = CreateFileW(
          given.c_str(), FILE_READ_ATTRIBUTES,
          FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
          FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
      if (link != INVALID_HANDLE_VALUE) {
        BY_HANDLE_FILE_INFORMATION info{};
        const BOOL known = GetFileInformationByHandle(link, &info);
        CloseHandle(link);
        if (known != FALSE && (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
          return std::make_error_code(std::errc::no_such_file_or_directory);
        }
        continue;  // a file made meanwhile
      }
      if (GetLastError() != ERROR_FILE_NOT_FOUND) {
        return last_error();
      }
      std::error_code error;
      whole = fs::absolute(given, error).native();
      if (error) {
        return error;
      }
    } else {
      const DWORD type = GetFileType(file);
      if (type == FILE_TYPE_UNKNOWN && GetLastError() != NO_ERROR) {
        const std::error_code error = last_error();
        CloseHandle(file);
        return error;
      }
      if (type != FILE_TYPE_DISK) {  // a device or a pipe: written through this handle
        kind_ = kind::special;
        character_device_ = type == FILE_TYPE_CHAR;
        identity_ = character_device_ ? file_identity{} : identity_of_pipe(file);
        file_ = held_of(file);
        return {};
      }
      BY_HANDLE_FILE_INFORMATION info{};
      std::error_code error;
      if (GetFileInformationByHandle(file, &info) == FALSE) {
        error = last_error();
      } else if ((info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        error = std::make_error_code(std::errc::is_a_directory);
      } else if ((info.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0) {
        // Windows refuses to open it for writing; wine, run as root, does not.
        error = std::make_error_code(std::errc::permission_denied);
      } else if (const std::error_code unnamed = final_name(file, whole)) {
        // Some file systems cannot say; a name that is no link is where it is.
        const DWORD attributes = GetFileAttributesW(given.c_str());
        if (attributes == INVALID_FILE_ATTRIBUTES) {
          error = last_error();
        } else if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
          error = unnamed;
        } else {
          whole = fs::absolute(given, error).native();
        }
      }
      CloseHandle(file);
      if (error) {
        return error;
      }
      identity_ = identity_of(info);
    }

    // The directory where the name leads, held open, and named as the system
    // names it.
    const fs::path where = whole;
    leaf_ = where.filename().native();
    if (leaf_.empty() || leaf_ == L"." || leaf_ == L"..") {
      return std::make_error_code(std::errc::is_a_directory);
    }
    const HANDLE directory = hold_directory(where.parent_path().c_str());
    if (directory == INVALID_HANDLE_VALUE) {
      return last_error();
    }
    directory_ = held_of(directory);
    BY_HANDLE_FILE_INFORMATION info{};
    if (GetFileInformationByHandle(directory, &info) == FALSE) {
      return last_error();
    }
    if ((info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
      return std::make_error_code(std::errc::not_a_directory);
    }
    std::wstring directory_name;
    if (final_name(directory, directory_name)) {
      directory_name = where.parent_path().native();
    }
    directory_name_ = std::move(directory_name);
    whole_name_ = (directory_name_ / leaf_).native();
    if (file == INVALID_HANDLE_VALUE) {
      kind_ = kind::fresh;
      identity_ = identity_of(info);
    } else {
      kind_ = kind::regular;
    }
    return {};
  }
  return std::make_error_code(std::errc::resource_unavailable_try_again);
}

// Windows names are the same in upper and lower case.
bool target_file::same_leaf(const name_type& one, const name_type& other) {
  return CompareStringOrdinal(one.c_str(), -1, other.c_str(), -1, TRUE) == CSTR_EQUAL;
}

std::error_code target_file::create() {
  if (kind_ == kind::special) {
    return {};
  }
  staged_ = hidden_name(directory_name_, leaf_);
  // Created and listed at once, so that no interrupt leaves it behind.
  const interrupts_deferred whole;
  HANDLE file = INVALID_HANDLE_VALUE;
  for (int attempt = 0; attempt < max_attempts; ++attempt, reroll(staged_)) {
    // CREATE_NEW is the exclusive create. FILE_SHARE_DELETE lets the control
    // handler remove the file while it is open; DELETE lets it be marked.
    file = CreateFileW(staged_.c_str(), GENERIC_WRITE | DELETE, FILE_SHARE_READ | FILE_SHARE_DELETE,
                       nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE ||
        (GetLastError() != ERROR_FILE_EXISTS && GetLastError() != ERROR_ALREADY_EXISTS)) {
      break;
    }
  }
  if (file == INVALID_HANDLE_VALUE) {
    const std::error_code error = last_error();
    staged_.clear();
    return error;
  }
  file_ = held_of(file);
  removal_slot_ = register_removal(staged_);
  // Deleted when its handle closes, until complete(): a process killed
  // outright (taskkill /f) leaves nothing. Where the file system cannot mark
  // it, the hidden name stays, which an interrupt removes.
  unnamed_ = mark_for_deletion(file, true);
  // A replaced file's attributes, access control list and creation time pass
  // to the new one in ReplaceFileW; a file that is read-only was refused.
  return {};
}

// NOLINTNEXTLINE(readability-make-member-function-const): it writes the file
std::error_code target_file::write(const char* data, std::size_t size) {
  constexpr std::size_t most = std::size_t{1} << 30U;  // what a DWORD count surely holds
  while (size > 0) {
    DWORD written = 0;
    if (WriteFile(handle_of(file_), data, static_cast<DWORD>(size < most ? size : most), &written,
                  nullptr) == FALSE) {
      return last_error();
    }
    if (written == 0) {
      return std::make_error_code(std::errc::io_error);
    }
    data += written;
    size -= written;
  }
  return {};
}

std::error_code target_file::sync() {
  if (kind_ == kind::special || file_ == no_handle) {
    return {};
  }
  return FlushFileBuffers(handle_of(file_)) != FALSE ? std::error_code{} : last_error();
}

std::error_code target_file::complete() {
  std::error_code error;
  if (kind_ != kind::special) {
    // The backup's name, free now: ReplaceFileW would put the earlier file
    // over one that exists.
    spare_ = hidden_name(directory_name_, leaf_);
    for (int attempt = 0; attempt < max_attempts && exists(spare_); ++attempt) {
      reroll(spare_);
    }
    kept_as_.reserve(narrow_length(spare_));
  }
  if (unnamed_) {
    // Kept when closed from here on; an interrupt still removes it by name.
    if (mark_for_deletion(handle_of(file_), false)) {
      unnamed_ = false;
    } else {
      error = last_error();
    }
  }
  if (file_ != no_handle) {
    if (CloseHandle(handle_of(file_)) == FALSE && !error) {
      error = last_error();
    }
    file_ = no_handle;
    if (unnamed_) {  // gone with its handle
      const interrupts_deferred dropping;
      unregister_removal(removal_slot_);
      staged_.clear();
      unnamed_ = false;
    }
  }
  return error;
}

std::error_code target_file::put_in_place() {
  if (kind_ == kind::special) {
    placed_ = true;
    return {};
  }
  // ReplaceFileW keeps what belongs to the replaced file (its attributes, its
  // access control list, its creation time) and the file itself as the
  // backup, which put_back() can move back whole.
  if (ReplaceFileW(whole_name_.c_str(), staged_.c_str(), spare_.c_str(),
                   REPLACEFILE_IGNORE_MERGE_ERRORS | REPLACEFILE_IGNORE_ACL_ERRORS, nullptr,
                   nullptr) != FALSE) {
    keep_attributes(whole_name_.c_str(), GetFileAttributesW(spare_.c_str()));
    placed(spare_);
    return {};
  }
  const DWORD failure = GetLastError();
  if (failure == ERROR_UNABLE_TO_MOVE_REPLACEMENT_2) {
    // The earlier file is under the backup's name already, the new one not
    // in place: the earlier one goes back under its own.
    MoveFileExW(spare_.c_str(), whole_name_.c_str(), MOVEFILE_WRITE_THROUGH);
    return error_code_of(failure);
  }
  if (GetFileAttributesW(whole_name_.c_str()) != INVALID_FILE_ATTRIBUTES ||
      GetLastError() != ERROR_FILE_NOT_FOUND) {
    return error_code_of(failure);  // held open by another program, ...
  }
  // No earlier file (a new canon, or one removed meanwhile), which
  // ReplaceFileW refuses: a rename puts the new one in place, and refuses a
  // file made there meanwhile.
  if (MoveFileExW(staged_.c_str(), whole_name_.c_str(), MOVEFILE_WRITE_THROUGH) == FALSE) {
    return last_error();
  }
  placed(backup_);  // nothing earlier: no backup
  return {};
}

void target_file::placed(name_type& backup) {
  {
    const interrupts_deferred dropping;
    unregister_removal(removal_slot_);
  }
  if (&backup != &backup_) {
    backup_.swap(backup);
  }
  staged_.clear();
  placed_ = true;
  const std::size_t length = narrow_length(backup_);
  if (!backup_.empty() && length > 0 && length <= kept_as_.capacity()) {
    // Within the room that complete() made.
    kept_as_.resize(length);
    WideCharToMultiByte(CP_ACP, 0, backup_.c_str(), -1, kept_as_.data(),
                        static_cast<int>(length + 1), nullptr, nullptr);
  }
}

std::error_code target_file::put_back() {
  if (!placed_ || kind_ == kind::special) {
    return {};
  }
  if (backup_.empty() ? DeleteFileW(whole_name_.c_str()) == FALSE
                      : MoveFileExW(backup_.c_str(), whole_name_.c_str(),
                                    MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) == FALSE) {
    return last_error();  // the backup stays where kept_as() says
  }
  backup_.clear();
  kept_as_.clear();
  placed_ = false;
  return {};
}

void target_file::let_go() {
  if (!backup_.empty()) {
    DeleteFileW(backup_.c_str());
    backup_.clear();
    kept_as_.clear();
  }
}

void target_file::sync_directory() {
  // Windows cannot flush a directory. MoveFileExW is told to write through;
  // ReplaceFileW has no such flag, and NTFS keeps its renames in its log.
}

void target_file::discard() {
  if (file_ != no_handle) {
    CloseHandle(handle_of(file_));  // a file still marked for deletion goes now
    file_ = no_handle;
  }
  if (!staged_.empty()) {
    const interrupts_deferred whole;
    if (!unnamed_) {
      DeleteFileW(staged_.c_str());
    }
    unregister_removal(removal_slot_);
    staged_.clear();
  }
  unnamed_ = false;
}

}  // namespace vantaris::host
