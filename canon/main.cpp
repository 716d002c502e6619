#include <cstdio>

#include "canon/run.hpp"

int main() { return vantaris::run_canon(stdin, stdout, stderr); }
