#pragma once

namespace vantaris {

// Every line the program writes to standard error, as printf formats of what
// follows "vantaris: ". A %s stands for a canon file's name, the question left
// unanswered ("first year", "last year", "header choice"), "standard output",
// or the system's reason (strerror).
inline constexpr const char* diagnostic_formats[] = {
    "standard input ended before the %s was given",
    "error reading standard input: %s",
    "cannot create %s: %s",
    "%s and %s are the same file",
    "error writing %s: %s",
    "cannot replace %s: %s",
};

}  // namespace vantaris
