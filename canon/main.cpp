/*
 * Prepares the process first, then runs the canon on the standard streams.
 */
#include <cstdio>

#include "canon/run.hpp"
#include "host/process.hpp"

int main() {
  vantaris::host::prepare_process();
  return vantaris::run_canon(stdin, stdout, stderr);
}
