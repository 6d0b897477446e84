/*
 * Compares search folding and the full-text query builder with tables of expected results. Folding
 * lowers case and strips accents from some letters, and the query builder's results show the same
 * folding before the text is split into prefix terms. A change in either table means that typed
 * searches would no longer match names folded under the old rules.
 */
#include <gtest/gtest.h>

#include "base/text/search_normalize.h"

namespace ombrix {
namespace {

TEST(SearchFold, FoldsLikeTheStoredSearchNames) {
  // Folding is deliberately partial, and the table fixes its limits. Æ, œ and ß become two letters
  // and é or ü lose their accent, but ø, ł, ź and ő are only lowered: Łódź gives łodź. A separate
  // combining accent stays in place, and so do spaces, with no trimming or merging.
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
                                                       {"ПРИВЕТ", "привет"},
                                                       {"ΑΘΗΝΑ", "αθηνα"},
                                                       {"ØÐÞŁŚŹŻĄĘŐŰŞĞ", "øðþłśźżąęőűşğ"},
                                                       {"Cafe\xCC\x81", "cafe\xCC\x81"},
                                                       {"Ÿ ÝÑÇ", "y ync"},
                                                       {"Mix 4K: ÆON", "mix 4k: aeon"}};
  for (const auto& [in, out] : cases) EXPECT_EQ(searchFold(in), out) << in;
}

TEST(BuildFts5Query, KeepsOnlyLetterAndDigitPiecesAsPrefixTerms) {
  // Anything but letters and digits splits the text, and pieces of a single unit are dropped:
  // "Spider-Man 2" keeps spider and man, while "24" survives. R.I.P.D. falls apart into single
  // letters and leaves an empty query. Quotes, brackets and stars never reach the query as typed,
  // so the text can't act as query syntax; the one star per term is added afterwards.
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
      {"\xF0\x9D\x90\x80", "\xF0\x9D\x90\x80*"},   // one letter outside the BMP: two units
      {"Cafe\xCC\x81 noir", "cafe* noir*"},        // a combining mark splits the word
      {"l\xE2\x80\x99\xC3\xA9t\xC3\xA9", "ete*"},  // typographic apostrophe, lone "l"
      {"1 2 ab", "ab*"},
      {"a1", "a1*"},
      {"Œdipe Straße", "oedipe* strasse*"},
      {"Ça_va", "ca* va*"},
      {"日本", "日本*"}};
  for (const auto& [in, out] : cases) EXPECT_EQ(buildFts5Query(in), out) << in;
}

}  // namespace
}  // namespace ombrix
