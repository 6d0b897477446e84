// The community rating rules that decide what is shown and what is sent,
// and the outside ratings' order and scores.
#include <gtest/gtest.h>

#include "core/ratings/ombrix_point.h"
#include "core/ratings/review_list.h"
#include "models/content_rating.h"

namespace ombrix {
namespace {

using nlohmann::json;

// Keeps the list's order, so one comparison covers both which ratings are present and how they are
// sorted.
std::vector<std::string> providers(const std::vector<ContentRating>& list) {
  std::vector<std::string> out;
  for (const auto& r : list) out.push_back(r.provider);
  return out;
}

TEST(ContentRatings, ReadFormatOrderAndDropAsTheTitlePageShowsThem) {
  const ContentRating imdb =
      ContentRating::fromJson({{"provider", "imdb"}, {"score", 7.8}, {"scale", 10}});
  // The entry has neither a label nor a kind. The label falls back to the provider and the kind to
  // "audience".
  EXPECT_EQ(imdb.label, "imdb");
  EXPECT_EQ(imdb.kind, "audience");
  EXPECT_EQ(imdb.displayScore(), "7.8/10");
  struct Case {
    json entry;
    // A scale of 100 is shown without decimals and a scale of 5 with one, so 4 becomes "4.0/5".
    // Rotten Tomatoes is shown as a rounded percentage instead: 86.5 gives "87%".
    const char* shown;
  } cases[] = {
      {{{"provider", "metascore"}, {"score", 86}, {"scale", 100}}, "86/100"},
      {{{"provider", "letterboxd"}, {"score", 4}, {"scale", 5}}, "4.0/5"},
      {{{"provider", "rotten_tomatoes"}, {"score", 86.5}, {"scale", 100}}, "87%"},
  };
  for (const Case& c : cases) EXPECT_EQ(ContentRating::fromJson(c.entry).displayScore(), c.shown);

  // The entries are deliberately out of display order and mixed with unusable ones. The text entry
  // must be skipped without spoiling the rest, and a scale of 0 gives no meaningful score.
  const json record = {{"ratings",
                        {{{"provider", "imdb"}, {"score", 7.8}, {"scale", 10}},
                         {{"provider", "tmdb"}, {"score", 7.3}, {"scale", 10}},
                         {{"provider", "rotten_tomatoes_audience"}, {"score", 90}, {"scale", 100}},
                         {{"provider", "broken"}, {"score", 3}, {"scale", 0}},
                         "not an object",
                         {{"provider", "rotten_tomatoes"}, {"score", 87}, {"scale", 100}}}}};
  const std::vector<ContentRating> ordered = contentRatingsFromJson(record);
  EXPECT_EQ(providers(ordered), (std::vector<std::string>{"tmdb", "rotten_tomatoes",
                                                          "rotten_tomatoes_audience", "imdb"}))
      << "the entry of scale 0 is dropped";
  EXPECT_EQ(providers(tvRatingsForDisplay(ordered)),
            (std::vector<std::string>{"tmdb", "rotten_tomatoes", "imdb"}));
  // TMDB is first in the sorted list, so starting one later removes it. Three ratings remain and
  // two are shown: the audience score is not brought back to fill the gap.
  std::vector<ContentRating> noTmdb(ordered.begin() + 1, ordered.end());
  EXPECT_EQ(tvRatingsForDisplay(noTmdb).size(), 2u);
}

TEST(OmbrixPointRules, RoutesEncodeIdsAndTheDeviceLanguageFallsBackToOther) {
  // The profile id is encoded as a single path segment, so a slash inside it becomes %2F and
  // cannot split the route. The kind comes before the number in the path, the reverse of the key's
  // order.
  EXPECT_EQ(ombrixPointBase("a b/c", {603, "movie"}), "/profiles/a%20b%2Fc/ombrixpoint/movie/603");
  EXPECT_EQ(ombrixPointCommentPath("p", "c/1?x", "helpful"),
            "/profiles/p/ombrixpoint/comments/c%2F1%3Fx/helpful");
  struct Case {
    const char* locale;
    const char* language;
  } cases[] = {{"fr_CA", "fr"},    {"pt_BR", "pt"},    {"ar_EG", "ar"}, {"iw_IL", "other"},
               {"he_IL", "other"}, {"ja_JP", "other"}, {"C", "other"}};
  for (const Case& c : cases) {
    EXPECT_EQ(reviewLanguageOf(QLocale(QString::fromLatin1(c.locale))), c.language) << c.locale;
  }
  // Qt itself reports "he" for the old code "iw", so a language rule written for "iw" would never
  // match a QLocale.
  EXPECT_EQ(QLocale::languageToCode(QLocale(QStringLiteral("iw")).language()), "he");
}

TEST(OmbrixPointRules, SummaryFieldsOfTheWrongKindCountAsAbsent) {
  const OmbrixPointSummary empty = OmbrixPointSummary::fromJson(json::object());
  EXPECT_FALSE(empty.average);
  EXPECT_EQ(empty.count, 0);
  EXPECT_FALSE(empty.canWriteComment);
  // The distribution for four stars is larger than the total on purpose. The share is the star's
  // count divided by the total, here 20 / 10 = 2, and must be capped at 1.
  const OmbrixPointSummary s = OmbrixPointSummary::fromJson(
      {{"summary", {{"average", 4.26}, {"count", 10}, {"distribution", {{"5", 10}, {"4", 20}}}}},
       {"my_rating", {{"value", 4}, {"comment_status", "removed"}}},
       {"permissions", {{"can_write_comment", "yes"}}}});
  EXPECT_DOUBLE_EQ(*s.average, 4.26);
  EXPECT_EQ(s.myRating, 4);
  EXPECT_EQ(s.commentStatus, "removed");
  EXPECT_FALSE(s.canWriteComment) << "anything but true means no";
  EXPECT_DOUBLE_EQ(s.share(5), 1.0);
  EXPECT_DOUBLE_EQ(s.share(4), 1.0) << "a value above the count draws a full bar";
  EXPECT_DOUBLE_EQ(s.share(3), 0.0) << "a missing star value has an empty bar";
}

TEST(OmbrixPointRules, StarFillsFollowTheHalfSteps) {
  using F = OmbrixStarFill;
  struct Case {
    double value;
    std::vector<F> fills;
  } cases[] = {
      {3.5, {F::full, F::full, F::full, F::half, F::empty}},
      {0, {F::empty, F::empty, F::empty, F::empty, F::empty}},
      {4.74, {F::full, F::full, F::full, F::full, F::half}},
      {4.76, {F::full, F::full, F::full, F::full, F::half}},
      {5.0, {F::full, F::full, F::full, F::full, F::full}},
  };
  for (const Case& c : cases) EXPECT_EQ(reviewStarFills(c.value), c.fills) << c.value;
}

TEST(OmbrixPointRules, ASaveSendsTheReviewOnlyWhenItIsNewOrChanged) {
  // The 3 is the stored revision, which a changed review sends back as expected_revision.
  const StoredReview stored{3, "Fine film", "en", false};
  // 498 characters plus one space on either side make 500 before trimming, which is the count
  // checked at the end of the test.
  const std::string inner(498, 'x');
  struct Case {
    const char* name;
    bool kids;
    bool canWrite;
    ReviewDraft draft;
    std::optional<StoredReview> stored;
    // The text expected in the request, or nothing if no review should be sent. Clearing the
    // editor does not delete a stored review, and a kids profile sends none even when the
    // permission is there.
    std::optional<std::string> sentText;
  } cases[] = {
      {"unchanged, spaces around", false, true, {"  Fine film ", "en", false}, stored, {}},
      {"empty editor keeps the review", false, true, {"   ", "en", false}, stored, {}},
      {"kids profile", true, true, {"New", "en", false}, {}, {}},
      {"no permission", false, false, {"New", "en", false}, {}, {}},
      {"language changed", false, true, {"Fine film", "fr", false}, stored, "Fine film"},
      {"spoiler changed", false, true, {"Fine film", "en", true}, stored, "Fine film"},
      {"new review trimmed", false, true, {" " + inner + " ", "en", false}, {}, inner},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto body = reviewToSend(c.kids, c.canWrite, c.draft, c.stored);
    // Stops here on a mismatch, because the lines below read the body and the expected text
    // without checking again.
    ASSERT_EQ(body.has_value(), c.sentText.has_value());
    if (!body) continue;
    EXPECT_EQ((*body)["text"], *c.sentText);
    // This holds only with an ordered JSON type. The default nlohmann type sorts its keys and
    // would put "expected_revision" first.
    EXPECT_EQ(body->begin().key(), "text") << "members keep their order";
    // With no stored review the revision is sent as null, which distinguishes a first review from
    // a change to an existing one.
    EXPECT_EQ((*body)["expected_revision"],
              c.stored ? nlohmann::ordered_json(3) : nlohmann::ordered_json(nullptr));
  }
  EXPECT_EQ(codePointCount(" " + inner + " "), 500u);
  EXPECT_EQ(codePointCount("Å✓😀"), 3u) << "code points, not bytes";
}

TEST(OmbrixPointRules, APageAddsOnlyReviewsNotListedYet) {
  ReviewList list;
  // The return value counts the rows really added. The repeated "a" within one page is counted
  // once.
  EXPECT_EQ(list.append({{{"id", "a"}}, {{"id", "b"}}, {{"id", "a"}}}), 2u);
  // "b" is known from the previous page and the text entry is no review, so just "c" is added.
  EXPECT_EQ(list.append({{{"id", "b"}}, {{"id", "c"}}, "junk"}), 1u);
  EXPECT_EQ(list.size(), 3u);
  // Rows count from 0 in the order of arrival: a, b, c.
  EXPECT_EQ(list.rowOf("c"), 2);
  list.clear();
  // Clearing must also forget the ids already seen, or a reloaded list would refuse "a" as a
  // duplicate and stay empty.
  EXPECT_EQ(list.append({{{"id", "a"}}}), 1u);
}

}  // namespace
}  // namespace ombrix
