// The add-on subtitle rows of the player's picker, fed by the add-on
// subtitle cell of a local SDK add-on, and a pick loading into the engine.
#include <gtest/gtest.h>

#include <QProcess>

#include "base/async/async.h"
#include "core/player/mpv_player.h"
#include "providers/addon_subtitle_tracks_model.h"
#include "providers/playback_subtitles_cells.h"
#include "support/local_subtitle_addons.h"
#include "support/test_support.h"

namespace ombrix {
namespace {

using M = AddonSubtitleTracksModel;

// A 2 s clip made with ffmpeg.
std::filesystem::path makeClip(const test::TempDir& dir) {
  const auto file = dir / "clip.ts";
  QProcess ffmpeg;
  // Both inputs are generated by ffmpeg itself, a test picture and a 440 Hz tone, so no media file
  // is needed but ffmpeg must be found on the path. The clip has an audio track and no subtitles,
  // which the loading test relies on.
  ffmpeg.start("ffmpeg", {"-v", "error", "-y", "-f", "lavfi", "-i", "testsrc=size=160x120:rate=10",
                          "-f", "lavfi", "-i", "sine=frequency=440", "-t", "2",
                          QString::fromStdString(file.string())});
  // waitForFinished also returns false when ffmpeg cannot start, so the exit code is read just for
  // a process that ended within 60 seconds.
  if (!ffmpeg.waitForFinished(60000) || ffmpeg.exitCode() != 0)
    throw std::runtime_error("ffmpeg failed: " + ffmpeg.readAllStandardError().toStdString());
  return file;
}

// A missing value turns into an empty string here, so rows without a title or add-on name compare
// equal to "".
QString at(const M& model, int row, int role) {
  return model.data(model.index(row), role).toString();
}

TEST(AddonSubtitleTracks, RowTitlesAndTheSelectedMark) {
  M model;
  // The rows lose one title source after another: label first, then language, then id, and the
  // last has none.
  model.setSubtitles({{"https://s/1.srt", "eng", "1", "English", "Add-on A"},
                      {"https://s/2.srt", "fre", "2", std::nullopt, std::nullopt},
                      {"https://s/3.srt", std::nullopt, "3", std::nullopt, "Add-on B"},
                      {"https://s/4.srt", std::nullopt, std::nullopt, std::nullopt, std::nullopt}});
  ASSERT_EQ(model.rowCount(), 4);
  EXPECT_EQ(at(model, 0, M::TitleRole), "English");
  EXPECT_EQ(at(model, 1, M::TitleRole), "fre");
  EXPECT_EQ(at(model, 2, M::TitleRole), "3");
  EXPECT_EQ(at(model, 3, M::TitleRole), "");
  EXPECT_EQ(at(model, 0, M::AddonNameRole), "Add-on A");
  EXPECT_EQ(at(model, 1, M::AddonNameRole), "");

  int changed = 0;
  QObject::connect(&model, &QAbstractItemModel::dataChanged, [&] { ++changed; });
  model.setSelectedUrl("https://s/2.srt");
  EXPECT_TRUE(model.data(model.index(1), M::SelectedRole).toBool());
  EXPECT_FALSE(model.data(model.index(0), M::SelectedRole).toBool());
  // The first selection announces itself in a single change signal.
  EXPECT_EQ(changed, 1);

  std::vector<std::string> picked;
  // The id is dereferenced unchecked, so this action suits rows that have one; the last row does
  // not.
  model.setPickAction([&](const StremioSubtitle& s) { picked.push_back(*s.id); });
  model.pick(2);
  // A row beyond the end is ignored and the action is not called.
  model.pick(9);
  EXPECT_EQ(picked, (std::vector<std::string>{"3"}));
  model.setSelectedUrl("https://s/3.srt");  // the picker rebuilds with the new active URL
  EXPECT_FALSE(model.data(model.index(1), M::SelectedRole).toBool());
  EXPECT_TRUE(model.data(model.index(2), M::SelectedRole).toBool());
}

TEST(AddonSubtitleTracks, APickedAddonSubtitleLoadsIntoTheEngine) {
  // Declared first so that the local add-on outlives the container and everything that reads from
  // it.
  test::LocalSubtitleAddons addons;
  state::ProviderContainer container(
      {subtitleAddonsProvider.overrideWithData({addons.addon("subs")})});
  M model;
  PlaybackSubtitleRequest request;
  request.channelId = "stremio:tt0111161";
  // The subscription must be held for the model to keep following. Declared after the model and
  // the container, it is also destroyed before them.
  const state::ProviderSubscription following = followPlaybackSubtitles(model, container, request);
  // The rows arrive asynchronously, so events are pumped until all three are there.
  ASSERT_TRUE(test::processEventsUntil([&] { return model.count() == 3; }));
  EXPECT_EQ(at(model, 0, M::AddonNameRole), "Test Subtitles");

  // Without video and audio output the engine runs on machines with no display or sound device.
  auto player = createPlayer({.videoOutput = false, .audioOutput = false, .logLevel = "warn"});
  std::optional<UnifiedTracks> tracks;
  // Connected before the file opens so that no track list is missed; the latest list replaces the
  // one before.
  QObject::connect(player.get(), &UnifiedPlayer::tracksChanged, &model,
                   [&](const UnifiedTracks& t) { tracks = t; });
  test::TempDir dir;
  test::await(player->openLocalFile(makeClip(dir).string(), std::nullopt, false));
  // The clip's audio track showing up proves that the file is loaded before a subtitle is added to
  // it.
  ASSERT_TRUE(test::processEventsUntil([&] { return tracks && !tracks->audio.empty(); }));
  model.setPickAction([&](const StremioSubtitle& s) {
    auto loading = player->loadExternalSubtitle(*s.url, s.lang, s.label);
    // The pick action returns nothing, so the load runs on by itself and its result is seen
    // through the track list.
    detach(std::move(loading), "test");
    // The row is marked at once, without waiting for the load.
    model.setSelectedUrl(QString::fromStdString(*s.url));
  });
  model.pick(0);
  // The clip brings no subtitle track, so a single one must be the picked file.
  ASSERT_TRUE(test::processEventsUntil([&] { return tracks && tracks->subtitle.size() == 1; }));
  EXPECT_EQ(tracks->subtitle[0].title, "English");
  EXPECT_EQ(tracks->subtitle[0].language, "eng");
  EXPECT_TRUE(model.data(model.index(0), M::SelectedRole).toBool());
  // Disposal is awaited while the locals used by the callbacks are still alive.
  test::await(player->dispose());
}

}  // namespace
}  // namespace ombrix
