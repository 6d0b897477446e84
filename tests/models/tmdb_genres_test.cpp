/*
 * Looks up genre ids by name and names by id, and asks which content types a genre belongs to.
 * Names of several languages share one table of ids, so the tests mix languages freely.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "models/tmdb_genres.h"

namespace ombrix {
namespace {

TEST(TmdbGenres, NamesOfAnyLanguageAndCaseGiveTheirIdWithoutTrimming) {
  const struct {
    const char* name;
    // Empty means that no genre has this name.
    std::optional<int64_t> id;
  } cases[] = {
      {"science fiction", 878},
      {"SCIENCE FICTION", 878},
      {"Ciencia ficción", 878},
      {"CIENCIA FICCIÓN", 878},
      {"Sci-Fi & Fantasy", 10765},
      {"Bilim kurgu", 878},
      {"Drame", 18},
      {" Drama", std::nullopt},
      {"", std::nullopt},
      {"Dizi", 10766},
      {"ÇOCUK", 10762},
      {"Science-Fiction", 878},
  };
  // Case is folded beyond ASCII, as "FICCIÓN" and "ÇOCUK" show, but spaces count: " Drama" finds
  // nothing.
  for (const auto& c : cases) EXPECT_EQ(tmdbGenreIdForName(c.name), c.id) << c.name;
  EXPECT_EQ(tmdbGenreName(878, "es"), "Ciencia ficción");
  // For "de" the English name comes back.
  EXPECT_EQ(tmdbGenreName(878, "de"), "Science Fiction");
}

TEST(TmdbGenres, GenresBelongToFilmsSeriesOrBoth) {
  const struct {
    const char* name;
    bool movie, series;
  } cases[] = {
      {"Drama", true, true},   {"Western", true, true},   {"Horror", true, false},
      {"Terror", true, false}, {"Soap", false, true},     {"Dizi", false, true},
      {"Kids", false, true},   {"Nothing", false, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(isTmdbGenreForType(c.name, "movie"), c.movie) << c.name;
    EXPECT_EQ(isTmdbGenreForType(c.name, "series"), c.series) << c.name;
    // A type other than the two known ones matches no genre, not even "Drama", which belongs to
    // both.
    EXPECT_FALSE(isTmdbGenreForType(c.name, "live")) << c.name;
  }
}

}  // namespace
}  // namespace ombrix
