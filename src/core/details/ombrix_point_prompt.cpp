#include "core/details/ombrix_point_prompt.h"

#include <QQmlEngine>

#include "runtime/l10n/app_localizations.h"

namespace ombrix {

OmbrixPointPromptModel::OmbrixPointPromptModel(QObject* parent) : QObject(parent) {}

OmbrixPointPromptModel::~OmbrixPointPromptModel() {
  if (closed_) closed_->complete();
}

OmbrixPointPromptModel& OmbrixPointPromptModel::instance() {
  static OmbrixPointPromptModel* model = new OmbrixPointPromptModel();
  return *model;
}

OmbrixPointPromptModel* OmbrixPointPromptModel::create(QQmlEngine*, QJSEngine*) {
  OmbrixPointPromptModel* model = &instance();
  QQmlEngine::setObjectOwnership(model, QQmlEngine::CppOwnership);
  return model;
}

QStringList OmbrixPointPromptModel::ratingLabels() const {
  const AppLocalizations& l = AppLocalizations::instance();
  return {l.rpRating1(), l.rpRating2(), l.rpRating3(), l.rpRating4(), l.rpRating5()};
}

QCoro::Task<void> OmbrixPointPromptModel::show(QString title, int64_t tmdbId, std::string type) {
  if (closed_) closed_->complete();
  title_ = std::move(title);
  tmdbId_ = tmdbId;
  type_ = std::move(type);
  chosen_.reset();
  closed_ = std::make_shared<SharedCompletion>();
  std::shared_ptr<SharedCompletion> closed = closed_;
  emit changed();
  auto waiting = closed->wait();
  co_await std::move(waiting);
}

void OmbrixPointPromptModel::choose(int rating) {
  if (!closed_ || rating < 1 || rating > 5) return;
  chosen_ = rating;
  close();
}

void OmbrixPointPromptModel::close() {
  if (!closed_) return;
  std::shared_ptr<SharedCompletion> closed = std::move(closed_);
  emit changed();
  closed->complete();
}

}  // namespace ombrix
