#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace ombrix {

// One outside rating of a title (TMDB, Rotten Tomatoes, IMDb …).
struct ContentRating {
  std::string provider;           // the service key; "" when absent
  std::string label;              // shown next to the score; the provider when absent
  std::string kind = "audience";  // "critics" or "audience"
  double score = 0;
  int64_t scale = 10;  // above 0

  // Throws FormatException("Invalid content rating") without a numeric
  // score and a numeric scale above 0.
  static ContentRating fromJson(const nlohmann::json& json);
  // "87%" for Rotten Tomatoes; else "7.3/10", "86/100", "3.9/5".
  std::string displayScore() const;

  friend bool operator==(const ContentRating&, const ContentRating&) = default;
};

// 0 for "tmdb" … 7 for "myanimelist", 100 for any other service.
int contentRatingPriority(const std::string& provider);
// Ordered by priority, ties in input order.
std::vector<ContentRating> prioritizeContentRatings(std::vector<ContentRating> ratings);
// The ratings under "ratings" of `json` (objects that parse), ordered; empty
// when `json` is not an object or "ratings" is not a list.
std::vector<ContentRating> contentRatingsFromJson(const nlohmann::json& json);
// The TV strip's: TMDB first when present, then other services up to three
// in all (two without TMDB), one Rotten Tomatoes kind at most.
std::vector<ContentRating> tvRatingsForDisplay(const std::vector<ContentRating>& ratings);

}  // namespace ombrix
