// Drawing the picker's 61 preset pictures at 48 px from a warm disk cache:
// the 56 generated avatars are read from their cached files, the five own
// avatars from the application's resources, and every one is drawn. The
// target is under 100 ms for the whole grid; the baseline beside it draws
// one picture.
#include <benchmark/benchmark.h>

#include <fstream>
#include <sstream>

#include <QFile>
#include <QGuiApplication>

#include "backend/routes.h"
#include "core/profiles/avatar_bytes.h"
#include "core/profiles/avatar_values.h"
#include "runtime/images/image_cache_manager.h"
#include "runtime/platform/atomic_file.h"
#include "support/test_support.h"

namespace {

using namespace ombrix;

std::string readAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// A cache folder holding every generated preset, as after a first visit.
struct WarmCache {
  test::TempDir dir;
  ImageCacheManager cache{ImageCacheOptions{dir / "ombrixImageCache", nullptr}};
  WarmCache() {
    for (const std::string& value : avatarPresets()) {
      if (const auto dice = parseDiceBear(value)) {
        writeFileAtomically(cache.fileFor(diceBearUrl(dice->style, dice->seed)),
                            standin::generatedAvatarSvg(dice->style, dice->seed));
      }
    }
  }
};

QImage drawPreset(ImageCacheManager& cache, const std::string& value) {
  std::string bytes;
  if (const auto dice = parseDiceBear(value)) {
    bytes = readAll(cache.fileFor(diceBearUrl(dice->style, dice->seed)));
  } else if (const auto asset = ombrixAvatarAsset(value)) {
    QFile file(QStringLiteral(":/ombrix/") + QString::fromStdString(*asset).mid(7));
    file.open(QIODevice::ReadOnly);
    bytes = file.readAll().toStdString();
  }
  return renderSvgAvatar(bytes, QSize(48, 48));
}

void BM_AvatarGridFromWarmCache(benchmark::State& state) {
  WarmCache warm;
  for (auto _ : state) {
    for (const std::string& value : avatarPresets()) {
      QImage image = drawPreset(warm.cache, value);
      if (image.isNull()) state.SkipWithError("a preset could not be drawn");
      benchmark::DoNotOptimize(image);
    }
  }
  state.counters["pictures"] = static_cast<double>(avatarPresets().size());
}
BENCHMARK(BM_AvatarGridFromWarmCache)->Unit(benchmark::kMillisecond);

void BM_OneAvatarFromWarmCache(benchmark::State& state) {
  WarmCache warm;
  for (auto _ : state) {
    QImage image = drawPreset(warm.cache, avatarPresets().front());
    benchmark::DoNotOptimize(image);
  }
}
BENCHMARK(BM_OneAvatarFromWarmCache)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
