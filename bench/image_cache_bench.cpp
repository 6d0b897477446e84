// The image cache of the views, with 500×750 JPEG posters as the stand-in
// backend serves them:
// - BM_PosterDecodeFromDisk: a poster file decoded at width 300 (what a card
//   150 logical pixels wide asks for at ratio 2); target under 5 ms median
//   (counter "median_ms").
// - BM_MemoryHit: a view's request answered from the memory cache through
//   the image provider, up to the texture the view takes; target under
//   50 µs median ("median_us").
// - BM_FiveThousandPosters: 5,000 distinct posters from the disk cache
//   through the loader; the memory cache never holds more than 100 MiB
//   ("peak_mib", "images" held at the end).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <vector>

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQuickTextureFactory>

#include "backend/routes.h"
#include "bench_support.h"
#include "runtime/images/decoded_image_cache.h"
#include "runtime/images/image_cache_manager.h"
#include "runtime/images/image_decode.h"
#include "runtime/images/network_image_provider.h"
#include "runtime/platform/atomic_file.h"

namespace {

using namespace ombrix;

constexpr int kPosterFiles = 64;

std::string posterUrl(int i) {
  return "https://images.invalid/poster/" + std::to_string(i) + ".jpg";
}

// A disk cache holding `count` posters under distinct addresses (the
// pictures themselves repeat every kPosterFiles).
struct PosterCache {
  std::filesystem::path dir = bench::freshDir("ombrix-image-cache-bench");
  ImageCacheManager cache{ImageCacheOptions{dir / "ombrixImageCache", nullptr}};
  explicit PosterCache(int count) {
    std::vector<std::string> pictures;
    pictures.reserve(kPosterFiles);
    for (int i = 0; i < kPosterFiles; ++i) {
      pictures.push_back(standin::generatedArtworkJpeg("poster:" + std::to_string(i), 500, 750));
    }
    for (int i = 0; i < count; ++i) {
      writeFileAtomically(cache.fileFor(posterUrl(i)), pictures[i % kPosterFiles], 0600,
                          FileDurability::replaced);
    }
  }
  ~PosterCache() {
    std::error_code error;
    std::filesystem::remove_all(dir, error);
  }
};

double median(std::vector<double> samples) {
  if (samples.empty()) return 0;
  std::sort(samples.begin(), samples.end());
  return samples[samples.size() / 2];
}

void BM_PosterDecodeFromDisk(benchmark::State& state) {
  PosterCache posters(kPosterFiles);
  std::vector<double> samples;
  int i = 0;
  for (auto _ : state) {
    const std::filesystem::path file = posters.cache.fileFor(posterUrl(i++ % kPosterFiles));
    QElapsedTimer clock;
    clock.start();
    QImage image = decodeImageFile(file, QSize(300, 0));
    samples.push_back(double(clock.nsecsElapsed()) / 1e6);
    if (image.width() != 300) state.SkipWithError("not decoded at width 300");
    benchmark::DoNotOptimize(image);
  }
  state.counters["median_ms"] = median(samples);
}
BENCHMARK(BM_PosterDecodeFromDisk)->Unit(benchmark::kMillisecond);

void BM_MemoryHit(benchmark::State& state) {
  PosterCache posters(1);
  DecodedImageCache memory;
  NetworkImageLoader loader({&posters.cache, &memory, 6});
  NetworkImageProvider provider(loader);
  memory.insert(NetworkImageLoader::memoryKey(posterUrl(0), QSize(300, 0)),
                decodeImageFile(posters.cache.fileFor(posterUrl(0)), QSize(300, 0)));
  const QString id = networkImageSource(QString::fromStdString(posterUrl(0))).path().mid(1);
  std::vector<double> samples;
  for (auto _ : state) {
    QElapsedTimer clock;
    clock.start();
    std::unique_ptr<QQuickImageResponse> response(provider.requestImageResponse(id, QSize(300, 0)));
    std::unique_ptr<QQuickTextureFactory> texture(response->textureFactory());
    samples.push_back(double(clock.nsecsElapsed()) / 1e3);
    if (!texture) state.SkipWithError("no memory hit");
    benchmark::DoNotOptimize(texture);
  }
  state.counters["median_us"] = median(samples);
}
BENCHMARK(BM_MemoryHit)->Unit(benchmark::kMicrosecond);

void BM_FiveThousandPosters(benchmark::State& state) {
  constexpr int kPosters = 5000;
  PosterCache posters(kPosters);
  for (auto _ : state) {
    DecodedImageCache memory;
    NetworkImageLoader loader({&posters.cache, &memory, 6});
    int64_t peak = 0;
    int delivered = 0;
    int failed = 0;
    // A scrolling wall: a screenful of requests at a time.
    for (int first = 0; first < kPosters; first += 50) {
      const int wanted = delivered + failed + 50;
      for (int i = first; i < first + 50; ++i) {
        loader.request(posterUrl(i), QSize(300, 0),
                       std::make_shared<ImageDelivery>([&](const QImage& image, const QString&) {
                         ++(image.isNull() ? failed : delivered);
                         peak = std::max(peak, memory.bytes());
                       }));
      }
      while (delivered + failed < wanted) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    if (failed > 0) state.SkipWithError("a poster failed to load");
    state.counters["peak_mib"] = double(peak) / (1024.0 * 1024.0);
    state.counters["images"] = double(memory.count());
    state.counters["delivered"] = delivered;
  }
}
BENCHMARK(BM_FiveThousandPosters)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
