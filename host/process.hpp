#pragma once

#include <cstdio>
#include <filesystem>

// What the run needs of the host beyond the standard library: the standard
// descriptors, the signals that end a run, and waiting for input. Each host has
// its own implementation of this interface (posix.cpp, windows.cpp).
namespace vantaris::host {

// prepare_process: readies the process for a run; called once, first thing.
//
// Notes:
// 1. A standard input, output or error that is closed at start is held open on
//    the null device for reading, so that no canon file is handed its
//    descriptor and console text never lands in a canon. Input then ends at
//    once; writing to output or error still fails with EBADF. On Windows the C
//    library keeps the three descriptors whatever their handles are; with a
//    handle missing, reading or writing that stream fails with EBADF.
// 2. SIGPIPE and SIGXFSZ are ignored: a write to a closed pipe or beyond the
//    file-size limit then fails (EPIPE, EFBIG) and is reported as a write error.
//    Windows has neither.
// 3. SIGINT, SIGTERM and SIGHUP remove the files registered with
//    removal_on_interrupt, then end the process by the same signal with its
//    default action. A signal that was ignored at start stays ignored. On
//    Windows, Ctrl-C, Ctrl-Break, closing the console, logoff and shutdown do
//    the same, and end the process with STATUS_CONTROL_C_EXIT.
void prepare_process();

// removal_on_interrupt: while it lives, an interrupted run removes the file.
//
// Notes:
// 1. path must stay valid and unchanged for the object's lifetime; the signal
//    handler (on Windows the control handler's thread) reads it as it stands.
// 2. At most two files are registered at a time (the two canon temporaries).
class removal_on_interrupt {
 public:
  explicit removal_on_interrupt(const std::filesystem::path& path);
  explicit removal_on_interrupt(std::filesystem::path&&) = delete;  // it would dangle
  ~removal_on_interrupt();
  removal_on_interrupt(const removal_on_interrupt&) = delete;
  removal_on_interrupt& operator=(const removal_on_interrupt&) = delete;

 private:
  int slot_;  // index in the handler's list; -1 when the list was full
};

// interrupts_deferred: while it lives, SIGINT, SIGTERM and SIGHUP wait; one
// that arrived meanwhile is acted on when it ends. Keeps a step that must not
// be cut in two (creating and registering a temporary, putting both canon
// files in place) whole. They may nest; the outermost one decides. On Windows
// the control handler's thread waits for the outermost one to end.
class interrupts_deferred {
 public:
  interrupts_deferred();
  ~interrupts_deferred();
  interrupts_deferred(const interrupts_deferred&) = delete;
  interrupts_deferred& operator=(const interrupts_deferred&) = delete;
};

// wait_for_input: blocks until the descriptor of in has input or its end, after
// a read that would have blocked (EAGAIN on a non-blocking standard input).
// False when waiting failed, with errno telling why. On Windows, where reads
// do not give EAGAIN, a pause of 10 ms.
bool wait_for_input(std::FILE* in);

}  // namespace vantaris::host
