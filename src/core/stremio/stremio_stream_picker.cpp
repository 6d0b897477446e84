/*
 * Drives a stream picker: the loader given on opening is awaited, its entries become rows or a
 * message, and a chosen row goes back through a callback. open stores its arguments and hands over
 * to retry, which raises a generation counter and starts load. After the wait, load compares its
 * own number with the counter, so only the newest load may change what is shown. View, rows and
 * message change together in show.
 */
#include "core/stremio/stremio_stream_picker.h"

#include <QPointer>

#include "base/async/async.h"
#include "runtime/l10n/app_localizations.h"

namespace ombrix {

StremioPickerContent stremioPickerContentOf(const std::vector<StremioStreamEntry>& entries) {
  StremioPickerContent content;
  for (const StremioStreamEntry& entry : entries) {
    if (entry.stream.isPlayable() || entry.stream.needsDebrid()) content.rows.push_back(entry);
  }
  if (!content.rows.empty()) return content;
  // Reached only when no row is offered, so rows and a message are not returned together.
  for (const StremioStreamEntry& entry : entries) {
    if (auto message = entry.stream.unavailableMessage()) {
      content.message = std::move(message);
      break;
    }
  }
  return content;
}

StremioStreamPickerModel::StremioStreamPickerModel(QObject* parent) : QAbstractListModel(parent) {}

void StremioStreamPickerModel::open(QString title, Loader loader, bool tvMode,
                                    Selected onSelected) {
  title_ = std::move(title);
  loader_ = std::move(loader);
  onSelected_ = std::move(onSelected);
  tvMode_ = tvMode;
  retry();
}

void StremioStreamPickerModel::retry() {
  const uint64_t generation = ++generation_;
  // Empties the old rows at once, so nothing from the previous load can be chosen while the new
  // one runs.
  show(View::Loading, {}, {});
  if (loader_) detach(load(generation), "stremio picker load");
}

QCoro::Task<void> StremioStreamPickerModel::load(uint64_t generation) {
  // The model can be destroyed during the wait. The pointer then turns null, and it is tested
  // before a member is read.
  QPointer<StremioStreamPickerModel> self(this);
  std::vector<StremioStreamEntry> entries;
  try {
    // The call is inside the try too, so a loader that throws before giving a task also ends in
    // the failed view.
    auto loading = loader_();
    entries = co_await std::move(loading);
  } catch (...) {
    // If load 1 fails after a retry has started load 2, the numbers are 1 and 2, and the progress
    // of load 2 stays in view.
    if (self && generation == generation_) show(View::Failed, {}, {});
    co_return;
  }
  if (!self || generation != generation_) co_return;
  StremioPickerContent content = stremioPickerContentOf(entries);
  if (!content.rows.empty()) {
    show(View::List, std::move(content.rows), {});
  } else {
    show(View::Message, {},
         content.message ? QString::fromStdString(*content.message)
                         : AppLocalizations::instance().playbackUnavailableCheckSource());
  }
}

void StremioStreamPickerModel::show(View view, std::vector<StremioStreamEntry> rows,
                                    QString message) {
  // The reset encloses the swap of the rows because views must not see the count change outside
  // it. The signal comes last, when the fields agree with each other.
  beginResetModel();
  rows_ = std::move(rows);
  endResetModel();
  view_ = view;
  message_ = std::move(message);
  emit viewChanged();
}

void StremioStreamPickerModel::choose(int row) {
  if (row < 0 || row >= rowCount() || view_ != View::List) return;
  // A copy, because the callback may reopen or retry the picker, which replaces the rows while the
  // entry is still in use.
  const StremioStreamEntry entry = rows_[static_cast<size_t>(row)];
  // A row listed only because it needs a debrid service stops here.
  if (!entry.stream.isPlayable() || !onSelected_) return;
  onSelected_(entry);
}

QString StremioStreamPickerModel::retryText() const { return AppLocalizations::instance().retry(); }

int StremioStreamPickerModel::rowCount(const QModelIndex& parent) const {
  // The list is flat: a valid parent is a row, and rows have no children.
  return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

QVariant StremioStreamPickerModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rowCount()) return {};
  const StremioStreamEntry& entry = rows_[static_cast<size_t>(index.row())];
  const StremioStream& s = entry.stream;
  auto text = [](const std::optional<std::string>& t) {
    return QString::fromStdString(t.value_or(""));
  };
  switch (role) {
    case NameRole:
      return text(s.name);
    case StreamTitleRole:
      return text(s.title);
    case DescriptionRole:
      return text(s.description);
    case FallbackRole: {
      // A missing text and an empty one count alike; a single filled one suppresses the add-on's
      // name.
      const bool silent = s.name.value_or("").empty() && s.title.value_or("").empty() &&
                          s.description.value_or("").empty();
      return silent ? QString::fromStdString(entry.addonName) : QString();
    }
    case PlayableRole:
      return s.isPlayable();
    default:
      return {};
  }
}

QHash<int, QByteArray> StremioStreamPickerModel::roleNames() const {
  return {{NameRole, "name"},
          {StreamTitleRole, "streamTitle"},
          {DescriptionRole, "description"},
          {FallbackRole, "fallback"},
          {PlayableRole, "playable"}};
}

}  // namespace ombrix
