#pragma once

#include <array>
#include <optional>

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QPointer>
#include <QQuickItem>

#include "app/kit/shell_content_focus.h"
#include "models/app_menu_item.h"

namespace ombrix {

class MainShellModel;

// Where the remembered focus of a page is.
enum class TvHomeFocus { homeSlider, sectionStart, sectionItem };
// The first answer of the back key on the Home tab.
enum class TvHomeBackAction { focusSectionStart, focusHomeSlider, confirmExit };

// The remembered position's place: no index or index 0 of the page's first
// row → the slider; index 0 of another row → a row start; else a card.
TvHomeFocus tvHomeFocusOf(std::optional<int> focusedIndex, bool focusedRowFirst);
TvHomeBackAction tvHomeBackActionOf(TvHomeFocus focus);

// The main shell's focus moves in TV mode: between the side rail and the
// active tab's content, back to the card the user left, into a tab's
// content once it registers its entry point, and the back key's ladder
// (card → its row's start → the page's start → Home → "Quit Ombrix
// Player?"). It works on the rail's entries (`setNavigationNode`), the
// rail's scope and the content's scope, and reads the page's rows from
// `TvHomeFocusTracker`.
//
//   TvShellFocus { id: tvFocus; model: shell.model; rail: sideRail; content: content }
//   BackStep { level: BackStep.Page; active: shell.model.tv; onTriggered: tvFocus.handleBack() }
//
// A rail entry that goes from the menu while it has focus hands it to the
// entry below it (above it for the last one).
//
// Outside TV mode nothing here moves focus except an entry registration
// for a pending move, and no move is ever left pending.
//
// Thread affinity: the UI thread.
class TvShellFocus : public QObject, public ShellContentFocus {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(ombrix::MainShellModel* model READ model WRITE setModel NOTIFY modelChanged)
  Q_PROPERTY(QQuickItem* rail READ rail WRITE setRail NOTIFY railChanged)
  Q_PROPERTY(QQuickItem* content READ content WRITE setContent NOTIFY contentChanged)
  // False while another page or a dialog covers the shell.
  Q_PROPERTY(bool routeCurrent READ routeCurrent WRITE setRouteCurrent NOTIFY routeCurrentChanged)

 public:
  explicit TvShellFocus(QObject* parent = nullptr);
  ~TvShellFocus() override;

  MainShellModel* model() const { return model_; }
  void setModel(MainShellModel* model);
  QQuickItem* rail() const { return rail_; }
  void setRail(QQuickItem* rail);
  QQuickItem* content() const { return content_; }
  void setContent(QQuickItem* content);
  bool routeCurrent() const override { return routeCurrent_; }
  void setRouteCurrent(bool current);

  // The rail entry of a menu item ("home", "movies", …).
  Q_INVOKABLE void setNavigationNode(const QString& item, QQuickItem* node);
  // The rail is expanded or one of its entries has focus.
  Q_INVOKABLE bool isMenuFocused() const;
  TvHomeFocus tvHomeFocus() const;
  // The content's move left past its start: remember where focus was and
  // focus the active tab's rail entry.
  Q_INVOKABLE void moveLeftToMenu() override;
  // The previous-direction key (Left, Right in right-to-left) that no item
  // of the content used: focus moves to the nearest item that way in the
  // content, else to the rail (`moveLeftToMenu`). Always used up.
  Q_INVOKABLE bool moveTowardsMenu();
  // The rail's move right: the remembered content focus, else the tab's
  // entry point, else (Live) a pending move, else the slider (Home), else
  // the page's start, else one step in the next direction.
  Q_INVOKABLE void moveRightToContent();
  // A tab's content entry point (null forgets it); takes focus for a
  // pending move.
  Q_INVOKABLE void registerContentEntry(const QString& item, QQuickItem* node) override;
  // Whether a move left pending for `item` may now run (consumed either way).
  bool consumePendingContentFocus(AppMenuItem item);
  // The back key (TV): one step of the ladder.
  Q_INVOKABLE void handleBack();

  // For tests.
  std::optional<AppMenuItem> pendingContentFocusTab() const { return pendingTab_; }

 signals:
  void modelChanged();
  void railChanged();
  void contentChanged();
  void routeCurrentChanged();

 private:
  void tabChosen(const QString& item);
  void liveRestarted();
  void selectionCorrecting();
  void selectionCorrected();
  void destinationsRemoving(int first, int last);
  bool tv() const;
  AppMenuItem active() const;
  QQuickItem* node(AppMenuItem item) const;
  static bool usable(const QQuickItem* item);
  void focusNode(QQuickItem* item);
  void clearPending();

  QPointer<MainShellModel> model_;
  QPointer<QQuickItem> rail_;
  QPointer<QQuickItem> content_;
  bool routeCurrent_ = true;
  std::array<QPointer<QQuickItem>, 7> navigationNodes_;
  std::array<QPointer<QQuickItem>, 4> rememberedContentFocus_;
  std::array<QPointer<QQuickItem>, 4> contentEntries_;
  std::optional<AppMenuItem> pendingTab_;
  QPointer<QQuickItem> pendingNode_;
  // A node was recorded with the pending move (it may be gone since).
  bool pendingNodeSet_ = false;
  int liveGeneration_ = 0;
  QMetaObject::Connection tabConnection_;
  QMetaObject::Connection liveConnection_;
  QMetaObject::Connection correctingConnection_;
  QMetaObject::Connection correctedConnection_;
  QMetaObject::Connection removingConnection_;
  // Focus was in the content or on the selected entry when a hidden tab
  // was corrected: the new tab's rail entry takes it.
  bool correctionFocusNoted_ = false;
};

}  // namespace ombrix
