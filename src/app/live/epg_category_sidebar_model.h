#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <QtQml/qqmlregistration.h>
#include <QAbstractListModel>
#include <QPointer>
#include <QQuickItem>

#include "core/live/live_display_mode.h"
#include "models/category_with_channels.h"

namespace ombrix {

// The entry ids of the TV guide's sidebar that are not categories.
inline constexpr const char* kEpgDisplayModeEntryId = "__live_display_mode__";

// The TV guide's category sidebar: the display-mode entry (position 0,
// outside the scrolled list), then Home, Favorites and the live categories
// (positions 1, 2, 3 + i). Rows of this model are the scrolled list's:
// Home, Favorites, the "Categories" heading (only with categories), then
// the categories; entries keep their id as identity.
//
// It owns the remote's moves between its entries, the scroll offset that
// shows the focused entry (fixed heights, no layout needed), the hand-offs
// to the content (`onEnterContent`) and the rail (`onMoveLeftToMenu`), and
// where focus goes back when it returns: the entry it left for the
// content, after a selection change the selected one, else Home. The
// entries' items register themselves (`registerNode`); focus moves that
// need a laid-out item run after the next frame of `scope`.
//
// Thread affinity: the UI thread.
class EpgCategorySidebarModel : public QAbstractListModel {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("Made by the TV guide")
  Q_PROPERTY(QString displayModeLabel READ displayModeLabel NOTIFY displayModeChanged)
  Q_PROPERTY(int displayMode READ displayModeIndex NOTIFY displayModeChanged)
  Q_PROPERTY(QString selectedId READ selectedIdText NOTIFY selectedIdChanged)
  Q_PROPERTY(QQuickItem* scope READ scope WRITE setScope NOTIFY scopeChanged)
  Q_PROPERTY(int count READ rowCountValue NOTIFY countChanged)

 public:
  enum class Kind { displayMode, home, favorites, heading, category };
  Q_ENUM(Kind)
  enum Role {
    EntryIdRole = Qt::UserRole + 1,
    LabelRole,
    KindRole,
    CountRole,
    SelectedRole,
    PositionRole,
    ItemHeightRole,
  };

  static constexpr double kEntryHeight = 49;
  static constexpr double kHeadingHeight = 38;
  static constexpr double kDisplayModeHeight = 36;
  static constexpr double kWidth = 220;

  struct Services {
    std::function<void(const std::string& id, bool enterCategory)> onSelect;
    std::function<void()> onEnterContent;
    std::function<void()> onCycleDisplayMode;
    // May be empty: the previous key is then not used.
    std::function<void()> onMoveLeftToMenu;
    // May be empty; called with the scope, and with null when it goes.
    std::function<void(QQuickItem*)> onRegisterEntry;
    // Whether the sidebar's route is the current one; empty: always.
    std::function<bool()> routeCurrent;
  };

  explicit EpgCategorySidebarModel(Services services, QObject* parent = nullptr);
  ~EpgCategorySidebarModel() override;

  // ---- Inputs from the guide ----
  void setCategories(const std::vector<CategoryWithChannels>& categories);
  void setSelectedId(const std::string& id);
  void setSelectedCount(std::optional<int64_t> count);
  void setActive(bool active);
  void setFocusRequest(int request);
  void setDisplayMode(LiveDisplayMode mode);

  const std::vector<std::string>& itemIds() const { return itemIds_; }
  std::optional<int> positionOf(const std::string& id) const;
  const std::optional<std::string>& lastFocusedId() const { return lastFocusedId_; }
  const std::optional<std::string>& returnId() const { return returnId_; }
  bool active() const { return active_; }
  QString displayModeLabel() const;
  int displayModeIndex() const { return static_cast<int>(displayMode_); }
  QString selectedIdText() const { return QString::fromStdString(selectedId_); }
  QQuickItem* scope() const { return scope_; }
  void setScope(QQuickItem* scope);
  int rowCountValue() const { return static_cast<int>(rows_.size()); }

  // The top of an entry in the list (positions from 1).
  static double entryTop(int position);
  // The offset that shows the entry at `position` from `offset`, in a
  // viewport of `viewport` px with `maxExtent` to scroll.
  static double scrollTargetFor(int position, double offset, double viewport, double maxExtent);
  // The position focus returns to (see the class comment).
  int restorePosition(const std::optional<std::string>& preferredId) const;

  // ---- From the view ----
  // The list's scroll state (its offset from the top, its viewport height
  // and how far it can scroll).
  Q_INVOKABLE void viewportChanged(double offset, double viewport, double maxExtent);
  Q_INVOKABLE void registerNode(const QString& id, QQuickItem* node);
  Q_INVOKABLE void unregisterNode(const QString& id, QQuickItem* node);
  // A key on the entry at `position`; true when used.
  Q_INVOKABLE bool keyPressed(int position, int qtKey, bool isRepeat);
  Q_INVOKABLE void tapped(int position);
  Q_INVOKABLE void entryFocused(int position);
  // The scope's focus changed (focus may have landed on the scope alone).
  Q_INVOKABLE void scopeFocusChanged();

  void focusItem(int position);
  void activate(int position);
  void restoreFocus(std::optional<std::string> preferredId = std::nullopt,
                    bool onlyWhenScopeFocused = false);
  // The offset the list was last asked to jump to.
  double requestedOffset() const { return offset_; }

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QHash<int, QByteArray> roleNames() const override;

 signals:
  void displayModeChanged();
  void selectedIdChanged();
  void scopeChanged();
  void countChanged();
  // The list should jump to `offset` now, without animation.
  void scrollRequested(double offset);

 private:
  struct Row {
    std::string id;
    QString label;
    Kind kind = Kind::category;
    std::optional<int64_t> count;
    int position = -1;
  };
  void syncNodes();
  void rebuildRows();
  QQuickItem* nodeFor(const std::string& id) const;
  bool scopeHoldsFocus() const;
  bool routeCurrent() const;
  void registerEntry();

  Services services_;
  std::vector<CategoryWithChannels> categories_;
  std::vector<std::string> itemIds_;
  std::map<std::string, int> positions_;
  std::vector<Row> rows_;
  std::map<std::string, QPointer<QQuickItem>> nodes_;
  std::optional<std::string> lastFocusedId_;
  std::optional<std::string> returnId_;
  std::string selectedId_ = "__live_home__";
  std::optional<int64_t> selectedCount_;
  bool active_ = false;
  int focusRequest_ = 0;
  LiveDisplayMode displayMode_ = LiveDisplayMode::epg;
  QPointer<QQuickItem> scope_;
  double offset_ = 0;
  double viewport_ = 0;
  double maxExtent_ = 0;
  bool viewportKnown_ = false;
};

}  // namespace ombrix
