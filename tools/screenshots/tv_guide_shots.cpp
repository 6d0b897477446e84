/*
 * Renders the TV guide in four forms at two sizes, eight images in all, with a fixed evening as
 * the current time. Programmes are computed from a channel number, and the channel pages, the
 * discovery snapshot and the guide's programme lookup share that computation, so they agree on
 * what is on air. The overrides feed these to a new container for each shot, and the guide model
 * reads from that container. Within a shot the order is profile, guide, display mode, activation,
 * category, settling, image, then teardown.
 */
#include "tv_guide_shots.h"

#include <memory>

#include <QCoreApplication>

#include <QCoro/QCoroTask>

#include "app/live/tv_epg_guide_model.h"
#include "base/async/clock.h"
#include "providers/category_page_cells.h"
#include "providers/epg_guide_cells.h"
#include "providers/favorite_views_cells.h"
#include "providers/live_category_merge_cells.h"
#include "providers/live_discovery_cells.h"
#include "providers/profile_cells.h"
#include "runtime/platform/platform_settings.h"
#include "runtime/platform/platform_utils.h"
#include "runtime/state/container.h"

namespace ombrix {

namespace {

const DateTime kTvGuideShotNow = DateTime::local(2030, 5, 4, 20, 10);
const char* const kTvGuideShotShows[] = {"Evening News", "Match Day",      "Night Cinema",
                                         "Wild Coasts",  "The Quiz Hour",  "City Lights",
                                         "World Report", "Jazz Session",   "Science Now",
                                         "Comedy Night", "Travel Diaries", "Kitchen Live"};
const char* const kTvGuideShotNames[] = {"France 24", "Euronews",  "Sky News",  "BBC World",
                                         "Arte",      "TV5 Monde", "CNN",       "Al Jazeera",
                                         "Bloomberg", "DW",        "NHK World", "Franceinfo"};

// Titles step by one along a row and from one channel to the next, so neighbouring cells differ:
// channel 0, programme 4 and channel 1, programme 3 both give index 4, The Quiz Hour.
EpgProgram tvGuideShotProgramme(int channel, int i, DateTime start, int minutes) {
  EpgProgram p;
  p.id = "p" + std::to_string(channel) + "-" + std::to_string(i);
  p.tvgId = "g" + std::to_string(channel);
  p.title = kTvGuideShotShows[(channel + i) % 12];
  p.description = "Live from the studio, with the day's guests.";
  p.startTime = start;
  p.endTime = start.add(std::chrono::minutes(minutes));
  p.sourceId = "src";
  p.createdAt = start;
  return p;
}

// Builds 16 programmes without gaps, each starting where the last one ended, from 16:10, four
// hours before the fixed time. Any channel's row lasts at least 940 minutes, so it reaches well
// beyond 20:10 and has a programme on air then.
std::vector<EpgProgram> tvGuideShotRow(int channel) {
  std::vector<EpgProgram> out;
  DateTime at = kTvGuideShotNow.add(std::chrono::hours(-4)).toUtc();
  for (int i = 0; i < 16; ++i) {
    // Lengths run from 25 to 100 minutes in steps of 15. Channel 0 gets 25, 40, 55, 70, 85, 100
    // and then repeats, so its fifth programme runs from 19:20 to 20:45 and is the one on air.
    const int minutes = 25 + ((channel * 7 + i * 13) % 6) * 15;
    out.push_back(tvGuideShotProgramme(channel, i, at, minutes));
    at = out.back().endTime;
  }
  return out;
}

Channel tvGuideShotChannel(int i) {
  Channel c{.id = "c" + std::to_string(i),
            .sourceId = "src",
            .name = kTvGuideShotNames[i % 12],
            .streamUrl = "http://panel.test/live.ts",
            .type = "live",
            .createdAt = DateTime::local(2024, 1, 1)};
  // The number after the g is read back by the programme override, so the prefix must stay one
  // character long.
  c.tvgId = "g" + std::to_string(i);
  c.quality = i % 3 == 0 ? "FHD" : "HD";
  for (const EpgProgram& p : tvGuideShotRow(i)) {
    // The end is exclusive, so at a boundary only the later programme matches and a row yields one
    // current programme.
    if (p.startTime <= kTvGuideShotNow && kTvGuideShotNow < p.endTime) {
      c.epg = ChannelEpg{.currentProgram = p};
    }
  }
  return c;
}

// Answers any category key with the same 24 channels. Names repeat from the thirteenth channel on,
// while ids stay distinct. The total equals the number of channels returned, so the page is
// complete in one load.
class TvGuideShotPages : public CategoryPageNotifier {
 public:
  explicit TvGuideShotPages(const CategoryPageKey& key) : CategoryPageNotifier(key) {}
  QCoro::Task<CategoryPage> build(state::Ref&) override {
    CategoryPage page;
    for (int i = 0; i < 24; ++i) {
      page.channels.push_back(std::make_shared<const Channel>(tvGuideShotChannel(i)));
    }
    page.totalCount = 24;
    co_return page;
  }
};

std::shared_ptr<const LiveDiscoverySnapshot> tvGuideShotSnapshot() {
  auto s = std::make_shared<LiveDiscoverySnapshot>();
  s->profileId = "p1";
  s->time = kTvGuideShotNow;
  for (int i = 0; i < 6; ++i) {
    auto channel = std::make_shared<Channel>(tvGuideShotChannel(i));
    LiveDiscoveryEntry e;
    e.channel = channel;
    e.categoryId = "News";
    e.playbackCategoryId = "News";
    // Tonight's programmes start at 21:00 and end at 22:30.
    e.programme = tvGuideShotProgramme(i, 0, kTvGuideShotNow.add(std::chrono::minutes(50)), 90);
    s->tonight.push_back(e);
    // push_back has copied the entry, so it can be reused for the current programme. The
    // dereference relies on epg being set, which holds because each row covers the fixed time.
    e.programme = channel->epg->currentProgram;
    s->now.push_back(e);
  }
  return s;
}

std::vector<state::ProviderOverride> tvGuideShotOverrides() {
  std::vector<state::ProviderOverride> overrides;
  std::vector<CategoryWithChannels> categories;
  int order = 0;
  for (const char* name :
       {"News", "Sport", "Films", "Documentaries", "Kids", "Music", "Regional", "Entertainment"}) {
    // Id and name are the same text, which is why the shots can select a category by its name.
    // Counts grow from 24 for News to 45 for Entertainment.
    categories.push_back(CategoryWithChannels{
        .id = name, .name = name, .type = "live", .channelCount = 24 + 3 * order++});
  }
  overrides.push_back(liveDirectCategoriesProvider.overrideWith(
      [categories](state::Ref&) -> QCoro::Task<std::vector<CategoryWithChannels>> {
        co_return categories;
      }));
  using Pages = state::Family<state::AsyncNotifierProvider<CategoryPageNotifier>, CategoryPageKey>;
  // The family builds one provider for each category key, and the key is captured by value because
  // the notifier is created later than this call.
  overrides.push_back(
      categoryPageProvider.overrideWith(Pages([](state::ProviderId id, const CategoryPageKey& key) {
        return state::AsyncNotifierProvider<CategoryPageNotifier>(
            std::move(id), state::autoDispose(),
            [key] { return std::make_shared<TvGuideShotPages>(key); });
      })));
  overrides.push_back(
      tvGuideLiveFavoritesProvider.overrideWith([](state::Ref&) -> QCoro::Task<ChannelListRef> {
        co_return std::make_shared<const std::vector<Channel>>();
      }));
  // Only the window's channels are read. The id g7 becomes 7 and yields the same row that gave
  // channel 7 its current programme. stoi throws if no digits follow the first character.
  overrides.push_back(epgGuideProgramsProvider.overrideWith(
      state::FutureProvider<EpgGuideProgramsRef>::family<EpgGuideWindow>(
          [](state::Ref&, EpgGuideWindow window) -> QCoro::Task<EpgGuideProgramsRef> {
            auto out = std::make_shared<EpgGuidePrograms>();
            for (const EpgGuideChannel& c : window.channels.pairs()) {
              (*out)[LocalEpgRepository::batchKey(c.sourceId, c.tvgId)] =
                  tvGuideShotRow(std::stoi(c.tvgId.substr(1)));
            }
            co_return out;
          })));
  overrides.push_back(currentProfileProvider.overrideWith(
      [](state::Ref&) -> QCoro::Task<Profile> { co_return Profile{.id = "p1", .name = "Ada"}; }));
  overrides.push_back(
      liveDiscoveryProvider.overrideWith([](state::Ref&) -> QCoro::Task<LiveDiscoverySnapshotRef> {
        co_return tvGuideShotSnapshot();
      }));
  return overrides;
}

// Each round handles pending events for about 5 ms at most, so chained loads get several turns of
// the event loop while the wait stays bounded.
void settleTvGuideShot() {
  for (int i = 0; i < 60; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

}  // namespace

bool shootTvGuide(const ShootFile& shoot) {
  const QString file = QStringLiteral(OMBRIX_SOURCE_DIR "/tools/screenshots/TvGuideShot.qml");
  PlatformUtils::setTVOverride(true);
  PlatformSettings::instance().setUse24HourFormat(true);
  bool ok = true;
  struct Shot {
    const char* name;
    LiveDisplayMode mode;
    // Null means no category is selected, which leaves the guide on its home view.
    const char* selection;
  };
  const Shot shots[] = {{"tv-guide-home", LiveDisplayMode::epg, nullptr},
                        {"tv-guide-epg", LiveDisplayMode::epg, "News"},
                        {"tv-guide-grid", LiveDisplayMode::grid, "Sport"},
                        {"tv-guide-list", LiveDisplayMode::list, "Films"}};
  for (const auto& [width, height] : std::vector<std::pair<int, int>>{{1920, 1080}, {1280, 720}}) {
    for (const Shot& shot : shots) {
      FakeClock& clock = shotClock(kTvGuideShotNow);
      state::ProviderContainer container(tvGuideShotOverrides(), clock);
      // Must match the id of the overridden profile and of the discovery snapshot, both p1.
      container.read(selectedProfileIdProvider.notifier()).select("p1");
      // The guide goes before the container: its views listen to the
      // container's previews.
      auto guide = std::make_unique<TvEpgGuideModel>(TvEpgGuideServices{
          .container = &container, .clock = &clock, .homeServices = [] {
            return LiveHomeServices{.canUseSource = [](const std::string&) { return true; },
                                    .use24HourFormat = [] { return true; }};
          }});
      guide->setDisplayMode(shot.mode);
      guide->setActive(true);
      if (shot.selection) guide->selectCategory(std::string(shot.selection), true);
      settleTvGuideShot();
      ok &= shoot(file, {{"guide", QVariant::fromValue(guide.get())}}, width, height,
                  QStringLiteral("%1-%2x%3").arg(shot.name).arg(width).arg(height), nullptr);
      guide.reset();
      // Disposal is a task; waitFor runs the event loop until it ends, so it is complete before
      // the container is destroyed and the next shot builds its own.
      QCoro::waitFor(container.dispose());
    }
  }
  PlatformUtils::setTVOverride(std::nullopt);
  return ok;
}

}  // namespace ombrix
