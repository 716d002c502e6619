#pragma once

#include <cstdio>

#include "files/canon_output.hpp"

namespace vantaris {

// run_canon: the whole program. Banner and dialogue on in and out, then the
// canon of the span asked for into output, with the progress display on out.
// A failure goes to err as one line "vantaris: ...". Returns the exit status:
// 0 after a complete run, 1 after a failure.
int run_canon(std::FILE* in, std::FILE* out, std::FILE* err, canon_output& output);

// run_canon: the same into "eclsolar.txt" and "ecllunar.txt" in the current
// directory (disk_canon_output).
int run_canon(std::FILE* in, std::FILE* out, std::FILE* err);

}  // namespace vantaris
