/*
 * Drives the community view of a title: its rating summary, the paged reviews, and the votes,
 * reports and ratings sent from it. start() listens to the summary and profile cells; the first
 * profile, and each switch to another, loads the reviews. Requests run as detached coroutines that
 * can outlive the model, so they check a QPointer after waiting before they touch it. Votes,
 * reports and rating deletions go through sendThen(), which reloads on success and shows a notice
 * on failure. ReviewListModel holds the loaded reviews as JSON and reads its roles from them on
 * demand.
 */
#include "app/details/ombrix_point_view_model.h"

#include <unordered_set>

#include <QPointer>

#include "app/details/ombrix_point_style.h"
#include "app/kit/app_context.h"
#include "base/async/async.h"
#include "core/api/backend_client.h"
#include "core/ratings/ombrix_point_routes.h"
#include "providers/ombrix_point_cells.h"
#include "providers/profile_cells.h"
#include "runtime/l10n/app_localizations.h"

namespace ombrix {

using nlohmann::json;

namespace {

QString text(const json& comment, const char* key) {
  // A missing key and a value that is not a string, such as null, both give an empty text, where
  // get() on the wrong type would throw.
  const auto it = comment.find(key);
  return it != comment.end() && it->is_string() ? QString::fromStdString(it->get<std::string>())
                                                : QString();
}

bool flag(const json& comment, const char* key) {
  const auto it = comment.find(key);
  return it != comment.end() && it->is_boolean() && it->get<bool>();
}

// Deletes the profile's rating of `key`, then drops the title's summary
// (also when the view went meanwhile).
QCoro::Task<void> deleteRatingOf(OmbrixPointRoutes& routes, state::ProviderContainer* container,
                                 OmbrixPointKey key) {
  auto sending = routes.deleteRating(key);
  co_await std::move(sending);
  // Reached only when the deletion succeeded, since a failure throws out of the wait above. It
  // uses the container and a copy of the key, not the model.
  container->invalidate(ombrixPointSummaryProvider(key));
}

}  // namespace

// ---- ReviewListModel

int ReviewListModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(list_.size());
}

QVariant ReviewListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() < 0 || index.row() >= rowCount()) return {};
  const json& c = list_.at(static_cast<size_t>(index.row()));
  const AppLocalizations& l = AppLocalizations::instance();
  switch (role) {
    case IdRole:
      return QString::fromStdString(ReviewList::idOf(c));
    case InitialRole:
      return OmbrixPointStyle::initialOf(text(c, "author_name"));
    case AuthorRole: {
      const auto it = c.find("author_name");
      return it != c.end() && it->is_string() ? QString::fromStdString(it->get<std::string>())
                                              : l.opDeletedProfile();
    }
    case RatingTextRole: {
      const auto it = c.find("rating");
      // Read as a double and then cut to an integer, so 4 and 4.0 both show as "4/5".
      const QString rating = it != c.end() && it->is_number()
                                 ? QString::number(static_cast<int64_t>(it->get<double>()))
                                 : QString();
      return rating + QStringLiteral("/5");
    }
    case TextRole:
      return text(c, "text");
    case SpoilerHiddenRole:
      // Hidden while the review is flagged and its id has not been revealed; the stored review
      // itself stays unchanged.
      return flag(c, "contains_spoilers") && !revealed_.contains(ReviewList::idOf(c));
    case HelpfulTextRole: {
      const auto it = c.find("helpful_count");
      const int64_t count =
          it != c.end() && it->is_number() ? static_cast<int64_t>(it->get<double>()) : 0;
      return l.opHelpful() + QLatin1Char(' ') + QString::number(count);
    }
    case VotedRole:
      return flag(c, "viewer_voted_helpful");
    case OwnRole:
      return flag(c, "is_own");
    default:
      return {};
  }
}

