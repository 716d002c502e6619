#pragma once

#include <cstdio>
#include <system_error>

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
// 3. SIGINT, SIGTERM and SIGHUP remove the hidden files that target_file
//    has made and not yet put in place (host/files.hpp), then end the process
//    by the same signal with its default action. A signal that was ignored at
//    start stays ignored. On Windows, Ctrl-C, Ctrl-Break, closing the console,
//    logoff and shutdown do the same, and end the process with
//    STATUS_CONTROL_C_EXIT.
void prepare_process();

// remove_new_files: removes the hidden files that target_file has made and
// not yet put in place, as an interrupt does; for a process that must end at
// once. Safe in a signal handler.
void remove_new_files();

// interrupts_deferred: while it lives, SIGINT, SIGTERM and SIGHUP wait; one
// that arrived meanwhile is acted on when it ends. Keeps a step that must not
// be cut in two (naming a new file and listing it for removal, putting both
// canon files in place or back) whole. They may nest; the outermost one
// decides. On Windows the control handler's thread waits for the outermost
// one to end.
class interrupts_deferred {
 public:
  interrupts_deferred();
  ~interrupts_deferred();
  interrupts_deferred(const interrupts_deferred&) = delete;
  interrupts_deferred& operator=(const interrupts_deferred&) = delete;
};

// wait_for_input: blocks until the descriptor of in has input or its end, after
// a read that would have blocked (EAGAIN on a non-blocking standard input).
// The reason when waiting failed. On Windows, where reads do not give EAGAIN,
// a pause of 10 ms.
std::error_code wait_for_input(std::FILE* in);

}  // namespace vantaris::host
