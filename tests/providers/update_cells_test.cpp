#include "providers/update_cells.h"

#include <gtest/gtest.h>

#include <fstream>

#include "backend/routes.h"
#include "core/preferences/token_storage_fixture.h"
#include "support/backend_fixture.h"

namespace ombrix {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using test::await;

constexpr const char* kManifest = "/releases/version-linux-appimage.json";

// A repository whose downloads report progress far more often than a
// real transfer does, before the real download runs.
class ChattyRepository : public UpdateRepository {
 public:
  using UpdateRepository::UpdateRepository;
  QCoro::Task<fs::path> downloadArtifact(UpdateInfo info,
                                         std::function<void(double)> onProgress) override {
    // That makes 1001 calls, about ten for each whole percent. A cell that published each call
    // would go far beyond the 101 states the download test allows.
    for (int i = 0; i <= 1000; ++i) onProgress(i / 1000.0);
    co_return co_await UpdateRepository::downloadArtifact(std::move(info), onProgress);
  }
};

class UpdateCells : public test::TokenStorageTest {
 protected:
  void SetUp() override {
    TokenStorageTest::SetUp();
    backend_ = test::startStandinBackend();
  }

  // The cells of this build (build 1, "1.0.0") against the stand-in, on a
  // clock set to `now`.
  std::vector<state::ProviderOverride> overrides(DateTime now) {
    // This frees the clock of the previous run, to which that run's cells hold a raw pointer, so a
    // container from an earlier call must be gone by now.
    clock_ = std::make_unique<FakeClock>(now);
    const std::string base = "http://127.0.0.1:" + std::to_string(backend_->port());
    const fs::path folder = folder_.path();
    FakeClock* clock = clock_.get();
    return {
        updateRepositoryProvider.overrideWith([=](state::Ref&) {
          return std::shared_ptr<UpdateRepository>(std::make_shared<ChattyRepository>(
              UpdateRepositoryOptions{.releaseBaseUrl = base,
                                      .downloadFolder = [folder] { return folder; },
                                      .clock = clock}));
        }),
        installedVersionProvider.overrideWithValue(InstalledVersion{1, "1.0.0"}),
        updateFolderOpenerProvider.overrideWithValue(FolderOpener([this](const fs::path& folder) {
          // The flag is read when the folder is opened, so a test can set it after the container
          // was built.
          if (openerFails_) throw std::runtime_error("no file manager");
          opened_.push_back(folder);
        })),
    };
  }
  // One run of the application at `now`.
  std::unique_ptr<state::ProviderContainer> start(DateTime now) {
    // overrides() creates the clock that the next statement dereferences, so it has to run first.
    auto cells = overrides(now);
    return std::make_unique<state::ProviderContainer>(std::move(cells), *clock_);
  }

  UpdateStatus status(state::ProviderContainer& c) {
    return await(c.read(updateStatusProvider.future()));
  }
  size_t manifestReads() const { return backend_->count("GET", kManifest); }
  void publish() {
    standin::publishNewerRelease(backend_->db(), standin::ReleaseArtifact::appImage);
  }

