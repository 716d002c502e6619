#include "canon/fixed_format.hpp"

#include <algorithm>
#include <cassert>
#include <charconv>
#include <cstring>
#include <limits>

namespace vantaris {

namespace {

constexpr int max_precision = 9;
// Longest fixed rendering of a double: sign, 309 digits of the largest
// finite value, point and the decimals.
constexpr std::size_t fixed_room = 1 + std::numeric_limits<double>::max_exponent10 + 1 + 1 +
                                   max_precision;
constexpr std::size_t integer_room = 1 + std::numeric_limits<int>::digits10 + 1;

}  // namespace

line_writer::line_writer(char* line, std::size_t capacity) : line_(line), limit_(capacity - 1) {
  assert(capacity > 0);
  line_[0] = '\0';
}

void line_writer::text(const char* chars, std::size_t count) {
  const std::size_t room = limit_ - length_;
  const std::size_t taken = std::min(count, room);
  std::memcpy(line_ + length_, chars, taken);
  length_ += taken;
  line_[length_] = '\0';
}

void line_writer::text(const char* chars) { text(chars, std::strlen(chars)); }

void line_writer::pad(char fill, int count) {
  if (count <= 0) {
    return;
  }
  const std::size_t taken = std::min(static_cast<std::size_t>(count), limit_ - length_);
  std::memset(line_ + length_, fill, taken);
  length_ += taken;
  line_[length_] = '\0';
}

void line_writer::string_field(const char* chars, int width) {
  const std::size_t count = std::strlen(chars);
  pad(' ', width - static_cast<int>(count));
  text(chars, count);
}

void line_writer::integer(int value, int width) {
  char digits[integer_room];
  const char* end = std::to_chars(digits, digits + integer_room, value).ptr;
  const auto count = static_cast<std::size_t>(end - digits);
  pad(' ', width - static_cast<int>(count));
  text(digits, count);
}

void line_writer::zero_padded(int value, int width) {
  char digits[integer_room];
  const char* end = std::to_chars(digits, digits + integer_room, value).ptr;
  const auto count = static_cast<std::size_t>(end - digits);
  const char* start = digits;
  if (value < 0) {
    character('-');
    ++start;
  }
  pad('0', width - static_cast<int>(count));
  text(start, static_cast<std::size_t>(end - start));
}

void line_writer::fixed(double value, int width, int precision) {
  assert(precision >= 0 && precision <= max_precision);
  precision = std::clamp(precision, 0, max_precision);
  char digits[fixed_room];
  const char* end =
      std::to_chars(digits, digits + fixed_room, value, std::chars_format::fixed, precision).ptr;
  const auto count = static_cast<std::size_t>(end - digits);
  pad(' ', width - static_cast<int>(count));
  text(digits, count);
}

}  // namespace vantaris
