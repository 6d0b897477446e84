#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include <QCoro/QCoroTask>
#include <QImage>
#include <QObject>
#include <QQuickAsyncImageProvider>
#include <QQuickImageResponse>
#include <QSize>
#include <QString>
#include <QUrl>

#include "runtime/images/decoded_image_cache.h"
#include "runtime/images/image_cache_manager.h"

class QQmlEngine;

namespace ombrix {

// The QML image source of a network address, "image://network/" followed by
// the address in URL-safe base64 (so no character of it is re-encoded on the
// way); and back from the provider's id (none when it is not such an id).
QUrl networkImageSource(const QString& address);
std::optional<std::string> networkImageAddress(const QString& id);

// What one view's request receives, once: the image or a failure. Nothing
// is delivered after `cancel`.
//
// Thread-safe: delivered from the UI thread, cancelled from Qt's image
// reader thread.
class ImageDelivery {
 public:
  using Sink = std::function<void(const QImage& image, const QString& error)>;
  explicit ImageDelivery(Sink sink) : sink_(std::move(sink)) {}

  void succeed(const QImage& image) { deliver(image, {}); }
  void fail(const QString& error) { deliver({}, error); }
  void cancel();
  bool cancelled() const { return cancelled_.load(); }

 private:
  void deliver(const QImage& image, const QString& error);

  std::mutex mutex_;  // guards sink_
  Sink sink_;
  std::atomic<bool> cancelled_{false};
};

// Loads network images for the views: a memory hit is answered at once; a
// file in the disk cache is decoded at the requested size on the background
// pool; a miss waits for one of `maxDownloads` download slots, the newest
// request first, then is downloaded through the disk cache and decoded.
// Decoded images go into the memory cache. A failed, refused, oversized or
// undecodable download fails the request and leaves nothing stored (an
// undecodable file is removed from the disk cache). Requests for one image
// at one size share one download and one decode; a request whose views have
// all gone is dropped before its download starts.
//
// Thread affinity: lives on the UI thread; `request` may be called from any
// thread. The UI thread only orders the work: the transfer runs on the HTTP
// client's thread and the decoding on the background pool, so a slow or
// stalled image server never holds up a frame.
class NetworkImageLoader : public QObject {
  Q_OBJECT

 public:
  struct Options {
    ImageCacheManager* cache = nullptr;
    DecodedImageCache* memory = nullptr;
    int maxDownloads = 6;
  };
  explicit NetworkImageLoader(Options options, QObject* parent = nullptr);
  ~NetworkImageLoader() override;

  // The loader of the application's views (over ImageCacheManager::instance()
  // and DecodedImageCache::shared()); create it on the UI thread.
  static NetworkImageLoader& shared();

  // The key of an image at a requested size in the memory cache.
  static QString memoryKey(const std::string& address, QSize requested);

  // Any thread: the image of `address` at `requested` for `delivery`.
  void request(std::string address, QSize requested, std::shared_ptr<ImageDelivery> delivery);

  DecodedImageCache& memory() const { return *options_.memory; }
  // UI thread: downloads running now and waiting for a slot.
  int activeDownloads() const { return active_; }
  size_t waitingDownloads() const { return waiting_.size(); }

 private:
  struct Job {
    std::string address;
    QSize requested;
    std::vector<std::shared_ptr<ImageDelivery>> deliveries;
  };
  void enqueue(const std::string& address, QSize requested,
               const std::shared_ptr<ImageDelivery>& delivery);
  QCoro::Task<void> start(QString key);
  QCoro::Task<void> download(QString key);
  QCoro::Task<void> decode(QString key, std::filesystem::path file);
  void pump();
  // Whether every view of the job has gone (the job is then dropped).
  bool abandoned(const QString& key);
  void finish(const QString& key, const QImage& image, const QString& error);

  Options options_;
  std::unordered_map<QString, Job> jobs_;
  std::vector<QString> waiting_;  // keys waiting for a download slot, newest last
  int active_ = 0;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// One view's image: finished once with the image or an error text (which
// never names the address), or when the view cancels it.
//
// Thread affinity: made, cancelled and deleted (once finished) by Qt's image
// reader on its own thread, where finished() is always emitted. The reader
// connects to finished() only after requestImageResponse returns, and a
// finished() emitted from another thread before that is lost to it: the view
// would wait for ever and the response never be deleted. So a delivery (from
// the loader on the UI thread, or at once for a memory hit) only posts the
// finish to the reader's event loop.
class NetworkImageResponse : public QQuickImageResponse {
  Q_OBJECT

 public:
  NetworkImageResponse();
  ~NetworkImageResponse() override;

  const std::shared_ptr<ImageDelivery>& delivery() const { return delivery_; }
  QQuickTextureFactory* textureFactory() const override;
  QString errorString() const override;
  void cancel() override;

 private:
  void complete(const QImage& image, const QString& error);
  void finishLater();
  void finishNow();

  mutable std::mutex mutex_;  // guards image_ and error_
  QImage image_;
  QString error_;
  std::atomic<bool> finished_{false};
  std::shared_ptr<ImageDelivery> delivery_;
};

// The "network" image provider of the views, over a loader.
class NetworkImageProvider : public QQuickAsyncImageProvider {
 public:
  explicit NetworkImageProvider(NetworkImageLoader& loader) : loader_(loader) {}
  QQuickImageResponse* requestImageResponse(const QString& id, const QSize& requestedSize) override;

 private:
  NetworkImageLoader& loader_;
};

// Gives `engine` the "network" image provider over the shared loader unless
// it has one. UI thread.
void installNetworkImages(QQmlEngine& engine);
// The same over `loader` (which must outlive the engine), replacing the
// provider the engine has.
void installNetworkImages(QQmlEngine& engine, NetworkImageLoader& loader);

}  // namespace ombrix
