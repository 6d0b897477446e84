#include <gtest/gtest.h>

#include "base/text/search_normalize.h"

namespace ombrix {
namespace {

TEST(SearchFold, FoldsLikeTheStoredSearchNames) {
  const std::pair<const char*, const char*> cases[] = {{"", ""},
                                                       {"ABC 123", "abc 123"},
                                                       {"  two  spaces ", "  two  spaces "},
                                                       {"Amélie", "amelie"},
                                                       {"Straße", "strasse"},
                                                       {"Œuvre", "oeuvre"},
                                                       {"ÀÉÎÕÜ", "aeiou"},
                                                       {"æøå", "aeøa"},
                                                       {"Nord-Süd: Ça va?", "nord-sud: ca va?"},
                                                       {"Łódź", "łodź"},
                                                       {"ПРИВЕТ", "привет"}};
  for (const auto& [in, out] : cases) EXPECT_EQ(searchFold(in), out) << in;
}

TEST(BuildFts5Query, KeepsOnlyLetterAndDigitPiecesAsPrefixTerms) {
  const std::pair<const char*, const char*> cases[] = {
      {"  The Dark Knight  ", "the* dark* knight*"},
      {"Amélie", "amelie*"},
      {"Spider-Man 2", "spider* man*"},
      {"C'est la vie", "est* la* vie*"},
      {"24", "24*"},
      {"R.I.P.D.", ""},
      {"", ""},
      {"   ", ""},
      {"a b c", ""},
      {"x-men", "men*"},
      {"ÉTÉ 2024", "ete* 2024*"},
      {"\"", ""},
      {"NEAR(", "near*"},
      {"-x", ""},
      {"'; DROP", "drop*"},
      {"*", ""},
      {"\xF0\x9D\x90\x80", "\xF0\x9D\x90\x80*"}};  // one letter outside the BMP: two code units
  for (const auto& [in, out] : cases) EXPECT_EQ(buildFts5Query(in), out) << in;
}

}  // namespace
}  // namespace ombrix
