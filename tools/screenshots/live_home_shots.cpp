/*
 * Renders the live home page from a hand-made snapshot instead of a database or a guide. Small
 * builders make channel and programme pairs placed relative to one fixed instant, and the snapshot
 * sorts them into the tonight, now, recent and topic lists. For each mode and size a new model
 * gets the categories, then the snapshot with its loading flags off, and the page is shot twice,
 * at the top and scrolled down. The TV override is process-wide, so it is cleared at the end.
 */
#include "live_home_shots.h"

#include <QCoreApplication>

#include "app/live/live_home_model.h"
#include "runtime/platform/platform_utils.h"

namespace ombrix {

namespace {

// Also written into the snapshot as its time, so the programmes keep their place around "now" on
// any day.
const DateTime kLiveHomeShotNow = DateTime::local(2030, 5, 4, 20, 10);

// Builds one channel with one programme. The start is in minutes from the fixed instant, negative
// for a programme already running: -10 with a length of 60 runs from 20:00 to 21:00. The index
// goes into the channel id, so a name used in several rails still gives different ids.
LiveDiscoveryEntry liveHomeShotEntry(const std::string& name, int index, int startMinutes,
                                     int minutes, const char* show) {
  auto channel = std::make_shared<Channel>();
  channel->id = "ch-" + name + std::to_string(index);
  channel->sourceId = "src";
  channel->name = name;
  channel->type = "live";
  LiveDiscoveryEntry e;
  e.channel = channel;
  e.categoryId = "cat";
  e.playbackCategoryId = "cat";
  EpgProgram p;
  p.title = show;
  p.startTime = kLiveHomeShotNow.add(std::chrono::minutes(startMinutes));
  p.endTime = p.startTime.add(std::chrono::minutes(minutes));
  e.programme = p;
  return e;
}

std::shared_ptr<LiveDiscoverySnapshot> liveHomeShotSnapshot() {
  auto s = std::make_shared<LiveDiscoverySnapshot>();
  s->profileId = "p1";
  s->time = kLiveHomeShotNow;
  const char* shows[] = {"Evening News", "Match Day",     "Night Cinema",
                         "Wild Coasts",  "The Quiz Hour", "City Lights"};
  const char* names[] = {"TF1 HD", "France 2", "Eurosport 1", "Arte", "M6", "BBC One"};
  for (int i = 0; i < 6; ++i) {
    // Starts cycle through 21:00, 21:15 and 21:30, all later than the fixed 20:10.
    s->tonight.push_back(liveHomeShotEntry(names[i], i, 50 + 15 * (i % 3), 90, shows[i]));
    // Names run backwards and shows are shifted by two, so this rail doesn't repeat the pairs of
    // tonight. The earliest start is 45 minutes back, 19:25, and with 60 minutes to run it is
    // still on air at 20:10.
    s->now.push_back(liveHomeShotEntry(names[5 - i], i, -10 - 7 * i, 60, shows[(i + 2) % 6]));
  }
  for (int i = 0; i < 3; ++i) {
    // Indexes from 10 up keep these ids apart from those of the same channels in the two rails
    // above.
    s->recent.push_back(liveHomeShotEntry(names[i + 2], i + 10, -30, 45, shows[i + 3]));
  }
  const std::pair<LiveDiscoveryTopic, const char*> topics[] = {
      {LiveDiscoveryTopic::news, "CNN International"},
      {LiveDiscoveryTopic::sports, "beIN Sports 2"},
      {LiveDiscoveryTopic::kids, "Cartoon Network"},
      {LiveDiscoveryTopic::music, "MTV Hits"}};
  for (const auto& [topic, name] : topics) {
    std::vector<LiveDiscoveryEntry> entries;
    entries.reserve(5);
    for (int i = 0; i < 5; ++i) {
      // Even entries started 20 minutes ago and are on air; odd ones start in 20 minutes, at
      // 20:30. Each topic so shows both states.
      entries.push_back(liveHomeShotEntry(name, i, -20 + 40 * (i % 2), 60, shows[i]));
    }
    s->groups.push_back({topic, std::move(entries)});
  }
  return s;
}

std::vector<CategoryWithChannels> liveHomeShotCategories() {
  const char* names[] = {"News",        "Sports",        "Kids",     "Music",
                         "Documentary", "Entertainment", "Regional", "Bouquet"};
  std::vector<CategoryWithChannels> out;
  for (int i = 0; i < 8; ++i) {
    CategoryWithChannels c{.id = "cat" + std::to_string(i), .name = names[i], .type = "live"};
    // Counts climb from 12 to 30 in steps of 3; the last category keeps the default count, which
    // puts a card without a set number in the grid.
    if (i != 7) c.channelCount = 12 + 3 * i;
    out.push_back(std::move(c));
  }
  return out;
}

}  // namespace

bool shootLiveHome(const ShootFile& shoot) {
  const QString file = QStringLiteral(OMBRIX_SOURCE_DIR "/tools/screenshots/LiveHomeShot.qml");
  bool ok = true;
  for (const bool tv : {false, true}) {
    // Set before the model is built, and the same flag goes to the model, so page and model agree
    // on the mode.
    PlatformUtils::setTVOverride(tv);
    const auto sizes = tv ? std::vector<std::pair<int, int>>{{1920, 1080}}
                          : std::vector<std::pair<int, int>>{{1280, 800}, {500, 900}};
    for (const auto& [width, height] : sizes) {
      LiveHomeModel home({.canUseSource = [](const std::string&) { return true; },
                          .use24HourFormat = [] { return true; },
                          .tv = tv});
      home.setCategories(liveHomeShotCategories());
      LiveHomeSources sources;
      // The selected profile, the loaded profile and the snapshot's own profile are all "p1", and
      // both loading flags are off: the inputs describe one profile whose data has fully arrived.
      sources.selectedProfileId = "p1";
      sources.profileLoading = false;
      sources.loadedProfileId = "p1";
      sources.snapshotLoading = false;
      sources.snapshot = liveHomeShotSnapshot();
      home.apply(sources);
      const QString prefix = tv ? QStringLiteral("tv-") : QString();
      const QString size = QStringLiteral("%1x%2").arg(width).arg(height);
      ok &= shoot(file, {{"home", QVariant::fromValue(&home)}}, width, height,
                  prefix + QStringLiteral("live-home-") + size, nullptr);
      // The page scrolled to its end: the groups grid below the rails.
      ok &= shoot(file, {{"home", QVariant::fromValue(&home)}, {"pageOffset", 1e6}}, width, height,
                  prefix + QStringLiteral("live-home-groups-") + size, nullptr);
    }
  }
  // Hands the choice of mode back to the platform; otherwise shots taken later in the same process
  // would still be in TV mode.
  PlatformUtils::setTVOverride(std::nullopt);
  return ok;
}

}  // namespace ombrix
