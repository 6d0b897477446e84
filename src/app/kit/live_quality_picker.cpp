/*
 * Offers the copies of a live channel as menu rows and hands the chosen one back through a
 * coroutine. `show` fills the rows, marks the menu shown and waits for `closed`, which a choice, a
 * dismissal and a second `show` all emit through `close`.
 */
#include "app/kit/live_quality_picker.h"

#include <QCoroSignal>
#include <QPointer>

namespace ombrix {

namespace {
// The other rows carry their index, such as "0", so this value cannot match an unchecked row.
const QString kSavedValue = QStringLiteral("saved");
}

LiveQualityPicker::LiveQualityPicker(QObject* parent)
    : QObject(parent), rows_(new PlayerChoiceRowsModel(this)) {}

QCoro::Task<std::optional<QualityVariant>> LiveQualityPicker::show(
    LiveQualityPickerRequest request) {
  // An earlier `show` waits on the same signal and would otherwise also complete with the new
  // menu's choice.
  if (shown_) close(-1);
  QPointer<LiveQualityPicker> self(this);
  shownRows_ = liveQualityPickerRows(request.savedQuality, request.savedSourceId,
                                     request.sourceOrder, std::move(request.variants));
  std::vector<PlayerChoiceRow> rows;
  rows.reserve(shownRows_.rows.size());
  for (size_t i = 0; i < shownRows_.rows.size(); ++i) {
    const LiveQualityPickerRow& row = shownRows_.rows[i];
    // Every checked row carries one value, so the model marks them all.
    rows.push_back({QString::fromStdString(row.label),
                    row.selected ? kSavedValue : QString::number(i),
                    PlayerChoiceRowsModel::Icon::Other});
  }
  rows_->setRows(std::move(rows));
  rows_->setSelectedValue(kSavedValue);
  emit rowsChanged();
  shown_ = true;
  emit shownChanged();
  const int chosen = co_await qCoro(this, &LiveQualityPicker::closed);
  // The picker may be destroyed during the wait, so `self` is tested before any member is read.
  if (!self || chosen < 0 || static_cast<size_t>(chosen) >= self->shownRows_.rows.size()) {
    co_return std::nullopt;
  }
  co_return QualityVariant(self->shownRows_.rows[static_cast<size_t>(chosen)].variant);
}

void LiveQualityPicker::choose(int row) {
  if (!shown_ || row < 0 || row >= rows_->count()) return;
  close(row);
}

void LiveQualityPicker::dismiss() {
  if (shown_) close(-1);
}

void LiveQualityPicker::close(int row) {
  // Cleared before the signals, so handlers see the menu closed and a further `choose` or
  // `dismiss` does nothing.
  shown_ = false;
  emit shownChanged();
  emit closed(row);
}

}  // namespace ombrix
