/*
 * Renders live channel tiles as rows and as compact cards, first alone and then with the quality
 * picker open. Four made-up channels cover the cases of the guide line: two with a programme on
 * air, one whose guide is loading and one without any guide. The tile models are built once for
 * each mode and shared by its pictures, while each pass gets its own picker. The picker is shown
 * by a detached coroutine, so it can stay open while the pictures are taken and is dismissed
 * afterwards.
 */
#include "live_tile_shots.h"

#include <QCoreApplication>

#include "app/kit/live_channel_tiles_model.h"
#include "app/kit/live_quality_picker.h"
#include "base/async/async.h"
#include "base/async/clock.h"
#include "runtime/platform/platform_utils.h"

namespace ombrix {

namespace {

// Only "c3" belongs to "src-b", the source reported as loading further down, so it alone shows a
// guide on its way. `copies` is the number of quality variants the tile is told of.
Channel shotChannel(const std::string& id, const std::string& name, std::string quality,
                    int64_t copies) {
  return Channel{.id = id,
                 .sourceId = id == "c3" ? "src-b" : "src-a",
                 .name = name,
                 .streamUrl = "http://panel.test/live/" + id + ".ts",
                 .type = "live",
                 .createdAt = DateTime::fromMillisecondsSinceEpoch(0, true),
                 .quality = std::move(quality),
                 .qualityVariantCount = copies};
}

// Returns a copy of the channel with a current programme; the one passed in is unchanged.
Channel airing(const Channel& c, const std::string& title, DateTime start, DateTime end) {
  EpgProgram p;
  p.id = c.id + "-now";
  p.title = title;
  p.startTime = start;
  p.endTime = end;
  ChannelEpg epg;
  epg.currentProgram = p;
  return c.copyWith({.epg = epg});
}

QualityVariant shotCopy(std::string id, std::string quality, std::string source,
                        std::string sourceName) {
  QualityVariant v;
  v.channelId = std::move(id);
  v.quality = std::move(quality);
  v.sourceId = std::move(source);
  v.sourceName = std::move(sourceName);
  v.name = "Coast News";
  return v;
}

}  // namespace

bool shootLiveTiles(const ShootFile& shoot) {
  FakeClock clock(DateTime::local(2026, 3, 2, 20, 30));
  // Together with the clock at 20:30 this puts the programme 25 minutes into its 55, a little
  // under half.
  const DateTime start = DateTime::local(2026, 3, 2, 20, 5);
  const DateTime end = DateTime::local(2026, 3, 2, 21, 0);
  const std::vector<Channel> channels = {
      airing(shotChannel("c1", "Coast News", "", 3), "Evening news", start, end),
      airing(shotChannel("c2", "Harbour Sport", "FHD ", 1), "Cup final, live", start, end),
      shotChannel("c3", "Valley Music", "", 1), shotChannel("c4", "City Films", "HD", 1)};
  bool ok = true;
  for (const bool tv : {false, true}) {
    // Comes before the models and pages, so they are created in the mode being shot.
    PlatformUtils::setTVOverride(tv);
    LiveChannelTilesModel::Services s;
    s.clock = &clock;
    s.guideLoading = [](const std::string& source) { return source == "src-b"; };
    LiveChannelTilesModel rows(LiveChannelTilesModel::Layout::Row, s);
    rows.setChannels(channels);
    LiveChannelTilesModel cards(LiveChannelTilesModel::Layout::Compact, s);
    cards.setChannels(channels);
    const auto sizes = tv ? std::vector<std::pair<int, int>>{{1920, 1080}}
                          : std::vector<std::pair<int, int>>{{1280, 800}, {500, 900}};
    for (const bool withPicker : {false, true}) {
      LiveQualityPicker picker;
      if (withPicker) {
        LiveQualityPickerRequest request;
        // The saved quality and source together match v2 alone: v1 has the right source but
        // another quality, and v3 the right quality but another source.
        request.savedQuality = "FHD";
        request.savedSourceId = "src-a";
        request.sourceOrder = {{"src-a", 0}, {"src-b", 1}};
        request.variants = {shotCopy("v1", "HD", "src-a", "Home panel"),
                            shotCopy("v2", "FHD", "src-a", "Home panel"),
                            shotCopy("v3", "FHD", "src-b", "Travel panel")};
        // Detached, because waiting here for the picker's answer would keep the pictures from
        // being taken. Picker and request are parameters, so the coroutine's frame holds them
        // after the temporary lambda is gone; the picker is held by reference and must outlive the
        // coroutine.
        detach(
            [](LiveQualityPicker& p, LiveQualityPickerRequest r) -> QCoro::Task<void> {
              auto showing = p.show(std::move(r));
              co_await std::move(showing);
            }(picker, std::move(request)),
            "screenshots");
      }
      for (const auto& [width, height] : sizes) {
        ok &= shoot(QStringLiteral(OMBRIX_SOURCE_DIR "/tools/screenshots/LiveTilesShot.qml"),
                    {{"rows", QVariant::fromValue(&rows)},
                     {"cards", QVariant::fromValue(&cards)},
                     {"picker", QVariant::fromValue(&picker)}},
                    width, height,
                    QString("%1live-%2-%3x%4")
                        .arg(tv ? "tv-" : "")
                        .arg(withPicker ? "quality-picker" : "tiles")
                        .arg(width)
                        .arg(height),
                    withPicker ? "menu" : nullptr);
      }
      // Closes the picker, and the event pass after it lets the waiting coroutine finish before
      // the picker is destroyed at the end of this turn.
      picker.dismiss();
      QCoreApplication::processEvents();
    }
  }
  // The override is process-wide, so it is removed for whatever is shot next.
  PlatformUtils::setTVOverride(std::nullopt);
  return ok;
}

}  // namespace ombrix
