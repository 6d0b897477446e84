/*
 * Pins down the exact output of small text helpers for URL path segments, JSON strings, numbers
 * and regular expressions. Each helper is called on its own with literal input, so the expected
 * strings are the full contract a change must keep.
 */
#include <gtest/gtest.h>

#include "base/text/ecma_regex.h"
#include "base/text/json_text.h"
#include "base/text/number_text.h"
#include "base/text/path_segment.h"

namespace ombrix {
namespace {

TEST(PathSegment, EncodesWhatWouldLeaveTheSegment) {
  EXPECT_EQ(encodePathSegment("tt123:1:2"), "tt123:1:2");
  EXPECT_EQ(encodePathSegment("a/b?c#d%e f"), "a%2Fb%3Fc%23d%25e%20f");
  EXPECT_EQ(encodePathSegment("é"), "%C3%A9");
  // One or two dots alone mean the current or parent folder in a URL path, so they are encoded;
  // three dots are an ordinary name.
  EXPECT_EQ(encodePathSegment("."), "%2E");
  EXPECT_EQ(encodePathSegment(".."), "%2E%2E");
  EXPECT_EQ(encodePathSegment("..."), "...");
  EXPECT_EQ(encodePathSegment(""), "");
}

TEST(JsonText, StringsAreEscapedAndMalformedBytesReplaced) {
  // The control-character row gives its length explicitly, because its leading zero byte would end
  // a plain C string. Byte 7f passes through unescaped, and each malformed byte becomes the three
  // bytes of U+FFFD.
  const struct {
    std::string_view text;
    std::string_view literal;
  } cases[] = {
      {"", R"("")"},
      {"plain é ☃", R"("plain é ☃")"},
      {"a\"b\\c/d", R"("a\"b\\c/d")"},
      {"\b\f\n\r\t", R"("\b\f\n\r\t")"},
      {std::string_view("\x00\x1f\x7f", 3), "\"\\u0000\\u001f\x7f\""},
      {"caf\xe9 \xff", "\"caf\xef\xbf\xbd \xef\xbf\xbd\""},
  };
  for (const auto& c : cases) {
    // Starts non-empty to show that the function appends and keeps what is there.
    std::string out = "x";
    appendJsonString(out, c.text);
    EXPECT_EQ(out, "x" + std::string(c.literal)) << c.text;
  }
}

TEST(NumberText, WholeNumbersKeepAFraction) {
  EXPECT_EQ(doubleToText(7.0), "7.0");
  EXPECT_EQ(doubleToText(7.5), "7.5");
  EXPECT_EQ(doubleToText(0.1), "0.1");
  EXPECT_EQ(doubleToText(-3.0), "-3.0");
  EXPECT_EQ(doubleToText(2020.0), "2020.0");
  // Large values are written out in full, without an exponent.
  EXPECT_EQ(doubleToText(1e16), "10000000000000000.0");
}

TEST(EcmaRegex, EndAnchorAndDotFollowEcmaScript) {
  const QRegularExpression end = ecmaRegex(QStringLiteral("HD$"));
  EXPECT_TRUE(end.match(QStringLiteral("A HD")).hasMatch());
  // Perl-style patterns let $ match before a final newline as well; ECMAScript without the
  // multiline flag doesn't.
  EXPECT_FALSE(end.match(QStringLiteral("A HD\n")).hasMatch());
  EXPECT_FALSE(ecmaRegex(QStringLiteral("^a.b$")).match(QStringLiteral("a\nb")).hasMatch());
  EXPECT_TRUE(ecmaRegex(QStringLiteral("a\\sb")).match(QString::fromUtf8("a\u00A0b")).hasMatch());
  EXPECT_EQ(ecmaTrim(QString::fromUtf8("\uFEFF x \u2003")), QStringLiteral("x"));
}

}  // namespace
}  // namespace ombrix
