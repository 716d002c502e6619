#include "canon/fixed_format.hpp"

#include <algorithm>
#include <bit>
#include <cassert>
#include <charconv>
#include <cstdint>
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

// Up to this many decimals short_fixed does the conversion: 10^3 2^53 < 2^63.
constexpr int short_precision = 3;
constexpr std::uint64_t powers_of_ten[short_precision + 1] = {1, 10, 100, 1000};

// The decimal digits of n, written backwards so that they end before end;
// returns where they begin.
char* digits_before(char* end, std::uint64_t n) {
  do {
    *--end = static_cast<char>('0' + n % 10);
    n /= 10;
  } while (n != 0);
  return end;
}

// "%.<precision>f" of value for precision 0 to 3 and |value| < 2^53, in
// integer arithmetic on the exact binary value. value = m 2^-s with a whole
// m < 2^53 and s >= 0, so value 10^p = (m 10^p) 2^-s, where m 10^p < 2^63 is
// exact and the shift by s is rounded half to even on the exact bits shifted
// out, as %f rounds. Writes sign, digits and decimals so that they end before
// end (at most 25 characters) and returns where they begin; nullptr when
// value is 2^53 or more in magnitude, infinite or not a number.
char* short_fixed_before(char* end, double value, int precision) {
  constexpr int mantissa_bits = 52;
  constexpr std::uint64_t hidden_bit = std::uint64_t{1} << mantissa_bits;
  const auto bits = std::bit_cast<std::uint64_t>(value);
  const auto biased_exponent = static_cast<int>((bits >> mantissa_bits) & 0x7ff);
  std::uint64_t m = bits & (hidden_bit - 1);
  int shift = 1074;  // zero and subnormals: value = m 2^-1074
  if (biased_exponent != 0) {
    m |= hidden_bit;
    shift = 1075 - biased_exponent;  // value = m 2^-shift
  }
  if (shift < 0) {
    return nullptr;
  }
  const std::uint64_t scaled = m * powers_of_ten[precision];  // < 2^63
  std::uint64_t q = 0;                                        // value 10^p rounded
  if (shift == 0) {
    q = scaled;
  } else if (shift < 64) {
    q = scaled >> shift;
    const std::uint64_t rest = scaled & ((std::uint64_t{1} << shift) - 1);
    const std::uint64_t half = std::uint64_t{1} << (shift - 1);
    if (rest > half || (rest == half && (q & 1) != 0)) {
      ++q;
    }
  }  // else scaled 2^-shift < 2^63 2^-64, below one half: q = 0
  if (precision > 0) {
    for (int i = 0; i < precision; ++i) {
      *--end = static_cast<char>('0' + q % 10);
      q /= 10;
    }
    *--end = '.';
  }
  end = digits_before(end, q);
  if ((bits >> 63) != 0) {
    *--end = '-';  // also for -0.0 and for negative values rounded to zero
  }
  return end;
}

// |value| as an unsigned number, INT_MIN included.
std::uint64_t magnitude(int value) {
  return value < 0 ? std::uint64_t{0} - static_cast<std::uint64_t>(value)
                   : static_cast<std::uint64_t>(value);
}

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

void line_writer::right_aligned(const char* chars, std::size_t count, int width) {
  const std::size_t padding =
      width > static_cast<int>(count) ? static_cast<std::size_t>(width) - count : 0;
  if (padding + count <= limit_ - length_) {
    char* out = line_ + length_;
    std::memset(out, ' ', padding);
    std::memcpy(out + padding, chars, count);
    length_ += padding + count;
    line_[length_] = '\0';
    return;
  }
  pad(' ', static_cast<int>(padding));  // the line is full: cut as snprintf cuts
  text(chars, count);
}

void line_writer::string_field(const char* chars, int width) {
  right_aligned(chars, std::strlen(chars), width);
}

void line_writer::integer(int value, int width) {
  char digits[integer_room];
  char* const end = digits + integer_room;
  char* begin = digits_before(end, magnitude(value));
  if (value < 0) {
    *--begin = '-';
  }
  right_aligned(begin, static_cast<std::size_t>(end - begin), width);
}

void line_writer::zero_padded(int value, int width) {
  char digits[integer_room];
  char* const end = digits + integer_room;
  const char* begin = digits_before(end, magnitude(value));
  const auto count = static_cast<std::size_t>(end - begin) + (value < 0 ? 1 : 0);
  if (value < 0) {
    character('-');
  }
  pad('0', width - static_cast<int>(count));
  text(begin, static_cast<std::size_t>(end - begin));
}

void line_writer::fixed(double value, int width, int precision) {
  assert(precision >= 0 && precision <= max_precision);
  precision = std::clamp(precision, 0, max_precision);
  char digits[fixed_room];
  char* const end = digits + fixed_room;
  const char* begin = precision <= short_precision ? short_fixed_before(end, value, precision)
                                                   : nullptr;
  if (begin == nullptr) {
    begin = digits;
    const char* last =
        std::to_chars(digits, end, value, std::chars_format::fixed, precision).ptr;
    right_aligned(begin, static_cast<std::size_t>(last - begin), width);
    return;
  }
  right_aligned(begin, static_cast<std::size_t>(end - begin), width);
}

}  // namespace vantaris
