// run_without_handles MASK PROGRAM: starts PROGRAM with some of its standard
// handles missing, as a parent that passes none would (MASK: 1 input, 2
// output, 4 error; the others are this process's own), waits for it and
// returns its exit status; 125 when it cannot be started. Built and run under
// wine by tools/check_windows.sh, to see what vantaris.exe does then.

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <cwchar>
#include <string>

int wmain(int argc, wchar_t** argv) {
  constexpr int cannot_start = 125;
  if (argc != 3) {
    return cannot_start;
  }
  const long mask = std::wcstol(argv[1], nullptr, 10);
  const auto handle = [mask](long bit, DWORD which) {
    return (mask & bit) != 0 ? nullptr : GetStdHandle(which);
  };
  STARTUPINFOW start{};
  start.cb = sizeof start;
  start.dwFlags = STARTF_USESTDHANDLES;
  start.hStdInput = handle(1, STD_INPUT_HANDLE);
  start.hStdOutput = handle(2, STD_OUTPUT_HANDLE);
  start.hStdError = handle(4, STD_ERROR_HANDLE);
  std::wstring command = L"\"" + std::wstring(argv[2]) + L"\"";
  PROCESS_INFORMATION child{};
  if (CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &start,
                     &child) == FALSE) {
    return cannot_start;
  }
  WaitForSingleObject(child.hProcess, INFINITE);
  DWORD status = cannot_start;
  GetExitCodeProcess(child.hProcess, &status);
  return static_cast<int>(status);
}
