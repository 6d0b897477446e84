// The community rating form and reviews view over the stand-in backend:
// what each action sends, what it shows, and what it refuses.
#include <gtest/gtest.h>

#include "app/details/ombrix_point_entry_model.h"
#include "app/details/ombrix_point_style.h"
#include "app/details/ombrix_point_view_model.h"
#include "app/details/rate_form_model.h"
#include "backend/routes.h"
#include "community_over_standin.h"
#include "core/ratings/ombrix_point.h"
#include "providers/ombrix_point_cells.h"
#include "providers/profile_cells.h"
#include "runtime/l10n/app_localizations.h"
#include "runtime/platform/haptics.h"
#include "support/test_support.h"

namespace ombrix {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;
using test::await;
using test::processEventsUntil;

using test::CommunityOverStandin;
using test::kFilm;

// Checks the pure formatting helpers, which need no backend. The locale is set on a process-wide
// object, so it is fixed to English before any text is compared.
TEST(OmbrixPointStyle, StarsLabelsCaptionsAndTheSummaryLayout) {
  AppLocalizations::instance().setLocale({"en", ""});
  EXPECT_EQ(OmbrixPointStyle::starsLabel(3.5), "3.5 / 5");
  EXPECT_EQ(OmbrixPointStyle::starsLabel(0), "No ratings yet");
  EXPECT_EQ(OmbrixPointStyle::ratingCaption(3), "Good · 3/5");
  EXPECT_EQ(OmbrixPointStyle::ratingCaption(0), "How would you rate it?");
  // One code per star from left to right: 3.5 gives three 0s for the full stars, a 1 for the half
  // star and a 2 for the empty one.
  EXPECT_EQ(OmbrixPointStyle::starFills(3.5), (QVariantList{0, 0, 0, 1, 2}));
  // A half star counts as lit: at 3.5 the fourth star is lit although only half of it is filled,
  // and the fifth is not.
  EXPECT_TRUE(OmbrixPointStyle::starLit(3.5, 4));
  EXPECT_FALSE(OmbrixPointStyle::starLit(3.5, 5));
  // Either limit alone is enough to stack. 280 wide at scale 1.5 is still side by side; 279 at
  // scale 1 is too narrow, and 600 at scale 1.6 has text too large.
  struct Case {
    double width;
    double scale;
    bool stacked;
  } cases[] = {{280, 1.5, false}, {279, 1, true}, {600, 1.6, true}, {600, 1, false}};
  for (const Case& c : cases) {
    EXPECT_EQ(OmbrixPointStyle::summaryStacked(c.width, c.scale), c.stacked) << c.width;
  }
  // The first letter here is two code points, an e and a combining acute accent. Taking only the
  // first character would give a bare E and lose the accent.
  EXPECT_EQ(OmbrixPointStyle::initialOf(QStringLiteral("e\u0301lise")), QStringLiteral("E\u0301"))
      << "a whole grapheme cluster";
  AppLocalizations::instance().setLocale({"fr", ""});
  EXPECT_EQ(OmbrixPointStyle::oneDecimal(4), "4,0");
  // French stays in force for later tests in the same process unless it is put back, and they
  // compare English texts.
  AppLocalizations::instance().setLocale({"en", ""});
  EXPECT_EQ(OmbrixPointStyle::oneDecimal(4.26), "4.3");
}

// A save sends the rating even when it has not changed, but the review only when its trimmed text
// differs from the stored one.
TEST_F(CommunityOverStandin, AStoredReviewLoadsAndAnUnchangedSaveSendsOnlyTheRating) {
  storeReview(ana, 4, "Loved the score");
  // Drops what storing the review recorded, so that the counts below cover only what the form
  // itself sends.
  backend->clearCalls();
  RateFormModel& f = openForm();
  EXPECT_EQ(f.chosen(), 4);
  EXPECT_EQ(f.caption(), "Really good · 4/5");
  EXPECT_TRUE(f.editorShown());
  EXPECT_EQ(f.editorText(), "Loved the score");
  EXPECT_TRUE(f.reviewStored());
  // Differs from the stored text only by outer spaces, which the comparison ignores; hence no PUT
  // to the comment route below.
  f.setEditorText("  Loved the score ");
  ASSERT_TRUE(saved(f));
  EXPECT_EQ(calls("PUT", base(ana) + "/rating"), 1u);
  EXPECT_EQ(calls("PUT", base(ana) + "/comment"), 0u);

  // A changed text goes out with the revision it was made on.
  backend->clearCalls();
  // A fresh form loads the review again together with its revision. That is still 1: the review
  // was written once, and the save above sent no text.
  RateFormModel& again = openForm();
  again.setEditorText("Loved the score, again");
  ASSERT_TRUE(saved(again));
  ASSERT_EQ(calls("PUT", base(ana) + "/comment"), 1u);
  for (const auto& call : backend->calls()) {
    if (call.method == "PUT" && call.path == base(ana) + "/comment") {
      // Compared as one string, so the order of the fields and their exact set count as well as
      // their values.
      EXPECT_EQ(
          call.body,
          R"({"text":"Loved the score, again","language":"en","contains_spoilers":false,"expected_revision":1})");
    }
  }
}

// A kids profile may rate but not review. Both the form and the view have to hold to that without
// first asking the backend.
TEST_F(CommunityOverStandin, AKidsProfileRatesWithoutAnyReviewRequest) {
  select(kid);
  backend->clearCalls();
  RateFormModel& f = openForm();
  EXPECT_FALSE(f.reviewsAllowed());
  // The text is set directly on the model, past anything the form would hide. The save must still
  // succeed, sending the rating and leaving the text out.
  f.selectRating(4);
  f.setEditorText("typed anyway");
  ASSERT_TRUE(saved(f));
  OmbrixPointViewModel& v = openView();
  EXPECT_FALSE(v.reviewsShown());
  EXPECT_EQ(calls("PUT", base(kid) + "/rating"), 1u);
  // Two suffixes are needed: the first is the profile's own review, the second the list of all
  // reviews, and neither path ends with the other.
  EXPECT_EQ(callsEndingWith("/comment"), 0u);
  EXPECT_EQ(callsEndingWith("/comments"), 0u);
  // The backend refuses the review routes to a kids profile as well.
  EXPECT_THROW(await(api().get(base(kid) + "/comments?language=all&sort=helpful")),
               http::HttpException);
}

// A form belongs to the profile it was opened for. Once another profile is selected, saving must
// write neither to the old profile nor to the new one.
TEST_F(CommunityOverStandin, AfterAProfileSwitchASaveFailsAndSendsNothing) {
  RateFormModel& f = openForm();
  f.selectRating(3);
  select(ben);
  // Cleared after the switch, so that only what the save attempt causes is looked at.
  backend->clearCalls();
  EXPECT_FALSE(saved(f));
  EXPECT_TRUE(f.saveFailed());
  EXPECT_FALSE(f.saving());
  EXPECT_EQ(f.chosen(), 3) << "the input stays";
  // Reads are let through, since models may reload for the new profile; a write to any path fails
  // the test.
  for (const auto& call : backend->calls()) EXPECT_EQ(call.method, "GET") << call.path;
  // Deleting the review is refused in the same way: no DELETE goes out for the profile the form
  // was opened on.
  await(f.deleteCommentNow());
  EXPECT_EQ(calls("DELETE", base(ana) + "/comment"), 0u);
}

TEST_F(CommunityOverStandin, AMissingOwnReviewLeavesAnEmptyUsableEditor) {
  storeReview(ana, 5, "Gone soon");
  // The review is in the database, but its route answers 404. The form takes that as having no
  // review, not as a failed load, so rating and saving stay possible.
  backend->script("GET", base(ana) + "/comment", standin::Fault{.status = 404});
  RateFormModel& f = openForm();
  ASSERT_TRUE(f.loaded());
  EXPECT_FALSE(f.editorShown());
  EXPECT_EQ(f.editorText(), "");
  EXPECT_TRUE(f.saveEnabled());
  // Any other failure fails the load, and Retry loads again.
  backend->clearScripts();
  // Fails one request only, so that the load breaks while the retry further down gets the real
  // answer.
  backend->script("GET", base(ana) + "/comment", standin::Fault{.status = 500, .times = 1});
  RateFormModel& failing = openForm();
  EXPECT_TRUE(failing.loadFailed());
  EXPECT_FALSE(failing.saveEnabled());
  // Returns before the new load is done, hence the wait. The stored text then appears, which shows
  // that the row was there all along.
  failing.retry();
  ASSERT_TRUE(processEventsUntil([&] { return failing.loaded(); }, 5s));
  EXPECT_EQ(failing.editorText(), "Gone soon");
}

// The limit is 500 code points, spaces included, while what gets stored is the trimmed text.
TEST_F(CommunityOverStandin, TheLengthRuleCountsCodePointsBeforeTrimming) {
  RateFormModel& f = openForm();
  // The click counter is shared by the whole process, so the test compares with its value at the
  // start instead of with a fixed number.
  const int clicks = Haptics::selectionClickCount();
  f.selectRating(4);
  f.selectRating(4);
  EXPECT_EQ(Haptics::selectionClickCount(), clicks + 1) << "the chosen star again does nothing";
  f.addComment();
  ASSERT_TRUE(f.editorShown());
  // 501 accented letters are 1002 bytes in UTF-8. The counter shows 501, so it does not count
  // bytes, and one over the limit already blocks the save.
  f.setEditorText(QString(501, QChar(0x00E9)));
  EXPECT_EQ(f.counterText(), "501/500");
  EXPECT_TRUE(f.counterOver());
  EXPECT_FALSE(f.saveEnabled());
  // 498 letters and a space on each side make exactly 500, which is still allowed. The backend
  // then holds the 498 letters alone.
  const QString inner(498, QLatin1Char('a'));
  f.setEditorText(QLatin1Char(' ') + inner + QLatin1Char(' '));
  EXPECT_FALSE(f.counterOver());
  ASSERT_TRUE(f.saveEnabled());
  ASSERT_TRUE(saved(f));
  const json stored = await(api().get(base(ana) + "/comment")).json();
  EXPECT_EQ(stored["text"], inner.toStdString());
}

TEST_F(CommunityOverStandin, ModerationStatusShowsAndDeleteReviewOffersTheEditorAgain) {
  storeReview(ana, 4, "Spoilers inside");
  // Set straight in the database and before the form opens, because the form learns the status
  // when it loads the review.
  standin::setCommunityReviewStatus(backend->db(), ana, "movie", kFilm, "removed");
  RateFormModel& f = openForm();
  EXPECT_EQ(f.status(), RateFormModel::Status::removed);
  EXPECT_EQ(f.editorText(), "Spoilers inside") << "a removed review is still loaded";
  backend->clearCalls();
  // Deleting brings the form back to its state without a review: no stored text, no status, a
  // closed editor, and the offer to write one.
  await(f.deleteCommentNow());
  EXPECT_EQ(calls("DELETE", base(ana) + "/comment"), 1u);
  EXPECT_FALSE(f.reviewStored());
  EXPECT_FALSE(f.editorShown());
  EXPECT_TRUE(f.canAddComment()) << "Write a review (optional) is offered again";
  EXPECT_EQ(f.status(), RateFormModel::Status::none);
  EXPECT_EQ(f.editorText(), "");
}

// Reviews are matched by id when a page is added, because a list that shifts between two requests
// can deliver the same review twice.
TEST_F(CommunityOverStandin, ASecondPageAddsOnlyNewReviewsAndTheLastRemovesLoadMore) {
  std::vector<std::string> ids;
  ids.reserve(20);
  for (int i = 0; i < 20; ++i) ids.push_back("r" + std::to_string(i));
  // The second page repeats r15 to r19 and brings r20 to r24. Of its 10 rows 5 are dropped, so the
  // list grows from 20 to 25.
  for (int i = 15; i < 25; ++i) ids.push_back("r" + std::to_string(i));
  seedReviews(ids);
  OmbrixPointViewModel& v = openView();
  ASSERT_EQ(v.reviews()->rowCount(), 20);
  EXPECT_TRUE(v.hasMore());
  // False adds the next page to the list; true, used in the spoiler test below, starts over from
  // the first.
  await(v.loadNow(false));
  EXPECT_EQ(v.reviews()->rowCount(), 25) << "r15 to r19 came again";
  EXPECT_FALSE(v.hasMore());
  // The page request is the last call made. Its cursor is 20, the number of rows the first page
  // delivered.
  const auto page = backend->calls().back();
  EXPECT_NE(std::find(page.query.begin(), page.query.end(),
                      std::pair<std::string, std::string>{"cursor", "20"}),
            page.query.end());
}

// A vote can change the order of the whole list, so the view loads it anew instead of changing the
// one row.
TEST_F(CommunityOverStandin, AVoteReloadsFromTheFirstPageWithTheBackendsCount) {
  std::vector<std::string> ids;
  ids.reserve(30);
  for (int i = 0; i < 30; ++i) ids.push_back("v" + std::to_string(i));
  seedReviews(ids);
  OmbrixPointViewModel& v = openView();
  // The second page has to be there first: v29 sits in row 29, beyond the 20 rows of the first.
  await(v.loadNow(false));
  ASSERT_EQ(v.reviews()->rowCount(), 30);
  const QModelIndex last = v.reviews()->index(29);
  EXPECT_EQ(last.data(ReviewListModel::HelpfulTextRole).toString(), "Helpful 0");
  await(v.voteNow(29));
  // Waits for rows as well as for the end of loading, so that an empty list is not taken for the
  // finished reload.
  ASSERT_TRUE(processEventsUntil([&] { return !v.loading() && v.reviews()->rowCount() > 0; }, 5s));
  EXPECT_EQ(v.reviews()->rowCount(), 20) << "back to the first page";
  EXPECT_EQ(calls("PUT", "/profiles/" + ana + "/ombrixpoint/comments/v29/helpful"), 1u);
  // Looked up by id, since the old row number no longer holds: with 1 vote against 0 everywhere
  // else, v29 moves from row 29 to row 0.
  const int row = v.reviews()->list().rowOf("v29");
  ASSERT_EQ(row, 0) << "most helpful first, as the backend sorts";
  EXPECT_EQ(v.reviews()->index(row).data(ReviewListModel::HelpfulTextRole).toString(), "Helpful 1");
  EXPECT_TRUE(v.reviews()->index(row).data(ReviewListModel::VotedRole).toBool());
  // Voting again takes the vote back.
  await(v.voteNow(row));
  EXPECT_EQ(calls("DELETE", "/profiles/" + ana + "/ombrixpoint/comments/v29/helpful"), 1u);
}

TEST_F(CommunityOverStandin, ADismissedReportSendsNothingASentOneShowsReportSent) {
  // The slash in the first id would split the request path into one more segment if it were not
  // encoded.
  seedReviews({"a/1", "b"});
  OmbrixPointViewModel& v = openView();
  backend->clearCalls();
  // An empty reason stands for a dismissed dialog. The events are processed once afterwards, to
  // give a request started by mistake the chance to show up.
  v.report(0, QString());
  QCoreApplication::processEvents();
  EXPECT_EQ(backend->calls().size(), 0u);
  await(v.reportNow(0, "spam"));
  EXPECT_EQ(calls("POST", "/profiles/" + ana + "/ombrixpoint/comments/a%2F1/reports"), 1u)
      << "the comment id is percent-encoded";
  EXPECT_EQ(v.notice(), "Report sent");
  EXPECT_FALSE(v.noticeIsError());
  // A failed write shows the generic notice.
  ASSERT_TRUE(processEventsUntil([&] { return v.loaded() && !v.loading(); }, 5s));
  // The star matches every path, so any POST fails from here on. The error text in the body must
  // not reach the user; the notice stays generic.
  backend->script("POST", "*", standin::Fault{.status = 500, .body = {{"error", "db down"}}});
  await(v.reportNow(1, "other"));
  EXPECT_EQ(v.notice(), "Something went wrong. Try again.");
  EXPECT_TRUE(v.noticeIsError());
}

TEST_F(CommunityOverStandin, ADeviceLanguageOutsideTheNineReadsOtherAndSendsOther) {
  // Set before the view opens, because the view picks its first language from the device. Japanese
  // is not among the supported ones and becomes "other".
  setDeviceLocaleForTesting(QLocale(QStringLiteral("ja_JP")));
  OmbrixPointViewModel& v = openView();
  EXPECT_EQ(v.language(), "other");
  const QVariantList options = v.languageOptions();
  EXPECT_EQ(options[0].toMap()["label"].toString(), "Other");
  EXPECT_EQ(options[1].toMap()["value"].toString(), "all");
  ASSERT_GE(backend->calls().size(), 1u);
  // Only requests for the review list carry the language, so other calls are skipped and one match
  // is enough.
  bool sent = false;
  for (const auto& call : backend->calls()) {
    if (!call.path.ends_with("/comments")) continue;
    for (const auto& [key, value] : call.query)
      sent = sent || (key == "language" && value == "other");
  }
  EXPECT_TRUE(sent);
  EXPECT_TRUE(v.empty());
  // The way out of an empty list is offered only while a single language is chosen; under "all"
  // there is nothing wider to go to.
  EXPECT_TRUE(v.allLanguagesOffered());
  v.setLanguage("all");
  ASSERT_TRUE(processEventsUntil([&] { return v.loaded(); }, 5s));
  EXPECT_FALSE(v.allLanguagesOffered()) << "no All languages button under all";
}

TEST_F(CommunityOverStandin, SpoilersStayHiddenUntilShownAndTheOwnReviewHasNoControls) {
  // The author name is null and no rating is stored, which gives the fallback name and a rating
  // text with nothing before "/5".
  standin::seedCommunityReview(backend->db(), "movie", kFilm,
                               {{"id", "s"},
                                {"author_name", nullptr},
                                {"text", "He dies"},
                                {"contains_spoilers", true},
                                {"language", "en"}});
  storeReview(ana, 3, "Mine");
  OmbrixPointViewModel& v = openView();
  ASSERT_EQ(v.reviews()->rowCount(), 2);
  const int spoiler = v.reviews()->list().rowOf("s");
  const QModelIndex at = v.reviews()->index(spoiler);
  EXPECT_TRUE(at.data(ReviewListModel::SpoilerHiddenRole).toBool());
  EXPECT_EQ(at.data(ReviewListModel::AuthorRole).toString(), "Deleted profile");
  EXPECT_EQ(at.data(ReviewListModel::RatingTextRole).toString(), "/5");
  v.revealSpoiler(spoiler);
  EXPECT_FALSE(at.data(ReviewListModel::SpoilerHiddenRole).toBool());
  // There are exactly two rows, so 1 minus the row of the spoiler is the other one, whichever way
  // they were sorted.
  const QModelIndex own = v.reviews()->index(1 - spoiler);
  EXPECT_TRUE(own.data(ReviewListModel::OwnRole).toBool());
  EXPECT_EQ(own.data(ReviewListModel::InitialRole).toString(), "A");
  // What was revealed is kept only with the loaded rows; starting over replaces them, and the text
  // is hidden again.
  await(v.loadNow(true));
  EXPECT_TRUE(v.reviews()
                  ->index(v.reviews()->list().rowOf("s"))
                  .data(ReviewListModel::SpoilerHiddenRole)
                  .toBool())
      << "a start-over hides it again";
}

TEST_F(CommunityOverStandin, DeletingTheRatingAsksNothingAndEmptiesTheStars) {
  storeReview(ana, 4, "Mine");
  OmbrixPointViewModel& v = openView();
  EXPECT_EQ(v.myRating(), 4);
  await(v.deleteRatingNow());
  // The stars empty when the summary has been read again, not at once; 0 stands for no rating.
  ASSERT_TRUE(processEventsUntil([&] { return v.myRating() == 0 && !v.loading(); }, 5s));
  EXPECT_EQ(calls("DELETE", base(ana) + "/rating"), 1u);
}

TEST_F(CommunityOverStandin, AProfileSwitchClosesTheFormClearsTheNoticeAndReloads) {
  seedReviews({"x"});
  OmbrixPointViewModel& v = openView();
  v.openRating();
  ASSERT_TRUE(v.formOpen());
  // A failing report is the means to get a notice on screen, so that the switch has something to
  // clear.
  backend->script("POST", "*", standin::Fault{.status = 500});
  await(v.reportNow(0, "spam"));
  ASSERT_FALSE(v.notice().isEmpty());
  backend->clearCalls();
  select(ben);
  // The summary and the list are separate loads, so both have to be there for the new profile
  // before the checks.
  ASSERT_TRUE(processEventsUntil(
      [&] { return v.body() == OmbrixPointViewModel::Body::content && v.loaded(); }, 5s));
  EXPECT_FALSE(v.formOpen());
  EXPECT_TRUE(v.notice().isEmpty());
  EXPECT_EQ(calls("GET", base(ben) + "/comments"), 1u);
}

TEST_F(CommunityOverStandin, TheSummaryShowsAverageAndBarsAndTheEntryItsAverage) {
  for (int i = 0; i < 10; ++i) {
    // Ten ratings of 5 give the average 5.0. The shares start with the five star bar, which gets
    // 10 of 10, hence 1 followed by zeros.
    standin::seedCommunityRating(backend->db(), "other-" + std::to_string(i), "movie", kFilm, 5);
  }
  OmbrixPointViewModel& v = openView();
  EXPECT_TRUE(v.hasAverage());
  EXPECT_EQ(v.averageText(), "5.0");
  EXPECT_EQ(v.countText(), "10 ratings");
  EXPECT_EQ(v.shares(), (QList<double>{1, 0, 0, 0, 0}));
  OmbrixPointEntryModel entry(container.get(), {kFilm, "movie"});
  entry.start();
  ASSERT_TRUE(processEventsUntil([&] { return entry.shown(); }, 5s));
  EXPECT_EQ(entry.averageText(), "5.0");
  // The entry formats its number when it is read, so a new locale shows at once without a new
  // request.
  AppLocalizations::instance().setLocale({"fr", ""});
  EXPECT_EQ(entry.averageText(), "5,0");
  AppLocalizations::instance().setLocale({"en", ""});
  standin::setCommunityPermissions(backend->db(), "movie", kFilm, true, false);
  // The entry keeps the summary it has until the provider is invalidated; changing the database
  // alone would not show. The new summary then comes without an average.
  container->invalidate(ombrixPointSummaryProvider({kFilm, "movie"}));
  ASSERT_TRUE(processEventsUntil([&] { return entry.averageText().isEmpty(); }, 5s));
  EXPECT_TRUE(entry.shown()) << "no number, but the entry stays";
  // A failed summary shows Retry in the view.
  backend->script("GET", base(ana), standin::Fault{.status = 500});
  v.retrySummary();
  ASSERT_TRUE(
      processEventsUntil([&] { return v.body() == OmbrixPointViewModel::Body::failed; }, 5s));
}

}  // namespace
}  // namespace ombrix
