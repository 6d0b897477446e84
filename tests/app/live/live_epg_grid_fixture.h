/*
 * Puts a guide grid model on a fake clock and feeds it from memory, so a test decides what the
 * guide holds and when each answer arrives. SetUp overrides three providers with coroutines that
 * share one GridGuide, which records the window and next-programme requests as well as answering
 * them. A test fills the guide, calls build or make, sends input to the grid, advances the clock,
 * then checks the grid and what its callbacks recorded.
 */
#pragma once

// The guide grid's test fixture: a container whose guide reads answer from
// memory on a fake clock, and a grid model recording what it opens.
#include <gtest/gtest.h>

#include "app/live/live_epg_grid_model.h"
#include "providers/epg_guide_cells.h"
#include "runtime/l10n/app_localizations.h"
#include "runtime/platform/platform_settings.h"
#include "support/test_support.h"

namespace ombrix::test {

constexpr int64_t kGridMinute = 60000;
// 12:07 UTC: the window first starts at 11:47.
inline const DateTime kGridNow = DateTime::utc(2026, 3, 10, 12, 7);

inline EpgProgram gridProgramme(const std::string& tvgId, const std::string& id, DateTime start,
                                DateTime end, const std::string& title = "") {
  EpgProgram p;
  p.id = id;
  p.tvgId = tvgId;
  p.title = title.empty() ? id : title;
  p.startTime = start;
  p.endTime = end;
  p.sourceId = "s1";
  p.createdAt = start;
  return p;
}

// Passing nullopt gives "t" plus the index, so gridChannel(3) has id c3 and tvg id t3. The source
// id matches the one gridProgramme sets.
inline Channel gridChannel(int i, const std::optional<std::string>& tvgId = std::nullopt) {
  Channel c{
      .id = "c" + std::to_string(i), .sourceId = "s1", .name = "Channel " + std::to_string(i)};
  c.tvgId = tvgId ? tvgId : std::optional<std::string>("t" + std::to_string(i));
  return c;
}

inline DateTime gridAt(int hour, int minute) { return DateTime::utc(2026, 3, 10, hour, minute); }

// The stored guide the grid reads: every window asked, answered after
// `delay` on the fake clock.
struct GridGuide {
  FakeClock* clock = nullptr;
  Millis delay{0};
  // Kept in the order inserted. The next-programme lookup returns the first match, so each list
  // should be sorted by start time.
  std::map<std::string, std::vector<EpgProgram>> rows;  // by tvg id
  std::vector<EpgGuideWindow> asked;
  std::vector<NextEpgGuideProgramKey> lookups;
  std::optional<EpgCoverage> coverage;
};

inline QCoro::Task<EpgGuideProgramsRef> answerGuideWindow(std::shared_ptr<GridGuide> guide,
                                                          EpgGuideWindow window) {
  // Recorded before the delay, so a test can count a request while it is still loading. The rows
  // are read after the delay, so changes made during the wait reach the answer.
  guide->asked.push_back(window);
  if (guide->delay.count() > 0) co_await guide->clock->delay(guide->delay);
  auto out = std::make_shared<EpgGuidePrograms>();
  for (const EpgGuideChannel& c : window.channels.pairs()) {
    // Creates the entry even if no programme matches. The model treats an empty stored row
    // differently from a missing key, which falls back to the channel's embedded guide.
    auto& list = (*out)[LocalEpgRepository::batchKey(c.sourceId, c.tvgId)];
    for (const EpgProgram& p : guide->rows[c.tvgId]) {
      // Touching edges don't overlap: for a window from 10:00 to 16:00, a programme ending at
      // 10:00 is left out and one ending at 10:01 is kept.
      if (p.startTime < window.end && window.start < p.endTime) list.push_back(p);
    }
  }
  co_return out;
}

inline QCoro::Task<EpgProgramRef> answerNextProgramme(std::shared_ptr<GridGuide> guide,
                                                      NextEpgGuideProgramKey key) {
  guide->lookups.push_back(key);
  // A fixed second, independent of the guide's delay, which leaves a test time to move the
  // selection before the answer arrives.
  co_await guide->clock->delay(std::chrono::seconds(1));
  for (const EpgProgram& p : guide->rows[key.tvgId]) {
    // Strictly later: with 12:30 as the key's time, a programme starting at 12:30 is skipped and
    // one at 20:00 is returned.
    if (p.startTime.isAfter(key.after)) co_return std::make_shared<const EpgProgram>(p);
  }
  co_return EpgProgramRef();
}

inline QCoro::Task<std::optional<EpgCoverage>> answerCoverage(std::shared_ptr<GridGuide> guide) {
  co_return guide->coverage;
}

class LiveEpgGridTest : public ::testing::Test {
 protected:
  void SetUp() override {
    AppLocalizations::instance().setLocale({"en", ""});
    PlatformSettings::instance().setUse24HourFormat(true);
    guide->clock = &clock;
    // The overrides hold copies of the shared pointer, so tests must change the GridGuide in
    // place; assigning a new one to the member would not reach them.
    container = std::make_unique<state::ProviderContainer>(
        std::vector<state::ProviderOverride>{
            epgGuideProgramsProvider.overrideWith(
                state::FutureProvider<EpgGuideProgramsRef>::family<EpgGuideWindow>(
                    [g = guide](state::Ref&, EpgGuideWindow w) {
                      return answerGuideWindow(g, std::move(w));
                    })),
            nextEpgGuideProgramProvider.overrideWith(
                state::FutureProvider<EpgProgramRef>::family<NextEpgGuideProgramKey>(
                    [g = guide](state::Ref&, NextEpgGuideProgramKey k) {
                      return answerNextProgramme(g, std::move(k));
                    })),
            epgGuideCoverageProvider.overrideWith(
                state::FutureProvider<std::optional<EpgCoverage>>::family<EpgGuideChannels>(
                    [g = guide](state::Ref&, const EpgGuideChannels&) {
                      return answerCoverage(g);
                    })),
        },
        clock);
  }
  void TearDown() override {
    // The grid holds a raw pointer to the container, so it goes first.
    grid.reset();
    test::await(container->dispose());
  }

