#include <cstdio>
#include <cstdlib>
#include <exception>
#include <new>

#include "host/process.hpp"
#include "program/diagnostics.hpp"
#include "program/run.hpp"

namespace {

// Reached when an exception cannot even be thrown: memory ran out so far that
// there was none for the exception itself (the run throws nothing else
// outside a handler). Nothing is unwound, so the new files are removed here;
// the earlier canon is never touched while memory is still being asked for.
[[noreturn]] void end_without_unwinding() {
  vantaris::host::remove_new_files();
  if (std::current_exception() == nullptr) {
    vantaris::report(stderr, vantaris::out_of_memory_message);
  } else {
    vantaris::report(stderr, vantaris::internal_error_message, "an exception while unwinding");
  }
  std::_Exit(1);
}

}  // namespace

// Whatever escapes the run (memory running out, above all) ends it with one
// line and status 1. The run's objects are unwound on the way here, so that
// an earlier canon is kept and no new file is left behind.
int main() {
  std::set_terminate(end_without_unwinding);
  try {
    vantaris::host::prepare_process();
    return vantaris::run_canon(stdin, stdout, stderr);
  } catch (const std::bad_alloc&) {
    return vantaris::report(stderr, vantaris::out_of_memory_message);
  } catch (const std::exception& failure) {
    return vantaris::report(stderr, vantaris::internal_error_message, failure.what());
  } catch (...) {
    return vantaris::report(stderr, vantaris::internal_error_message, "an unknown exception");
  }
}
