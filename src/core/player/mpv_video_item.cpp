/*
 * Draws an engine's video into a Qt Quick item through libmpv's OpenGL render API. The item lives
 * on the UI thread and holds only a guarded pointer to the player; its renderer takes a shared
 * hold on the engine core in synchronize(), the step where both threads meet. render() then
 * creates the libmpv context on first use and draws into the item's framebuffer. New frames are
 * announced by libmpv's update callback, which queues an update() on the item and so leads back to
 * render().
 */
#include "core/player/mpv_video_item.h"

#include <mpv/client.h>
#include <mpv/render_gl.h>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QQuickWindow>

#include "core/player/mpv_player.h"

namespace ombrix {
namespace {

void* procAddress(void*, const char* name) {
  QOpenGLContext* context = QOpenGLContext::currentContext();
  return context ? reinterpret_cast<void*>(context->getProcAddress(name)) : nullptr;
}

class MpvRenderer final : public QQuickFramebufferObject::Renderer {
 public:
  explicit MpvRenderer(MpvVideoItem* item)
      : frames_(item->frameCounter()), target_(std::make_unique<QPointer<MpvVideoItem>>(item)) {}

  // The body runs before the members are destroyed, so target_ is still valid until freeing the
  // context has ended libmpv's use of it.
  ~MpvRenderer() override {
    if (context_) mpv_render_context_free(context_);  // before the core may go
    core_.reset();
  }

  void synchronize(QQuickFramebufferObject* item) override {
    auto* video = static_cast<MpvVideoItem*>(item);
    // Read while the UI thread waits: render() runs beside it, when the item
    // may already have left its window or gone.
    window_ = video->window();
    MpvPlayer* player = video->mediaKitPlayer();
    std::shared_ptr<MpvCore> core = player ? player->core() : nullptr;
    // An unchanged core keeps its context. Otherwise the old context is freed while core_ still
    // holds its engine, since the assignment below may drop the last reference and terminate it. A
    // disposed player gives null, which leaves render() with nothing to draw.
    if (core == core_) return;
    if (context_) mpv_render_context_free(context_);
    context_ = nullptr;
    core_ = std::move(core);
  }

  QOpenGLFramebufferObject* createFramebufferObject(const QSize& size) override {
    return new QOpenGLFramebufferObject(size, QOpenGLFramebufferObject::CombinedDepthStencil);
  }

  void render() override {
    if (!core_) return;
    if (!window_ || (!context_ && !createContext())) return;
    // libmpv issues raw OpenGL calls here, so they are bracketed for the scene graph, which must
    // not rely on its cached GL state across them.
    window_->beginExternalCommands();
    QOpenGLFramebufferObject* target = framebufferObject();
    mpv_opengl_fbo fbo{static_cast<int>(target->handle()), target->width(), target->height(), 0};
    int flipY = 0;
    mpv_render_param params[] = {{MPV_RENDER_PARAM_OPENGL_FBO, &fbo},
                                 {MPV_RENDER_PARAM_FLIP_Y, &flipY},
                                 {MPV_RENDER_PARAM_INVALID, nullptr}};
    mpv_render_context_render(context_, params);
    frames_->fetchAndAddRelaxed(1);
    window_->endExternalCommands();
  }

 private:
  // Runs from render() because procAddress needs the scene's OpenGL context to be current. On
  // failure core_ is emptied, so render() returns early until a later synchronize() takes up the
  // player's core again.
  bool createContext() {
    mpv_opengl_init_params gl{&procAddress, nullptr};
    const char* api = MPV_RENDER_API_TYPE_OPENGL;
    mpv_render_param params[] = {{MPV_RENDER_PARAM_API_TYPE, const_cast<char*>(api)},
                                 {MPV_RENDER_PARAM_OPENGL_INIT_PARAMS, &gl},
                                 {MPV_RENDER_PARAM_INVALID, nullptr}};
    if (mpv_render_context_create(&context_, core_->handle(), params) < 0) {
      context_ = nullptr;
      core_.reset();  // no picture from this engine (made without a video output)
      return false;
    }
    // libmpv calls this from its own threads: only ask the item for a frame.
    mpv_render_context_set_update_callback(
        context_,
        [](void* ctx) {
          if (QPointer<MpvVideoItem> item = *static_cast<QPointer<MpvVideoItem>*>(ctx))
            QMetaObject::invokeMethod(item, &QQuickItem::update, Qt::QueuedConnection);
        },
        target_.get());
    return true;
  }

  QQuickWindow* window_ = nullptr;
  std::shared_ptr<QAtomicInt> frames_;
  std::unique_ptr<QPointer<MpvVideoItem>> target_;  // what libmpv's callback asks to update
  std::shared_ptr<MpvCore> core_;
  mpv_render_context* context_ = nullptr;
};

}  // namespace

MpvVideoItem::MpvVideoItem(QQuickItem* parent) : QQuickFramebufferObject(parent) {}

QObject* MpvVideoItem::player() const { return player_.data(); }

void MpvVideoItem::setPlayer(QObject* player) {
  // An object of another type casts to null and so clears the view, just as passing null does.
  auto* typed = qobject_cast<MpvPlayer*>(player);
  if (typed == player_) return;
  player_ = typed;
  emit playerChanged();
  update();
}

QQuickFramebufferObject::Renderer* MpvVideoItem::createRenderer() const {
  return new MpvRenderer(const_cast<MpvVideoItem*>(this));
}

}  // namespace ombrix
