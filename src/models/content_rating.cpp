/*
 * Reads rating entries from JSON, puts them in a fixed service order and picks the few that the TV
 * strip shows. contentRatingsFromJson checks the container, lets ContentRating::fromJson accept or
 * refuse each object, and sorts what remains. tvRatingsForDisplay sorts its input again itself, so
 * callers may pass a list in any order.
 */
#include "models/content_rating.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <set>

#include "base/errors/errors.h"

namespace ombrix {

namespace {

// Folds every provider with this prefix into one family key, so "rotten_tomatoes" and
// "rotten_tomatoes_audience" compete for a single place.
std::string tvProviderKey(const std::string& provider) {
  return provider.starts_with("rotten_tomatoes") ? std::string("rotten_tomatoes") : provider;
}

std::string fixed(double value, int decimals) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
  return buffer;
}

}  // namespace

ContentRating ContentRating::fromJson(const nlohmann::json& json) {
  const auto score = json.find("score");
  const auto scale = json.find("scale");
  if (score == json.end() || !score->is_number() || scale == json.end() || !scale->is_number()) {
    throw FormatException("Invalid content rating");
  }
  ContentRating r;
  r.score = score->get<double>();
  // The fraction is cut before the range check below, so 10.5 becomes 10, while 0.5 becomes 0 and
  // is refused.
  r.scale = static_cast<int64_t>(scale->get<double>());
  if (r.scale <= 0 || !std::isfinite(r.score)) throw FormatException("Invalid content rating");
  // Gives a pointer into `json` itself, or null when the member is absent or not a text; a
  // mistyped optional member therefore does not fail the rating.
  const auto text = [&](const char* key) -> const std::string* {
    const auto it = json.find(key);
    return it != json.end() && it->is_string() ? it->get_ptr<const std::string*>() : nullptr;
  };
  if (const auto* p = text("provider")) r.provider = *p;
  r.label = text("label") ? *text("label") : r.provider;
  if (const auto* k = text("kind")) r.kind = *k;
  return r;
}

std::string ContentRating::displayScore() const {
  // The explicit round takes halves away from zero, so 86.5 shows as "87%"; the formatter alone
  // would turn it into 86. The scale plays no part here.
  if (provider.starts_with("rotten_tomatoes")) return fixed(std::round(score), 0) + "%";
  return fixed(score, scale == 100 ? 0 : 1) + "/" + std::to_string(scale);
}

int contentRatingPriority(const std::string& provider) {
  static const std::vector<std::string> order = {
      "tmdb",      "rotten_tomatoes", "rotten_tomatoes_audience", "letterboxd", "imdb", "trakt",
      "metascore", "myanimelist"};
  const auto it = std::find(order.begin(), order.end(), provider);
  return it == order.end() ? 100 : static_cast<int>(it - order.begin());
}

std::vector<ContentRating> prioritizeContentRatings(std::vector<ContentRating> ratings) {
  std::stable_sort(ratings.begin(), ratings.end(), [](const auto& a, const auto& b) {
    return contentRatingPriority(a.provider) < contentRatingPriority(b.provider);
  });
  return ratings;
}

std::vector<ContentRating> contentRatingsFromJson(const nlohmann::json& json) {
  std::vector<ContentRating> ratings;
  if (!json.is_object()) return ratings;
  const auto list = json.find("ratings");
  if (list == json.end() || !list->is_array()) return ratings;
  for (const auto& item : *list) {
    if (!item.is_object()) continue;
    // The catch sits inside the loop, so one refused entry does not cost the others.
    try {
      ratings.push_back(ContentRating::fromJson(item));
    } catch (const FormatException&) {
      // An entry that is no rating is left out.
    }
  }
  return prioritizeContentRatings(std::move(ratings));
}

std::vector<ContentRating> tvRatingsForDisplay(const std::vector<ContentRating>& ratings) {
  const std::vector<ContentRating> ordered = prioritizeContentRatings(ratings);
  std::vector<ContentRating> shown;
  std::set<std::string> families;
  // Only the first TMDB entry is taken, and marking its family keeps the second loop from adding
  // it again.
  for (const auto& r : ordered) {
    if (r.provider == "tmdb") {
      shown.push_back(r);
      families.insert(tvProviderKey(r.provider));
      break;
    }
  }
  // The limit counts the TMDB entry already in `shown`. With tmdb, rotten_tomatoes,
  // rotten_tomatoes_audience, letterboxd and imdb, the result is tmdb, rotten_tomatoes and
  // letterboxd.
  const size_t limit = shown.empty() ? 2 : 3;
  for (const auto& r : ordered) {
    const std::string family = tvProviderKey(r.provider);
    if (families.contains(family)) continue;
    families.insert(family);
    if (shown.size() >= limit) break;
    shown.push_back(r);
  }
  return shown;
}

}  // namespace ombrix
