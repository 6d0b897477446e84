/*
 * Offers the add-on subtitles to QML as a flat list and marks the active one by comparing URLs.
 * The selection is kept as a URL apart from the rows, so it outlives setSubtitles and may match no
 * row. Picking only reports the choice; the mark moves when selectedUrl is set.
 */
#include "core/player/addon_subtitle_tracks_model.h"

namespace ombrix {
namespace {

QString qtText(const std::optional<std::string>& value) {
  return value ? QString::fromStdString(*value) : QString();
}

}  // namespace

AddonSubtitleTracksModel::AddonSubtitleTracksModel(QObject* parent) : QAbstractListModel(parent) {}

int AddonSubtitleTracksModel::rowCount(const QModelIndex& parent) const {
  // A valid parent is a row, and rows of a flat list have no children.
  return parent.isValid() ? 0 : count();
}

QString AddonSubtitleTracksModel::titleOf(const StremioSubtitle& s) {
  if (s.label && !s.label->empty()) return qtText(s.label);
  if (s.lang && !s.lang->empty()) return qtText(s.lang);
  return qtText(s.id);
}

QVariant AddonSubtitleTracksModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() < 0 || index.row() >= count()) return {};
  const StremioSubtitle& s = subtitles_[static_cast<size_t>(index.row())];
  switch (role) {
    case TitleRole:
      return titleOf(s);
    case AddonNameRole:
      return qtText(s.addonName);
    case SelectedRole:
      // The has_value test matters: a missing URL converts to an empty string, which would equal
      // an empty selection and mark the row.
      return s.url.has_value() && qtText(s.url) == selectedUrl_;
    case UrlRole:
      return qtText(s.url);
    default:
      return {};
  }
}

QHash<int, QByteArray> AddonSubtitleTracksModel::roleNames() const {
  return {{TitleRole, "title"},
          {AddonNameRole, "addonName"},
          {SelectedRole, "selected"},
          {UrlRole, "url"}};
}

void AddonSubtitleTracksModel::setSubtitles(std::vector<StremioSubtitle> subtitles) {
  // Compared before the move below empties the argument.
  const bool countChanges = subtitles.size() != subtitles_.size();
  beginResetModel();
  subtitles_ = std::move(subtitles);
  endResetModel();
  if (countChanges) emit countChanged();
}

void AddonSubtitleTracksModel::setSelectedUrl(const QString& url) {
  if (url == selectedUrl_) return;
  selectedUrl_ = url;
  // The old and new selection may be on any rows, so the whole range is refreshed; an empty list
  // has no valid index to report.
  if (!subtitles_.empty()) emit dataChanged(index(0), index(count() - 1), {SelectedRole});
  emit selectedUrlChanged();
}

void AddonSubtitleTracksModel::pick(int row) {
  if (row < 0 || row >= count()) return;
  // A copy, because a slot connected to `picked` may replace the rows before the pick action runs.
  const StremioSubtitle subtitle = subtitles_[static_cast<size_t>(row)];
  emit picked(qtText(subtitle.url));
  if (pick_) pick_(subtitle);
}

}  // namespace ombrix
