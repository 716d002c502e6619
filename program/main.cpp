#include <cstdio>
#include <exception>
#include <new>

#include "host/process.hpp"
#include "program/diagnostics.hpp"
#include "program/run.hpp"

// Whatever escapes the run (memory running out, above all) ends it with one
// line and status 1. The run's objects are unwound on the way here, so that
// an earlier canon is kept and no new file is left behind.
int main() {
  try {
    vantaris::host::prepare_process();
    return vantaris::run_canon(stdin, stdout, stderr);
  } catch (const std::bad_alloc&) {
    return vantaris::report(stderr, vantaris::out_of_memory_message);
  } catch (const std::exception& failure) {
    return vantaris::report(stderr, vantaris::internal_error_message, failure.what());
  } catch (...) {
    return vantaris::report(stderr, vantaris::internal_error_message, "unknown exception");
  }
}
