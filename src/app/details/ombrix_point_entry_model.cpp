/*
 * Holds the community average of one title for its page entry by listening to the summary cell of
 * the current id and type. The setters and componentComplete() lead to start(), which does nothing
 * until there is a container, a positive id and a type, so QML may set the properties in whatever
 * order it likes. What the listener stores in summary_ decides both whether the entry is shown and
 * its text.
 */
#include "app/details/ombrix_point_entry_model.h"

#include "app/details/ombrix_point_style.h"
#include "app/kit/app_context.h"
#include "providers/ombrix_point_cells.h"

namespace ombrix {

OmbrixPointEntryModel::OmbrixPointEntryModel(QObject* parent) : ContentModel(parent) {}

OmbrixPointEntryModel::OmbrixPointEntryModel(state::ProviderContainer* container,
                                             OmbrixPointKey key, QObject* parent)
    : ContentModel(parent), container_(container), key_(std::move(key)) {}

OmbrixPointEntryModel::~OmbrixPointEntryModel() = default;

void OmbrixPointEntryModel::setTmdbId(qint64 id) {
  if (key_.tmdbId == id) return;
  key_.tmdbId = id;
  emit keyChanged();
  start();
}

void OmbrixPointEntryModel::setType(const QString& type) {
  if (key_.type == type.toStdString()) return;
  key_.type = type.toStdString();
  emit keyChanged();
  start();
}

void OmbrixPointEntryModel::componentComplete() {
  if (content()) container_ = &content()->container();
  start();
}

void OmbrixPointEntryModel::start() {
  if (!container_ || key_.tmdbId <= 0 || key_.type.empty()) return;
  // Dropped before listening anew, so that a changed key never shows the previous title's average
  // while its own is awaited.
  summary_.reset();
  subscription_ = container_->listen(
      ombrixPointSummaryProvider(key_),
      [this](const state::AsyncValue<nlohmann::json>& value) {
        if (const auto& reply = value.valueOrNull()) {
          summary_ = OmbrixPointSummary::fromJson(*reply);
        } else {
          summary_.reset();
        }
        emit changed();
      },
      true);
  emit changed();
}

QString OmbrixPointEntryModel::averageText() const {
  if (!summary_ || !summary_->showAverageOnDetail || !summary_->average) return {};
  return OmbrixPointStyle::oneDecimal(*summary_->average);
}

QString OmbrixPointEntryModel::widthText() { return OmbrixPointStyle::oneDecimal(5); }

}  // namespace ombrix
