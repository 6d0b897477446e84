/*
 * Shows known streams in a picker and waits for the outcome. `show` opens the model and suspends
 * until `closed` brings an index; a choice sends its position, while dismissal or a newer `show`
 * sends -1, which yields no entry.
 */
#include "app/kit/live_addon_stream_picker.h"

#include <QCoroSignal>
#include <QPointer>

#include "runtime/l10n/app_localizations.h"

namespace ombrix {

LiveAddonStreamPicker::LiveAddonStreamPicker(QObject* parent)
    : QObject(parent), picker_(new StremioStreamPickerModel(this)) {}

QCoro::Task<std::optional<StremioStreamEntry>> LiveAddonStreamPicker::show(
    std::vector<StremioStreamEntry> entries, bool tvMode) {
  // Ends an earlier request with -1 before its entries are replaced.
  if (shown_) close(-1);
  QPointer<LiveAddonStreamPicker> self(this);
  entries_ = std::move(entries);
  const QString title = entries_.empty() || entries_.front().addonName.empty()
                            ? AppLocalizations::instance().stremioAddons()
                            : QString::fromStdString(entries_.front().addonName);
  // The streams are known already: the picker's load answers at once.
  auto loader = [shown = entries_]() -> QCoro::Task<std::vector<StremioStreamEntry>> {
    co_return shown;
  };
  picker_->open(title, std::move(loader), tvMode, [self](const StremioStreamEntry& chosen) {
    // The weak pointer guards against a callback after destruction, the flag against one after
    // closing.
    if (!self || !self->shown_) return;
    for (size_t i = 0; i < self->entries_.size(); ++i) {
      // Among equal entries the first position wins.
      if (self->entries_[i] == chosen) {
        self->close(static_cast<int>(i));
        return;
      }
    }
  });
  shown_ = true;
  emit shownChanged();
  const int chosen = co_await qCoro(this, &LiveAddonStreamPicker::closed);
  if (!self || chosen < 0 || static_cast<size_t>(chosen) >= self->entries_.size()) {
    co_return std::nullopt;
  }
  co_return self->entries_[static_cast<size_t>(chosen)];
}

void LiveAddonStreamPicker::dismiss() {
  if (shown_) close(-1);
}

void LiveAddonStreamPicker::close(int index) {
  // Cleared before the signals, so a listener calling `dismiss()` does not close twice.
  shown_ = false;
  emit shownChanged();
  emit closed(index);
}

}  // namespace ombrix
