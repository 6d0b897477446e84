/*
 * Builds the community paths, reads the backend's JSON replies into plain values and decides what
 * a review save sends. The readers start from defaults and look fields up through one helper that
 * answers null for a missing key or a non-object, so a reply of the wrong shape leaves defaults
 * instead of throwing. A save goes from the draft through trimmedReview to reviewToSend, which
 * compares it with the StoredReview and passes that review's revision on. The only mutable state
 * is the locale a test may set.
 */
#include "core/ratings/ombrix_point.h"

#include <algorithm>

#include <QString>

#include "base/text/percent_encoding.h"

namespace ombrix {

using nlohmann::json;

namespace {

// One function-local static, shared by the setter and deviceReviewLanguage; no lock guards it.
std::optional<QLocale>& deviceLocaleOverride() {
  static std::optional<QLocale> locale;
  return locale;
}

// The pointer refers into `object`, so it is good only while that value lives unchanged. Null for
// a non-object lets lookups be chained without a type check first, as the summary reader does with
// "permissions".
const json* member(const json& object, const char* key) {
  if (!object.is_object()) return nullptr;
  const auto it = object.find(key);
  return it == object.end() ? nullptr : &*it;
}

bool isTrue(const json* value) { return value && value->is_boolean() && value->get<bool>(); }

}  // namespace

// The type goes into the path as it stands, so it must already be a plain path segment.
std::string ombrixPointBase(const std::string& profileId, const OmbrixPointKey& key) {
  return "/profiles/" + percentEncode(profileId) + "/ombrixpoint/" + key.type + "/" +
         std::to_string(key.tmdbId);
}

std::string ombrixPointCommentPath(const std::string& profileId, const std::string& commentId,
                                   std::string_view tail) {
  return "/profiles/" + percentEncode(profileId) + "/ombrixpoint/comments/" +
         percentEncode(commentId) + "/" + std::string(tail);
}

const std::vector<ReviewLanguage>& reviewLanguages() {
  static const std::vector<ReviewLanguage> languages = {
      {"en", "English"}, {"fr", "Français"},  {"de", "Deutsch"},
      {"es", "Español"}, {"pt", "Português"}, {"pl", "Polski"},
      {"tr", "Türkçe"},  {"bg", "Български"}, {"ar", "العربية"}};
  return languages;
}

std::optional<std::string> reviewLanguageName(std::string_view code) {
  for (const ReviewLanguage& language : reviewLanguages()) {
    if (language.code == code) return language.nativeName;
  }
  return std::nullopt;
}

std::string reviewLanguageOf(const QLocale& locale) {
  // QLocale reads deprecated subtags as their preferred values ("iw" is
  // Hebrew, "in" Indonesian), so the code is the registry's current one.
  const std::string code = QLocale::languageToCode(locale.language()).toStdString();
  // The region plays no part: pt_BR gives "pt", while sv_SE gives "sv", which is not in the list,
  // and so "other".
  return reviewLanguageName(code) ? code : std::string("other");
}

std::string deviceReviewLanguage() {
  return reviewLanguageOf(deviceLocaleOverride().value_or(QLocale::system()));
}

void setDeviceLocaleForTesting(std::optional<QLocale> locale) {
  deviceLocaleOverride() = std::move(locale);
}

OmbrixPointSummary OmbrixPointSummary::fromJson(const json& reply) {
  OmbrixPointSummary s;
  if (const json* summary = member(reply, "summary"); summary && summary->is_object()) {
    if (const json* average = member(*summary, "average"); average && average->is_number()) {
      s.average = average->get<double>();
    }
    if (const json* count = member(*summary, "count"); count && count->is_number()) {
      // A fraction is cut, not rounded: 12.7 reads as 12.
      s.count = static_cast<int64_t>(count->get<double>());
    }
    if (const json* d = member(*summary, "distribution"); d && d->is_object()) {
      for (const auto& [key, value] : d->items()) {
        if (value.is_number()) s.distribution[key] = value.get<double>();
      }
    }
    s.showAverageOnDetail = isTrue(member(*summary, "show_average_on_detail"));
  }
  if (const json* mine = member(reply, "my_rating"); mine && mine->is_object()) {
    if (const json* value = member(*mine, "value"); value && value->is_number()) {
      s.myRating = static_cast<int>(value->get<double>());
    }
    if (const json* status = member(*mine, "comment_status"); status && status->is_string()) {
      s.commentStatus = status->get<std::string>();
    }
  }
  if (const json* permissions = member(reply, "permissions")) {
    s.canWriteComment = isTrue(member(*permissions, "can_write_comment"));
  }
  s.promptSeen = isTrue(member(reply, "prompt_seen"));
  return s;
}

// With a count of 8 and a distribution of 2 under "5", share(5) is 0.25. The check on count keeps
// the division away from zero, and the clamp holds a distribution larger than the count at 1.
double OmbrixPointSummary::share(int star) const {
  if (count <= 0) return 0;
  const auto it = distribution.find(std::to_string(star));
  if (it == distribution.end()) return 0;
  return std::clamp(it->second / static_cast<double>(count), 0.0, 1.0);
}

// For 3.5, stars 1 to 3 are full, star 4 is half because 3.5 reaches 4 − 0.5, and star 5 is empty.
// For 3.4, star 4 is empty.
std::vector<OmbrixStarFill> reviewStarFills(double value) {
  std::vector<OmbrixStarFill> fills;
  for (int i = 1; i <= 5; ++i) {
    fills.push_back(value >= i         ? OmbrixStarFill::full
                    : value >= i - 0.5 ? OmbrixStarFill::half
                                       : OmbrixStarFill::empty);
  }
  return fills;
}

// Counts the bytes that are not UTF-8 continuation bytes (10xxxxxx), so each character counts
// once, at its lead byte: "é" has two bytes and counts 1.
size_t codePointCount(std::string_view utf8) {
  return static_cast<size_t>(std::count_if(utf8.begin(), utf8.end(), [](char c) {
    return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  }));
}

std::string trimmedReview(const std::string& text) {
  return QString::fromStdString(text).trimmed().toStdString();
}

StoredReview StoredReview::fromJson(const json& reply) {
  StoredReview r;
  if (const json* revision = member(reply, "revision"); revision && revision->is_number()) {
    r.revision = static_cast<int64_t>(revision->get<double>());
  }
  if (const json* text = member(reply, "text"); text && text->is_string()) {
    r.text = text->get<std::string>();
  }
  if (const json* language = member(reply, "language"); language && language->is_string()) {
    r.language = language->get<std::string>();
  }
  r.containsSpoilers = isTrue(member(reply, "contains_spoilers"));
  return r;
}

std::optional<nlohmann::ordered_json> reviewToSend(bool kidsProfile, bool canWriteComment,
                                                   const ReviewDraft& draft,
                                                   const std::optional<StoredReview>& stored) {
  if (kidsProfile || !canWriteComment) return std::nullopt;
  const std::string text = trimmedReview(draft.text);
  if (text.empty()) return std::nullopt;
  // The trimmed draft is compared, so added outer blanks alone send nothing. A stored review
  // without a language never equals the draft's, and is therefore sent again.
  if (stored && text == stored->text && std::optional(draft.language) == stored->language &&
      draft.containsSpoilers == stored->containsSpoilers) {
    return std::nullopt;
  }
  nlohmann::ordered_json body;
  body["text"] = text;
  body["language"] = draft.language;
  body["contains_spoilers"] = draft.containsSpoilers;
  // The revision the draft was compared with goes along: a stored revision of 3 sends 3, and no
  // stored review sends null.
  body["expected_revision"] = stored ? json(stored->revision) : json(nullptr);
  return body;
}

ReviewPage ReviewPage::fromJson(const json& reply) {
  ReviewPage page;
  if (const json* comments = member(reply, "comments"); comments && comments->is_array()) {
    for (const json& comment : *comments) {
      if (comment.is_object()) page.comments.push_back(comment);
    }
  }
  if (const json* next = member(reply, "next_cursor"); next && next->is_string()) {
    page.nextCursor = next->get<std::string>();
  }
  return page;
}

}  // namespace ombrix
