/*
 * Draws the programme details, a channel's programme sheet and the catch-up browser from fixed
 * data. Overrides supply the profile, source, programmes, replay and category list, while a
 * temporary database is seeded with the same categories and channels for the browser's category
 * pages. For each size a model is built on the shared container, given time on the event loop and
 * passed to the shoot callback under its own property of one QML file. Seeding comes before the
 * first model, and the container is disposed after the last.
 */
#include "catchup_shots.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <QCoro/QCoroTask>

#include "app/live/catchup_channels_model.h"
#include "app/live/catchup_programs_sheet_model.h"
#include "app/live/programme_details_model.h"
#include "data/local/app_database.h"
#include "providers/catchup_cells.h"
#include "providers/category_page_cells.h"
#include "providers/hidden_category_cells.h"
#include "providers/local_database_cells.h"
#include "providers/profile_cells.h"
#include "providers/source_cells.h"
#include "runtime/platform/platform_settings.h"
#include "runtime/platform/platform_utils.h"
#include "runtime/state/container.h"
#include "support/app_database_override.h"

namespace ombrix {

namespace {

Channel catchupShotChannel(std::string id, std::string name, int64_t days) {
  Channel channel{.id = std::move(id),
                  .sourceId = "src",
                  .name = std::move(name),
                  .streamUrl = "http://panel.test/1.ts",
                  .type = "live",
                  .createdAt = DateTime::local(2024, 1, 1)};
  channel.tvArchive = true;
  channel.tvArchiveDuration = days;
  return channel;
}

// Local midnight on a fixed day. The programme times below are offsets from it, so they don't
// depend on the day of the run.
const DateTime kShotToday = DateTime::local(2030, 5, 4, 0, 0);

// Sixteen programmes, newest first, three hours apart and 90 minutes long. Number 0 starts at
// 21:00 on 4 May and number 7 at 00:00; number 8 is at 21 - 24 = -3 hours, which is 21:00 on 3
// May, and number 15 at 00:00 that day. With eight titles and eight slots a day, both days carry
// the same schedule.
std::vector<CatchupProgram> catchupShotProgrammes() {
  const char* titles[] = {"Evening News", "Harbour Lights", "The Coast Road",   "Morning Show",
                          "Weather",      "Late Film",      "Match of the Day", "Documentary"};
  std::vector<CatchupProgram> out;
  for (int i = 0; i < 16; ++i) {
    CatchupProgram p;
    p.id = std::to_string(i);
    p.title = titles[i % 8];
    // Numbers 1, 4, 7, 10 and 13 go without a description, so the list holds both kinds of entry.
    if (i % 3 != 1) p.description = "The day's stories from home and abroad, with the weather.";
    p.start = kShotToday.add(std::chrono::hours(21 - 3 * i));
    p.end = p.start.add(std::chrono::minutes(90));
    out.push_back(p);
  }
  return out;
}

// Used by both the category override and the database seed, whose ids (cat0, c0-0) and names have
// to match. The loops over it count to 5 by hand, so adding a name means changing them too.
const char* const kCatchupShotCategories[] = {"News", "Sport", "Films", "Documentaries", "Kids"};

std::vector<state::ProviderOverride> catchupShotOverrides(const QTemporaryDir& dir) {
  std::vector<state::ProviderOverride> overrides;
  overrides.push_back(test::appDatabaseIn(std::filesystem::path(dir.path().toStdString())));
  overrides.push_back(currentProfileProvider.overrideWith([](state::Ref&) -> QCoro::Task<Profile> {
    co_return Profile{"p1", "Ada"};
  }));
  overrides.push_back(
      sourcesProvider.overrideWith([](state::Ref&) -> QCoro::Task<ProfileScopedList<Source>> {
        co_return ProfileScopedList<Source>(
            std::nullopt,
            std::vector<Source>{Source{.id = "src", .name = "Home", .isActive = true}});
      }));
  overrides.push_back(
      hiddenChannelIdsProvider.overrideWith([](state::Ref&) -> QCoro::Task<IdSetRef> {
        co_return std::make_shared<const std::set<std::string>>();
      }));
  overrides.push_back(catchupProgramsProvider.overrideWith(
      state::FutureProvider<CatchupProgramsResult>::family<std::string>(
          [](state::Ref&, std::string) -> QCoro::Task<CatchupProgramsResult> {
            co_return CatchupProgramsResult{catchupShotProgrammes()};
          })));
  // Whatever programme is asked for, the answer is the same channel and the 21:00 programme at the
  // head of the list.
  overrides.push_back(epgProgramReplayProvider.overrideWith(
      state::FutureProvider<std::optional<EpgReplay>>::family<EpgProgramReplayKey>(
          [](state::Ref&, EpgProgramReplayKey) -> QCoro::Task<std::optional<EpgReplay>> {
            co_return EpgReplay{catchupShotChannel("c1", "Channel One HD", 7),
                                catchupShotProgrammes().front()};
          },
          state::autoDispose())));
  std::vector<CategoryWithChannels> categories;
  const char* const* names = kCatchupShotCategories;
  for (int c = 0; c < 5; ++c) {
    CategoryWithChannels category{
        .id = "cat" + std::to_string(c), .name = names[c], .type = "live"};
    for (int i = 0; i < 8; ++i) {
      category.channels.push_back(std::make_shared<const Channel>(
          catchupShotChannel("c" + std::to_string(c) + "-" + std::to_string(i),
                             std::string(names[c]) + " " + std::to_string(i + 1) + " HD", 7)));
    }
    categories.push_back(std::move(category));
  }
  // The lambda owns its copy of the list and returns another copy, so it can run, even more than
  // once, after this function has returned.
  overrides.push_back(catchupCategoriesProvider.overrideWith(
      [categories](state::Ref&) -> QCoro::Task<std::vector<CategoryWithChannels>> {
        co_return std::vector<CategoryWithChannels>(categories);
      }));
  return overrides;
}

// The categories' live channels with an archive in the catalogue, for the
// browser's category pages.
void seedCatchupShotCatalogue(state::ProviderContainer& container) {
  std::shared_ptr<AppDatabase> db = container.read(appDatabaseProvider);
  QCoro::waitFor(db->batch([](db::Connection& c) {
    db::Statement cat = c.prepare(
        "INSERT INTO local_categories (id, source_id, name, type, display_order) VALUES (?, "
        "'src', ?, 'live', ?)");
    // Numbered parameters let three binds fill the row: ?1 goes to id, source_local_ref and
    // tvg_id, and ?2 to the three name columns. The literals 1 and 7 match the archive flag and
    // days of the channels in the category override.
    db::Statement ch = c.prepare(
        "INSERT INTO local_channels (id, source_id, source_local_ref, type, raw_name, "
        "cleaned_name, search_name, quality, source_order, tv_archive, tv_archive_duration, "
        "tvg_id) VALUES (?1, 'src', ?1, 'live', ?2, ?2, ?2, 'HD', ?3, 1, 7, ?1)");
    db::Statement link =
        c.prepare("INSERT INTO local_channel_categories (category_id, channel_id) VALUES (?, ?)");
    // Runs on through all categories, 0 to 39, rather than starting again in each.
    int order = 0;
    for (int k = 0; k < 5; ++k) {
      const std::string category = "cat" + std::to_string(k);
      cat.bindText(1, category).bindText(2, kCatchupShotCategories[k]).bindInt(3, k);
      cat.run();
      for (int i = 0; i < 8; ++i) {
        const std::string id = "c" + std::to_string(k) + "-" + std::to_string(i);
        ch.bindText(1, id)
            .bindText(2,
                      std::string(kCatchupShotCategories[k]) + " " + std::to_string(i + 1) + " HD")
            .bindInt(3, order++);
        ch.run();
        link.bindText(1, category).bindText(2, id);
        link.run();
      }
    }
    return 0;
  }));
}

// Fifty passes of up to 5 ms, about a quarter of a second at most with short handlers, and no
// check that the data has arrived.
void settleCatchupShot() {
  for (int i = 0; i < 50; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

}  // namespace

bool shootCatchupViews(const ShootFile& shoot) {
  QTemporaryDir dir;
  state::ProviderContainer container(catchupShotOverrides(dir));
  seedCatchupShotCatalogue(container);
  PlatformSettings::instance().setUse24HourFormat(true);
  const QString file = QStringLiteral(OMBRIX_SOURCE_DIR "/tools/screenshots/CatchupShot.qml");
  const Channel channel = catchupShotChannel("c1", "Channel One HD", 7);
  EpgProgram programme;
  programme.title = "Evening News";
  programme.description =
      std::string("The day's stories from home and abroad, with the weather and the sport.");
  programme.startTime = kShotToday.add(std::chrono::hours(20));
  // 20 * 60 + 45 = 1245 minutes after midnight, so the programme runs from 20:00 to 20:45 and has
  // ended by the 23:00 given to the details model.
  programme.endTime = kShotToday.add(std::chrono::minutes(20 * 60 + 45));
  programme.sourceId = "src";
  programme.tvgId = "g1";
  bool ok = true;
  for (const bool tv : {false, true}) {
    PlatformUtils::setTVOverride(tv);
    const auto sizes = tv ? std::vector<std::pair<int, int>>{{1920, 1080}, {1280, 720}}
                          : std::vector<std::pair<int, int>>{{1280, 800}, {500, 900}};
    const QString prefix = tv ? QStringLiteral("tv-") : QString();
    for (const auto& [width, height] : sizes) {
      const QString size = QString("%1x%2").arg(width).arg(height);
      // Each size gets its own three models, so no state carries over in them from one picture to
      // the next. Each is settled right before its picture; 3 views at 4 sizes make 12 pictures.
      ProgrammeDetailsModel details({.container = &container, .tv = tv}, channel,
                                    kShotToday.add(std::chrono::hours(23)), programme);
      settleCatchupShot();
      ok &= shoot(file, {{"details", QVariant::fromValue(&details)}}, width, height,
                  prefix + "programme-details-" + size, "detailsSheet");
      CatchupProgramsSheetModel programmes({.container = &container, .tv = tv}, channel, nullptr);
      settleCatchupShot();
      ok &= shoot(file, {{"programmes", QVariant::fromValue(&programmes)}}, width, height,
                  prefix + "catchup-programmes-" + size, "programmesSheet");
      CatchupChannelsModel browser({.container = &container, .tv = tv});
      settleCatchupShot();
      ok &= shoot(file, {{"browser", QVariant::fromValue(&browser)}}, width, height,
                  prefix + "catchup-browser-" + size, nullptr);
    }
  }
  PlatformUtils::setTVOverride(std::nullopt);
  QCoro::waitFor(container.dispose());
  return ok;
}

}  // namespace ombrix
