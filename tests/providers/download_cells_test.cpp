/*
 * Drives the download queue end to end: a real HTTP server on the test side, real files in a
 * temporary directory and a fake clock. A test first sets up routes, stored preferences or account
 * limits, then calls make(), which builds the container and waits for the saved manifest to be
 * restored. Downloads are then started through the notifier and followed by polling the item list
 * until a status appears. Results are checked in four places: the list, the files on disk, the
 * preferences, and the requests the server recorded. Hooks count the notifications and toasts
 * along the way.
 */
#include "providers/download_cells.h"

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>

#include "base/async/clock.h"
#include "base/crypto/digest.h"
#include "fixtures/test_http_server.h"
#include "providers/source_cells.h"
#include "runtime/platform/file_key_value_store.h"
#include "runtime/platform/in_memory_secure_storage.h"
#include "support/app_database_override.h"
#include "support/test_media.h"
#include "support/test_support.h"

namespace ombrix {
namespace {

using test::await;
using test::BodySource;
using test::Reply;

// Counts what the download manager asked of the platform and the window.
struct CountingHooks : DownloadHooks {
  int keepAlives = 0;
  int notifications = 0;
  std::vector<std::pair<DownloadToast, QString>> toasts;
  void keepAlive(const std::optional<QString>&) override { ++keepAlives; }
  void showDownloadCompleteNotification(const std::string&, const QString&,
                                        const QString&) override {
    ++notifications;
  }
  // A toast without a title is recorded with an empty string, so tests can compare plain pairs.
  void showToast(DownloadToast kind, const std::optional<QString>& title, const QString&) override {
    toasts.emplace_back(kind, title.value_or(QString()));
  }
};

// Reads in binary mode so that bytes arrive unchanged. A file that can't be opened gives an empty
// string, which then fails a comparison with real content.
std::string readAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Holds everything a download touches. The overrides built in make() capture this fixture, so a
// test can change source or account later and have the next read of that provider pick it up.
class DownloadQueue : public ::testing::Test {
 protected:
  // TokenStorage is global state, so it is reset here and again in TearDown to keep one test's
  // preferences out of the next. No container is built yet, since tests need to store a manifest
  // first.
  void SetUp() override {
    TokenStorage::resetForTesting();
    prefs = FileKeyValueStore::open(dir.path() / "preferences.json");
    TokenStorage::configure({prefs, std::make_shared<InMemorySecureStorage>(), nullptr});
    std::filesystem::create_directories(documents());
    source.id = "s1";
    source.isActive = true;
    source.sourceType = SourceKind::xtream;
    // The source's host is the test server, the same origin as the stream URLs that start()
    // builds.
    source.xtreamHost = server.baseUrl();
  }
  // The listener goes first because its callback writes to this fixture. Disposal is awaited
  // before the server stops, so that running transfers end while their server is still there. The
  // container is null when a test stops before make().
  void TearDown() override {
    listening = {};
    if (container) await(container->dispose());
    container.reset();
    server.stop();
    TokenStorage::resetForTesting();
  }

  std::filesystem::path documents() const { return dir.path() / "docs"; }
  std::filesystem::path folder() const { return documents() / "downloads"; }

