#pragma once

#include <cstdio>
#include <string>

namespace vantaris::test {

// snprintf of a whole format into a string: the reference that the canon's
// own formatting is proven against.
template <typename... Args>
std::string printf_reference(const char* format, Args... args) {
  char buffer[512];
  const int length = std::snprintf(buffer, sizeof buffer, format, args...);
  return {buffer, static_cast<std::size_t>(length)};
}

}  // namespace vantaris::test
