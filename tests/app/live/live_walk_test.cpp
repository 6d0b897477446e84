// Live television in the real application over the stand-in backend and a
// stand-in panel whose channels play, every third with an archive: a
// channel of the Live tab's category opened, zapped down and up (decoded
// frames of each), the guide chosen as the tab's display mode, a past
// programme of an archived channel replayed from its details, and back to
// live from the programme on air. Once by the keyboard (Tab to the
// category's chip, Down into its feed, Enter, the arrows, Escape), once by
// the mouse (a tile clicked, the zaps through the player's channel row, the
// guide's cells and the details' Replay clicked). The panel serves the live
// stream of each channel played and the archive of the replay.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

#include <QUrl>

#include "app/live/live_epg_grid_model.h"
#include "core/player/playback_request.h"
#include "core/player/player_screen_state.h"
#include "runtime/router/router.h"
#include "support/app_walk.h"
#include "support/xvfb_handover.h"

namespace ombrix {
namespace {

using namespace std::chrono_literals;
using test::processEventsUntil;

// Six channels in one category, the first and the fourth with an archive.
tools::XtreamPanelOptions liveWalkPanel() {
  tools::XtreamPanelOptions o = test::smallDemoPanel();
  o.liveCount = 6;
  o.categoryCount = 1;
  return o;
}

class LiveWalk : public test::AppWalk {
 protected:
  LiveWalk() : AppWalk(liveWalkPanel()) {}

  // Signs up with the panel and opens the Live tab on its one category,
  // whose channels show as a list.
  void openTheCategory(const std::string& email) {
    launch();
    ASSERT_NO_FATAL_FAILURE(signUpAndOnboard(email, panel));
    ASSERT_TRUE(uncovered());
    ASSERT_TRUE(processEventsUntil([&] { return visible("side-navigation-live") != nullptr; }));
    ASSERT_TRUE(processEventsUntil([&] {
      if (!liveTab()) click(visible("side-navigation-live"));
      return liveTab() && liveTab()->status() == LiveTabModel::Status::content;
    }));
    ASSERT_GT(liveTab()->entries()->count(), 2);
    category = QString::fromStdString(liveTab()->entries()->ids().back());
    ASSERT_TRUE(processEventsUntil([&] { return visible("liveChip-" + category) != nullptr; }));
    click(visible("liveChip-" + category));
    ASSERT_TRUE(processEventsUntil([&] { return firstLiveTile(category) != nullptr; }));
    channels = liveFeedModel(category)->tiles()->channels();
    ASSERT_EQ(channels.size(), 6u);
    EXPECT_EQ(liveTab()->displayMode(), LiveTabModel::Mode::list);
  }

  // The panel was asked for the path of `url` (its address without the
  // query).
  bool panelServed(const std::string& url) {
    const std::string path = QUrl(QString::fromStdString(url)).path().toStdString();
    for (const test::RecordedRequest& r : panel.server().requests())
      if (r.path == path) return true;
    return false;
  }
  // The shown player plays `channelId` live: the panel serves its address
  // and the player draws its frames.
  void expectLive(const std::string& channelId) {
    ASSERT_TRUE(liveFramesDrawnOf(channelId));
    EXPECT_TRUE(shownPlayer()->screen().isLive);
    const std::string url = shownPlayer()->resolvedLiveUrl().value_or("");
    EXPECT_TRUE(processEventsUntil([&] { return panelServed(url); })) << url;
  }
  std::optional<PlaybackRequest> playerRequest() const {
    return PlaybackRequest::fromExtra(content()->appRouter().router().state().extra);
  }

