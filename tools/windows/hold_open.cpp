// hold_open NAME PROGRAM: holds the file NAME open for reading, sharing read
// and write but not delete, as a viewer or an editor may, while PROGRAM runs
// with this process's standard handles; returns PROGRAM's exit status, 125
// when NAME cannot be opened or PROGRAM started. The file can then still be
// opened and written, but not renamed, replaced or removed. Built and run
// under wine by tools/check_windows.sh, to see a replacement refused.

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <string>

int wmain(int argc, wchar_t** argv) {
  constexpr int cannot_start = 125;
  if (argc != 3) {
    return cannot_start;
  }
  // Not inherited: only this process holds it.
  const HANDLE held = CreateFileW(argv[1], GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (held == INVALID_HANDLE_VALUE) {
    return cannot_start;
  }
  STARTUPINFOW start{};
  start.cb = sizeof start;
  start.dwFlags = STARTF_USESTDHANDLES;
  start.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  start.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
  start.hStdError = GetStdHandle(STD_ERROR_HANDLE);
  std::wstring command = L"\"" + std::wstring(argv[2]) + L"\"";
  PROCESS_INFORMATION child{};
  if (CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &start,
                     &child) == FALSE) {
    return cannot_start;
  }
  WaitForSingleObject(child.hProcess, INFINITE);
  DWORD status = cannot_start;
  GetExitCodeProcess(child.hProcess, &status);
  CloseHandle(held);
  return static_cast<int>(status);
}
