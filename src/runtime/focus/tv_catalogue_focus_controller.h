#pragma once

#include <initializer_list>

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QPointer>
#include <QQuickItem>

namespace ombrix {

// The focus targets of a catalogue tab's filter header: the genre filter,
// the streaming-platform filter and the clear-filter chip, and the genre
// and platform chips focused last; and the browse grid's resume rail (a
// focus scope) with the item focused last inside it. The views hand over
// their items (`genreFilterNode: genreButton`); the chips report focus with
// `rememberGenre(chip)` / `rememberPlatform(chip)`, the rail with
// `rememberResume(item)`. Each focus request tries its list in order and
// focuses the first item that is in a window, visible and enabled; it
// answers whether one took focus.
//
// Thread affinity: the UI thread. Lives with its catalogue tab.
class TvCatalogueFocusController : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QQuickItem* genreFilterNode MEMBER genreFilterNode_ NOTIFY nodesChanged)
  Q_PROPERTY(QQuickItem* platformFilterNode MEMBER platformFilterNode_ NOTIFY nodesChanged)
  Q_PROPERTY(QQuickItem* clearFilterNode MEMBER clearFilterNode_ NOTIFY nodesChanged)
  Q_PROPERTY(QQuickItem* resumeRailNode MEMBER resumeRailNode_ NOTIFY nodesChanged)

 public:
  explicit TvCatalogueFocusController(QObject* parent = nullptr) : QObject(parent) {}

  QQuickItem* genreFilterNode() const { return genreFilterNode_; }
  QQuickItem* platformFilterNode() const { return platformFilterNode_; }
  QQuickItem* clearFilterNode() const { return clearFilterNode_; }
  QQuickItem* resumeRailNode() const { return resumeRailNode_; }
  void setResumeRailNode(QQuickItem* rail) {
    resumeRailNode_ = rail;
    emit nodesChanged();
  }
  void setNodes(QQuickItem* genre, QQuickItem* platform, QQuickItem* clear);

  Q_INVOKABLE void rememberGenre(QQuickItem* node) { rememberedGenre_ = node; }
  Q_INVOKABLE void rememberPlatform(QQuickItem* node) { rememberedPlatform_ = node; }
  Q_INVOKABLE void rememberResume(QQuickItem* node) { rememberedResume_ = node; }
  // The remembered genre chip, then the genre filter.
  Q_INVOKABLE bool focusGenre();
  // The remembered platform chip, then the platform filter.
  Q_INVOKABLE bool focusPlatform();
  Q_INVOKABLE bool focusClearFilter();
  // The platform targets, then the genre targets.
  Q_INVOKABLE bool focusAboveClearFilter();
  // The genre targets, then the platform targets.
  Q_INVOKABLE bool restoreAfterFilterRemoval();
  // The item focused last inside the resume rail, else the rail's first
  // focusable item (none while the rail itself cannot take focus); false
  // when neither took focus (the caller then focuses its header).
  Q_INVOKABLE bool focusResumeRail();

 signals:
  void nodesChanged();

 private:
  static bool requestFirst(std::initializer_list<QQuickItem*> nodes);

  QPointer<QQuickItem> genreFilterNode_;
  QPointer<QQuickItem> platformFilterNode_;
  QPointer<QQuickItem> clearFilterNode_;
  QPointer<QQuickItem> rememberedGenre_;
  QPointer<QQuickItem> rememberedPlatform_;
  QPointer<QQuickItem> resumeRailNode_;
  QPointer<QQuickItem> rememberedResume_;
};

}  // namespace ombrix
