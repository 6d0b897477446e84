#pragma once

#include <memory>

#include <QtQml/qqmlregistration.h>
#include <QPointer>
#include <QQuickFramebufferObject>

#include "core/player/mpv_player.h"

namespace ombrix {

// The video view of a MpvPlayer made with a video output: libmpv draws
// each frame into this item's framebuffer through its OpenGL render API.
// The scene must use the OpenGL graphics API.
//
// Thread affinity: the item lives on the UI thread, its renderer on the
// scene graph's render thread. The renderer holds the engine core until it
// has freed its render context, so disposing the player while the item still
// shows is safe.
class MpvVideoItem : public QQuickFramebufferObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QObject* player READ player WRITE setPlayer NOTIFY playerChanged)

 public:
  explicit MpvVideoItem(QQuickItem* parent = nullptr);

  QObject* player() const;
  void setPlayer(QObject* player);
  MpvPlayer* mediaKitPlayer() const { return player_; }

  Renderer* createRenderer() const override;

  // Frames drawn so far (the render thread counts them, read anywhere). The
  // counter is shared with the renderer, which may outlive the item.
  int framesRendered() const { return frames_->loadRelaxed(); }
  std::shared_ptr<QAtomicInt> frameCounter() const { return frames_; }

 signals:
  void playerChanged();

 private:
  QPointer<MpvPlayer> player_;
  std::shared_ptr<QAtomicInt> frames_ = std::make_shared<QAtomicInt>(0);
};

}  // namespace ombrix
