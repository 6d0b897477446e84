#pragma once

// The walks of films and episodes watched in part and resumed: the whole
// application over a panel whose films and episodes last as long as the
// demo's (a tiny picture), with the title page's play control, the playing
// player's position and Home's continue-watching cards as a person reads
// them.
#include <chrono>
#include <cstdint>
#include <optional>
#include <vector>

#include "app/home/home_tab_model.h"
#include "app/kit/continue_watching_row_model.h"
#include "core/player/player_progress.h"
#include "support/app_walk.h"

namespace ombrix::test {

inline int64_t seconds(Duration d) {
  return std::chrono::duration_cast<std::chrono::seconds>(d).count();
}

// The small demo panel with films of 10 minutes and episodes of 3.
inline tools::XtreamPanelOptions realLengthPanel() {
  tools::XtreamPanelOptions o = smallDemoPanel();
  o.mediaDir = realLengthDemoMedia();
  return o;
}

// One continue-watching card as Home shows it.
struct ContinueWatchingCard {
  QString title;
  QString episodeTag;
  double progress = 0;
};

class ResumeWalk : public AppWalk {
 protected:
  ResumeWalk() : AppWalk(realLengthPanel()) {}

  // The title page reads `label` on its play control, enabled.
  bool playReads(const QString& label) {
    QString shown;
    const bool read = processEventsUntil(
        [&] {
          QQuickItem* play = visible("detailPlayButton");
          shown = play ? play->property("text").toString() : QString();
          return play && play->isEnabled() && shown == label;
        },
        std::chrono::seconds(20));
    if (!read) ADD_FAILURE() << "the play control reads \"" << shown.toStdString() << '"';
    return read;
  }
  // The shown player once it plays content at least `length` seconds long
  // (its whole length known).
  PlayerScreenState* playing(int64_t length) {
    PlayerScreenState* screen = nullptr;
    (void)processEventsUntil(
        [&] {
          screen = shownPlayer();
          return screen && screen->isPlaying() &&
                 seconds(screen->progress().effectiveDuration()) >= length - 5;
        },
        std::chrono::seconds(20));
    if (!screen || !screen->isPlaying()) {
      ADD_FAILURE() << "nothing plays at " << location().toStdString();
      return nullptr;
    }
    return screen;
  }
  // Waits for the player to play on from `from` seconds (within 30 s of it).
  bool playsFrom(PlayerScreenState* screen, int64_t from) {
    int64_t at = -1;
    const bool reached = processEventsUntil(
        [&] {
          at = seconds(screen->progress().effectivePosition());
          return screen->isPlaying() && at >= from && at < from + 30;
        },
        std::chrono::seconds(20));
    if (!reached) ADD_FAILURE() << "playing at " << at << " s, not from " << from << " s";
    return reached;
  }
  // The continue-watching cards on Home, in their order; none while the
  // row shows none.
  std::vector<ContinueWatchingCard> continueWatchingCards() const {
    HomeTabModel* tab = homeTab();
    HomeSectionModel* section = tab ? tab->sectionModel("continueWatching") : nullptr;
    ContinueWatchingRowModel* row = section ? section->history() : nullptr;
    std::vector<ContinueWatchingCard> out;
    for (int i = 0; row && i < row->count(); ++i) {
      const QModelIndex at = row->index(i);
      out.push_back({row->data(at, ContinueWatchingRowModel::TitleRole).toString(),
                     row->data(at, ContinueWatchingRowModel::EpisodeTagRole).toString(),
                     row->data(at, ContinueWatchingRowModel::ProgressRole).toDouble()});
    }
    return out;
  }
  // The only continue-watching card, once Home shows exactly one.
  std::optional<ContinueWatchingCard> onlyContinueWatchingCard() {
    std::vector<ContinueWatchingCard> cards;
    const bool one = processEventsUntil(
        [&] { return (cards = continueWatchingCards()).size() == 1; }, std::chrono::seconds(20));
    if (!one) {
      ADD_FAILURE() << cards.size() << " continue-watching cards: " << homeState();
      return std::nullopt;
    }
    return cards.front();
  }
  // Home, its feed shown.
  void goHome() {
    content()->router()->go(QStringLiteral("/home"));
    ASSERT_TRUE(at("/home"));
    ASSERT_TRUE(processEventsUntil([&] { return homeTab() != nullptr; }, std::chrono::seconds(20)))
        << homeShown();
  }
  // A new user's way in, the backend knowing the panel's titles, then the
  // first card of Home's `section` opened: answers the title page's
  // location, empty after a failure.
  QString signUpAndOpenFromHome(const std::string& email, const QString& section) {
    knowThePanelsTitles();
    launch();
    if (HasFatalFailure()) return {};
    signUpAndOnboard(email, panel);
    if (HasFatalFailure() || !uncovered()) return {};
    QString page = openFromHome(section);
    if (!page.startsWith("/channel/")) {
      ADD_FAILURE() << "Home's " << section.toStdString() << " opened " << page.toStdString();
      return {};
    }
    return page;
  }
  // Opens the first card of a Home row (a click, again while the first
  // import's cover takes it); answers the page's location.
  QString openFromHome(const QString& section) {
    const bool shown = processEventsUntil([&] { return homeRowShows(section.toStdString()); },
                                          std::chrono::seconds(30));
    if (!shown) {
      ADD_FAILURE() << "no " << section.toStdString() << " row: " << homeState();
      return {};
    }
    const QString home = location();
    (void)processEventsUntil(
        [&] {
          if (location() != home) return true;
          if (QQuickItem* card = homeCardInView(section, "contentCard-0")) click(card);
          return location() != home;
        },
        std::chrono::seconds(20));
    return location();
  }
  // Brings up the player's controls by a click on the picture when hidden,
  // and clicks the seek bar at `fraction` of its width.
  void clickSeekBar(double fraction) {
    ASSERT_TRUE(processEventsUntil(
        [&] {
          if (!visible("playerSeekBar")) click(visible("playerRootFocus"));
          return visible("playerSeekBar") != nullptr;
        },
        std::chrono::seconds(10)));
    QQuickItem* bar = visible("playerSeekBar");
    frame();
    const QPointF point = bar->mapToScene(QPointF(bar->width() * fraction, bar->height() / 2));
    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, point.toPoint());
  }
};

}  // namespace ombrix::test
