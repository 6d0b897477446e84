#include <gtest/gtest.h>

#include <string>

#include "base/text/search_fold.h"
#include "base/text/utf8_lenient.h"

namespace ombrix {
namespace {

std::string utf8Of(char32_t c) {
  std::string out;
  appendUtf8(c, out);
  return out;
}

TEST(SearchFold, ReadsEveryCharacterAsTheCaseMappingDoes) {
  // Each character of the Basic Multilingual Plane and a few beyond, beside
  // ASCII and an accented capital.
  for (char32_t c = 1; c < 0x10000 + 0x300; ++c) {
    if (c >= 0xD800 && c <= 0xDFFF) continue;
    const std::string text = "Ab" + utf8Of(c) + "\xC3\x89";
    ASSERT_EQ(searchFold(text), searchFoldByCaseMapping(text)) << std::hex << int(c);
  }
}

TEST(SearchFold, MalformedTextAndTheViewForm) {
  for (const char* text : {"Caf\xE9", "\xC3", "\xE2\x82", "\xED\xA0\x80x", "\xF0\x9F\x98\x80 Ok",
                           "\xC0\xAF", "A\xC3\x89\xC3"}) {
    EXPECT_EQ(searchFold(text), searchFoldByCaseMapping(text)) << text;
  }
  std::string scratch;
  const std::string_view lower = "\xD0\xBA\xD0\xBE\xD1\x84\xD0\xB5 noir";
  EXPECT_EQ(searchFold(lower, scratch).data(), lower.data());  // nothing to fold: the text itself
  EXPECT_EQ(searchFold("Caf\xC3\xA8 Noir", scratch), "cafe noir");
  EXPECT_EQ(searchFold("PLAIN", scratch), "plain");
}

}  // namespace
}  // namespace ombrix