QHash<int, QByteArray> ReviewListModel::roleNames() const {
  return {{IdRole, "reviewId"},
          {InitialRole, "initial"},
          {AuthorRole, "author"},
          {RatingTextRole, "ratingText"},
          {TextRole, "reviewText"},
          {SpoilerHiddenRole, "spoilerHidden"},
          {HelpfulTextRole, "helpfulText"},
          {VotedRole, "voted"},
          {OwnRole, "own"}};
}

// Filters the page before touching the rows, because beginInsertRows() must be told the exact
// range before the list grows. With a already listed, a page of a, b, b leaves only b: a is found
// in the list and the second b in `seen`. Entries that are not objects are skipped. Returns how
// many reviews were added.
size_t ReviewListModel::append(std::vector<json> page) {
  // Only the new reviews are inserted and announced.
  std::unordered_set<std::string> seen;
  std::vector<json> fresh;
  fresh.reserve(page.size());
  for (json& comment : page) {
    if (!comment.is_object()) continue;
    std::string id = ReviewList::idOf(comment);
    if (list_.contains(id) || !seen.insert(std::move(id)).second) continue;
    fresh.push_back(std::move(comment));
  }
  if (fresh.empty()) return 0;
  const int first = static_cast<int>(list_.size());
  // The last row is inclusive: 20 listed reviews and 3 fresh ones announce rows 20 to 22.
  beginInsertRows({}, first, first + static_cast<int>(fresh.size()) - 1);
  const size_t added = list_.append(std::move(fresh));
  endInsertRows();
  return added;
}

void ReviewListModel::clear() {
  if (list_.size() == 0 && revealed_.empty()) return;
  beginResetModel();
  list_.clear();
  revealed_.clear();
  endResetModel();
}

// Remembers the id rather than the row, so the review stays revealed wherever it is listed, until
// clear(). When the id is not listed there is no row to announce.
void ReviewListModel::reveal(const std::string& id) {
  if (!revealed_.insert(id).second) return;
  const int row = list_.rowOf(id);
  if (row >= 0) emit dataChanged(index(row), index(row), {SpoilerHiddenRole});
}

// ---- OmbrixPointViewModel

OmbrixPointViewModel::OmbrixPointViewModel(QObject* parent) : OmbrixPointTitleModel(parent) {}

OmbrixPointViewModel::OmbrixPointViewModel(Services services, OmbrixPointKey key, QString title,
                                           QObject* parent)
    : OmbrixPointTitleModel(services, std::move(key), std::move(title), parent) {}

OmbrixPointViewModel::~OmbrixPointViewModel() = default;

void OmbrixPointViewModel::componentComplete() {
  if (content()) services_.container = &content()->container();
  start();
}

void OmbrixPointViewModel::detach(QCoro::Task<void> task, const char* tag) {
  // Qualified, because the plain name would find this member again and call itself without end.
  ombrix::detach(std::move(task), tag);
}

void OmbrixPointViewModel::start() {
  // Runs once: after the first successful start a changed key is not listened to. A call that
  // comes before the container or a positive id is there leaves started_ false, so a later call
  // can still start.
  if (started_ || !services_.container || key_.tmdbId <= 0) return;
  started_ = true;
  if (language_.empty()) language_ = deviceReviewLanguage();
  state::ProviderContainer& container = *services_.container;
  summaryCell_ = container.listen(
      ombrixPointSummaryProvider(key_),
      [this](const state::AsyncValue<json>& value) {
        if (value.isLoading()) {
          // A loading value keeps the last summary and error. A reload that is not a refresh also
          // raises profileReloading_, which makes body() show loading until a settled value lowers
          // it.
          if (!value.isRefreshing()) profileReloading_ = profileReloading_ || value.isReloading();
          emit changed();
          return;
        }
        profileReloading_ = false;
        summaryFailed_ = value.hasError();
        // An error leaves the earlier summary in place, but body() shows the failure because
        // summaryFailed_ is set.
        if (const auto& reply = value.valueOrNull(); reply && !value.hasError()) {
          summary_ = OmbrixPointSummary::fromJson(*reply);
          summaryHasValue_ = true;
        }
        emit changed();
      },
      true);
  profileCell_ = container.listen(
      currentProfileProvider,
      [this](const state::AsyncValue<Profile>& value) {
        // A profile that is still loading is ignored, so the view stays with the previous one
        // until the new one has settled.
        if (const auto& profile = value.valueOrNull(); profile && !value.isLoading()) {
          onProfile(profile->id, profile->isKids);
        }
      },
      true);
}

