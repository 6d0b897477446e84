/*
 * Drives the rating form from its first load to its close. start() subscribes to the summary and
 * current profile and launches load(), which fills the fields that the setters then edit and that
 * saveNow() sends. The coroutines share one pattern: they copy the key and container to locals,
 * hold a QPointer to the model, and check it after awaiting before they touch members again.
 * `saving_` is the common gate: while it is set, a second save or deletion, a new star, a language
 * or spoiler change and leave() are all refused.
 */
#include "app/details/rate_form_model.h"

#include <QPointer>

#include "app/details/ombrix_point_style.h"
#include "app/kit/app_context.h"
#include "base/async/async.h"
#include "base/errors/errors.h"
#include "core/api/backend_client.h"
#include "core/details/ombrix_point_prompt.h"
#include "core/ratings/ombrix_point_routes.h"
#include "providers/ombrix_point_cells.h"
#include "providers/profile_cells.h"
#include "runtime/l10n/app_localizations.h"
#include "runtime/platform/haptics.h"

namespace ombrix {

RateFormModel::RateFormModel(QObject* parent) : OmbrixPointTitleModel(parent) {}

RateFormModel::RateFormModel(Services services, OmbrixPointKey key, QString title, bool embedded,
                             QObject* parent)
    : OmbrixPointTitleModel(services, std::move(key), std::move(title), parent),
      embedded_(embedded) {}

RateFormModel::~RateFormModel() = default;

void RateFormModel::setEmbedded(bool on) {
  if (embedded_ == on) return;
  embedded_ = on;
  emit keyChanged();
}

void RateFormModel::setPrompt(bool on) {
  if (prompt_ == on) return;
  prompt_ = on;
  emit keyChanged();
}

// Picks the container before start(), which does nothing without one. With `prompt_` set, the
// prompt's container replaces the one taken from the content.
void RateFormModel::componentComplete() {
  if (content()) services_.container = &content()->container();
  if (prompt_) services_.container = OmbrixPointPromptModel::instance().container();
  start();
}

void RateFormModel::start() {
  // A call that comes before the container or a positive id is set returns without marking the
  // form as started, so a later call can still succeed.
  if (started_ || !services_.container || key_.tmdbId <= 0) return;
  started_ = true;
  // Only a default: load() replaces it when the stored review names its own language.
  if (language_.empty()) language_ = deviceReviewLanguage();
  state::ProviderContainer& container = *services_.container;
  // The callback keeps no copy of the value; getters such as reviewsAllowed() read the cell again
  // through summaryValue() once `changed` is emitted.
  summary_ = container.listen(
      ombrixPointSummaryProvider(key_),
      [this](const state::AsyncValue<nlohmann::json>&) { emit changed(); }, false);
  profile_ = container.listen(
      currentProfileProvider,
      [this](const state::AsyncValue<Profile>& value) {
        if (const auto& profile = value.valueOrNull()) {
          profileKnown_ = true;
          kids_ = profile->isKids;
          profileName_ = QString::fromStdString(profile->name);
        } else if (!value.isLoading()) {
          // Reached when there is neither a value nor a load in progress. While a load without a
          // value runs, the last known kids flag and name stay in place.
          profileKnown_ = false;
        }
        emit changed();
      },
      true);
  detach(load(), "OmbrixPoint");
}

std::optional<nlohmann::json> RateFormModel::summaryValue() const {
  if (!services_.container) return std::nullopt;
  return services_.container->read(ombrixPointSummaryProvider(key_)).valueOrNull();
}

QCoro::Task<void> RateFormModel::load() {
  // Becomes null if the model is destroyed while a request is awaited, so each resumption can end
  // without touching freed members.
  QPointer<RateFormModel> self(this);
  state::ProviderContainer* container = services_.container;
  const OmbrixPointKey key = key_;
  try {
    OmbrixPointSession session;
    {
      auto opening = openSession(*container);
      session = co_await std::move(opening);
    }
    const Profile& profile = session.profile;
    if (!self) co_return;
    OmbrixPointRoutes routes = session.routes();
    OmbrixPointSummary summary;
    {
      auto asking = routes.summary(key);
      summary = OmbrixPointSummary::fromJson(co_await std::move(asking));
    }
    std::optional<StoredReview> review;
    // The second request is skipped for a kids profile and when the summary reports no review.
    // With status "under_review" the review is fetched; with "none" `review` stays empty and the
    // editor starts hidden.
    if (!profile.isKids && summary.commentStatus && *summary.commentStatus != "none") {
      auto asking = routes.ownReview(key);
      review = co_await std::move(asking);
    }
    if (!self) co_return;
    // Fields are assigned only after the last await, so a failure in either request leaves the
    // previous values whole instead of mixing two loads.
    chosen_ = summary.myRating;
    commentStatus_ = summary.commentStatus;
    stored_ = review;
    editorText_ = review ? QString::fromStdString(review->text) : QString();
    if (review && review->language) language_ = *review->language;
    spoiler_ = review && review->containsSpoilers;
    editorShown_ = review.has_value();
    // Saving and deleting pass this id to openSessionOf(), which ties them to the profile whose
    // data is on screen.
    loadedProfile_ = profile.id;
    loaded_ = true;
    loadFailed_ = false;
    emit changed();
    // Without an own rating the focus goes to the middle star, 3, while `chosen_` stays empty.
    if (tv()) emit focusStarRequested(chosen_.value_or(3));
  } catch (...) {
    if (!self) co_return;
    loadFailed_ = true;
    emit changed();
  }
}

void RateFormModel::retry() {
  if (!loadFailed_) return;
  // Cleared before the load starts, so a second press returns at the check above instead of
  // starting a parallel load.
  loadFailed_ = false;
  emit changed();
  detach(load(), "OmbrixPoint");
}

void RateFormModel::selectRating(int value) {
  if (value < 1 || value > 5 || !loaded_ || saving_) return;
  // Elsewhere, picking the current star again does nothing; on TV it passes through, so that
  // confirming the same star still moves the focus to Save.
  if (!tv()) {
    if (chosen_ == value) return;
    Haptics::selectionClick();
  }
  chosen_ = value;
  emit changed();
  if (tv()) emit focusSaveRequested();
}

void RateFormModel::addComment() {
  if (!canAddComment()) return;
  editorShown_ = true;
  emit changed();
  emit focusCommentRequested();
}

void RateFormModel::setEditorText(const QString& text) {
  // Stops a bound editor that writes back the text it was just given from setting off another
  // change signal.
  if (editorText_ == text) return;
  editorText_ = text;
  emit changed();
}

void RateFormModel::setLanguage(const QString& code) {
  if (saving_) return;
  language_ = code.toStdString();
  emit changed();
}

void RateFormModel::setSpoiler(bool on) {
  if (saving_ || spoiler_ == on) return;
  spoiler_ = on;
  emit changed();
}

QString RateFormModel::caption() const { return OmbrixPointStyle::ratingCaption(chosen()); }

RateFormModel::Status RateFormModel::status() const {
  // An empty optional equals neither string, so a form that has not loaded reports `none`.
  if (commentStatus_ == "removed") return Status::removed;
  if (commentStatus_ == "under_review") return Status::underReview;
  return Status::none;
}

bool RateFormModel::reviewsAllowed() const {
  if (!profileKnown_ || kids_) return false;
  const std::optional<nlohmann::json> summary = summaryValue();
  return summary && OmbrixPointSummary::fromJson(*summary).canWriteComment;
}

QString RateFormModel::counterText() const {
  return QString::number(codePointCount(editorText_.toStdString())) + QStringLiteral("/500");
}

bool RateFormModel::counterOver() const {
  // Counts code points, not QString's UTF-16 units; a text exactly at the limit is still accepted.
  return codePointCount(editorText_.toStdString()) > kMaxReviewCodePoints;
}

QString RateFormModel::languageLabel() const {
  // A known code gives its native name, "other" or an empty code the localized label, and an
  // unknown code is shown as it is.
  if (const auto name = reviewLanguageName(language_)) return QString::fromStdString(*name);
  if (language_ == "other" || language_.empty()) return AppLocalizations::instance().opOther();
  return QString::fromStdString(language_);
}

QVariantList RateFormModel::languageOptions() {
  QVariantList out;
  for (const ReviewLanguage& language : reviewLanguages()) {
    out << QVariantMap{{QStringLiteral("value"), QString::fromStdString(language.code)},
                       {QStringLiteral("label"), QString::fromStdString(language.nativeName)}};
  }
  out << QVariantMap{{QStringLiteral("value"), QStringLiteral("other")},
                     {QStringLiteral("label"), AppLocalizations::instance().opOther()}};
  return out;
}

QString RateFormModel::postingAs() const {
  return AppLocalizations::instance().opPublishedAs() + QLatin1Char(' ') + profileName_;
}

bool RateFormModel::saveEnabled() const {
  // The length limit blocks saving only where a review may be written; otherwise a chosen star on
  // a loaded form is enough.
  return chosen_.has_value() && loaded_ && !saving_ && (!reviewsAllowed() || !counterOver());
}

void RateFormModel::save() { detach(saveNow(), "OmbrixPoint"); }

QCoro::Task<void> RateFormModel::saveNow() {
  if (!chosen_ || saving_ || !services_.container) co_return;
  QPointer<RateFormModel> self(this);
  state::ProviderContainer* container = services_.container;
  const OmbrixPointKey key = key_;
  const int value = *chosen_;
  // Set before the first await, so a second press of Save finds it and returns.
  saving_ = true;
  saveFailed_ = false;
  emit changed();
  try {
    OmbrixPointSession session;
    {
      auto opening = openSessionOf(*container, loadedProfile_);
      session = co_await std::move(opening);
    }
    const Profile& profile = session.profile;
    if (!self) co_return;
    OmbrixPointRoutes routes = session.routes();
    {
      // The rating goes first. If the review then fails, the rating has already been sent, the
      // form stays open with the error, and the next save sends the rating again.
      auto sending = routes.putRating(key, value);
      co_await std::move(sending);
    }
    if (!self) co_return;
    const std::optional<nlohmann::json> summary = summaryValue();
    const bool canWrite = summary && OmbrixPointSummary::fromJson(*summary).canWriteComment;
    const ReviewDraft draft{editorText_.toStdString(), language_, spoiler_};
    if (auto body = reviewToSend(profile.isKids, canWrite, draft, stored_)) {
      auto sending = routes.putReview(key, std::move(*body));
      co_await std::move(sending);
    }
    if (!self) co_return;
    container->invalidate(ombrixPointSummaryProvider(key));
    // Released before finish(), whose receiver may dispose of the form; the coroutine returns
    // right after and touches no member again.
    saving_ = false;
    emit changed();
    finish();
    co_return;
  } catch (...) {
    if (!self) co_return;
    saveFailed_ = true;
  }
  saving_ = false;
  emit changed();
}

void RateFormModel::deleteComment() { detach(deleteCommentNow(), "OmbrixPoint"); }

QCoro::Task<void> RateFormModel::deleteCommentNow() {
  if (saving_ || !services_.container) co_return;
  QPointer<RateFormModel> self(this);
  state::ProviderContainer* container = services_.container;
  const OmbrixPointKey key = key_;
  saving_ = true;
  emit changed();
  try {
    OmbrixPointSession session;
    {
      auto opening = openSessionOf(*container, loadedProfile_);
      session = co_await std::move(opening);
    }
    if (!self) co_return;
    OmbrixPointRoutes routes = session.routes();
    {
      auto sending = routes.deleteReview(key);
      co_await std::move(sending);
    }
    if (!self) co_return;
    // Only the review is dropped: `chosen_` is kept and the form stays open, so addComment() can
    // bring back an empty editor. The "none" status also clears the status line.
    stored_.reset();
    editorText_.clear();
    editorShown_ = false;
    commentStatus_ = "none";
    container->invalidate(ombrixPointSummaryProvider(key));
  } catch (...) {
    if (!self) co_return;
    saveFailed_ = true;
  }
  saving_ = false;
  emit changed();
}

bool RateFormModel::leave() {
  if (saving_) return false;
  finish();
  return true;
}

void RateFormModel::finish() { emit finished(); }

}  // namespace ombrix