  std::unique_ptr<standin::StandinBackend> backend_;
  std::unique_ptr<FakeClock> clock_;
  test::TempDir folder_;
  std::vector<fs::path> opened_;
  bool openerFails_ = false;
};

const DateTime kStart = DateTime::utc(2026, 6, 1, 8, 0, 0);

TEST_F(UpdateCells, ManifestIsReadAtMostOnceInSixHours) {
  struct Case {
    Millis later;
    bool readAgain;
  };
  // The limit is exact: at 21,599,999 ms the stored manifest still serves, at 21,600,000 ms it is
  // read again. A clock set back by an hour counts as fresh too, so a negative age causes no read.
  const Case cases[] = {{5h, false}, {6h - 1ms, false}, {6h, true}, {72h, true}, {-1h, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.later.count()) + " ms later");
    // Clears what the previous case stored; its check time could otherwise let the first run skip
    // its read and spoil the count.
    configure({});
    backend_->clearCalls();
    {
      // The block ends the first container before the second start() replaces the clock it uses.
      auto first = start(kStart);
      EXPECT_EQ(status(*first).availability, UpdateAvailability::upToDate);
    }
    EXPECT_EQ(stored(kUpdateLastCheckKey), std::to_string(kStart.millisecondsSinceEpoch()));
    auto second = start(
        DateTime::fromMillisecondsSinceEpoch(kStart.millisecondsSinceEpoch() + c.later.count()));
    const UpdateStatus later = status(*second);
    EXPECT_EQ(later.availability, UpdateAvailability::upToDate);
    EXPECT_EQ(later.info->versionCode, 1);
    EXPECT_EQ(manifestReads(), c.readAgain ? 2u : 1u);
  }
}

TEST_F(UpdateCells, StoresTheManifestAndComparesIt) {
  publish();
  auto run = start(kStart);
  const UpdateStatus available = status(*run);
  ASSERT_EQ(available.availability, UpdateAvailability::available);
  EXPECT_EQ(available.info->version, "1.0.1");
  EXPECT_EQ(available.info->url, "http://127.0.0.1:" + std::to_string(backend_->port()) +
                                     "/releases/Ombrix-1.0.1-x86_64.AppImage");
  EXPECT_EQ(UpdateInfo::fromJson(nlohmann::json::parse(*stored(kUpdateCachedPayloadKey))),
            *available.info);
  EXPECT_TRUE(updateBadgeVisible(run->read(updateStatusProvider)));
}

TEST_F(UpdateCells, OfflineFallsBackToACacheOfAnyAge) {
  // Build 9 is above the installed build 1, so a usable copy yields available even with an empty
  // address.
  const std::string cached =
      R"({"version":"1.3.0","versionCode":9,"url":"","notes":null,"notesFr":null})";
  // 259,200,000 ms, twelve times the age at which an online run reads again.
  const int64_t threeDaysAgo = kStart.millisecondsSinceEpoch() - 72 * 3600 * 1000;
  struct Case {
    const char* name;
    std::map<std::string, std::string> prefs;
    UpdateAvailability expected;
  };
  // The last case is valid JSON but lacks fields such as versionCode. It ends like having no
  // cache, as an error state and not as an exception.
  const Case cases[] = {
      {"old cache",
       {{kUpdateLastCheckKey, std::to_string(threeDaysAgo)}, {kUpdateCachedPayloadKey, cached}},
       UpdateAvailability::available},
      {"cache without a time", {{kUpdateCachedPayloadKey, cached}}, UpdateAvailability::available},
      {"no cache", {}, UpdateAvailability::error},
      {"unreadable cache",
       {{kUpdateCachedPayloadKey, "{\"version\":\"2\"}"}},
       UpdateAvailability::error},
  };
  for (const bool drop : {false, true}) {
    // Removes the 503 of the first pass, so the second pass meets the dropped connection.
    backend_->clearScripts();
    standin::Fault fault;
    fault.status = drop ? 0 : 503;
    fault.drop = drop;
    backend_->script("GET", kManifest, fault);
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (drop ? ", connection dropped" : ", 503"));
      configure(c.prefs);
      auto run = start(kStart);
      const UpdateStatus s = status(*run);
      EXPECT_EQ(s.availability, c.expected);
      EXPECT_EQ(s.info.has_value(), c.expected != UpdateAvailability::error);
      // Nothing was read: what was stored stays.
      EXPECT_EQ(stored(kUpdateLastCheckKey), c.prefs.count(kUpdateLastCheckKey)
                                                 ? std::optional(c.prefs.at(kUpdateLastCheckKey))
                                                 : std::nullopt);
      EXPECT_EQ(updateBadgeVisible(run->read(updateStatusProvider)),
                c.expected == UpdateAvailability::available);
    }
  }
}

