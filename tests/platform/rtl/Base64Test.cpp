/*
 * Checks Base64 encoding with "=" padding and its round trip through decoding. It also checks
 * optional line breaking at a given width and lenient decoding that skips whitespace and tolerates
 * short groups and characters outside the alphabet.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/rtl/Base64.h"

namespace kestrane {
namespace {

std::vector<Byte> Bytes(std::string s) { return {s.begin(), s.end()}; }

TEST(Base64, EncodesWithPadding) {
  struct Case {
    std::string in;
    std::u16string out;
  } cases[] = {{"", u""}, {"M", u"TQ=="}, {"Ma", u"TWE="}, {"Man", u"TWFu"}, {"foobar", u"Zm9vYmFy"}};
  for (const auto& c : cases) {
    auto b = Bytes(c.in);
    EXPECT_EQ(EncodeBase64(b.data(), b.size()), c.out) << c.in;
    EXPECT_EQ(DecodeBase64(c.out), b) << c.in;
  }
}

TEST(Base64, LineBreaksOnlyBetweenLines) {
  auto b = Bytes("abcdef");
  // A width of 4 breaks the output after every four characters, with CRLF only between lines.
  // Output that fits on one line therefore gets no trailing break.
  EXPECT_EQ(EncodeBase64(b.data(), b.size(), 4), u"YWJj\r\nZGVm");
  EXPECT_EQ(EncodeBase64(b.data(), 3, 4), u"YWJj");
  EXPECT_EQ(DecodeBase64(u" YWJj\r\n\tZGVm "), b);
}

TEST(Base64, OddInputDecodesSafely) {
  EXPECT_TRUE(DecodeBase64(u"QQ=").empty());                  // shorter than a group
  EXPECT_EQ(DecodeBase64(u"TWFuTQ"), Bytes("ManM"));          // partial final group
  // The leftover "T" carries fewer than eight bits, so it adds no byte; "TQ" adds one.
  EXPECT_EQ(DecodeBase64(u"TWFuT"), Bytes("Man"));            // lone final character
  EXPECT_EQ(DecodeBase64(u"!!!!"), std::vector<Byte>(3, 0));  // outside the alphabet counts as 0
  // Non-ASCII characters count as 0 like any other foreign character, so four of them still give
  // three bytes.
  EXPECT_EQ(DecodeBase64(u"\u0410\u0410\u0410\u0410").size(), 3u);
}

}  // namespace
}  // namespace kestrane
