/*
 * Serves network images to QML by carrying each request from Qt's reader thread to the loader's
 * thread and the result back. The provider decodes the id to an address and answers from memory if
 * it can; otherwise the loader groups equal requests into one job, which goes through the disk
 * cache, a download if needed, and a decode. Job state is touched only on the loader's thread and
 * so has no lock. Results cross back through ImageDelivery, whose mutex orders them against
 * cancellation, and the response then posts its finish.
 */
#include "runtime/images/network_image_provider.h"

#include <algorithm>

#include <QCoreApplication>
#include <QQmlEngine>
#include <QQuickTextureFactory>
#include <QThread>

#include "base/async/async.h"
#include "runtime/images/image_decode.h"

namespace ombrix {

namespace {

constexpr auto kProviderName = "network";

const QString& loadFailure() {
  static const QString text = QStringLiteral("Image could not be loaded");
  return text;
}

const QString& decodeFailure() {
  static const QString text = QStringLiteral("Image could not be decoded");
  return text;
}

}  // namespace

QUrl networkImageSource(const QString& address) {
  const QByteArray encoded =
      address.toUtf8().toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
  return QUrl(QStringLiteral("image://%1/").arg(QLatin1String(kProviderName)) +
              QString::fromLatin1(encoded));
}

std::optional<std::string> networkImageAddress(const QString& id) {
  if (id.isEmpty()) return std::nullopt;
  const QByteArray latin = id.toLatin1();
  // Only the unpadded URL-safe form that networkImageSource writes is accepted. Characters outside
  // Latin-1 have become '?' by now, which makes the strict decoding below fail.
  if (latin.contains('=') || latin.contains('+') || latin.contains('/')) return std::nullopt;
  auto decoded = QByteArray::fromBase64Encoding(
      latin, QByteArray::Base64UrlEncoding | QByteArray::AbortOnBase64DecodingErrors);
  if (!decoded || decoded.decoded.isEmpty()) return std::nullopt;
  return decoded.decoded.toStdString();
}

void ImageDelivery::cancel() {
  // Set before taking the lock, so the loader sees the cancellation even while a delivery holds
  // the mutex. Taking the lock then waits for that delivery to end, so a sink must not cancel its
  // own delivery: it would deadlock.
  cancelled_.store(true);
  std::lock_guard lock(mutex_);
  sink_ = nullptr;
}

void ImageDelivery::deliver(const QImage& image, const QString& error) {
  std::lock_guard lock(mutex_);
  if (!sink_) return;
  const Sink sink = std::move(sink_);
  // A moved-from std::function has no guaranteed state; the explicit null is what makes a second
  // delivery do nothing.
  sink_ = nullptr;
  sink(image, error);
}

NetworkImageLoader::NetworkImageLoader(Options options, QObject* parent)
    : QObject(parent), options_(options) {}

// Fails the deliveries still held by jobs, so their responses finish instead of waiting for good.
// Coroutines that resume later find alive_ expired and leave without touching the loader.
NetworkImageLoader::~NetworkImageLoader() {
  for (auto& [key, job] : jobs_) {
    for (const auto& delivery : job.deliveries) delivery->fail(loadFailure());
  }
}

NetworkImageLoader& NetworkImageLoader::shared() {
  static NetworkImageLoader* loader = [] {
    auto* made = new NetworkImageLoader(
        Options{&ImageCacheManager::instance(), &DecodedImageCache::shared(), 6});
    // The first caller may be on another thread, while queued requests must run on the
    // application's.
    if (QCoreApplication* app = QCoreApplication::instance()) made->moveToThread(app->thread());
    return made;
  }();
  return *loader;
}

// Sides not given count as 0, so -1×-1 and 0×0 share one entry. A request 300 wide with no height
// starts with "300x0 ".
QString NetworkImageLoader::memoryKey(const std::string& address, QSize requested) {
  return QString::number(std::max(requested.width(), 0)) + QLatin1Char('x') +
         QString::number(std::max(requested.height(), 0)) + QLatin1Char(' ') +
         QString::fromStdString(address);
}

void NetworkImageLoader::request(std::string address, QSize requested,
                                 std::shared_ptr<ImageDelivery> delivery) {
  std::weak_ptr<bool> alive = alive_;
  QMetaObject::invokeMethod(
      this,
      [this, alive, address = std::move(address), requested, delivery = std::move(delivery)] {
        if (!alive.expired()) enqueue(address, requested, delivery);
      },
      Qt::QueuedConnection);
}

void NetworkImageLoader::enqueue(const std::string& address, QSize requested,
                                 const std::shared_ptr<ImageDelivery>& delivery) {
  if (delivery->cancelled()) return;
  const QString key = memoryKey(address, requested);
  // Looked up again because an earlier job may have stored the image while this request sat in the
  // event queue.
  if (const std::optional<QImage> hit = options_.memory->find(key)) {
    delivery->succeed(*hit);
    return;
  }
  auto [found, fresh] = jobs_.try_emplace(key);
  found->second.deliveries.push_back(delivery);
  if (!fresh) {
    // Asked again while it waits for a slot: it is the newest request now.
    if (auto waiting = std::find(waiting_.begin(), waiting_.end(), key);
        waiting != waiting_.end()) {
      waiting_.erase(waiting);
      waiting_.push_back(key);
    }
    return;
  }
  // Filled in before start, which reads the job as soon as it is called.
  found->second.address = address;
  found->second.requested = requested;
  detach(start(key), "network_image");
}

QCoro::Task<void> NetworkImageLoader::start(QString key) {
  std::weak_ptr<bool> alive = alive_;
  std::string address = jobs_.at(key).address;
  auto looking = options_.cache->cachedFile(std::move(address));
  const std::optional<std::filesystem::path> file = co_await looking;
  // The loader may be destroyed during any wait. The weak pointer lives in the coroutine's own
  // frame, so it can be tested before a member is used.
  if (alive.expired()) co_return;
  // A file on disk takes no download slot, so it is decoded even when all slots are busy.
  if (file) {
    auto decoding = decode(key, *file);
    co_await decoding;
    co_return;
  }
  waiting_.push_back(key);
  pump();
}

// Fills free slots from the back of the list. Must be called whenever a key is added or a slot is
// freed, or waiting jobs stall. Abandoned keys are skipped without using a slot.
void NetworkImageLoader::pump() {
  while (active_ < options_.maxDownloads && !waiting_.empty()) {
    const QString key = waiting_.back();
    waiting_.pop_back();
    if (abandoned(key)) continue;
    // Counted before the download starts, because the coroutine lowers the count itself when it is
    // done.
    ++active_;
    detach(download(key), "network_image");
  }
}

// Not a plain query: it erases the job when all its deliveries are cancelled, so references into
// that job are invalid after a true result. An unknown key counts as abandoned.
bool NetworkImageLoader::abandoned(const QString& key) {
  const auto found = jobs_.find(key);
  if (found == jobs_.end()) return true;
  const auto& deliveries = found->second.deliveries;
  if (std::any_of(deliveries.begin(), deliveries.end(),
                  [](const auto& delivery) { return !delivery->cancelled(); })) {
    return false;
  }
  jobs_.erase(found);
  return true;
}

QCoro::Task<void> NetworkImageLoader::download(QString key) {
  std::weak_ptr<bool> alive = alive_;
  std::string address = jobs_.at(key).address;
  std::optional<std::filesystem::path> file;
  try {
    auto getting = options_.cache->getSingleFile(std::move(address));
    file = co_await getting;
  } catch (const std::exception&) {
    // Failed, refused or too large: nothing was stored.
  }
  if (alive.expired()) co_return;
  // Reached after success and failure alike, so no slot is lost. Freeing it before the decode lets
  // the next transfer run meanwhile.
  --active_;
  pump();
  if (!file) {
    finish(key, {}, loadFailure());
    co_return;
  }
  auto decoding = decode(key, *file);
  co_await decoding;
}

QCoro::Task<void> NetworkImageLoader::decode(QString key, std::filesystem::path file) {
  std::weak_ptr<bool> alive = alive_;
  if (abandoned(key)) co_return;
  const Job& job = jobs_.at(key);
  const std::string address = job.address;
  // The task runs on another thread, so it holds copies of the path and size and never refers to
  // the job.
  auto reading = [file, requested = job.requested] { return decodeImageFile(file, requested); };
  QImage image;
  bool failed = false;
  try {
    image = co_await runInBackground(std::move(reading));
  } catch (const std::exception&) {
    failed = true;
  }
  if (alive.expired()) co_return;
  if (failed) {
    // Left on disk, the file would be found by the next request and fail again; removing it lets
    // that request download anew.
    options_.cache->remove(address);
    finish(key, {}, decodeFailure());
    co_return;
  }
  // Stored before the views are told, so a repeated request finds it once the job is gone.
  options_.memory->insert(key, image);
  finish(key, image, {});
}

void NetworkImageLoader::finish(const QString& key, const QImage& image, const QString& error) {
  const auto found = jobs_.find(key);
  if (found == jobs_.end()) return;
  // The job is taken out before anyone is notified, so a request that follows starts a new job
  // instead of joining a finished one.
  const std::vector<std::shared_ptr<ImageDelivery>> deliveries =
      std::move(found->second.deliveries);
  jobs_.erase(found);
  for (const auto& delivery : deliveries) {
    if (error.isEmpty()) {
      delivery->succeed(image);
    } else {
      delivery->fail(error);
    }
  }
}

// delivery_ is the last member declared, so the mutex, image and error its sink writes to already
// exist.
NetworkImageResponse::NetworkImageResponse()
    : delivery_(std::make_shared<ImageDelivery>(
          [this](const QImage& image, const QString& error) { complete(image, error); })) {}

// No delivery runs once this returns (it waits for one under way).
NetworkImageResponse::~NetworkImageResponse() { delivery_->cancel(); }

QQuickTextureFactory* NetworkImageResponse::textureFactory() const {
  std::lock_guard lock(mutex_);
  if (image_.isNull()) return nullptr;
  return QQuickTextureFactory::textureFactoryForImage(image_);
}

QString NetworkImageResponse::errorString() const {
  std::lock_guard lock(mutex_);
  return error_;
}

// A cancelled response must still emit finished(), since the reader waits for it before deleting
// the response. On the response's own thread it can be emitted directly.
void NetworkImageResponse::cancel() {
  delivery_->cancel();
  if (QThread::currentThread() == thread()) {
    finishNow();
  } else {
    finishLater();
  }
}

// Runs inside the delivery, which the destructor waits for: the response is
// alive while the finish is posted, and a finish still waiting when the
// reader deletes the response goes with it.
void NetworkImageResponse::complete(const QImage& image, const QString& error) {
  {
    std::lock_guard lock(mutex_);
    image_ = image;
    error_ = image.isNull() && error.isEmpty() ? loadFailure() : error;
  }
  finishLater();
}

void NetworkImageResponse::finishLater() {
  QMetaObject::invokeMethod(this, &NetworkImageResponse::finishNow, Qt::QueuedConnection);
}

void NetworkImageResponse::finishNow() {
  // A delivery may have posted a finish just before a cancel; the exchange lets only the first of
  // them emit.
  if (!finished_.exchange(true)) emit finished();
}

QQuickImageResponse* NetworkImageProvider::requestImageResponse(const QString& id,
                                                                const QSize& requestedSize) {
  auto* response = new NetworkImageResponse;
  const std::optional<std::string> address = networkImageAddress(id);
  if (!address) {
    // Failing or succeeding before the return is fine for the caller, as the delivery only posts
    // the finish.
    response->delivery()->fail(loadFailure());
    return response;
  }
  const QString key = NetworkImageLoader::memoryKey(*address, requestedSize);
  if (const std::optional<QImage> hit = loader_.memory().find(key)) {
    response->delivery()->succeed(*hit);
    return response;
  }
  loader_.request(*address, requestedSize, response->delivery());
  return response;
}

void installNetworkImages(QQmlEngine& engine) {
  if (engine.imageProvider(QLatin1String(kProviderName))) return;
  engine.addImageProvider(QLatin1String(kProviderName),
                          new NetworkImageProvider(NetworkImageLoader::shared()));
}

void installNetworkImages(QQmlEngine& engine, NetworkImageLoader& loader) {
  // The engine owns its providers, so this deletes the old one; the loader stays the caller's.
  engine.removeImageProvider(QLatin1String(kProviderName));
  engine.addImageProvider(QLatin1String(kProviderName), new NetworkImageProvider(loader));
}

}  // namespace ombrix
