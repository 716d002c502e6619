// line_writer against snprintf: the input is a line capacity and a sequence
// of pieces (literal text, "%*s", "%*d", "%0*d", "%*.*f" with any int and any
// double bit pattern). The writer's line must equal the pieces rendered by
// snprintf and joined, cut to capacity - 1 characters, closed by a zero byte,
// with nothing written beyond the capacity. Any difference aborts.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "text/line_writer.hpp"

namespace {

using vantaris::line_writer;

constexpr std::size_t max_capacity = 160;  // a canon line's buffer
constexpr std::size_t canary_room = 64;
constexpr char canary = '#';

// The input, read front to back; zeros once it is used up.
class input_bytes {
 public:
  input_bytes(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  bool empty() const { return position_ >= size_; }
  std::uint8_t byte() { return position_ < size_ ? data_[position_++] : 0; }
  template <typename T>
  T value() {
    unsigned char raw[sizeof(T)] = {};
    for (auto& b : raw) {
      b = byte();
    }
    T v;
    std::memcpy(&v, raw, sizeof v);
    return v;
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t position_ = 0;
};

void require(bool condition, const char* what) {
  if (!condition) {
    std::fprintf(stderr, "line_writer_fuzz: %s\n", what);
    std::abort();
  }
}

template <typename... Args>
std::string printf_piece(const char* format, Args... args) {
  // The longest piece, "%39.9f" of the largest double, takes 320 characters.
  char piece[512];
  const int length = std::snprintf(piece, sizeof piece, format, args...);
  require(length >= 0 && static_cast<std::size_t>(length) < sizeof piece,
          "snprintf piece longer than its buffer");
  return {piece, static_cast<std::size_t>(length)};
}

// Printable characters, as the canon formats hold.
std::string short_text(input_bytes& in, std::size_t longest) {
  std::string s(in.byte() % (longest + 1), ' ');
  for (char& c : s) {
    c = static_cast<char>(' ' + in.byte() % 95);
  }
  return s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  input_bytes in(data, size);
  const std::size_t capacity = 1 + in.byte() % max_capacity;
  char line[max_capacity + canary_room];
  std::memset(line, canary, sizeof line);
  line_writer writer(line, capacity);
  std::string reference;
  for (int pieces = 0; pieces < 24 && !in.empty(); ++pieces) {
    switch (in.byte() % 5) {
      case 0: {
        const std::string s = short_text(in, 8);
        if (s.size() % 2 == 0) {
          writer.text(s.c_str(), s.size());
        } else {
          writer.text(s.c_str());  // the same, measured by strlen
        }
        reference += s;
        break;
      }
      case 1: {
        const int width = in.byte() % 12;
        const std::string s = short_text(in, 4);
        writer.string_field(s.c_str(), width);
        reference += printf_piece("%*s", width, s.c_str());
        break;
      }
      case 2: {
        const int width = in.byte() % 24;
        const auto value = in.value<std::int32_t>();
        writer.integer(value, width);
        reference += printf_piece("%*d", width, value);
        break;
      }
      case 3: {
        const int width = in.byte() % 24;
        const auto value = in.value<std::int32_t>();
        writer.zero_padded(value, width);
        reference += printf_piece("%0*d", width, value);
        break;
      }
      default: {
        const int width = in.byte() % 40;
        const int precision = in.byte() % 10;
        const auto value = in.value<double>();
        writer.fixed(value, width, precision);
        reference += printf_piece("%*.*f", width, precision, value);
        break;
      }
    }
  }
  const std::string expected = reference.substr(0, capacity - 1);
  require(writer.size() == expected.size(), "length differs from snprintf");
  require(std::memcmp(line, expected.data(), expected.size()) == 0, "text differs from snprintf");
  require(line[writer.size()] == '\0', "line not closed by a zero byte");
  for (std::size_t i = capacity; i < sizeof line; ++i) {
    require(line[i] == canary, "wrote beyond the capacity");
  }
  return 0;
}