// Tells three cases apart by comparing with the id held so far, which is why both flags are taken
// before profileId_ is overwritten. The first profile loads the reviews; the same id again, say
// with a changed kids flag, only updates the view; another id also drops the notice and the form,
// which belonged to the previous profile.
void OmbrixPointViewModel::onProfile(const std::optional<std::string>& id, bool kids) {
  const bool first = !profileId_.has_value();
  const bool switched = profileId_ != id;
  profileKnown_ = true;
  kids_ = kids;
  profileId_ = id;
  if (first) {
    reload();
    emit changed();
    return;
  }
  if (!switched) {
    emit changed();
    return;
  }
  notice_.clear();
  closeForm();
  // Makes body() show loading instead of the previous profile's summary until the summary listener
  // receives a settled value.
  profileReloading_ = true;
  emit changed();
  reload();
}

OmbrixPointViewModel::Body OmbrixPointViewModel::body() const {
  // Tested first, so a profile reload hides even a summary that is already there. A plain refresh
  // does not raise the flag and keeps the content visible.
  if (profileReloading_ || (!summaryHasValue_ && !summaryFailed_)) return Body::loading;
  if (summaryFailed_ && !summaryHasValue_) return Body::failed;
  if (summaryFailed_) return Body::failed;
  return Body::content;
}

bool OmbrixPointViewModel::hasAverage() const {
  return summary_.average.has_value() && summary_.count > 0;
}

QString OmbrixPointViewModel::averageText() const {
  return hasAverage() ? OmbrixPointStyle::oneDecimal(*summary_.average) : QString();
}

QString OmbrixPointViewModel::countText() const {
  return AppLocalizations::instance().opRatingCount(summary_.count);
}

QList<double> OmbrixPointViewModel::shares() const {
  QList<double> out;
  // Counts down, so the first entry is the share of five stars and the last that of one star.
  for (int star = 5; star >= 1; --star) out << summary_.share(star);
  return out;
}

QVariantList OmbrixPointViewModel::languageOptions() const {
  const std::string device = deviceReviewLanguage();
  // The first option must carry a value that can be picked. With "all" chosen it offers the
  // device's language as the way back, so for a device code "de" the options are "de" and "all";
  // otherwise it repeats the current choice, with "other" for an empty one.
  const std::string first = language_ == "all"  ? device
                            : language_.empty() ? std::string("other")
                                                : language_;
  const std::optional<std::string> name = reviewLanguageName(device);
  const AppLocalizations& l = AppLocalizations::instance();
  return {
      QVariantMap{{QStringLiteral("value"), QString::fromStdString(first)},
                  {QStringLiteral("label"), name ? QString::fromStdString(*name) : l.opOther()}},
      QVariantMap{{QStringLiteral("value"), QStringLiteral("all")},
                  {QStringLiteral("label"), l.opAllLanguages()}}};
}

QVariantList OmbrixPointViewModel::sortOptions() {
  const AppLocalizations& l = AppLocalizations::instance();
  return {QVariantMap{{QStringLiteral("value"), QStringLiteral("helpful")},
                      {QStringLiteral("label"), l.opMostHelpful()}},
          QVariantMap{{QStringLiteral("value"), QStringLiteral("recent")},
                      {QStringLiteral("label"), l.opMostRecent()}}};
}

QVariantList OmbrixPointViewModel::reportReasons() {
  const AppLocalizations& l = AppLocalizations::instance();
  // Paired with kReviewReportReasons by position: the order must match, and a reason added there
  // needs its label here.
  const QString labels[] = {l.opHarassment(), l.opSpam(), l.opUnmarkedSpoiler(), l.opOther()};
  QVariantList out;
  for (size_t i = 0; i < kReviewReportReasons.size(); ++i) {
    out << QVariantMap{{QStringLiteral("value"), QString::fromStdString(kReviewReportReasons[i])},
                       {QStringLiteral("label"), labels[i]}};
  }
  return out;
}

