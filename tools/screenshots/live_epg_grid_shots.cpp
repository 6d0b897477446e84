/*
 * Renders a programme guide grid at two window sizes from generated data, so the pictures come out
 * alike on each run. A container whose guide provider is overridden hands the grid model rows
 * built from each channel's number, and one fake clock serves both container and model. For each
 * size a new model gets the channels, the event loop is pumped so the rows can arrive, and only
 * then is the page shot. The container is disposed after the last model is gone.
 */
#include "live_epg_grid_shots.h"

#include <QColor>
#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QTemporaryDir>
#include <QUrl>

#include <QCoro/QCoroTask>

#include "app/live/live_epg_grid_model.h"
#include "base/async/clock.h"
#include "providers/epg_guide_cells.h"
#include "runtime/platform/platform_settings.h"
#include "runtime/state/container.h"

namespace ombrix {

namespace {

// The one instant everything is measured from: the rows start six hours before it and the fake
// clock stands on it, so which programme is on air never depends on the day of the run.
const DateTime kGuideShotNow = DateTime::local(2030, 5, 4, 20, 10);
const char* const kGuideShotTitles[] = {
    "Evening News",         "The Weather",  "Late Film: The Long Road",
    "Football Tonight",     "Quiz Hour",    "Wild Oceans",
    "Cooking with Friends", "World Report", "Jazz Session",
    "Comedy Night",         "Science Now",  "Travel Diaries"};

// A generated programme picture in one hue, as a file URL.
std::string guideShotArtwork(int hue) {
  // Static, so the directory and its pictures outlive the call: the URLs handed out are read
  // later, while the page is drawn. The file name carries the hue, so a hue asked for twice is
  // painted once.
  static QTemporaryDir dir;
  const QString path = dir.filePath(QString("art-%1.png").arg(hue));
  if (!QFile::exists(path)) {
    QImage image(480, 270, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, 480, 270);
    gradient.setColorAt(0, QColor::fromHsv(hue, 170, 210));
    // The modulo keeps the second hue inside the 0 to 359 that fromHsv takes: hue 330 gives 20.
    gradient.setColorAt(1, QColor::fromHsv((hue + 50) % 360, 200, 80));
    painter.fillRect(image.rect(), gradient);
    painter.setPen(QColor(255, 255, 255, 70));
    for (int r = 40; r < 480; r += 60) painter.drawEllipse(QPoint(340, 90), r, r);
    // The painter has to let go of the image before it is saved.
    painter.end();
    image.save(path);
  }
  return QUrl::fromLocalFile(path).toString().toStdString();
}

// Programmes of 20 to 95 minutes, different on every channel; every third
// one has a picture (shown on slots wide enough for it).
std::vector<EpgProgram> guideShotRow(int channel) {
  std::vector<EpgProgram> out;
  DateTime at = kGuideShotNow.add(std::chrono::hours(-6)).toUtc();
  for (int i = 0; i < 24; ++i) {
    // The length depends on (channel + i) % 6, so six programmes in a row use 20, 35, 50, 65, 80
    // and 95 minutes once each, 345 in all. The 24 programmes are four such rounds, 23 hours: from
    // 14:10 to 13:10 the next day.
    const int minutes = 20 + ((channel * 7 + i * 13) % 6) * 15;
    EpgProgram p;
    p.id = "p" + std::to_string(channel) + "-" + std::to_string(i);
    p.tvgId = "g" + std::to_string(channel);
    p.title = kGuideShotTitles[(channel + i) % 12];
    p.startTime = at;
    p.endTime = at.add(std::chrono::minutes(minutes));
    p.sourceId = "src";
    p.createdAt = p.startTime;
    if ((channel + i) % 3 == 0) p.iconUrl = guideShotArtwork((channel * 47 + i * 29) % 360);
    out.push_back(p);
    // Each programme starts where the last one ended, so a row has neither gaps nor overlaps.
    at = p.endTime;
  }
  return out;
}

// Answers a guide request with the whole row of each channel asked for, whatever time span the
// window names. The row number is read back out of the guide id, "g7" giving 7, so ids must be one
// letter followed by digits; std::stoi throws on anything else.
QCoro::Task<EpgGuideProgramsRef> guideShotWindow(EpgGuideWindow window) {
  auto out = std::make_shared<EpgGuidePrograms>();
  for (const EpgGuideChannel& c : window.channels.pairs()) {
    (*out)[LocalEpgRepository::batchKey(c.sourceId, c.tvgId)] =
        guideShotRow(std::stoi(c.tvgId.substr(1)));
  }
  co_return out;
}

// Gives queued work a bounded chance to run: at most 50 passes of about 5 ms, each ending sooner
// when nothing is pending. No condition is checked.
void settleGuideShot() {
  for (int i = 0; i < 50; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

}  // namespace

bool shootGuideGrid(const ShootFile& shoot) {
  FakeClock clock(kGuideShotNow);
  state::ProviderContainer container(
      {epgGuideProgramsProvider.overrideWith(
          state::FutureProvider<EpgGuideProgramsRef>::family<EpgGuideWindow>(
              [](state::Ref&, EpgGuideWindow w) { return guideShotWindow(std::move(w)); }))},
      clock);
  // Set on the shared settings instance, so it also holds after this function returns.
  PlatformSettings::instance().setUse24HourFormat(true);
  std::vector<Channel> channels;
  for (int i = 0; i < 12; ++i) {
    Channel c{.id = "c" + std::to_string(i),
              .sourceId = "src",
              .name = std::string(kGuideShotTitles[i]) + " " + std::to_string(i + 1)};
    c.tvgId = "g" + std::to_string(i);
    channels.push_back(std::move(c));
  }
  const QString file = QStringLiteral(OMBRIX_SOURCE_DIR "/tools/screenshots/LiveEpgGridShot.qml");
  bool ok = true;
  for (const auto& [width, height] : std::vector<std::pair<int, int>>{{1280, 800}, {500, 900}}) {
    // A new model for each size, so no scroll position or selection carries over from the wide
    // picture to the narrow one.
    LiveEpgGridModel grid({.container = &container,
                           .clock = &clock,
                           .tv = false,
                           .openChannel = [](const Channel&) {},
                           .channelActions = [](const Channel&) {}});
    grid.setChannels(channels);
    settleGuideShot();
    // The non-short-circuit &= takes the remaining pictures even after one has failed.
    ok &= shoot(file, {{"grid", QVariant::fromValue(&grid)}}, width, height,
                QString("guide-grid-%1x%2").arg(width).arg(height), nullptr);
  }
  QCoro::waitFor(container.dispose());
  return ok;
}

}  // namespace ombrix