  // Call this once the preferences and the routes needed by restored items are in place: restoring
  // begins here, and a restored item may start its transfer straight away.
  void make() {
    std::vector<state::ProviderOverride> o;
    o.push_back(test::appDatabaseIn(dir.path()));
    o.push_back(downloadDocumentsDirectoryProvider.overrideWithValue(documents()));
    o.push_back(downloadHooksProvider.overrideWithValue(std::shared_ptr<DownloadHooks>(hooks)));
    o.push_back(hasActiveIptvSourceProvider.overrideWithValue(true));
    // Copies source each time the provider is built, so an edit to source shows up after
    // sourcesProvider is invalidated.
    o.push_back(
        sourcesProvider.overrideWith([this](state::Ref&) -> QCoro::Task<ProfileScopedList<Source>> {
          co_return ProfileScopedList<Source>(std::nullopt, {source});
        }));
    o.push_back(stremioAddonsProvider.overrideWith(
        [](state::Ref&) -> QCoro::Task<std::vector<StremioAddonEntry>> {
          StremioAddonEntry addon;
          addon.id = "inst-1";
          addon.isEnabled = true;
          addon.manifest.types = {"movie", "series"};
          addon.manifest.resources = {"stream"};
          co_return std::vector<StremioAddonEntry>{addon};
        }));
    // Each build counts as one account check and returns the account as it stands then. The
    // full-account test relies on both.
    o.push_back(xtreamAccountInfoProvider.overrideWith(
        state::FutureProvider<XtreamAccountInfo>::family<std::string>(
            [this](state::Ref&, std::string) -> QCoro::Task<XtreamAccountInfo> {
              ++accountReads;
              co_return account;
            })));
    container = std::make_unique<state::ProviderContainer>(std::move(o), clock);
    // The listener sees each published list, including short-lived states that polling with
    // reaches() could miss.
    listening = container->listen(downloadProvider, [this](const std::vector<DownloadItem>& items) {
      const auto running = std::count_if(items.begin(), items.end(), [](const DownloadItem& i) {
        return i.status == DownloadStatus::downloading;
      });
      // Keeps the highest number of items downloading at the same moment, over the whole test.
      mostRunning = std::max<int>(mostRunning, static_cast<int>(running));
      // Keeps the first list that isn't empty: an empty one is overwritten by the next.
      if (restoredList.empty()) restoredList = items;
    });
    // Without this wait a test could act on the queue before the saved items are in it.
    await(notifier().restored());
  }
  DownloadNotifier& notifier() { return container->read(downloadProvider.notifier()); }
  std::vector<DownloadItem> items() { return container->read(downloadProvider); }
  std::optional<DownloadItem> item(const std::string& id) {
    for (const DownloadItem& i : items()) {
      if (i.channelId == id) return i;
    }
    return std::nullopt;
  }
  // Polls for up to 30 real seconds. With moveClock, each poll also pushes the fake clock on by
  // 500 ms, so that waits measured on that clock run out; without it the fake clock stands still.
  // An id that isn't in the list counts as not reached.
  bool reaches(const std::string& id, DownloadStatus status, bool moveClock = false) {
    return test::processEventsUntil(
        [&] {
          if (moveClock) clock.advance(Millis(500));
          const auto found = item(id);
          return found && found->status == status;
        },
        std::chrono::seconds(30));
  }
  // Waits for the request to be queued, not for the transfer. The title is derived from the id, so
  // "f" becomes "Title f" in the toast checks.
  void start(const std::string& id, const std::string& path) {
    await(notifier().startDownload(id, "Title " + id, "s1", server.url(path), "", "movie"));
  }
  std::optional<std::string> pref(const std::string& key) { return prefs->get(key); }
  // Lists the User-Agent of each request for the path in the order received, which shows the
  // profiles tried.
  std::vector<std::string> agents(const std::string& path) {
    std::vector<std::string> out;
    for (const auto& r : server.requests(path)) out.push_back(r.header("User-Agent"));
    return out;
  }
  // Serves a predictable pattern in chunks of 16384 bytes with range support and a fixed ETag. The
  // chunk delay sets how long a transfer lasts: 400000 bytes make 25 chunks, so a 5 ms delay gives
  // roughly 125 ms.
  static Reply media(uint64_t size, std::chrono::milliseconds chunkDelay = {}) {
    Reply r = Reply::bytes(BodySource::pattern(size), "video/mp4").header("ETag", "\"v1\"");
    r.ranges = true;
    r.chunkSize = 16 * 1024;
    r.chunkDelay = chunkDelay;
    return r;
  }

