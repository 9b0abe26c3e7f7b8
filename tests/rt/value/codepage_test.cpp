// Our code page table against the system's iconv, for every byte in both directions.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "rt/value/text.h"

namespace {

// Writes the bytes 0 to 255 to a temporary file, lets iconv convert it and returns what iconv
// prints as UTF-8.
std::string iconvAllBytes(const char* from) {
  // mkstemp fills in the X characters in place, so this has to be a writable array.
  char tmpl[] = "/tmp/cp850-XXXXXX";
  int fd = mkstemp(tmpl);
  EXPECT_GE(fd, 0);
  std::string bytes;
  for (int i = 0; i < 256; ++i) bytes += static_cast<char>(i);
  // The stream takes over the descriptor. fclose flushes and closes it, which must happen before
  // iconv reads the file.
  FILE* f = fdopen(fd, "wb");
  fwrite(bytes.data(), 1, bytes.size(), f);
  fclose(f);
  std::string cmd = std::string("iconv -f ") + from + " -t UTF-8 " + tmpl;
  FILE* p = popen(cmd.c_str(), "r");
  std::string out;
  char buf[4096];
  for (std::size_t n; p && (n = fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
  // pclose gives iconv's exit status, so a code page the system does not know fails here with the
  // command shown.
  EXPECT_EQ(p ? pclose(p) : -1, 0) << cmd;
  std::remove(tmpl);
  return out;
}

// Splits UTF-8 into one string per character.
std::vector<std::string> characters(const std::string& s) {
  std::vector<std::string> out;
  for (std::size_t i = 0; i < s.size();) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    // The lead byte tells the length: 0xC3 starts two bytes, 0xE2 three. This relies on valid
    // UTF-8.
    std::size_t n = c < 0x80 ? 1 : c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : 2;
    out.push_back(s.substr(i, n));
    i += n;
  }
  return out;
}

TEST(CodePage, AllBytesMatchIconvCp858BothWays) {
  auto chars = characters(iconvAllBytes("CP858"));
  // One character per byte is what lets chars be indexed by the byte value below.
  ASSERT_EQ(chars.size(), 256u);
  for (int b = 0; b < 256; ++b) {
    rt::Text one = rt::Text::fromBytes(std::string(1, static_cast<char>(b)));
    EXPECT_EQ(one.toUtf8(), chars[b]) << "byte " << b;
    rt::Text back;
    ASSERT_TRUE(rt::Text::tryFromUtf8(chars[b], back)) << "byte " << b;
    EXPECT_EQ(back, one) << "byte " << b;
  }
}

TEST(CodePage, DiffersFromPlainCp850OnlyAtTheEuroSign) {
  auto cp850 = characters(iconvAllBytes("CP850"));
  ASSERT_EQ(cp850.size(), 256u);
  for (int b = 0; b < 256; ++b) {
    std::string ours = rt::Text::fromBytes(std::string(1, static_cast<char>(b))).toUtf8();
    if (b == 0xD5) {
      EXPECT_EQ(ours, "€");
      EXPECT_EQ(cp850[b], "ı");
    } else {
      EXPECT_EQ(ours, cp850[b]) << "byte " << b;
    }
  }
}

}  // namespace