void OmbrixPointViewModel::retrySummary() {
  if (!services_.container) return;
  services_.container->invalidate(ombrixPointSummaryProvider(key_));
}

void OmbrixPointViewModel::setLanguage(const QString& code) {
  language_ = code.toStdString();
  emit changed();
  reload();
}

void OmbrixPointViewModel::setSort(const QString& sort) {
  sort_ = sort.toStdString();
  emit changed();
  reload();
}

void OmbrixPointViewModel::loadMore() { detach(loadNow(false), "OmbrixPoint"); }

// Loads one page, or with `reset` starts over from the first. A plain call during a running load
// is dropped, but a reset goes ahead and outdates that load through generation_. For example, load
// 4 is waiting when a new sort order starts load 5; when the reply to 4 arrives, 4 no longer
// equals generation_, so its page is not appended and loading_ stays true for 5.
QCoro::Task<void> OmbrixPointViewModel::loadNow(bool reset) {
  if (!services_.container || (loading_ && !reset)) co_return;
  QPointer<OmbrixPointViewModel> self(this);
  // Copied to a local, so that the coroutine need not read the model's services again after a
  // wait.
  state::ProviderContainer* container = services_.container;
  const int64_t generation = ++generation_;
  loading_ = true;
  failed_ = false;
  if (reset) {
    cursor_.reset();
    reviews_.clear();
    loaded_ = false;
  }
  emit changed();
  try {
    OmbrixPointSession session;
    {
      auto opening = openSession(*container);
      session = co_await std::move(opening);
    }
    const Profile& profile = session.profile;
    if (!self) co_return;
    // A kids profile ends as loaded without asking for reviews.
    if (profile.isKids) {
      if (generation == generation_) {
        loading_ = false;
        loaded_ = true;
        emit changed();
      }
      co_return;
    }
    OmbrixPointRoutes routes = session.routes();
    ReviewPage page;
    {
      auto asking = routes.comments(key_, language_, sort_, cursor_);
      page = co_await std::move(asking);
    }
    if (!self || generation != generation_) co_return;
    reviews_.append(std::move(page.comments));
    // Moved on only after the page has arrived, so a load that failed is tried again from the same
    // cursor.
    cursor_ = page.nextCursor;
    loaded_ = true;
    loading_ = false;
    emit changed();
  } catch (...) {
    // A failure of an outdated load is dropped too; it must not mark the newer one as failed.
    if (!self || generation != generation_) co_return;
    loading_ = false;
    failed_ = true;
    emit changed();
  }
}

void OmbrixPointViewModel::vote(int row) { detach(voteNow(row), "OmbrixPoint"); }

QCoro::Task<void> OmbrixPointViewModel::voteNow(int row) {
  if (!services_.container || row < 0 || row >= reviews_.rowCount()) co_return;
  // A copy, since the rows can be replaced while the request runs. The vote is sent with the state
  // the row showed, and the list changes only through the reload after success.
  const json comment = reviews_.list().at(static_cast<size_t>(row));
  auto sending =
      sendThen([id = ReviewList::idOf(comment), voted = flag(comment, "viewer_voted_helpful")](
                   OmbrixPointRoutes& routes) { return routes.toggleHelpful(id, voted); },
               [this] { reload(); });
  co_await std::move(sending);
}

void OmbrixPointViewModel::report(int row, const QString& reason) {
  if (reason.isEmpty()) return;
  detach(reportNow(row, reason.toStdString()), "OmbrixPoint");
}

