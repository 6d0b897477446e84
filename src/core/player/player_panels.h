#pragma once

#include <functional>
#include <memory>
#include <vector>

#include <QtQml/qqmlregistration.h>
#include <QAbstractListModel>
#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>

#include "base/async/shared_completion.h"
#include "core/player/player_session.h"

namespace ombrix {

// One entry of the player's options panel. Entries belong to the facets that
// add them; the panel shows those that apply when it opens, in `order`.
//
// Extending: a facet adds its entry once, when the screen is made:
//
//   state.panels().options()->addEntry({
//       .id = "sleepTimer", .order = PlayerOptionsModel::kSleepTimerOrder,
//       .label = [] { return AppLocalizations::instance().sleepTimer(); },
//       .activate = [&] { openSleepTimerPicker(); }});
//
// Choosing an entry closes the options panel first, then runs `activate`.
struct PlayerOptionEntry {
  QString id;
  int order = 0;
  std::function<QString()> label;
  // A second line (empty: none).
  std::function<QString()> detail;
  // Empty: always shown.
  std::function<bool()> applies;
  // A check mark in place of the chevron while true (empty: a chevron).
  std::function<bool()> checked;
  bool chevron = true;
  std::function<void()> activate;
};

// The entries shown in the options panel (roles: id, label, detail,
// chevron, checked). Rebuilt from the added entries each time it opens.
//
// Thread affinity: the UI thread.
class PlayerOptionsModel : public QAbstractListModel {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("Part of a player screen")

 public:
  // The places of the known entries (episodes first, statistics last).
  static constexpr int kEpisodesOrder = 10;
  static constexpr int kSleepTimerOrder = 20;
  static constexpr int kQualityOrder = 30;
  static constexpr int kStatisticsOrder = 40;

  enum Role { IdRole = Qt::UserRole + 1, LabelRole, DetailRole, ChevronRole, CheckedRole };

  using QAbstractListModel::QAbstractListModel;

  void addEntry(PlayerOptionEntry entry);
  // The entries that apply now, in order.
  void rebuild();
  const std::vector<const PlayerOptionEntry*>& shown() const { return shown_; }

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QHash<int, QByteArray> roleNames() const override;

 private:
  std::vector<std::unique_ptr<PlayerOptionEntry>> entries_;
  std::vector<const PlayerOptionEntry*> shown_;
};

// The side panel every picker of the player opens in, one at a time: its
// title, width, footer and back action, and which body the view loads
// (`kind`: PlayerPanel.qml maps a kind to its body component; a facet that
// adds a panel adds its kind here and its body there). Opening counts as an
// open panel of the controls until the panel closes.
//
// Thread affinity: the UI thread; owned by its PlayerScreenState (a child).
class PlayerPanels : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("Part of a player screen")
  Q_PROPERTY(bool open READ open NOTIFY changed)
  Q_PROPERTY(Kind kind READ kind NOTIFY changed)
  Q_PROPERTY(QString title READ title NOTIFY changed)
  Q_PROPERTY(double width READ width NOTIFY changed)
  Q_PROPERTY(bool showFooter READ showFooter NOTIFY changed)
  Q_PROPERTY(bool hasBack READ hasBack NOTIFY changed)
  Q_PROPERTY(ombrix::PlayerOptionsModel* options READ options CONSTANT)
  // What the open panel's body shows (the facet's own object; may be null).
  Q_PROPERTY(QObject* model READ model NOTIFY changed)

 public:
  static constexpr double kDefaultWidth = 360;

  // The body a panel shows (None while closed).
  enum class Kind { None, Options, Episodes, Tracks, SleepTimer, SubtitleStyle, Quality };
  Q_ENUM(Kind)

  struct Spec {
    Kind kind = Kind::None;
    QString title;
    double width = kDefaultWidth;
    bool showFooter = true;
    // Empty: no "Go back" button.
    std::function<void()> onBack;
    // Read by the body of `kind` (not owned).
    QPointer<QObject> model;
  };

  explicit PlayerPanels(PlayerSession& state);
  ~PlayerPanels() override;

  bool open() const { return current_ != nullptr; }
  Kind kind() const { return current_ ? current_->spec.kind : Kind::None; }
  QString title() const { return current_ ? current_->spec.title : QString(); }
  double width() const { return current_ ? current_->spec.width : kDefaultWidth; }
  bool showFooter() const { return current_ && current_->spec.showFooter; }
  bool hasBack() const { return current_ && current_->spec.onBack; }
  PlayerOptionsModel* options() const { return options_; }
  QObject* model() const { return current_ ? current_->spec.model.data() : nullptr; }

  // Shows the panel (replacing one that is open, which then completes);
  // completes when it closes.
  QCoro::Task<void> showPlayerPanel(Spec spec);
  // The close button, "OK", the barrier, Back.
  Q_INVOKABLE void close();
  Q_INVOKABLE void back();
  // Closes the options panel and runs the chosen entry.
  Q_INVOKABLE void activateOption(int row);

 signals:
  void changed();

 private:
  struct Shown {
    Spec spec;
    std::shared_ptr<SharedCompletion> closed = std::make_shared<SharedCompletion>();
  };

  PlayerSession& s_;
  PlayerOptionsModel* options_;  // child
  std::unique_ptr<Shown> current_;
};

}  // namespace ombrix
