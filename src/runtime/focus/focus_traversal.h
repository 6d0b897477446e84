#pragma once

#include <vector>

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QRectF>

#include "runtime/focus/directional_navigation.h"
#include "runtime/focus/focus_utilities.h"

class QQuickWindow;

namespace ombrix {

// What a focus scope does when an arrow key finds nothing more inside it,
// set on a FocusScope (or a popup's content) as an attached property:
//
//   FocusScope { FocusTraversal.edge: FocusTraversal.Wrap }
//
// Leave (the default) goes on searching in the enclosing scope; Stop keeps
// focus where it is (the key is consumed); Wrap goes round to the other end
// of the scope and also keeps Tab and Shift+Tab inside it. A popup's content
// stops unless told otherwise, so arrows never leave an open dialog.
class FocusTraversal : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("Attached to focus scopes")
  QML_ATTACHED(ombrix::FocusTraversal)
  Q_PROPERTY(Edge edge READ edge WRITE setEdge NOTIFY edgeChanged)

 public:
  enum Edge { Leave, Stop, Wrap };
  Q_ENUM(Edge)

  explicit FocusTraversal(QObject* parent = nullptr) : QObject(parent) {}
  static FocusTraversal* qmlAttachedProperties(QObject* object);

  Edge edge() const { return edge_; }
  void setEdge(Edge edge);
  // The edge behaviour of `scope`: its attached value, else Stop for a
  // popup's content and Leave for anything else.
  static Edge edgeOf(const QQuickItem* scope);

 signals:
  void edgeChanged();

 private:
  Edge edge_ = Leave;
};

// The keyboard focus moves of a window, over its item tree.
//
// Thread affinity: the UI thread.
namespace focus {

// Visible, enabled, in a window, of non-zero size, and reachable with Tab.
bool canTakeFocus(const QQuickItem* item);
// The nearest focus scope above `item` (not `item` itself); the window's
// content item at the top.
QQuickItem* enclosingScope(const QQuickItem* item);
// The content items of the popups (dialogs, menus) around `item`, innermost
// first. A popup keeps every key that reaches it, so a root key handler
// watches these too.
std::vector<QQuickItem*> enclosingPopups(const QQuickItem* item);
bool isPopupContent(const QObject* object);
// Whether `ancestor` is `item` or one of its ancestors.
bool contains(const QQuickItem* ancestor, const QQuickItem* item);
// `item`'s rectangle in scene coordinates, without its own scale (a
// focused card drawn larger is found where it sits).
QRectF sceneRect(const QQuickItem* item);

// Every item under `root` that can take focus (hidden, disabled and
// transparent subtrees skipped), but `exclude`, with its scene rectangle.
// A focusable item is a leaf: what it holds is not searched (a card's
// content is never walked; focusable parts of a control sit beside it).
struct Focusables {
  std::vector<QQuickItem*> items;
  std::vector<QRectF> rects;
};
void collectFocusables(QQuickItem* root, const QQuickItem* exclude, Focusables& out);

// Moves keyboard focus to `target` as a keyboard move does (focus shows),
// and scrolls it into view.
void focusItem(QQuickItem* target, Qt::FocusReason reason = Qt::TabFocusReason);

// Moves focus from the window's focused item to the nearest item in
// `direction` (focusable items are leaves: a card's content is never
// searched), scope by scope outwards as each scope's edge behaviour allows. With nothing focused,
// focuses the first item in reading order. True when the key is used (focus moved, or a scope
// stopped it).
bool moveFocus(QQuickWindow* window, TraversalDirection direction);
// The same from `from`, searching only `scope` and what its edge allows.
bool moveFocusFrom(QQuickItem* from, TraversalDirection direction);
// The TV guard of arrow-key moves: true when the scope around `focused`
// (itself when it is a scope) remembers a focused item that is not laid
// out yet; the move is then dropped and the key used up.
bool tvMoveWaitsForLayout(const QQuickItem* focused);
// Focuses the first focusable item under `root` in reading order; false
// when there is none.
bool focusFirstIn(QQuickItem* root);

}  // namespace focus

// Installs arrow-key focus moves and Tab containment for its window: an
// arrow key (without Shift, Ctrl, Alt or Meta, repeats included) that no
// item handled (in a page or in an open popup) moves focus by
// `focus::moveFocus` (in TV mode not while the focused item waits for its
// layout, `focus::tvMoveWaitsForLayout`); Tab and Shift+Tab stay
// inside a scope whose edge is Wrap; a focus change made with the keyboard
// scrolls the newly focused item into view. Place one anywhere in a window:
//
//   DirectionalFocusTraversal {}
class DirectionalFocusTraversal : public QQuickItem {
  Q_OBJECT
  QML_ELEMENT

 public:
  explicit DirectionalFocusTraversal(QQuickItem* parent = nullptr);
  ~DirectionalFocusTraversal() override;

 protected:
  void itemChange(ItemChange change, const ItemChangeData& data) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void attach(QQuickWindow* window);
  void detach();
  bool containTab(QKeyEvent* event);

  QPointer<QQuickWindow> window_;
  QPointer<QQuickItem> content_;
  PopupKeyWatch popups_{this};
  bool lastInputWasKey_ = false;
  QMetaObject::Connection focusConnection_;
};

}  // namespace ombrix
