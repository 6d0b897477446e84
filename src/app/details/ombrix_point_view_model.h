#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>

#include <QtQml/qqmlregistration.h>
#include <QAbstractListModel>
#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>
#include <QVariantList>
#include <nlohmann/json.hpp>

#include "app/details/rate_form_model.h"
#include "core/ratings/ombrix_point.h"
#include "core/ratings/review_list.h"
#include "runtime/state/container.h"

namespace ombrix {

// Namespace for the community view's enums (QML: `OmbrixPointViewState.Body`).
namespace ombrix_point_view {
Q_NAMESPACE
QML_NAMED_ELEMENT(OmbrixPointViewState)
enum class Body { loading, failed, content };
Q_ENUM_NS(Body)
// The actions on the own rating.
enum class RatingAction { edit, remove };
Q_ENUM_NS(RatingAction)
}  // namespace ombrix_point_view

// The reviews of the community view, one row per review; a delegate reads
// only its own row, so a list view builds only the visible ones.
class ReviewListModel : public QAbstractListModel {
  Q_OBJECT
  QML_ANONYMOUS

 public:
  enum Role {
    IdRole = Qt::UserRole + 1,
    InitialRole,
    AuthorRole,
    RatingTextRole,
    TextRole,
    SpoilerHiddenRole,
    HelpfulTextRole,
    VotedRole,
    OwnRole,
  };
  using QAbstractListModel::QAbstractListModel;

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QHash<int, QByteArray> roleNames() const override;

  // Appends the new reviews of a page (at the end); how many.
  size_t append(std::vector<nlohmann::json> page);
  void clear();
  void reveal(const std::string& id);
  const ReviewList& list() const { return list_; }

 private:
  ReviewList list_;
  std::set<std::string> revealed_;
};

// The community view of one title ("Ombrix Reviews"): the summary with its
// distribution, the own rating (with the inline rating form), and the
// reviews in one language or all, by helpfulness or date, 20 a page, with
// helpful votes, reports and hidden spoilers. Every change that can alter
// the list starts it over from the first page; the latest load wins and a
// "Load more" while a load runs is ignored. A kids profile sends no review
// request. A profile switch clears the notice, closes the form and reloads.
//
// Thread affinity: the UI thread.
class OmbrixPointViewModel : public OmbrixPointTitleModel {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(ombrix::ombrix_point_view::Body body READ body NOTIFY changed)
  // The summary: average (when a number) and count, shares of 5 … 1.
  Q_PROPERTY(bool hasAverage READ hasAverage NOTIFY changed)
  Q_PROPERTY(double average READ average NOTIFY changed)
  Q_PROPERTY(QString averageText READ averageText NOTIFY changed)
  Q_PROPERTY(QString countText READ countText NOTIFY changed)
  Q_PROPERTY(QList<double> shares READ shares NOTIFY changed)
  Q_PROPERTY(int myRating READ myRating NOTIFY changed)
  Q_PROPERTY(bool reviewsShown READ reviewsShown NOTIFY changed)
  Q_PROPERTY(QString language READ language NOTIFY changed)
  Q_PROPERTY(QVariantList languageOptions READ languageOptions NOTIFY changed)
  Q_PROPERTY(QString sort READ sort NOTIFY changed)
  Q_PROPERTY(QVariantList sortOptions READ sortOptions CONSTANT)
  Q_PROPERTY(bool loading READ loading NOTIFY changed)
  Q_PROPERTY(bool failed READ failed NOTIFY changed)
  Q_PROPERTY(bool empty READ empty NOTIFY changed)
  Q_PROPERTY(bool allLanguagesOffered READ allLanguagesOffered NOTIFY changed)
  Q_PROPERTY(bool hasMore READ hasMore NOTIFY changed)
  Q_PROPERTY(QString notice READ notice NOTIFY changed)
  Q_PROPERTY(bool noticeIsError READ noticeIsError NOTIFY changed)
  Q_PROPERTY(bool formOpen READ formOpen NOTIFY changed)
  // The inline rating form while it is open, else null.
  Q_PROPERTY(ombrix::RateFormModel* form READ form NOTIFY changed)
  Q_PROPERTY(ombrix::ReviewListModel* reviews READ reviews CONSTANT)
  // [{"value", "label"}]: the report reasons in menu order.
  Q_PROPERTY(QVariantList reportReasons READ reportReasons CONSTANT)

