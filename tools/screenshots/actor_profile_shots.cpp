/*
 * Renders the person page from an invented profile whose pictures are painted into a temporary
 * folder. Provider overrides supply the profile and the source and favourites data, and a fixed
 * clock sets the time. One container serves two passes, desktop then TV, and each pass builds its
 * own model, lets it load and shoots it at that layout's sizes.
 */
#include "actor_profile_shots.h"

#include <QColor>
#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QTemporaryDir>
#include <QUrl>

#include "app/details/actor_profile_screen_model.h"
#include "base/async/clock.h"
#include "providers/actor_cells.h"
#include "providers/favorites_cells.h"
#include "providers/source_status_cells.h"
#include "runtime/platform/platform_utils.h"

namespace ombrix {

namespace {

// A generated picture at `path` of `size` in one hue, as a file URL.
std::string actorShotPicture(const QString& path, QSize size, int hue) {
  QImage image(size, QImage::Format_RGB32);
  QPainter painter(&image);
  QLinearGradient gradient(0, 0, size.width(), size.height());
  gradient.setColorAt(0, QColor::fromHsv(hue, 150, 210));
  // The second hue wraps round the colour circle: 340 gives 30.
  gradient.setColorAt(1, QColor::fromHsv((hue + 50) % 360, 190, 60));
  painter.fillRect(image.rect(), gradient);
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(255, 255, 255, 50));
  painter.drawEllipse(QPoint(size.width() / 2, size.height() / 3), size.width() / 5,
                      size.width() / 5);
  // The painter must let go of the image before it is saved.
  painter.end();
  // QImage::save does not create folders, and the portraits go into subfolders of the temporary
  // one.
  QDir().mkpath(QFileInfo(path).absolutePath());
  image.save(path);
  return QUrl::fromLocalFile(path).toString().toStdString();
}

ActorProfile actorShotProfile(const QTemporaryDir& dir) {
  ActorProfile p;
  p.id = 287;
  p.name = "Ada Marlowe";
  // The page asks the large size of the picture.
  actorShotPicture(dir.filePath("w185/ada.png"), {185, 278}, 210);
  // Same file name in a sibling folder: profileUrl below names the w185 file, so a page that swaps
  // the size folder finds this one.
  actorShotPicture(dir.filePath("w780/ada.png"), {780, 1170}, 210);
  p.profileUrl = QUrl::fromLocalFile(dir.filePath("w185/ada.png")).toString().toStdString();
  p.knownFor = "Acting";
  p.birthday = "1971-04-12";
  p.placeOfBirth = "Lyon, France";
  const char* films[] = {"Harbour Lights", "The Long Valley", "Northern Coast", "Glass Garden",
                         "Quiet Streets",  "Second Summer",   "Low Tide",       "The Lantern"};
  const char* series[] = {"Coast Road", "Night Shift", "The Orchard"};
  int hue = 0;
  int n = 0;
  // The counter runs on from films to series, and it rises while the id is built, so the later
  // lines see the new value. The first film is "movie0" with poster-1.png, year 1996 and rating
  // 6.6; the first series is "series8".
  auto add = [&](const char* name, const char* type) {
    Channel c{.id = std::string(type) + std::to_string(n++),
              .sourceId = "",
              .name = name,
              .streamUrl = "",
              .type = type,
              .createdAt = DateTime::local(2025, 1, 1)};
    c.tmdbPosterUrl.base =
        actorShotPicture(dir.filePath(QString("poster-%1.png").arg(n)), {400, 600}, hue);
    c.tmdbYear = 1995 + n;
    c.tmdbRating = 6.0 + (n % 4) * 0.6;
    hue = (hue + 37) % 360;
    p.filmography.push_back(std::move(c));
  };
  for (const char* f : films) add(f, "movie");
  for (const char* s : series) add(s, "series");
  return p;
}

}  // namespace

bool shootActorProfile(const ShootFile& shoot) {
  // The profile's URLs point into this folder, which is deleted with the object, so it has to
  // outlive every shot.
  QTemporaryDir dir;
  FakeClock& clock = shotClock(DateTime::local(2026, 3, 2, 20, 30));
  const ActorProfile profile = actorShotProfile(dir);
  std::vector<state::ProviderOverride> overrides;
  overrides.push_back(hasMultipleSourcesProvider.overrideWithValue(false));
  overrides.push_back(
      sourceNameMapProvider.overrideWithValue(std::map<std::string, std::string>{}));
  overrides.push_back(favoritesListOverride(FavoritesList{}));
  // Answers any parameters with the same profile, without a request.
  overrides.push_back(actorProfileProvider.overrideWith(
      state::FutureProvider<ActorProfile>::family<ActorProfileParams>(
          [profile](state::Ref&, ActorProfileParams) -> QCoro::Task<ActorProfile> {
            co_return profile;
          })));
  state::ProviderContainer container(std::move(overrides), clock);
  bool ok = true;
  for (const bool tv : {false, true}) {
    // Set before the model is built, so that model and page see the same layout.
    PlatformUtils::setTVOverride(tv);
    ActorProfileServices services;
    services.container = &container;
    services.clock = &clock;
    services.language = "en";
    ActorProfileScreenModel model(services, 287);
    model.start();
    // The profile arrives through a coroutine; these turns of the event loop let its result reach
    // the model before the first shot.
    for (int i = 0; i < 10; ++i) QCoreApplication::processEvents();
    const auto sizes = tv ? std::vector<std::pair<int, int>>{{1920, 1080}}
                          : std::vector<std::pair<int, int>>{{1280, 800}, {500, 900}};
    for (const auto& [width, height] : sizes) {
      // `&=` still calls shoot after an earlier failure, so one bad size does not hide the others.
      ok &= shoot(QStringLiteral(OMBRIX_SOURCE_DIR "/src/app/details/ActorProfileScreen.qml"),
                  {{"model", QVariant::fromValue(&model)}}, width, height,
                  QString("%1actor-profile-%2x%3").arg(tv ? "tv-" : "").arg(width).arg(height),
                  nullptr);
    }
    // Events left over from the shots run while the model still exists.
    QCoreApplication::processEvents();
  }
  // The override is process-wide and would otherwise carry over into whatever runs next.
  PlatformUtils::setTVOverride(std::nullopt);
  return ok;
}

}  // namespace ombrix
