/*
 * Runs cleanCategoryName over a table of raw names: prefixes set off by a bar, quality marks and
 * stray punctuation go, while "UK:" loses just its colon; "FR | TV" leaves nothing and gives an
 * empty string.
 */
#include <gtest/gtest.h>

#include "core/sources/category_name.h"

namespace ombrix {
namespace {

TEST(CleanCategoryName, KeepsThePlainName) {
  const struct {
    const char* raw;
    const char* cleaned;
  } cases[] = {
      {"|FR| SPORTS FHD", "SPORTS"},
      {"FR \u2551 Sport HD", "Sport"},
      {"FR | TV", ""},
      {"Cin\u00E9ma 4K", "Cin\u00E9ma"},
      {"News 24/7 Live", "News"},
      {"HD-SD Movies", "Movies"},
      {"VIP Sports RAW", "Sports"},
      {"UK: Entertainment", "UK Entertainment"},
      {"", ""},
      {"Cha\u00EEnes | Kids", "Kids"},
      {"-- Docs ++", "Docs"},
  };
  for (const auto& c : cases) EXPECT_EQ(cleanCategoryName(c.raw), c.cleaned) << c.raw;
}

}  // namespace
}  // namespace ombrix
