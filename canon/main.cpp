#include <cstdio>

#include "canon/run.hpp"
#include "canon/standard_descriptors.hpp"

int main() {
  vantaris::hold_closed_standard_descriptors();
  return vantaris::run_canon(stdin, stdout, stderr);
}