  // A grid over `channels`, not laid out yet.
  LiveEpgGridModel& build(std::vector<Channel> channels, std::optional<bool> tv = false) {
    // Replaces any earlier grid, which ends references returned before. The recorded calls are
    // kept, so a test building several grids clears them itself.
    grid = std::make_unique<LiveEpgGridModel>(LiveEpgGridServices{
        .container = container.get(),
        .clock = &clock,
        .tv = tv,
        .openChannel = [this](const Channel& c) { opened.push_back("channel:" + c.id); },
        .channelActions = [this](const Channel& c) { opened.push_back("actions:" + c.id); },
        .openProgramme = [this](Channel c, DateTime, EpgProgram p) -> QCoro::Task<void> {
          opened.push_back("details:" + c.id + ":" + p.id);
          co_return;
        },
        .leaveGrid = [this] { ++leaves; },
        .selectionChanged =
            [this](int row, const Channel&, const std::optional<EpgProgram>& p) {
              reports.push_back(std::to_string(row) + ":" + (p ? p->id : "-"));
            }});
    grid->setChannels(std::move(channels));
    return *grid;
  }
  // The same laid out at `width` × `height` and focused.
  LiveEpgGridModel& make(std::vector<Channel> channels, double width = 1000, double height = 600,
                         std::optional<bool> tv = false) {
    build(std::move(channels), tv);
    grid->layout(width, height);
    grid->setFocused(true);
    return *grid;
  }

  // Three programmes on t0 around the clock: past, on air, upcoming.
  void threeProgrammes() {
    // With no delay the rows are read as soon as a window is asked for, so call this before make.
    guide->rows["t0"] = {gridProgramme("t0", "past", gridAt(10, 0), gridAt(11, 30)),
                         gridProgramme("t0", "air", gridAt(11, 30), gridAt(12, 30)),
                         gridProgramme("t0", "next", gridAt(12, 30), gridAt(13, 0))};
  }

  void press(int key) { grid->key(key, LiveEpgGridModel::KeyPhase::down); }
  void release(int key) { grid->key(key, LiveEpgGridModel::KeyPhase::up); }

  // Declared first and so destroyed last, because the guide and the grid keep its address.
  FakeClock clock{kGridNow};
  std::shared_ptr<GridGuide> guide = std::make_shared<GridGuide>();
  std::unique_ptr<state::ProviderContainer> container;
  std::unique_ptr<LiveEpgGridModel> grid;
  std::vector<std::string> opened;
  std::vector<std::string> reports;
  int leaves = 0;
};

}  // namespace ombrix::test
