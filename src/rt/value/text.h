#pragma once
// The runtime's text: code page 850 bytes (0xD5 is the euro sign, as in 858), one byte a character,
// exactly as stored in DBF fields, so lengths, padding, comparisons and index keys work byte for byte.
// Made from UTF-8 source literals; turned back into UTF-8 only at the GUI, print, file and process
// boundaries.
#include <compare>
#include <cstdint>
#include <string>
#include <string_view>

namespace rt {

namespace cp850 {
// Unicode code point of each byte.
char32_t toUnicode(unsigned char b);
// The byte for a code point, or -1 when the code page has no such character.
int fromUnicode(char32_t c);
// German-aware case mapping of one byte (a -> A, ä -> Ä, é -> É; ß stays).
unsigned char upper(unsigned char b);
unsigned char lower(unsigned char b);
bool isAlpha(unsigned char b);
bool isDigit(unsigned char b);
bool isUpper(unsigned char b);
bool isLower(unsigned char b);
}  // namespace cp850

class Text {
 public:
  Text() = default;
  // From UTF-8 (source literals); characters the code page lacks become '?'.
  Text(const char* utf8) : b_(encode(utf8)) {}  // NOLINT: implicit on purpose
  Text(std::string_view utf8) = delete;        // say fromUtf8 or fromBytes
  Text(const std::string& utf8) = delete;

  static Text fromUtf8(std::string_view utf8) { return Text(encode(utf8), Raw{}); }
  // False (and out untouched) when a character has no code page 850 byte.
  static bool tryFromUtf8(std::string_view utf8, Text& out);
  static Text fromBytes(std::string bytes) { return Text(std::move(bytes), Raw{}); }
  static Text fromLatin1Char(char32_t c);
  static Text repeat(char c, std::size_t n) { return Text(std::string(n, c), Raw{}); }

  const std::string& bytes() const { return b_; }
  std::string& bytes() { return b_; }
  std::string_view view() const { return b_; }
  std::string toUtf8() const;

  std::size_t size() const { return b_.size(); }
  bool empty() const { return b_.empty(); }
  unsigned char at(std::size_t i) const { return static_cast<unsigned char>(b_[i]); }

  Text& operator+=(const Text& o) { b_ += o.b_; return *this; }
  Text& append(std::string_view bytes) { b_.append(bytes); return *this; }
  friend Text operator+(Text a, const Text& b) { a += b; return a; }
  friend bool operator==(const Text& a, const Text& b) { return a.b_ == b.b_; }
  // Bytewise, unsigned: the order of NTX keys.
  friend std::strong_ordering operator<=>(const Text& a, const Text& b) {
    int c = a.b_.compare(b.b_);
    return c < 0 ? std::strong_ordering::less : c > 0 ? std::strong_ordering::greater : std::strong_ordering::equal;
  }

  Text upper() const;
  Text lower() const;

 private:
  struct Raw {};
  Text(std::string bytes, Raw) : b_(std::move(bytes)) {}
  static std::string encode(std::string_view utf8);
  std::string b_;
};

// Bytes of a UTF-8 text in code page 850 (shorthand for code that works on raw bytes).
inline std::string cp(std::string_view utf8) { return Text::fromUtf8(utf8).bytes(); }

}  // namespace rt
