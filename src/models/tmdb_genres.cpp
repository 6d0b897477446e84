#include "models/tmdb_genres.h"

#include <array>

namespace ombrix {

namespace {

struct GenreNames {
  int64_t id;
  std::string_view en;
  std::string_view fr;
  std::string_view es;
  std::string_view tr;
};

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

}  // namespace ombrix
