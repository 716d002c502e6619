#pragma once

#include <cstddef>
#include <cstdio>
#include <system_error>

#include "host/file_system.hpp"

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
// 3. Every other signal whose default is to end the process (SIGINT, SIGTERM,
//    SIGHUP, SIGQUIT, SIGALRM, SIGUSR1, ...; not SIGKILL, which cannot be
//    caught) removes the hidden files listed by removal_on_interrupt, then
//    ends the process by the same signal with its default action. A signal
//    that was ignored at start stays ignored. On Windows, Ctrl-C, Ctrl-Break,
//    closing the console, logoff and shutdown do the same, and end the process
//    with STATUS_CONTROL_C_EXIT.
void prepare_process();

// remove_new_files: removes the files listed by removal_on_interrupt, as an
// interrupt does; for a process that must end at once. Safe in a signal
// handler.
void remove_new_files();

// interrupts_deferred: while it lives, the signals of prepare_process wait;
// one that arrived meanwhile is acted on when it ends. Keeps a step that must
// not be cut in two (making a hidden file and listing it, putting both canon
// files in place or back) whole. They may nest; the outermost one decides. On
// Windows the control handler's thread waits for the outermost one to end.
class interrupts_deferred {
 public:
  interrupts_deferred();
  ~interrupts_deferred();
  interrupts_deferred(const interrupts_deferred&) = delete;
  interrupts_deferred& operator=(const interrupts_deferred&) = delete;
};

// removal_on_interrupt: while it lives, an interrupt removes the file name in
// where before the process ends. Made and dropped with interrupts deferred,
// right after the file gets that name and right before it loses it. A few at
// a time (the two canons' new files and backups); beyond them, none.
class removal_on_interrupt {
 public:
  removal_on_interrupt() = default;
  removal_on_interrupt(const directory& where, const file_name& name);
  ~removal_on_interrupt();
  removal_on_interrupt(removal_on_interrupt&& other) noexcept;
  removal_on_interrupt& operator=(removal_on_interrupt&& other) noexcept;
  removal_on_interrupt(const removal_on_interrupt&) = delete;
  removal_on_interrupt& operator=(const removal_on_interrupt&) = delete;

 private:
  int slot_ = -1;  // in the host's list; -1: none
};

// fill_random: size bytes from the system's random source, or, where it has
// none at hand, from the clock and the process id (hidden names need only be
// unlikely to clash: the exclusive create settles a clash).
void fill_random(unsigned char* bytes, std::size_t size);

// wait_for_input: blocks until the descriptor of in has input or its end, after
// a read that would have blocked (EAGAIN on a non-blocking standard input).
// The reason when waiting failed. On Windows, where reads do not give EAGAIN,
// a pause of 10 ms.
std::error_code wait_for_input(std::FILE* in);

}  // namespace vantaris::host
