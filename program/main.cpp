#include <cstdio>

#include "host/process.hpp"
#include "program/run.hpp"

int main() {
  vantaris::host::prepare_process();
  return vantaris::run_canon(stdin, stdout, stderr);
}
