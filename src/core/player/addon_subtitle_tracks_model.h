#pragma once

#include <functional>
#include <vector>

#include <QtQml/qqmlregistration.h>
#include <QAbstractListModel>

#include "core/player/playback_subtitles.h"

namespace ombrix {

// The add-on subtitles of the playing title as rows for the player's audio
// and subtitle picker: one row per subtitle, in list order, with its title
// (label, else language, else id), the add-on's name and whether it is the
// active one. Picking a row runs the owner's pick action.
//
// Thread affinity: the UI thread.
class AddonSubtitleTracksModel : public QAbstractListModel {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QString selectedUrl READ selectedUrl WRITE setSelectedUrl NOTIFY selectedUrlChanged)
  Q_PROPERTY(int count READ count NOTIFY countChanged)

 public:
  enum Role { TitleRole = Qt::UserRole + 1, AddonNameRole, SelectedRole, UrlRole };

  explicit AddonSubtitleTracksModel(QObject* parent = nullptr);

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QHash<int, QByteArray> roleNames() const override;

  // Replaces the rows.
  void setSubtitles(std::vector<StremioSubtitle> subtitles);
  const std::vector<StremioSubtitle>& subtitles() const { return subtitles_; }

  QString selectedUrl() const { return selectedUrl_; }
  void setSelectedUrl(const QString& url);
  int count() const { return static_cast<int>(subtitles_.size()); }

  using PickAction = std::function<void(const StremioSubtitle&)>;
  void setPickAction(PickAction action) { pick_ = std::move(action); }
  // Runs the pick action with the row's subtitle (a row out of range: nothing).
  Q_INVOKABLE void pick(int row);

  // What the row shows as its title.
  static QString titleOf(const StremioSubtitle& subtitle);

 signals:
  void selectedUrlChanged();
  void countChanged();
  void picked(const QString& url);

 private:
  std::vector<StremioSubtitle> subtitles_;
  QString selectedUrl_;
  PickAction pick_;
};

}  // namespace ombrix
