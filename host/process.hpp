#pragma once

#include <cstddef>
#include <cstdio>
#include <system_error>

#include "host/file_system.hpp"

// What the run needs of the host beyond the standard library: the standard
// descriptors, the signals that end a run, and waiting for input (posix.cpp,
// windows.cpp).
namespace vantaris::host {

// prepare_process: called once, first thing. A standard descriptor closed at
// start is held on the null device, so that no canon file is given it.
// SIGPIPE and SIGXFSZ are ignored (the write fails, and is reported). Every
// other ending signal not ignored at start, and on Windows every ending
// console event, first removes the hidden files the replacement lists.
void prepare_process();

// remove_new_files: removes them as an interrupt does, for a process that
// must end at once. Safe in a signal handler.
void remove_new_files();

// interrupts_deferred: while it lives, the signals of prepare_process wait,
// to be acted on when the outermost one ends, so that a step (making a hidden
// file and listing it, putting both canons in place or back) stays whole.
class interrupts_deferred {
 public:
  interrupts_deferred();
  ~interrupts_deferred();
  interrupts_deferred(const interrupts_deferred&) = delete;
  interrupts_deferred& operator=(const interrupts_deferred&) = delete;
};

// remove_listed: removes name in where for remove_new_files; safe in a
// signal handler.
void remove_listed(const directory& where, const file_name::value_type* name);

// system_random: fills bytes from the system's random source; false where
// there is none.
bool system_random(unsigned char* bytes, std::size_t size);

// wait_for_input: blocks until in has input or its end, after a read gave
// EAGAIN; the reason when waiting failed. Windows: a pause of 10 ms.
std::error_code wait_for_input(std::FILE* in);

}  // namespace vantaris::host
