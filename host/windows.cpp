// The host interface on Windows: the standard handles, the console's control
// events, and the file operations through Win32, whose errors are told with
// the C library's texts where there is one.

#define WIN32_LEAN_AND_MEAN
#define NOMINMAX
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <array>
#include <cerrno>
#include <string>

#include "host/files.hpp"
#include "host/process.hpp"

namespace vantaris::host {

namespace {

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

// The files an interrupted run removes.
std::array<const std::filesystem::path::value_type*, 2> removals{};

// Ctrl-C, Ctrl-Break, the console closed, logoff or shutdown: every event that
// ends the process. Removes the registered files, then ends the process at
// once with the status of the system's own handling (STATUS_CONTROL_C_EXIT),
// as a signal's default action would: no exit handlers run, whose locks the
// interrupted run may hold (under wine, ExitProcess waits for them forever).
// The temporaries are opened with FILE_SHARE_DELETE, so they go even while the
// run still writes to them.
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
  for (const wchar_t* path : removals) {
    if (path != nullptr) {
      DeleteFileW(path);
    }
  }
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

// Gives a replaced file back those of its former attributes (kept) that a new
// canon does not decide: hidden, system, not indexed. ReplaceFileW does this
// on Windows; wine's does not. The archive bit stays set: the file changed.
void keep_attributes(const std::filesystem::path& file, DWORD kept) {
  constexpr DWORD carried =
      FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;
  constexpr DWORD settable = carried | FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_ARCHIVE |
                             FILE_ATTRIBUTE_OFFLINE | FILE_ATTRIBUTE_TEMPORARY;
  const DWORD now = GetFileAttributesW(file.c_str());
  if (kept == INVALID_FILE_ATTRIBUTES || now == INVALID_FILE_ATTRIBUTES) {
    return;
  }
  const DWORD wanted = ((now & ~carried) | (kept & carried)) & settable;
  if (wanted != (now & settable)) {
    // The canon is in place; attributes that cannot be set do not undo that.
    SetFileAttributesW(file.c_str(), wanted != 0 ? wanted : FILE_ATTRIBUTE_NORMAL);
  }
}

}  // namespace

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

removal_on_interrupt::removal_on_interrupt(const std::filesystem::path& path) : slot_(-1) {
  const interrupts_deferred registering;
  for (std::size_t i = 0; i < removals.size(); ++i) {
    if (removals[i] == nullptr) {
      removals[i] = path.c_str();
      slot_ = static_cast<int>(i);
      return;
    }
  }
}

removal_on_interrupt::~removal_on_interrupt() {
  if (slot_ >= 0) {
    const interrupts_deferred dropping;
    removals[static_cast<std::size_t>(slot_)] = nullptr;
  }
}

interrupts_deferred::interrupts_deferred() { EnterCriticalSection(&interrupt_guard().lock); }

interrupts_deferred::~interrupts_deferred() { LeaveCriticalSection(&interrupt_guard().lock); }

bool wait_for_input(std::FILE* /*in*/) {
  // Reads of a console or a pipe block here and never give EAGAIN; should one
  // ever, a short pause keeps the retry from spinning.
  Sleep(10);
  return true;
}

std::filesystem::path final_name(const std::filesystem::path& name, std::error_code& error) {
  error.clear();
  const DWORD attributes = GetFileAttributesW(name.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) {
    return name;  // no link, or no file yet
  }
  // Opening the name follows its links; the handle then tells where it led.
  // A link whose target does not exist cannot be opened, and is refused.
  const HANDLE file =
      CreateFileW(name.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                  OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    error = error_code_of(GetLastError());
    return name;
  }
  std::wstring path(MAX_PATH, L'\0');
  DWORD length = GetFinalPathNameByHandleW(file, path.data(), static_cast<DWORD>(path.size()),
                                           FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
  if (length >= path.size()) {  // too small: length is the size needed
    path.resize(length);
    length = GetFinalPathNameByHandleW(file, path.data(), static_cast<DWORD>(path.size()),
                                       FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
  }
  const DWORD failure = GetLastError();
  CloseHandle(file);
  if (length == 0 || length >= path.size()) {
    error = error_code_of(failure);
    return name;
  }
  path.resize(length);
  // "\\?\C:\dir\file" is "C:\dir\file"; a share ("\\?\UNC\...") keeps its form.
  if (path.size() >= 6 && path.compare(0, 4, LR"(\\?\)") == 0 && path[5] == L':') {
    path.erase(0, 4);
  }
  return path;
}

bool may_write(const std::filesystem::path& path) {
  // The wide name: msvcrt's fopen would read a narrow one in the ANSI code page.
  std::FILE* probe = _wfopen(path.c_str(), L"ab");
  if (probe == nullptr) {
    return false;
  }
  std::fclose(probe);
  return true;
}

std::FILE* create_new_file(const std::filesystem::path& path) {
  // CREATE_NEW is the exclusive create (the C library's "x" is not known to
  // msvcrt). FILE_SHARE_DELETE lets the control handler remove the file while
  // it is open.
  const HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE,
                                  nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    const std::error_code error = error_code_of(GetLastError());
    errno = error.category() == std::generic_category() ? error.value() : EIO;
    return nullptr;
  }
  const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(file), _O_BINARY);
  if (fd < 0) {
    const int failure = errno;
    CloseHandle(file);
    DeleteFileW(path.c_str());
    errno = failure;
    return nullptr;
  }
  std::FILE* stream = _fdopen(fd, "wb");
  if (stream == nullptr) {
    const int failure = errno;
    _close(fd);
    DeleteFileW(path.c_str());
    errno = failure;
  }
  return stream;
}

std::error_code replace_file(const std::filesystem::path& from, const std::filesystem::path& to) {
  // Whole names: wine's ReplaceFileW refuses a name without a directory.
  std::error_code error;
  const std::filesystem::path replaced = std::filesystem::absolute(to, error);
  if (error) {
    return error;
  }
  const std::filesystem::path replacement = std::filesystem::absolute(from, error);
  if (error) {
    return error;
  }
  // ReplaceFileW keeps what belongs to the replaced file: its attributes, its
  // access control list, its creation time.
  const DWORD kept = GetFileAttributesW(replaced.c_str());
  if (ReplaceFileW(replaced.c_str(), replacement.c_str(), nullptr,
                   REPLACEFILE_IGNORE_MERGE_ERRORS | REPLACEFILE_IGNORE_ACL_ERRORS, nullptr,
                   nullptr) != FALSE) {
    keep_attributes(replaced, kept);
    return {};
  }
  const DWORD failure = GetLastError();
  // No file to replace (a new canon, or one removed meanwhile; without a
  // backup name, ERROR_UNABLE_TO_MOVE_REPLACEMENT means the replaced file is
  // gone and the new one kept its name): a rename puts it in place.
  if (failure != ERROR_FILE_NOT_FOUND && failure != ERROR_UNABLE_TO_MOVE_REPLACEMENT) {
    return error_code_of(failure);
  }
  if (MoveFileExW(replacement.c_str(), replaced.c_str(),
                  MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != FALSE) {
    return {};
  }
  return error_code_of(GetLastError());
}

}  // namespace vantaris::host