  test::TempDir dir;
  FakeClock clock;
  test::TestHttpServer server;
  std::shared_ptr<KeyValueStore> prefs;
  std::shared_ptr<CountingHooks> hooks = std::make_shared<CountingHooks>();
  Source source;
  XtreamAccountInfo account;
  int accountReads = 0;
  int mostRunning = 0;
  std::vector<DownloadItem> restoredList;  // the first list the cell showed
  std::unique_ptr<state::ProviderContainer> container;
  state::ProviderSubscription listening;
};

TEST_F(DownloadQueue, RestoreRequeuesRunningItemsAndDropsMissingFiles) {
  server.on("GET", "/movie/1.mkv", media(40000));
  std::filesystem::create_directories(folder());
  const std::filesystem::path kept = folder() / "kept.mp4";
  // The temporary stream closes at the end of the statement, so the file is complete on disk
  // before the restore looks for it.
  std::ofstream(kept) << "done";
  // The entry claims 1234 bytes already downloaded, though no partial file is created for "run".
  // The byte comparison further down shows that the finished file is still whole.
  const auto entry = [&](const char* id, const std::string& path, DownloadStatus status) {
    return DownloadItem{.channelId = id,
                        .title = id,
                        .streamUrl = server.url("/movie/1.mkv"),
                        .type = "movie",
                        .sourceId = "s1",
                        .localPath = path,
                        .totalBytes = 40000,
                        .downloadedBytes = 1234,
                        .status = status};
  };
  // Must be stored before make(), because the manifest is read while the queue restores.
  await(TokenStorage::setPref(
      DownloadNotifier::kManifestKey,
      DownloadManifest::encode(
          {entry("run", (folder() / "run.mkv").string(), DownloadStatus::downloading),
           entry("gone", (folder() / "gone.mp4").string(), DownloadStatus::completed),
           entry("kept", kept.string(), DownloadStatus::completed)})));
  make();
  // Three entries went in. "gone" is dropped because it is marked completed and its file was never
  // created.
  ASSERT_EQ(restoredList.size(), 2U);
  EXPECT_EQ(restoredList[0].channelId, "run");
  // This reads the list captured by the listener, since the live item may have moved past pending
  // by now.
  EXPECT_EQ(restoredList[0].status, DownloadStatus::pending);
  EXPECT_EQ(restoredList[0].downloadedBytes, 1234);
  EXPECT_EQ(restoredList[1].channelId, "kept");
  // The restored item is started again and completes.
  ASSERT_TRUE(reaches("run", DownloadStatus::completed));
  EXPECT_EQ(readAll(folder() / "run.mkv"), BodySource::pattern(40000).all());
  EXPECT_FALSE(std::filesystem::exists(folder() / "run.mkv.transfer"));
  // Just "run" is announced; "kept" was already completed when it was restored.
  EXPECT_EQ(hooks->notifications, 1);
  ASSERT_EQ(hooks->toasts.size(), 1U);
  EXPECT_EQ(hooks->toasts[0], std::make_pair(DownloadToast::completion, QString("run")));
  const DownloadManifest stored = DownloadManifest::decode(*pref(DownloadNotifier::kManifestKey));
  EXPECT_EQ(stored.items.size(), 2U);
  EXPECT_EQ(stored.items[0].status, DownloadStatus::completed);
}

TEST_F(DownloadQueue, AnUnreadableManifestIsSetAsideBeforeTheFirstSave) {
  server.on("GET", "/movie/2.ts", media(1000));
  // The text isn't valid JSON. It must come back unchanged under the other key, as saving the new
  // download overwrites the manifest.
  await(TokenStorage::setPref(DownloadNotifier::kManifestKey, "[{broken"));
  make();
  EXPECT_TRUE(items().empty());
  start("tmdb:603", "/movie/2.ts");
  ASSERT_TRUE(reaches("tmdb:603", DownloadStatus::completed));
  EXPECT_EQ(pref(DownloadNotifier::kUnreadableManifestKey), "[{broken");
  // The colon in the id becomes an underscore and the extension comes from the URL path:
  // "tmdb:603" with "/movie/2.ts" gives "tmdb_603.ts".
  EXPECT_EQ(item("tmdb:603")->localPath, (folder() / "tmdb_603.ts").string());
}

TEST_F(DownloadQueue, OneTransferAtATimeAndNoManifestWritesOnProgress) {
  // The delay keeps the first transfer running long enough for the test to catch it downloading
  // while the second waits.
  server.on("GET", "/movie/a.mkv", media(400000, Millis(5)));
  server.on("GET", "/movie/b.mkv", media(1000));
  make();
  start("a", "/movie/a.mkv");
  start("b", "/movie/b.mkv");
  ASSERT_EQ(items().size(), 2U);
  ASSERT_TRUE(reaches("a", DownloadStatus::downloading));
  EXPECT_EQ(item("b")->status, DownloadStatus::pending);
  ASSERT_TRUE(reaches("b", DownloadStatus::completed));
  EXPECT_EQ(item("a")->status, DownloadStatus::completed);
  // Comes from the listener, so an overlap between two polls would show here as 2.
  EXPECT_EQ(mostRunning, 1);
  // b's request came after a's body ended.
  EXPECT_EQ(server.requests("/movie/b.mkv").size(), 1U);
  // The index orders requests across paths, so the last request for the first file must precede
  // the first for the second.
  EXPECT_LT(server.requests("/movie/a.mkv").back().index,
            server.requests("/movie/b.mkv").front().index);
}

TEST_F(DownloadQueue, TheProfileThatWorkedIsRememberedPerSource) {
  // Stored before make(), so the queue starts with this profile for source "s1" instead of its
  // default.
  await(TokenStorage::setPref("transfer_profile_s1", "vlc"));
  Reply dropped = media(60000);
  // The connection breaks after 20000 of 60000 bytes, so the remembered profile can't get the
  // whole file in one response.
  dropped.dropAfter = 20000;
  // The answer depends on the User-Agent: VLC gets the broken reply, the others the full one.
  server.on("GET", "/movie/p.mkv", [&](const test::RecordedRequest& r) {
    return r.header("User-Agent").starts_with("VLC/") ? dropped : media(60000);
  });
  make();
  start("p", "/movie/p.mkv");
  ASSERT_TRUE(reaches("p", DownloadStatus::completed, /*moveClock=*/true));
  const std::vector<std::string> tried = agents("/movie/p.mkv");
  // A lower bound, because the first profile may be tried more than once before the queue moves
  // on.
  ASSERT_GE(tried.size(), 2U);
  EXPECT_TRUE(tried.front().starts_with("VLC/3.0.20"));
  EXPECT_TRUE(tried.back().starts_with("Mozilla/5.0"));
  // The profile that finished the file replaces the stored one, so the next download from this
  // source starts with it.
  EXPECT_EQ(pref("transfer_profile_s1"), "browser");
  EXPECT_EQ(readAll(item("p")->localPath), BodySource::pattern(60000).all());
}

TEST_F(DownloadQueue, CancellingDuringTheFirstProfileRemovesEverything) {
  // About 245 chunks at 20 ms each last nearly five seconds, which leaves time to cancel in the
  // middle.
  server.on("GET", "/movie/slow.mkv", media(4'000'000, Millis(20)));
  make();
  start("slow", "/movie/slow.mkv");
  ASSERT_TRUE(reaches("slow", DownloadStatus::downloading));
  // Copied now, because the item and its path leave the list once it is cancelled.
  const std::string path = item("slow")->localPath;
  // Waits for bytes on disk, so that the later checks prove a removal and not just that nothing
  // was written. The error code overload keeps a file that doesn't exist yet from throwing.
  ASSERT_TRUE(test::processEventsUntil([&] {
    std::error_code ignored;
    return std::filesystem::file_size(path, ignored) > 0 && !ignored;
  }));
  notifier().cancelDownload("slow");
  ASSERT_TRUE(test::processEventsUntil([&] { return items().empty(); }));
  EXPECT_FALSE(std::filesystem::exists(path));
  EXPECT_FALSE(std::filesystem::exists(path + ".transfer"));
  // A single request shows that cancelling isn't taken for a failed attempt, which would lead to
  // another profile.
  EXPECT_EQ(agents("/movie/slow.mkv").size(), 1U);
  EXPECT_TRUE(hooks->toasts.empty());
  EXPECT_EQ(pref(DownloadNotifier::kManifestKey), "[]");
}

TEST_F(DownloadQueue, AFullAccountKeepsTheItemWaitingAndChecksEveryThirtySeconds) {
  server.on("GET", "/movie/x.mkv", media(1000));
  // One connection allowed and one in use leaves no room for a transfer.
  account.maxConnections = 1;
  account.activeConnections = 1;
  make();
  start("x", "/movie/x.mkv");
  ASSERT_TRUE(test::processEventsUntil([&] { return accountReads == 1; }));
  (void)test::processEventsUntil([] { return false; }, Millis(100));
  // The pause before this gives the queue real time to start wrongly; the item must still be
  // waiting.
  EXPECT_EQ(item("x")->status, DownloadStatus::pending);
  EXPECT_GE(hooks->keepAlives, 1);
  // At 29 seconds no new check may happen; one more second reaches 30 and triggers the second.
  clock.advance(Millis(29'000));
  (void)test::processEventsUntil([] { return false; }, Millis(50));
  EXPECT_EQ(accountReads, 1);
  clock.advance(Millis(1'000));
  ASSERT_TRUE(test::processEventsUntil([&] { return accountReads == 2; }));
  EXPECT_EQ(item("x")->status, DownloadStatus::pending);
  // Freeing the connection does nothing by itself. The queue learns of it at the next check, 30
  // seconds on.
  account.activeConnections = 0;
  clock.advance(Millis(30'000));
  ASSERT_TRUE(reaches("x", DownloadStatus::completed));
  EXPECT_EQ(server.requests("/movie/x.mkv").size(), 1U);
}

TEST_F(DownloadQueue, FailureRetryDeleteAndClear) {
  // Atomic because the route handler may read it on another thread while the test changes it.
  std::atomic<bool> serving{false};
  server.on("GET", "/movie/f.mkv", [&](const test::RecordedRequest&) {
    return serving ? media(3000) : Reply::withStatus(404);
  });
  make();
  start("f", "/movie/f.mkv");
  // The clock must move here, so that pauses between attempts pass without real waiting.
  ASSERT_TRUE(reaches("f", DownloadStatus::failed, /*moveClock=*/true));
  ASSERT_EQ(hooks->toasts.size(), 1U);
  EXPECT_EQ(hooks->toasts[0], std::make_pair(DownloadToast::failure, QString("Title f")));
  // Retrying puts it back in the queue.
  serving = true;
  await(notifier().retryDownload("f"));
  // Checks just that it isn't failed, since the item may be pending or already downloading by now.
  EXPECT_NE(item("f")->status, DownloadStatus::failed);
  ASSERT_TRUE(reaches("f", DownloadStatus::completed, /*moveClock=*/true));
  EXPECT_EQ(notifier().totalStorageUsed(), 3000);
  EXPECT_TRUE(notifier().isDownloaded("f"));

  // A completed id is not started again; an empty URL only tells the user.
  start("f", "/movie/f.mkv");
  EXPECT_EQ(items().size(), 1U);
  await(notifier().startDownload("e", "Empty", "s1", "", "", "movie"));
  // The rejected item is reported by toast under its own title and never enters the list.
  EXPECT_EQ(hooks->toasts.back(), std::make_pair(DownloadToast::failure, QString("Empty")));
  EXPECT_EQ(items().size(), 1U);

  const std::string path = item("f")->localPath;
  // Returns how many items were removed and deletes their files; the second call finds none and
  // returns 0.
  EXPECT_EQ(notifier().clearAllCompleted(), 1);
  EXPECT_FALSE(std::filesystem::exists(path));
  EXPECT_EQ(notifier().clearAllCompleted(), 0);
  EXPECT_TRUE(items().empty());
}

TEST_F(DownloadQueue, SharedSourcesAreRefused) {
  make();
  // The source changes after make(), so the provider must be invalidated for the queue to see the
  // lease.
  source.share = SourceShareLease{.id = "lease", .expiresAt = DateTime::systemNow()};
  container->invalidate(sourcesProvider);
  // EXPECT_THROW checks the type alone. The inner handler checks the message, then rethrows so
  // that the outer check still sees the exception.
  EXPECT_THROW(
      {
        try {
          start("s", "/movie/s.mkv");
        } catch (const std::runtime_error& e) {
          EXPECT_STREQ(e.what(), "source_share_restricted");
          throw;
        }
      },
      std::runtime_error);
  EXPECT_TRUE(items().empty());
}

TEST_F(DownloadQueue, AddonDownloadsKeepMediaAndRefusePlaylists) {
  const std::filesystem::path ts = test::TestMedia::instance().transportStream();
  server.on("GET", "/addon/film.ts", [&](const test::RecordedRequest&) {
    Reply r = Reply::bytes(BodySource::file(ts), "video/mp2t");
    return r;
  });
  // Neither the path nor the content type says playlist, so the refusal has to come from looking
  // at the body.
  server.on("GET", "/addon/list.bin",
            Reply::text("#EXTM3U\n#EXTINF:-1,x\nhttp://a.test/1.ts\n", 200, "text/plain"));
  make();
  const auto entry = [&](const std::string& path) {
    StremioStreamEntry e;
    e.addonEntryId = "inst-1";
    e.stream.url = server.url(path);
    // Headers that the add-on attaches to a stream must reach the server, which the Referer check
    // below confirms.
    e.stream.behaviorHints.requestHeaders = {{"Referer", "https://addon.test"}};
    return e;
  };
  EXPECT_TRUE(await(notifier().startStremioDownload("stremio:tt1", entry("/addon/film.ts"), "",
                                                    "Film", "movie")));
  ASSERT_TRUE(reaches("stremio:tt1", DownloadStatus::completed));
  EXPECT_EQ(readAll(item("stremio:tt1")->localPath), readAll(ts));
  // Add-on files are named by the SHA-256 of the id, unlike startDownload(), which keeps a
  // readable form of the id.
  EXPECT_EQ(std::filesystem::path(item("stremio:tt1")->localPath).filename(),
            sha256Hex("stremio:tt1") + ".ts");
  EXPECT_EQ(server.requests("/addon/film.ts").front().header("Referer"), "https://addon.test");

  // True means the download was accepted. It still fails later, once the body has been seen.
  EXPECT_TRUE(await(notifier().startStremioDownload("stremio:tt2", entry("/addon/list.bin"), "",
                                                    "List", "movie")));
  ASSERT_TRUE(reaches("stremio:tt2", DownloadStatus::failed));
  // A playlist isn't retried: one request is enough to refuse it.
  EXPECT_EQ(server.requests("/addon/list.bin").size(), 1U);
  EXPECT_FALSE(std::filesystem::exists(item("stremio:tt2")->localPath));
  // Not a film or an episode, or not an installed add-on: nothing stored.
  EXPECT_FALSE(await(
      notifier().startStremioDownload("stremio:tt3", entry("/addon/film.ts"), "", "Tv", "tv")));
  StremioStreamEntry other = entry("/addon/film.ts");
  other.addonEntryId = "missing";
  EXPECT_FALSE(await(notifier().startStremioDownload("stremio:tt4", other, "", "F", "movie")));
  // Just "stremio:tt1" and "stremio:tt2" are listed; the two refused calls added nothing.
  EXPECT_EQ(items().size(), 2U);
}

}  // namespace
}  // namespace ombrix
