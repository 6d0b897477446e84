/*
 * Answers genre questions from one constant table: id to name by a linear scan, name to id through
 * a hash map built from the same rows, and film or series membership through three id lists.
 * isTmdbGenreForType takes a name, so it resolves the id first and then looks for its family. A
 * genre added to the table also needs its id in one of the family lists, or isTmdbGenreForType
 * answers false for it.
 */
#include "models/tmdb_genres.h"

#include <array>
#include <string>
#include <unordered_map>

#include <QString>

namespace ombrix {

namespace {

// The views point at string literals, so a name handed out by tmdbGenreName stays valid for the
// whole process.
struct GenreNames {
  int64_t id;
  std::string_view en;
  std::string_view fr;
  std::string_view es;
  std::string_view tr;
};

// The size must match the rows: one row too many does not compile, while one too few leaves a
// zero-filled row whose empty name would enter the reverse map with id 0.
constexpr std::array<GenreNames, 27> kGenres{{
    {28, "Action", "Action", "Acción", "Aksiyon"},
    {12, "Adventure", "Aventure", "Aventura", "Macera"},
    {16, "Animation", "Animation", "Animación", "Animasyon"},
    {35, "Comedy", "Comédie", "Comedia", "Komedi"},
    {80, "Crime", "Crime", "Crimen", "Suç"},
    {99, "Documentary", "Documentaire", "Documental", "Belgesel"},
    {18, "Drama", "Drame", "Drama", "Dram"},
    {10751, "Family", "Familial", "Familiar", "Aile"},
    {14, "Fantasy", "Fantastique", "Fantasía", "Fantastik"},
    {36, "History", "Histoire", "Historia", "Tarih"},
    {27, "Horror", "Horreur", "Terror", "Korku"},
    {10402, "Music", "Musique", "Música", "Müzik"},
    {9648, "Mystery", "Mystère", "Misterio", "Gizem"},
    {10749, "Romance", "Romance", "Romance", "Romantik"},
    {878, "Science Fiction", "Science-Fiction", "Ciencia ficción", "Bilim kurgu"},
    {10770, "TV Movie", "Téléfilm", "Película de TV", "TV Filmi"},
    {53, "Thriller", "Thriller", "Suspense", "Gerilim"},
    {10752, "War", "Guerre", "Guerra", "Savaş"},
    {37, "Western", "Western", "Western", "Western"},
    {10759, "Action & Adventure", "Action & Aventure", "Acción y aventura", "Aksiyon ve Macera"},
    {10762, "Kids", "Enfants", "Infantil", "Çocuk"},
    {10763, "News", "Actualités", "Noticias", "Haberler"},
    {10764, "Reality", "Téléréalité", "Reality", "Reality"},
    {10765, "Sci-Fi & Fantasy", "SF & Fantastique", "Ciencia ficción y fantasía",
     "Bilim kurgu ve Fantastik"},
    {10766, "Soap", "Soap", "Telenovela", "Dizi"},
    {10767, "Talk", "Talk-show", "Programa de entrevistas", "Talk Show"},
    {10768, "War & Politics", "Guerre & Politique", "Guerra y política", "Savaş ve Politika"},
}};

// The families of the genre ids.
constexpr std::array<int64_t, 8> kSharedGenreIds{16, 18, 35, 37, 80, 99, 9648, 10751};
// The three lists share no id, and together they cover the table: 8 + 11 + 8 = 27.
constexpr std::array<int64_t, 11> kFilmGenreIds{12,  14,    27,    28,    36,   53,
                                                878, 10402, 10749, 10752, 10770};
constexpr std::array<int64_t, 8> kSeriesGenreIds{10759, 10762, 10763, 10764,
                                                 10765, 10766, 10767, 10768};

template <size_t N>
bool genreFamilyHolds(const std::array<int64_t, N>& family, int64_t id) {
  for (int64_t member : family) {
    if (member == id) return true;
  }
  return false;
}

// Goes through QString because the names hold letters outside ASCII: "Çocuk" must become "çocuk".
// Map keys and looked-up names both pass through here, which is what makes them comparable.
std::string lowerGenreName(std::string_view name) {
  return QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()))
      .toLower()
      .toStdString();
}

// Lower-cased name → id over the tables in the order en, fr, es, tr; built
// on first use and kept for the process.
const std::unordered_map<std::string, int64_t>& reverseGenreMap() {
  static const std::unordered_map<std::string, int64_t> map = [] {
    std::unordered_map<std::string, int64_t> out;
    // A later language overwrites an equal key. This changes nothing as long as equal names share
    // an id: "romance" is written three times, each time with 10749.
    for (auto language : {&GenreNames::en, &GenreNames::fr, &GenreNames::es, &GenreNames::tr}) {
      for (const GenreNames& genre : kGenres) out[lowerGenreName(genre.*language)] = genre.id;
    }
    return out;
  }();
  return map;
}

}  // namespace

std::optional<std::string_view> tmdbGenreName(int64_t genreId, std::string_view languageCode) {
  for (const auto& genre : kGenres) {
    if (genre.id != genreId) continue;
    if (languageCode == "fr") return genre.fr;
    if (languageCode == "es") return genre.es;
    if (languageCode == "tr") return genre.tr;
    return genre.en;
  }
  return std::nullopt;
}

std::optional<int64_t> tmdbGenreIdForName(std::string_view name) {
  const auto& map = reverseGenreMap();
  auto it = map.find(lowerGenreName(name));
  if (it == map.end()) return std::nullopt;
  return it->second;
}

bool isTmdbGenreForType(std::string_view name, std::string_view type) {
  const std::optional<int64_t> id = tmdbGenreIdForName(name);
  if (!id) return false;
  // "Drame" resolves to 18, a shared id, so it is true for both types; "Kids" resolves to 10762
  // and is true for "series" only.
  if (genreFamilyHolds(kSharedGenreIds, *id)) return type == "movie" || type == "series";
  if (type == "movie") return genreFamilyHolds(kFilmGenreIds, *id);
  if (type == "series") return genreFamilyHolds(kSeriesGenreIds, *id);
  return false;
}

}  // namespace ombrix