TEST_F(UpdateCells, ForcedCheckSkipsTheCacheForTheRestOfTheRun) {
  auto run = start(kStart);
  EXPECT_EQ(status(*run).availability, UpdateAvailability::upToDate);
  EXPECT_EQ(manifestReads(), 1u);
  // Within the run the cell keeps its value.
  run->invalidate(updateStatusProvider);
  EXPECT_EQ(status(*run).availability, UpdateAvailability::upToDate);
  EXPECT_EQ(manifestReads(), 1u) << "a fresh cache is used";

  publish();
  // One minute is far below the six hour limit, so the second read has to come from the counter.
  clock_->advance(1min);
  run->read(forceUpdateCheckProvider.notifier()).increment();
  EXPECT_EQ(status(*run).availability, UpdateAvailability::available);
  EXPECT_EQ(manifestReads(), 2u);
  EXPECT_EQ(stored(kUpdateLastCheckKey), std::to_string(kStart.millisecondsSinceEpoch() + 60'000));
  // The stored manifest is 0 ms old here, yet the rebuild reads again: a counter above 0 bypasses
  // the cache on later builds too, not just once.
  run->invalidate(updateStatusProvider);
  EXPECT_EQ(status(*run).availability, UpdateAvailability::available);
  EXPECT_EQ(manifestReads(), 3u) << "the counter stays above 0";
}

TEST_F(UpdateCells, DisabledUpdaterReadsNothing) {
  auto run = std::make_unique<state::ProviderContainer>(
      std::vector<state::ProviderOverride>{updaterEnabledProvider.overrideWithData(false)});
  EXPECT_EQ(status(*run), (UpdateStatus{UpdateAvailability::none, std::nullopt}));
  EXPECT_EQ(manifestReads(), 0u);
}

TEST_F(UpdateCells, DownloadStateStepsByWholePercentsThenOpensTheFolder) {
  publish();
  auto run = start(kStart);
  const UpdateInfo info = *status(*run).info;
  std::vector<DownloadState> states;
  auto subscription = run->listen(updateDownloadProvider,
                                  [&states](const DownloadState& s) { states.push_back(s); });
  auto& notifier = run->read(updateDownloadProvider.notifier());
  await(notifier.download(info));

  ASSERT_GE(states.size(), 2u);
  const fs::path file = folder_ / "Ombrix-update-1.0.1-x86_64.AppImage";
  EXPECT_EQ(states.back(), (DownloadState{DownloadPhase::readyToInstall, 1, file}));
  size_t downloading = 0;
  for (size_t i = 0; i + 1 < states.size(); ++i) {
    EXPECT_EQ(states[i].phase, DownloadPhase::downloading);
    EXPECT_FALSE(states[i].filePath);
    ++downloading;
  }
  // Percents 0 to 100 make 101 states at most, although the callback ran at least 1001 times. The
  // limit also covers what the real transfer reports after the simulated calls.
  EXPECT_LE(downloading, 101u);
  EXPECT_GE(downloading, 100u) << "every whole percent is shown once";
  EXPECT_TRUE(fs::exists(file));

  await(notifier.apply());
  EXPECT_EQ(opened_, std::vector<fs::path>{folder_.path()});
  // apply() publishes two states, installing and then readyToInstall again, so the same file can
  // be applied once more.
  EXPECT_EQ(states[states.size() - 2].phase, DownloadPhase::installing);
  EXPECT_EQ(states.back(), (DownloadState{DownloadPhase::readyToInstall, 1, file}));

  openerFails_ = true;
  // The opener's exception ends up in the state and does not leave apply(); progress stays 1 and
  // the path stays set.
  await(notifier.apply());
  EXPECT_EQ(states.back(), (DownloadState{DownloadPhase::error, 1, file})) << "the file is kept";
}

TEST_F(UpdateCells, FailedDownloadIsAnErrorWithoutAFile) {
  auto run = start(kStart);
  auto& notifier = run->read(updateDownloadProvider.notifier());
  await(notifier.apply());  // nothing downloaded: nothing happens
  EXPECT_EQ(run->read(updateDownloadProvider), DownloadState{});
  EXPECT_TRUE(opened_.empty());

  for (const UpdateInfo& info : {UpdateInfo{"2.0.0", 2, "", {}, {}},
                                 UpdateInfo{"2.0.0", 2, "http://cdn.example/a.AppImage", {}, {}},
                                 UpdateInfo{"../2", 2, "https://cdn.example/a.AppImage", {}, {}}}) {
    SCOPED_TRACE(info.url);
    await(notifier.download(info));
    EXPECT_EQ(run->read(updateDownloadProvider),
              (DownloadState{DownloadPhase::error, 0, std::nullopt}));
  }
  EXPECT_TRUE(fs::is_empty(folder_.path()));
}

TEST_F(UpdateCells, BackgroundCheckAnnouncesEachReleaseOnce) {
  // The desktop's notification service shows nothing: nothing is recorded.
  publish();
  EXPECT_TRUE(await(runUpdateBackgroundCheck(overrides(kStart), *clock_)));
  EXPECT_EQ(stored(kUpdateNotificationVersionCodeKey), std::nullopt);

  // A service that shows notifications (or declines, or fails).
  std::vector<std::string> shown;
  // Both flags are captured by reference and read when a notification is requested, so one lambda
  // serves the steps below.
  bool answer = true;
  bool fails = false;
  DateTime now = kStart;
  // Each call is a fresh background run with new cells and a new clock set to now; the stored
  // preferences carry over from one run to the next.
  auto run = [&] {
    auto cells = overrides(now);
    cells.push_back(appUpdateNotifierProvider.overrideWithValue(
        AppUpdateNotifier([&](std::string version) -> QCoro::Task<bool> {
          if (fails) throw std::runtime_error("notification refused");
          // Recorded before the answer, so a declined notification is listed too. That is why
          // 1.0.1 appears twice below: once declined, once accepted, and not again for the third
          // run.
          shown.push_back(version);
          co_return answer;
        })));
    return await(runUpdateBackgroundCheck(std::move(cells), *clock_));
  };
  answer = false;  // declined: nothing recorded, asked again next time
  EXPECT_TRUE(run());
  EXPECT_EQ(stored(kUpdateNotificationVersionCodeKey), std::nullopt);
  answer = true;
  EXPECT_TRUE(run());
  EXPECT_EQ(stored(kUpdateNotificationVersionCodeKey), "2");
  EXPECT_TRUE(run());
  EXPECT_EQ(shown, (std::vector<std::string>{"1.0.1", "1.0.1"})) << "announced once";

  // A newer release, read once the cache is old, is announced again; a
  // failure is swallowed and records nothing.
  standin::setReleaseManifest(
      backend_->db(),
      nlohmann::json{{"version", "1.0.2"}, {"versionCode", 3}, {"url", "/releases/x.AppImage"}});
  // Seven hours are 25,200,000 ms, past the six hour limit; with the old now the run would use the
  // stored 1.0.1 and not see build 3.
  now = DateTime::fromMillisecondsSinceEpoch(kStart.millisecondsSinceEpoch() + 7 * 3600'000);
  fails = true;
  EXPECT_TRUE(run());
  EXPECT_EQ(stored(kUpdateNotificationVersionCodeKey), "2");
  fails = false;
  // Build 2 is still on record after the failure, so build 3 counts as unannounced and is tried
  // again.
  EXPECT_TRUE(run());
  EXPECT_EQ(stored(kUpdateNotificationVersionCodeKey), "3");
  EXPECT_EQ(shown.back(), "1.0.2");
}

}  // namespace
}  // namespace ombrix