  // The guide of the category, once the tab shows it.
  LiveEpgGridModel* guide() const {
    LiveTabFeedModel* feed = liveFeedModel(category);
    return feed && visible("liveEpgGrid") ? feed->guide() : nullptr;
  }
  // The row of the first channel with an archive.
  int archivedRow() const {
    for (size_t i = 0; i < channels.size(); ++i)
      if (channels[i].tvArchive) return static_cast<int>(i);
    return -1;
  }
  // The programme cells guide row `row` shows.
  std::vector<QQuickItem*> cellsOf(int row) const {
    const QString prefix = QStringLiteral("liveEpgGridCell_%1_").arg(row);
    std::vector<QQuickItem*> cells;
    std::function<void(QQuickItem*)> collect = [&](QQuickItem* item) {
      if (!item->isVisible()) return;
      if (item->objectName().startsWith(prefix)) cells.push_back(item);
      for (QQuickItem* child : item->childItems()) collect(child);
    };
    collect(window->contentItem());
    return cells;
  }
  // A cell of guide row `row` between the channel column and the window's
  // edge, wide enough to take a click: the one on air, or (`past`) the
  // latest one that is over (it ends at the now line or before) and lies
  // whole. The guide clips a programme that began before its window to what
  // is left of it, down to no width at all: a click on such a sliver lands
  // on nothing.
  QQuickItem* guideCell(int row, bool past) const {
    QQuickItem* channel = visible(QStringLiteral("liveEpgGridChannel_%1").arg(row));
    if (!channel || !guide()) return nullptr;
    const auto sceneRect = [](QQuickItem* item) {
      return item->mapRectToScene(item->boundingRect());
    };
    const qreal from = sceneRect(channel).right();
    const qreal now = from + guide()->nowX();
    QQuickItem* found = nullptr;
    for (QQuickItem* cell : cellsOf(row)) {
      auto* programme = cell->property("programme").value<QObject*>();
      const QRectF rect = sceneRect(cell);
      if (!programme || rect.width() < 8) continue;
      const bool onAir = programme->property("onAir").toBool();
      // A cell starts a pixel into its row's time area, or at that pixel
      // when the window clips it.
      const bool whole = rect.left() >= (past ? from + 2 : from) && rect.right() <= window->width();
      const bool wanted = past ? !onAir && rect.right() <= now : onAir;
      if (whole && wanted && (!found || sceneRect(found).left() < rect.left())) found = cell;
    }
    return found;
  }
  // The horizontal wheel over the guide's rows, a notch back in time (or
  // on, `later`).
  void wheelTheGuide(bool later = false) {
    QQuickItem* rows = visible("liveEpgGridRows");
    if (!rows) return;
    const QPointF at = rows->mapToScene(QPointF(rows->width() / 2, rows->height() / 2));
    QWheelEvent wheel(at, window->mapToGlobal(at), QPoint(), QPoint(later ? -120 : 120, 0),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(window, &wheel);
    frame();
  }
  // What the programme details show, for a failure's message.
  std::string detailsShown() const {
    std::string out;
    for (const char* part : {"programmeDetails", "programmeDetailsLoading", "programmeDetailsRetry",
                             "programmeDetailsRecord", "programmeDetailsClose"})
      if (visible(part)) out += std::string(" ") + part;
    if (QQuickItem* date = visible("programmeDetailsDate"))
      out += ", " + date->property("text").toString().toStdString();
    return out;
  }
  // The replay the details offer has started: the player shows the
  // programme's archive from the panel, with its frames.
  void expectReplay() {
    ASSERT_TRUE(at("/player", 30s));
    const std::optional<PlaybackRequest> request = playerRequest();
    ASSERT_TRUE(request);
    EXPECT_FALSE(request->isLive());
    EXPECT_EQ(request->contentType(), PlaybackContentType::replay);
    const std::string url = request->streamUrl();
    EXPECT_NE(url.find("/timeshift/"), std::string::npos) << url;
    EXPECT_TRUE(framesDrawnOf(url, 60s));
    EXPECT_TRUE(processEventsUntil([&] { return panelServed(url); })) << url;
    EXPECT_FALSE(visible("programmeDetails")) << "the details stay over the replay";
  }
  // Closed with Escape: back on the guide, which holds the keys again.
  void backOnTheGuide() {
    closePlayer();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(processEventsUntil([&] { return guide() != nullptr; })) << location().toStdString();
    EXPECT_EQ(liveTab()->selectedEntry(), category.toStdString());
  }

  QString category;
  std::vector<Channel> channels;
};

TEST_F(LiveWalk, ZapDownAndUpReplayFromTheGuideAndBackToLiveByKeys) {
  // The player draws (and so decodes) only with a display that has OpenGL.
  if (test::handOverToXvfb("LiveWalk.ZapDownAndUpReplayFromTheGuideAndBackToLiveByKeys",
                           "1280x800x24"))
    return;
  ASSERT_NO_FATAL_FAILURE(openTheCategory("live.keys@example.com"));

  // Tab to the category's chip, Down into its list: Enter on the first tile
  // plays its channel; Down zaps to the next one, Up back.
  ASSERT_TRUE(tabTo("liveChip-" + category));
  tap(Qt::Key_Down);
  ASSERT_TRUE(processEventsUntil([&] { return firstLiveTile(category)->hasActiveFocus(); }))
      << "focus on " << focusedName().toStdString();
  tap(Qt::Key_Return);
  ASSERT_TRUE(at("/player"));
  ASSERT_NO_FATAL_FAILURE(expectLive(channels[0].id));
  ASSERT_TRUE(processEventsUntil([&] { return playerHasKeys(); }));
  tap(Qt::Key_Down);
  ASSERT_NO_FATAL_FAILURE(expectLive(channels[1].id));
  tap(Qt::Key_Up);
  ASSERT_NO_FATAL_FAILURE(expectLive(channels[0].id));
  closePlayer();
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_TRUE(processEventsUntil([&] { return firstLiveTile(category) != nullptr; }));

  // The display mode button, by Tab and Enter, until the guide shows.
  ASSERT_TRUE(tabTo("liveTabModeButton"));
  ASSERT_TRUE(processEventsUntil([&] {
    if (liveTab()->displayMode() != LiveTabModel::Mode::epg && focusedName() == "liveTabModeButton")
      tap(Qt::Key_Return);
    return guide() != nullptr;
  })) << "mode "
      << static_cast<int>(liveTab()->displayMode());

  // From the chips Down into the grid; Down to the archived channel's row,
  // Left to its last programme, Enter: its details offer Replay.
  const int row = archivedRow();
  ASSERT_GE(row, 0) << "an archived channel";
  ASSERT_TRUE(tabTo("liveChip-" + category));
  tap(Qt::Key_Down);
  ASSERT_TRUE(focusOn("liveEpgGrid"));
  ASSERT_TRUE(processEventsUntil([&] { return guideCell(row, false) != nullptr; }))
      << "the guide shows the programme on air";
  for (int i = 0; i < row; ++i) tap(Qt::Key_Down);
  ASSERT_EQ(guide()->selectedRow(), row);
  tap(Qt::Key_Left);
  tap(Qt::Key_Return);
  ASSERT_TRUE(processEventsUntil([&] { return visible("programmeDetailsReplay") != nullptr; }))
      << "the details offer Replay";
  ASSERT_TRUE(tabTo("programmeDetailsReplay"));
  tap(Qt::Key_Return);
  ASSERT_NO_FATAL_FAILURE(expectReplay());
  ASSERT_NO_FATAL_FAILURE(backOnTheGuide());
  ASSERT_TRUE(processEventsUntil([&] { return focusedName() == "liveEpgGrid"; }));

  // Back to live: Right to the programme on air, Enter plays the channel.
  tap(Qt::Key_Right);
  tap(Qt::Key_Return);
  ASSERT_TRUE(at("/player"));
  ASSERT_NO_FATAL_FAILURE(expectLive(channels[static_cast<size_t>(row)].id));
  ASSERT_NO_FATAL_FAILURE(backOnTheGuide());
}

TEST_F(LiveWalk, ZapDownAndUpReplayFromTheGuideAndBackToLiveByTheMouse) {
  if (test::handOverToXvfb("LiveWalk.ZapDownAndUpReplayFromTheGuideAndBackToLiveByTheMouse",
                           "1280x800x24"))
    return;
  ASSERT_NO_FATAL_FAILURE(openTheCategory("live.mouse@example.com"));

  // A click on the first tile plays its channel; the channels pill shows
  // the channel row, whose next card zaps down, and then the first up.
  click(firstLiveTile(category));
  ASSERT_TRUE(at("/player"));
  ASSERT_NO_FATAL_FAILURE(expectLive(channels[0].id));
  const auto zapTo = [&](int index) {
    ASSERT_TRUE(processEventsUntil([&] {
      if (visible("playerChannelRow")) return true;
      if (!visible("playerChannelsPill")) {
        QQuickItem* video = visible("playerVideo");
        if (video) click(video);
      } else {
        click(visible("playerChannelsPill"));
      }
      return visible("playerChannelRow") != nullptr;
    })) << "the player's channel row";
    const QString card = QStringLiteral("playerChannelCard%1").arg(index);
    ASSERT_TRUE(processEventsUntil([&] { return visible(card) != nullptr; }));
    click(visible(card));
    ASSERT_NO_FATAL_FAILURE(expectLive(channels[static_cast<size_t>(index)].id));
  };
  ASSERT_NO_FATAL_FAILURE(zapTo(1));
  ASSERT_NO_FATAL_FAILURE(zapTo(0));
  closePlayer();
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_TRUE(processEventsUntil([&] { return firstLiveTile(category) != nullptr; }));

  // The display mode button, clicked until the guide shows.
  ASSERT_TRUE(processEventsUntil([&] {
    if (liveTab()->displayMode() != LiveTabModel::Mode::epg) click(visible("liveTabModeButton"));
    return guide() != nullptr;
  })) << "mode "
      << static_cast<int>(liveTab()->displayMode());

  // A past programme of the archived channel (the guide wheeled back in
  // time until one shows whole) clicked; Replay clicked.
  const int row = archivedRow();
  ASSERT_GE(row, 0) << "an archived channel";
  QQuickItem* past = nullptr;
  ASSERT_TRUE(processEventsUntil([&] { return guideCell(row, false) != nullptr; }))
      << "the guide shows the programme on air";
  for (int notch = 0; notch < 24 && !guideCell(row, true); ++notch) wheelTheGuide();
  // (Once the guide holds still: its cell items pass from programme to
  // programme as it pans.)
  ASSERT_TRUE(processEventsUntil([&] {
    QQuickItem* before = guideCell(row, true);
    const QRectF at = before ? before->mapRectToScene(before->boundingRect()) : QRectF();
    frame();
    past = guideCell(row, true);
    return past && past == before && past->mapRectToScene(past->boundingRect()) == at;
  })) << "a past programme shows";
  click(past);
  ASSERT_TRUE(processEventsUntil([&] { return visible("programmeDetailsReplay") != nullptr; }))
      << "the details offer Replay: " << detailsShown();
  click(visible("programmeDetailsReplay"));
  ASSERT_NO_FATAL_FAILURE(expectReplay());
  ASSERT_NO_FATAL_FAILURE(backOnTheGuide());

  // Back to live: the programme on air (wheeled into view when the guide
  // kept its place back in time) clicked plays the channel.
  QQuickItem* onAir = nullptr;
  ASSERT_TRUE(processEventsUntil([&] { return !cellsOf(row).empty(); }));
  for (int notch = 0; notch < 24 && !guideCell(row, false); ++notch) wheelTheGuide(true);
  ASSERT_TRUE(processEventsUntil([&] {
    onAir = guideCell(row, false);
    return onAir != nullptr;
  }));
  click(onAir);
  ASSERT_TRUE(at("/player"));
  ASSERT_NO_FATAL_FAILURE(expectLive(channels[static_cast<size_t>(row)].id));
  ASSERT_NO_FATAL_FAILURE(backOnTheGuide());
}

}  // namespace
}  // namespace ombrix
