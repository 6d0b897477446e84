#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <QLocale>
#include <nlohmann/json.hpp>

namespace ombrix {

// The community title key: a film ("movie") or series ("series") by its
// TMDB id.
struct OmbrixPointKey {
  int64_t tmdbId = 0;
  std::string type;
  friend bool operator==(const OmbrixPointKey&, const OmbrixPointKey&) = default;
};

// "/profiles/<profile id, percent-encoded>/ombrixpoint/<type>/<tmdb id>".
std::string ombrixPointBase(const std::string& profileId, const OmbrixPointKey& key);
// "/profiles/<profile id>/ombrixpoint/comments/<comment id>/<tail>", both ids
// percent-encoded.
std::string ombrixPointCommentPath(const std::string& profileId, const std::string& commentId,
                                   std::string_view tail);

// One language a review is written in, with the name menus show for it.
struct ReviewLanguage {
  std::string code;
  std::string nativeName;
};
// The nine review languages, in menu order (English first, Arabic last).
const std::vector<ReviewLanguage>& reviewLanguages();
// The native name of one of the nine; none for any other code.
std::optional<std::string> reviewLanguageName(std::string_view code);
// The review language of a locale: its language code with deprecated
// subtags replaced ("iw" reads as "he"), when it is one of the nine; else
// "other".
std::string reviewLanguageOf(const QLocale& locale);
// The device's review language: that of the system locale (not the
// application's language), or of the locale a test set.
std::string deviceReviewLanguage();
void setDeviceLocaleForTesting(std::optional<QLocale> locale);

// The reading of a summary reply (GET base). Fields of the wrong kind count
// as absent.
struct OmbrixPointSummary {
  std::optional<double> average;
  int64_t count = 0;
  std::map<std::string, double> distribution;  // "1" … "5"
  bool showAverageOnDetail = false;
  std::optional<int> myRating;
  std::optional<std::string> commentStatus;  // "none", "under_review", "removed" …
  bool canWriteComment = false;
  bool promptSeen = false;

  static OmbrixPointSummary fromJson(const nlohmann::json& reply);
  // The bar of one star value: distribution ÷ count, clamped to 0 … 1.
  double share(int star) const;
};

// The fill of one of five stars.
enum class OmbrixStarFill { full, half, empty };
// Star i (1 … 5) of `value`: full at or above i, half at or above i − 0.5.
std::vector<OmbrixStarFill> reviewStarFills(double value);

// Unicode code points of UTF-8 text (the review length rule).
size_t codePointCount(std::string_view utf8);
inline constexpr size_t kMaxReviewCodePoints = 500;
// `text` without leading and trailing Unicode white space.
std::string trimmedReview(const std::string& text);

// A review as the backend holds it (GET base + "/comment").
struct StoredReview {
  int64_t revision = 0;
  std::string text;
  std::optional<std::string> language;
  bool containsSpoilers = false;
  static StoredReview fromJson(const nlohmann::json& reply);
};

// What the form has in its review editor.
struct ReviewDraft {
  std::string text;  // untrimmed
  std::string language;
  bool containsSpoilers = false;
};

// The body of PUT base + "/comment" a save sends after the rating, or none:
// only for a profile that is not a kids profile and may write, with a
// trimmed text that is not empty and differs (text, language or spoiler
// flag) from the stored review. Members in the order "text", "language",
// "contains_spoilers", "expected_revision" (null for a new review).
std::optional<nlohmann::ordered_json> reviewToSend(bool kidsProfile, bool canWriteComment,
                                                   const ReviewDraft& draft,
                                                   const std::optional<StoredReview>& stored);

// One page of reviews (GET base + "/comments").
struct ReviewPage {
  std::vector<nlohmann::json> comments;  // objects only
  std::optional<std::string> nextCursor;
  static ReviewPage fromJson(const nlohmann::json& reply);
};

// The reasons of a report, in menu order.
inline const std::vector<std::string> kReviewReportReasons = {"harassment", "spam",
                                                              "unmarked_spoiler", "other"};

}  // namespace ombrix

template <>
struct std::hash<ombrix::OmbrixPointKey> {
  size_t operator()(const ombrix::OmbrixPointKey& key) const noexcept {
    return std::hash<int64_t>()(key.tmdbId) ^ (std::hash<std::string>()(key.type) << 1);
  }
};
