#include "text/line_writer.hpp"

#include <algorithm>
#include <bit>
#include <cassert>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <limits>

namespace vantaris {

// A number to write: q / 10^decimals, with its sign.
struct rounded_decimal {
  std::uint64_t q = 0;
  int decimals = 0;
  bool negative = false;
};

namespace {

constexpr int max_precision = 9;
// Longest fixed rendering of a double: sign, 309 digits of the largest
// finite value, point and the decimals.
constexpr std::size_t fixed_room =
    1 + std::numeric_limits<double>::max_exponent10 + 1 + 1 + max_precision;

// Up to this many decimals the conversion is done in integers: 10^3 2^53 < 2^63.
constexpr int short_precision = 3;
constexpr std::uint64_t powers_of_ten[short_precision + 1] = {1, 10, 100, 1000};

// value rounded to precision decimals (0 to 3) as %f rounds it, for
// |value| < 2^53: value = m 2^-s with a whole m < 2^53 and s >= 0, so
// value 10^p = (m 10^p) 2^-s, where m 10^p < 2^63 is exact and the shift by s
// is rounded half to even on the exact bits shifted out. False when value is
// 2^53 or more in magnitude, infinite or not a number.
bool round_fixed(double value, int precision, rounded_decimal& number) {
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
    return false;
  }
  const std::uint64_t scaled = m * powers_of_ten[precision];  // < 2^63
  std::uint64_t q = 0;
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
  number.q = q;
  number.decimals = precision;
  number.negative = (bits >> 63) != 0;  // also -0.0 and negative values rounded to zero
  return true;
}

rounded_decimal whole_number(int value) {
  rounded_decimal number;
  number.negative = value < 0;
  number.q = number.negative ? std::uint64_t{0} - static_cast<std::uint64_t>(value)
                             : static_cast<std::uint64_t>(value);  // INT_MIN included
  return number;
}

// Characters of the number without its sign: the digits of q, at least
// decimals + 1 of them, and the point when there are decimals.
std::size_t unsigned_length(const rounded_decimal& number) {
  std::size_t digits = 1;
  for (std::uint64_t power = 10; digits < 20 && number.q >= power; power *= 10) {
    ++digits;
  }
  const auto decimals = static_cast<std::size_t>(number.decimals);
  return std::max(digits, decimals + 1) + (decimals > 0 ? 1 : 0);
}

// Writes the number without its sign so that it ends just before end.
void write_unsigned_before(char* end, const rounded_decimal& number) {
  std::uint64_t q = number.q;
  if (number.decimals > 0) {
    for (int i = 0; i < number.decimals; ++i) {
      *--end = static_cast<char>('0' + q % 10);
      q /= 10;
    }
    *--end = '.';
  }
  do {
    *--end = static_cast<char>('0' + q % 10);
    q /= 10;
  } while (q != 0);
}

}  // namespace

line_writer::line_writer(char* line, std::size_t capacity) : line_(line), limit_(capacity - 1) {
  assert(capacity > 0);
  line_[0] = '\0';
}

void line_writer::text(const char* chars, std::size_t count) {
  const std::size_t taken = std::min(count, limit_ - length_);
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

// fill ' ': blanks, then the sign and the digits ("%Nd", "%W.Pf").
// fill '0': the sign, then zeros and the digits ("%0Nd").
void line_writer::number_field(const rounded_decimal& number, int width, char fill) {
  const std::size_t count = unsigned_length(number) + (number.negative ? 1 : 0);
  const std::size_t field =
      width > static_cast<int>(count) ? static_cast<std::size_t>(width) : count;
  if (field <= field_block && limit_ - length_ >= field_block) {
    // In place: fill a block of constant size (one wide store), then the
    // digits from the right. The block's tail beyond the field is scratch.
    char* const start = line_ + length_;
    std::memset(start, fill, field_block);
    write_unsigned_before(start + field, number);
    if (number.negative) {
      start[fill == '0' ? 0 : field - count] = '-';
    }
    length_ += field;
    line_[length_] = '\0';
    return;
  }
  // Wide fields and a line near its end: assemble, then cut as snprintf cuts.
  char chars[32];
  write_unsigned_before(chars + sizeof chars, number);
  const std::size_t digits = count - (number.negative ? 1 : 0);
  if (fill == '0') {
    if (number.negative) {
      character('-');
    }
    pad('0', static_cast<int>(field - count));
  } else {
    pad(' ', static_cast<int>(field - count));
    if (number.negative) {
      character('-');
    }
  }
  text(chars + sizeof chars - digits, digits);
}

void line_writer::integer(int value, int width) {
  const rounded_decimal number = whole_number(value);
  number_field(number, width, ' ');
}

void line_writer::zero_padded(int value, int width) {
  const rounded_decimal number = whole_number(value);
  number_field(number, width, '0');
}

void line_writer::fixed(double value, int width, int precision) {
  assert(precision >= 0 && precision <= max_precision);
  precision = std::clamp(precision, 0, max_precision);
  rounded_decimal number;
  if (precision <= short_precision && round_fixed(value, precision, number)) {
    number_field(number, width, ' ');
    return;
  }
  char chars[fixed_room];
  const char* end =
      std::to_chars(chars, chars + fixed_room, value, std::chars_format::fixed, precision).ptr;
  const auto count = static_cast<std::size_t>(end - chars);
  pad(' ', width - static_cast<int>(count));
  text(chars, count);
}

}  // namespace vantaris
