#pragma once

#include <map>
#include <memory>
#include <vector>

#include <QtQml/qqmlregistration.h>
#include <QAbstractListModel>
#include <QColor>

#include "base/time/date_time.h"
#include "runtime/state/container.h"
#include "runtime/theme/visual_theme.h"

namespace ombrix {

class AppLocalizations;
class SnackBarHost;
class ThemeProperties;

// The visual theme picker of the appearance settings (QML:
// `VisualThemeSelectorModel`): one row per offered theme, in order, with its
// title, description, whether it is the current one, the dark theme its
// miniature draws with and its card's glow. Follows the current theme, the
// offer and the session date.
//
// Roles: `themeId` (stored name), `title`, `description`, `selected`,
// `previewTheme` (ThemeProperties of the theme's dark variant, whatever the
// application's mode), `glowColor` (transparent for none), `ornamentSize`
// (the miniature's ornament: 130, or 130 / 1.4 for newYear so that its box
// is 130 wide).
//
// Thread affinity: the UI thread. The container must outlive it.
class VisualThemeSelectorModel : public QAbstractListModel {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("Created by the application content")
  Q_PROPERTY(QString title READ title NOTIFY textsChanged)
  Q_PROPERTY(QString hint READ hint NOTIFY textsChanged)
  Q_PROPERTY(int count READ count NOTIFY countChanged)
  Q_PROPERTY(QString selectedId READ selectedId NOTIFY selectedChanged)
  Q_PROPERTY(int selectedIndex READ selectedIndex NOTIFY selectedChanged)

 public:
  enum Role {
    ThemeIdRole = Qt::UserRole + 1,
    TitleRole,
    DescriptionRole,
    SelectedRole,
    PreviewThemeRole,
    GlowColorRole,
    OrnamentSizeRole,
  };

  static constexpr Millis kUndoDuration{3000};

  // `messenger`: where the applied-theme toast goes (the application's when
  // null). `showSeasonalHint`: add the seasonal paragraph to the hint.
  VisualThemeSelectorModel(state::ProviderContainer& container, SnackBarHost* messenger = nullptr,
                           bool showSeasonalHint = true, QObject* parent = nullptr);
  ~VisualThemeSelectorModel() override;

  int count() const { return static_cast<int>(themes_.size()); }
  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QHash<int, QByteArray> roleNames() const override;

  QString title() const;
  QString hint() const;
  QString selectedId() const;
  int selectedIndex() const;
  const std::vector<VisualThemeId>& themes() const { return themes_; }

  // The gallery's columns for `width`: 3 from 720 on, else 2.
  Q_INVOKABLE static int columnsFor(qreal width) { return width >= 720 ? 3 : 2; }
  // A tile's height: 164, or in TV mode 90 at the text scale plus 70 (the
  // tiles grow with a large platform text scale).
  Q_INVOKABLE static qreal tileHeight(bool tv, qreal textScale) {
    return tv ? 90 * textScale + 70 : 164;
  }
  // A card's tap: applies the theme and offers an undo; nothing for the
  // current theme or an id that is not offered.
  Q_INVOKABLE void select(const QString& themeId);
  // The same for the card at `row` (nothing outside the list).
  Q_INVOKABLE void selectAt(int row);

  // The description under a card: a seasonal one starts with "Seasonal · "
  // in its season on `sessionDate` and with "Out of season · " outside it.
  static QString themeDescription(const AppLocalizations& l10n, VisualThemeId id,
                                  const DateTime& sessionDate);

 signals:
  void textsChanged();
  void countChanged();
  void selectedChanged();

 private:
  void reload();
  ThemeProperties* previewTheme(VisualThemeId id) const;

  state::ProviderContainer& container_;
  SnackBarHost* messenger_;
  bool showSeasonalHint_;
  std::vector<VisualThemeId> themes_;
  VisualThemeId selected_ = VisualThemeId::origin;
  DateTime sessionDate_;
  // Children of this model (so that views never take them over).
  mutable std::map<VisualThemeId, ThemeProperties*> previews_;
  std::vector<state::ProviderSubscription> subscriptions_;
};

}  // namespace ombrix
