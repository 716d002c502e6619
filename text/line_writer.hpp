#pragma once

#include <cstddef>

namespace vantaris {

struct rounded_decimal;  // a number as the writer renders it (line_writer.cpp)

// line_writer: a canon line built piece by piece with the conversions of
// standard formatted output, without the printf family. The fixed-point
// conversion is exact, as "%.Nf" is: the exact binary value rounded half to
// even, a minus sign kept on a negative value that rounds to zero, "inf" and
// "nan" with their signs. Up to three decimals and below 2^53 it is done in
// integer arithmetic on the binary value, otherwise by std::to_chars with
// std::chars_format::fixed and the precision, which is exact as well.
//
// The line holds at most capacity - 1 characters. What does not fit is cut
// off, as snprintf would cut it, and the line is closed by a zero byte.
// capacity must be at least 1. The writer may use the whole buffer: the bytes
// after that zero byte are scratch.
class line_writer {
 public:
  line_writer(char* line, std::size_t capacity);

  // Text as it stands ("%s", "%c", or literal characters of a format).
  void text(const char* chars, std::size_t count);
  void text(const char* chars);
  void character(char c) {
    if (length_ < limit_) {
      line_[length_++] = c;
      line_[length_] = '\0';
    }
  }

  // "%<width>s": right-aligned in width characters, longer text written whole.
  void string_field(const char* chars, int width);

  // "%<width>d": right-aligned with blanks, the minus sign counted in width.
  void integer(int value, int width);

  // "%0<width>d": padded with zeros between the sign and the digits.
  void zero_padded(int value, int width);

  // "%<width>.<precision>f", precision 0 to 9 (others are clamped to that
  // range): right-aligned with blanks.
  void fixed(double value, int width, int precision);

  // Characters written so far.
  std::size_t size() const { return length_; }

 private:
  // Widest field written in place, and the room it needs in the line.
  static constexpr std::size_t field_block = 32;

  void pad(char fill, int count);
  // A number right-aligned in width: blanks before the sign, or the sign
  // before zeros.
  void number_field(const rounded_decimal& number, int width, char fill);

  char* line_;
  std::size_t limit_;  // capacity - 1: room for the closing zero byte
  std::size_t length_ = 0;
};

}  // namespace vantaris