 public:
  using Body = ombrix_point_view::Body;
  using RatingAction = ombrix_point_view::RatingAction;

  explicit OmbrixPointViewModel(QObject* parent = nullptr);
  OmbrixPointViewModel(Services services, OmbrixPointKey key, QString title,
                       QObject* parent = nullptr);
  ~OmbrixPointViewModel() override;

  Body body() const;
  bool hasAverage() const;
  double average() const { return summary_.average.value_or(0); }
  QString averageText() const;
  QString countText() const;
  QList<double> shares() const;
  int myRating() const { return summary_.myRating.value_or(0); }
  bool reviewsShown() const { return profileKnown_ && !kids_; }
  QString language() const { return QString::fromStdString(language_); }
  QVariantList languageOptions() const;
  QString sort() const { return QString::fromStdString(sort_); }
  static QVariantList sortOptions();
  bool loading() const { return loading_; }
  bool failed() const { return failed_; }
  bool loaded() const { return loaded_; }
  bool empty() const { return loaded_ && reviews_.rowCount() == 0; }
  bool allLanguagesOffered() const { return empty() && language_ != "all"; }
  bool hasMore() const { return !loading_ && cursor_.has_value(); }
  QString notice() const { return notice_; }
  bool noticeIsError() const { return noticeIsError_; }
  bool formOpen() const { return form_ != nullptr; }
  RateFormModel* form() const { return form_; }
  ReviewListModel* reviews() { return &reviews_; }
  static QVariantList reportReasons();

  void start();
  Q_INVOKABLE void retrySummary();
  Q_INVOKABLE void setLanguage(const QString& code);
  Q_INVOKABLE void setSort(const QString& sort);
  Q_INVOKABLE void retryPage() { reload(); }
  Q_INVOKABLE void loadMore();
  Q_INVOKABLE void vote(int row);
  // The report dialog's answer: a reason, or empty when it was dismissed.
  Q_INVOKABLE void report(int row, const QString& reason);
  Q_INVOKABLE void revealSpoiler(int row);
  Q_INVOKABLE void clearNotice();
  // The Your rating card: the form, or on TV with an own rating the
  // actions dialog (`ratingActionsRequested`).
  Q_INVOKABLE void pressRating();
  Q_INVOKABLE void openRating();
  // The inline form finished: close it, refresh the summary, start over.
  Q_INVOKABLE void finishRating();
  Q_INVOKABLE void ratingAction(ombrix::ombrix_point_view::RatingAction action);

  // The running load (tests wait on it).
  QCoro::Task<void> loadNow(bool reset);
  QCoro::Task<void> voteNow(int row);
  QCoro::Task<void> reportNow(int row, std::string reason);
  QCoro::Task<void> deleteRatingNow();
  // One request through the current profile's session (`send(routes)`),
  // then, while this model lives, `then()`; a failure shows the notice to
  // try again.
  QCoro::Task<void> sendThen(std::function<QCoro::Task<void>(OmbrixPointRoutes&)> send,
                             std::function<void()> then);

 signals:
  void changed();
  void ratingActionsRequested();
  // TV: the Your rating card takes the focus.
  void focusRatingRequested();

 protected:
  void componentComplete() override;

 private:
  void reload() { detach(loadNow(true), "OmbrixPoint"); }
  static void detach(QCoro::Task<void> task, const char* tag);
  void showError();
  void onProfile(const std::optional<std::string>& id, bool kids);
  void closeForm();

  bool started_ = false;

  state::ProviderSubscription summaryCell_;
  state::ProviderSubscription profileCell_;
  OmbrixPointSummary summary_;
  bool summaryHasValue_ = false;
  bool summaryFailed_ = false;
  bool profileReloading_ = false;

  std::optional<std::string> profileId_;
  bool profileKnown_ = false;
  bool kids_ = false;

  std::string language_;
  std::string sort_ = "helpful";
  std::optional<std::string> cursor_;
  ReviewListModel reviews_;
  bool loading_ = false;
  bool failed_ = false;
  bool loaded_ = false;
  int64_t generation_ = 0;
  QString notice_;
  bool noticeIsError_ = false;
  // Owned (a child); released with deleteLater, since it closes from its
  // own signal.
  RateFormModel* form_ = nullptr;
};

}  // namespace ombrix
