#pragma once

namespace vantaris {

// Every line the program writes to standard error, as printf formats of what
// follows "vantaris: ". A %s stands for a canon file's name, the question left
// unanswered ("first year", "last year", "header choice"), "standard output",
// or the system's reason (strerror).
inline constexpr const char* input_ended_format = "standard input ended before the %s was given";
inline constexpr const char* read_error_format = "error reading standard input: %s";
inline constexpr const char* cannot_create_format = "cannot create %s: %s";
inline constexpr const char* same_file_format = "%s and %s are the same file";
inline constexpr const char* write_error_format = "error writing %s: %s";
inline constexpr const char* cannot_replace_format = "cannot replace %s: %s";

inline constexpr const char* diagnostic_formats[] = {
    input_ended_format, read_error_format,  cannot_create_format,
    same_file_format,   write_error_format, cannot_replace_format,
};

}  // namespace vantaris
