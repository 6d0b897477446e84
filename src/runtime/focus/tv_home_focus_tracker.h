#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QPointer>
#include <QQuickItem>

namespace ombrix {

// The process-wide registry of the current page's rows and cards (home and
// catalogue pages): the card focused last, the first card of each row, the
// page's first row and row order, the hero slider, and the scroll views of
// the rows and the page. The shell uses it to jump to the start of a row,
// of the page or to the slider. Focus nodes are the focusable items; scroll
// controllers are Flickables (rows scroll horizontally, the page
// vertically). Entries are weak: a destroyed item reads as absent.
//
// Thread affinity: the UI thread. Never instantiated.
class TvHomeFocusTracker {
 public:
  // The row id reserved for the hero slider.
  static constexpr const char* kSliderRowId = "home_featured";
  static constexpr int kSectionScrollMs = 160;

  TvHomeFocusTracker() = delete;

  static void registerCard(QQuickItem* node, const std::string& rowId, int index);
  static void registerFirstCard(QQuickItem* node, const std::string& rowId);
  static void restoreFirstCard(QQuickItem* node, const std::string& rowId);
  static void registerSlider(QQuickItem* node);
  // `listener` runs after every registration of a slider, until stopped
  // with the id returned.
  static int listenToSlider(std::function<void()> listener);
  static void stopListeningToSlider(int id);
  static void markSliderFocused();
  static void registerRowScrollController(const std::string& rowId, QQuickItem* flickable);
  static void setPageRowOrder(const std::vector<std::string>& rowIds);
  static void unregister(QQuickItem* node);
  static void resetRows();
  static void reset();

  static bool shouldAutofocusRow(const std::string& rowId);
  static bool isFocusedRowFirst();

  // Each answers whether focus was moved or a move was started.
  static bool focusSlider(QQuickItem* withinScope = nullptr);
  static bool focusPageStart();
  static bool focusSectionStart();

  // The page's vertical scroll view; a page clears it on disposal only if
  // it still holds its own.
  static void setPageScrollController(QQuickItem* flickable);
  static QQuickItem* pageScrollController();
  static void clearPageScrollController(QQuickItem* flickable);

  // What is remembered (tests and the shell's focus moves).
  static std::optional<std::string> focusedRowId();
  static std::optional<int> focusedIndex();
  static QQuickItem* focusedNode();
  static std::optional<std::string> firstRowId();
  static QQuickItem* firstCard(const std::string& rowId);
  static QQuickItem* sliderNode();
};

// Whether a focus node is in a window and may take focus (visible and
// enabled).
bool focusNodeReady(const QQuickItem* node);

// The tracker for QML (`TvHomeFocusTracker.registerCard(card, "row", 0)`).
class TvHomeFocusTrackerBridge : public QObject {
  Q_OBJECT
  QML_NAMED_ELEMENT(TvHomeFocusTracker)
  QML_SINGLETON

 public:
  explicit TvHomeFocusTrackerBridge(QObject* parent = nullptr) : QObject(parent) {}

  Q_INVOKABLE void registerCard(QQuickItem* node, const QString& rowId, int index);
  Q_INVOKABLE void registerFirstCard(QQuickItem* node, const QString& rowId);
  Q_INVOKABLE void restoreFirstCard(QQuickItem* node, const QString& rowId);
  Q_INVOKABLE void registerSlider(QQuickItem* node);
  Q_INVOKABLE void markSliderFocused();
  Q_INVOKABLE void registerRowScrollController(const QString& rowId, QQuickItem* flickable);
  Q_INVOKABLE void setPageRowOrder(const QStringList& rowIds);
  Q_INVOKABLE void unregister(QQuickItem* node);
  Q_INVOKABLE void resetRows();
  Q_INVOKABLE void reset();
  Q_INVOKABLE bool shouldAutofocusRow(const QString& rowId) const;
  Q_INVOKABLE bool isFocusedRowFirst() const;
  Q_INVOKABLE bool focusSlider(QQuickItem* withinScope = nullptr);
  Q_INVOKABLE bool focusPageStart();
  Q_INVOKABLE bool focusSectionStart();
  Q_INVOKABLE void setPageScrollController(QQuickItem* flickable);
  Q_INVOKABLE void clearPageScrollController(QQuickItem* flickable);
};

}  // namespace ombrix
