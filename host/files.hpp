#pragma once

#include <cstdio>
#include <filesystem>
#include <system_error>

// The few file operations whose portable forms fall short on some host:
// following links, creating a file exclusively, replacing a file in one step.
// Each host has its own implementation (posix.cpp, windows.cpp).
namespace vantaris::host {

// final_name: the name a file is reached by once its symbolic links are
// followed, to a name that exists or to the first that does not.
//
// Given:
//   name   path         a file's name
// Returned:
//          path         name itself when it is no link; else the last link's
//                       target, relative ones taken from the link's directory
//   error  error_code   set when a link cannot be read or they form a loop
//                       (more than 40 in a row)
//
// Notes:
// 1. On Windows the system follows the links: a name that is a reparse point
//    is opened and its final path asked for. A link whose target does not
//    exist cannot be opened, and is an error (ENOENT).
std::filesystem::path final_name(const std::filesystem::path& name, std::error_code& error);

// may_write: whether an existing file may be written, found by opening it for
// appending, which neither empties nor changes it. False with errno telling why.
bool may_write(const std::filesystem::path& path);

// create_new_file: a new, empty file opened for writing in binary mode,
// created only when path does not exist yet (then it fails with EEXIST).
// Null on failure, errno telling why. The new file gets the permissions of a
// plain create.
std::FILE* create_new_file(const std::filesystem::path& path);

// replace_file: puts the closed file from in the place of to in one step,
// whether or not to exists; from's name is gone afterwards. What the host
// keeps of a replaced file's attributes, it keeps: on POSIX nothing (the
// caller passes the permission bits on), on Windows its attributes, access
// control list and creation time.
std::error_code replace_file(const std::filesystem::path& from, const std::filesystem::path& to);

}  // namespace vantaris::host
