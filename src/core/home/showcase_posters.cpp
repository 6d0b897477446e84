/*
 * Produces the poster addresses of a wall from a JSON answer, from a stored record of one, or from
 * a built-in set. Answers and records both pass through validShowcasePosters, which reduces each
 * address to its file name and rebuilds it on the current base. Merging and capping happen in one
 * helper, so the limit and the handling of repeats are the same everywhere. The only shared state
 * is the base address override, which is read anew on each call.
 */
#include "core/home/showcase_posters.h"

#include <array>
#include <string_view>
#include <unordered_set>

namespace ombrix {

namespace {

// A build setting (OMBRIX_TMDB_IMAGE_BASE_URL).
constexpr std::string_view kTmdbImageBase = OMBRIX_TMDB_IMAGE_BASE_URL;

// The static is created on first use, so it does not depend on initialisation order between source
// files. Empty text means no override.
std::string& tmdbImageOverride() {
  static std::string url;
  return url;
}

// File names of the built-in wall, on TMDB's image service.
constexpr std::array<std::string_view, 20> kBuiltInPosterFiles{
    "qJ2tW6WMUDux911r6m7haRef0WH.jpg", "9gk7adHYeDvHkCSEqAvQNLV5Uge.jpg",
    "q6y0Go1tsGEsmtFryDOJo3dEmqu.jpg", "3bhkrj58Vtu7enYsRolD1fZdja1.jpg",
    "d5iIlFn5s0ImszYzBPb8JPIfbXD.jpg", "pB8BM7pdSp6B6Ih7QZ4DrQ3PmJK.jpg",
    "saHP97rTPS5eLmrLQEcANmKrsFl.jpg", "gEU2QniE6E77NI6lCU6MxlNBvIx.jpg",
    "f89U3ADr1oiB1s9GkdPOEpXUk5H.jpg", "6oom5QYQ2yQTMJIbnvbkBL9cHo6.jpg",
    "rCzpDGLbOoPwLjy3OAm5NUPOTrC.jpg", "7IiTTgloJzvGI1TAYymCfbfl3vT.jpg",
    "or06FN3Dka5tukK1e9sl16pB3iy.jpg", "8Gxv8gSFCU0XGDykEGv7zR1n2ua.jpg",
    "ggFHVNu6YYI5L9pCfOacjizRGt.jpg",  "1XS1oqL89opfnbLl8WnZY1O1uJx.jpg",
    "49WJfeN0moxb9IPfGn8AIqMGskD.jpg", "uOOtwVbSr4QDjAGIifLDwpb2Pdl.jpg",
    "7WsyChQLEftFiDOVTGkv3hFpyyt.jpg", "udDclJoHjfjb8Ekgsd4FDteOkCU.jpg"};

bool isPosterFileChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
         c == '-';
}

// The file name of a poster address of the image service; none for any
// other text.
std::optional<std::string> posterFileOf(std::string_view address) {
  // The slash after the base ends the host name, so a longer host that merely begins with the same
  // text does not match. Addresses made under a different base are refused as well.
  const std::string prefix = TmdbImageService::baseUrl() + "/t/p/";
  if (!address.starts_with(prefix)) return std::nullopt;
  std::string_view rest = address.substr(prefix.size());
  if (!rest.starts_with("w342/") && !rest.starts_with("w500/")) return std::nullopt;
  // Both accepted size segments are five characters long, slash included, so one cut serves
  // either.
  rest.remove_prefix(5);
  const size_t dot = rest.find('.');
  // The first dot splits the name, so "a.b.jpg" has the extension "b.jpg" and is refused. A dot at
  // position 0 would mean an empty name.
  if (dot == 0 || dot == std::string_view::npos) return std::nullopt;
  for (char c : rest.substr(0, dot)) {
    if (!isPosterFileChar(c)) return std::nullopt;
  }
  const std::string_view extension = rest.substr(dot + 1);
  if (extension != "jpg" && extension != "jpeg" && extension != "png" && extension != "webp")
    return std::nullopt;
  return std::string(rest);
}

std::vector<std::string> distinctCapped(const std::vector<const std::vector<std::string>*>& lists) {
  std::vector<std::string> out;
  std::unordered_set<std::string> seen;
  for (const auto* list : lists) {
    for (const std::string& address : *list) {
      // The limit is tested before each insertion, so entries of earlier lists take precedence and
      // later ones are cut.
      if (out.size() == kShowcasePostersLimit) return out;
      if (seen.insert(address).second) out.push_back(address);
    }
  }
  return out;
}

}  // namespace

std::string TmdbImageService::baseUrl() {
  return tmdbImageOverride().empty() ? std::string(kTmdbImageBase) : tmdbImageOverride();
}

void TmdbImageService::setBaseUrl(std::string url) { tmdbImageOverride() = std::move(url); }

std::string TmdbImageService::posterW342(const std::string& file) {
  return baseUrl() + "/t/p/w342/" + file;
}

std::vector<std::string> builtInShowcasePosters() {
  std::vector<std::string> out;
  out.reserve(kBuiltInPosterFiles.size());
  for (std::string_view file : kBuiltInPosterFiles)
    out.push_back(TmdbImageService::posterW342(std::string(file)));
  return out;
}

std::vector<std::string> validShowcasePosters(const nlohmann::json& value) {
  if (!value.is_array()) return {};
  std::vector<std::string> rewritten;
  for (const auto& element : value) {
    if (!element.is_string()) continue;
    // Rewriting comes before the removal of repeats: the same file at w500 and at w342 becomes one
    // address and is kept once.
    if (auto file = posterFileOf(element.get_ref<const std::string&>()))
      rewritten.push_back(TmdbImageService::posterW342(*file));
  }
  return distinctCapped({&rewritten});
}

std::vector<std::string> freshShowcasePosters(const std::optional<std::string>& stored,
                                              int64_t nowMs) {
  if (!stored) return {};
  // With exceptions switched off, malformed text yields a discarded value, which is not an object
  // and so ends in the empty result below.
  const auto decoded = nlohmann::json::parse(*stored, nullptr, false);
  if (!decoded.is_object()) return {};
  const auto savedAt = decoded.find("saved_at");
  if (savedAt == decoded.end() || !savedAt->is_number_integer()) return {};
  const int64_t age = nowMs - savedAt->get<int64_t>();
  // An age of 0 to 86,399,999 ms is accepted and 86,400,000 is not. A negative age, as after the
  // clock was set back, also counts as stale.
  if (age < 0 || age >= kShowcasePostersMaxAgeMs) return {};
  const auto posters = decoded.find("posters");
  return posters == decoded.end() ? std::vector<std::string>{} : validShowcasePosters(*posters);
}

std::string showcasePostersRecord(const std::vector<std::string>& posters, int64_t nowMs) {
  // The ordered type writes "saved_at" first, where the default one would sort "posters" ahead of
  // it. The reader looks keys up by name and works with either order.
  nlohmann::ordered_json record{{"saved_at", nowMs}, {"posters", posters}};
  return record.dump();
}

std::vector<std::string> toppedUpShowcasePosters(const std::vector<std::string>& chosen) {
  const std::vector<std::string> builtIn = builtInShowcasePosters();
  // With 12 distinct chosen posters and 20 other built-in ones, the last two built-in ones fall
  // away. Repeats are found by exact text, so a chosen address at another size would not match its
  // built-in twin.
  return distinctCapped({&chosen, &builtIn});
}

}  // namespace ombrix