QCoro::Task<void> OmbrixPointViewModel::reportNow(int row, std::string reason) {
  if (!services_.container || row < 0 || row >= reviews_.rowCount() || reason.empty()) co_return;
  // The id is taken before the first wait, because the row number may mean another review
  // afterwards.
  const std::string id = ReviewList::idOf(reviews_.list().at(static_cast<size_t>(row)));
  auto sending =
      sendThen([id, reason](OmbrixPointRoutes& routes) { return routes.report(id, reason); },
               [this] {
                 notice_ = AppLocalizations::instance().opReported();
                 noticeIsError_ = false;
                 emit changed();
                 reload();
               });
  co_await std::move(sending);
}

void OmbrixPointViewModel::revealSpoiler(int row) {
  if (row < 0 || row >= reviews_.rowCount()) return;
  reviews_.reveal(ReviewList::idOf(reviews_.list().at(static_cast<size_t>(row))));
}

void OmbrixPointViewModel::showError() {
  notice_ = AppLocalizations::instance().opTryAgain();
  noticeIsError_ = true;
  emit changed();
}

void OmbrixPointViewModel::clearNotice() {
  if (notice_.isEmpty()) return;
  notice_.clear();
  emit changed();
}

void OmbrixPointViewModel::pressRating() {
  // On TV an existing rating first asks for the focus and then for its actions, change or remove;
  // in the other cases the form opens directly.
  if (tv() && summary_.myRating) {
    emit focusRatingRequested();
    emit ratingActionsRequested();
    return;
  }
  openRating();
}

void OmbrixPointViewModel::openRating() {
  // One form at a time: a second press while it is open does nothing.
  if (form_ || !services_.container) return;
  form_ = new RateFormModel(RateFormModel::Services{services_.container, services_.tv}, key_,
                            title_, true, this);
  // Queued, so that finishRating(), which gives up the form, runs from the event loop and not
  // inside the form's own signal.
  connect(form_, &RateFormModel::finished, this, &OmbrixPointViewModel::finishRating,
          Qt::QueuedConnection);
  form_->start();
  emit changed();
}

// Disconnects first, so that a form being closed no longer signals this model, and leaves the
// deletion to the event loop, as the form's code may still be on the stack. It does not emit
// changed(); the callers do that.
void OmbrixPointViewModel::closeForm() {
  if (!form_) return;
  form_->disconnect(this);
  form_->deleteLater();
  form_ = nullptr;
}

// The form is gone and announced before the focus request, so the focus returns to a view without
// it. Both the summary and the reviews are then fetched again, as the rating may affect either.
void OmbrixPointViewModel::finishRating() {
  closeForm();
  emit changed();
  if (tv()) emit focusRatingRequested();
  retrySummary();
  reload();
}

void OmbrixPointViewModel::ratingAction(RatingAction action) {
  if (action == RatingAction::remove) {
    detach(deleteRatingNow(), "OmbrixPoint");
  } else {
    openRating();
  }
}

QCoro::Task<void> OmbrixPointViewModel::deleteRatingNow() {
  if (!services_.container) co_return;
  auto sending =
      sendThen([container = services_.container, key = key_](
                   OmbrixPointRoutes& routes) { return deleteRatingOf(routes, container, key); },
               [this] { reload(); });
  co_await std::move(sending);
}

// Opens a session, runs `send` with its routes, then calls `then` if the model still exists, which
// is why callers may capture `this` in `then` but not rely on it in `send`. A throw from any of
// these steps ends in the error notice and does not reach the caller.
QCoro::Task<void> OmbrixPointViewModel::sendThen(
    std::function<QCoro::Task<void>(OmbrixPointRoutes&)> send, std::function<void()> then) {
  QPointer<OmbrixPointViewModel> self(this);
  state::ProviderContainer* container = services_.container;
  try {
    OmbrixPointSession session;
    {
      auto opening = openSession(*container);
      session = co_await std::move(opening);
    }
    OmbrixPointRoutes routes = session.routes();
    {
      // `send` and `routes` live in this coroutine's frame, so the captured ids and the routes
      // reference stay valid until the request has ended.
      auto sending = send(routes);
      co_await std::move(sending);
    }
    if (!self) co_return;
    then();
  } catch (...) {
    if (self) showError();
  }
}

}  // namespace ombrix
