#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <map>
#include <mutex>
#include <optional>
#include <sstream>

#include "../../../tools/m3u_playlist_gen/playlist_generator.h"
#include "data/local/repositories/catalogue_fixture.h"
#include "sync_fixture.h"

namespace ombrix::test {
namespace {

namespace fs = std::filesystem;

class M3uRoad : public SyncFixture {
 protected:
  void SetUp() override {
    SyncFixture::SetUp();
    playlists.on("GET", "/p/*", [this](const RecordedRequest& r) {
      std::lock_guard lock(bodiesMutex);
      auto it = bodies.find(r.path);
      return it == bodies.end() ? Reply::withStatus(404)
                                : Reply::text(it->second, 200, "audio/x-mpegurl");
    });
  }

  // Serves `bytes` at "/p/<name>" and points the source at it.
  void serve(const std::string& name, std::string bytes) {
    {
      std::lock_guard lock(bodiesMutex);
      bodies["/p/" + name] = std::move(bytes);
    }
    backend.m3u(playlists.url("/p/" + name));
  }

  // Every stored row of what a sync of `sourceId` writes, as text.
  std::string stored(const std::string& sourceId) {
    std::string out;
    const auto dump = [&](const std::string& sql) {
      const auto rows = await(db->select(sql, db::args(sourceId)));
      for (size_t i = 0; i < rows.size(); ++i) {
        for (size_t c = 0; c < rows.columns().size(); ++c) out += rows.cell(i, c).debugText() + "|";
        out += "\n";
      }
    };
    dump("SELECT * FROM local_channels WHERE source_id = ? ORDER BY id");
    dump("SELECT * FROM local_categories WHERE source_id = ? ORDER BY id");
    dump(
        "SELECT l.* FROM local_channel_categories l JOIN local_channels c ON c.id = l.channel_id "
        "WHERE c.source_id = ? ORDER BY l.channel_id, l.category_id");
    dump("SELECT * FROM local_app_meta WHERE key LIKE '%' || ? || '%' ORDER BY key");
    return out;
  }

  std::vector<std::string> rawNames(const std::string& sourceId) {
    std::vector<std::string> out;
    const auto rows = await(
        db->select("SELECT raw_name FROM local_channels WHERE source_id = ? ORDER BY source_order",
                   db::args(sourceId)));
    for (size_t i = 0; i < rows.size(); ++i) out.push_back(rows[i][0].asText());
    return out;
  }

  // The fixture's parts over the database of `files`, the engine made by
  // `make` (by default the fixture's own), the lines printed so far cleared.
  void reopen(LocalDbFixture& files,
              const std::function<std::unique_ptr<SyncOrchestrator>()>& make = {}) {
    orchestrator.reset();
    await(db->close());
    db = files.open();
    channels = std::make_unique<LocalChannelRepository>(*db);
    categories = std::make_unique<LocalCategoryRepository>(*db);
    states = std::make_unique<LocalSourceSyncStateRepository>(*db);
    orchestrator = make ? make() : makeOrchestrator();
    std::lock_guard lock(linesMutex);
    lines.clear();
  }

  // `reopen` with an engine whose large playlists build their derived
  // tables beside the write as `options` say.
  void reopenBuildingBeside(LocalDbFixture& files, const CatalogueSideBuild::Options& options) {
    reopen(files, [&] {
      return makeOrchestrator(nullptr, SyncOrchestratorSettings::kM3uScratchMinimumRows,
                              std::chrono::milliseconds(250), options);
    });
  }

  TestHttpServer playlists;
  std::mutex bodiesMutex;
  std::map<std::string, std::string> bodies;
};

std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The text with every character of U+0080–U+00FF written as its one Latin-1
// byte, as a Latin-1 playlist has it; other characters stay as they are.
std::string asLatin1(const std::string& utf8) {
  std::string out;
  for (size_t i = 0; i < utf8.size(); ++i) {
    const auto lead = static_cast<unsigned char>(utf8[i]);
    if ((lead == 0xC2 || lead == 0xC3) && i + 1 < utf8.size()) {
      out += static_cast<char>(((lead & 0x1F) << 6) | (utf8[i + 1] & 0x3F));
      ++i;
    } else {
      out += utf8[i];
    }
  }
  return out;
}

constexpr const char* kReplacement = "\xEF\xBF\xBD";

TEST_F(M3uRoad, LatinOneBytesBecomeReplacementCharactersAndTheSyncCompletes) {
  serve("latin1.m3u",
        "#EXTM3U\n#EXTINF:-1 group-title=\"Caf\xE9\",Cha\xEEne 1\nhttp://tv.example/1.ts\n"
        "#EXTINF:-1,News\nhttp://tv.example/2.ts\n");
  const SyncResult result = sync({}, "latin1");
  EXPECT_EQ(result.items, 2);
  EXPECT_EQ(rawNames("latin1"),
            (std::vector<std::string>{std::string("Cha") + kReplacement + "ne 1", "News"}));
  EXPECT_EQ(scalar("SELECT count(*) FROM local_categories WHERE source_id = 'latin1' AND name = "
                   "'Caf\xEF\xBF\xBD'"),
            1);
}

TEST_F(M3uRoad, RealPlaylistsInLatinOneSyncEveryEntry) {
  OMBRIX_REQUIRE_CORPUS();
  const fs::path corpus = corpusPath("m3u");
  size_t checked = 0;
  for (const auto& file : fs::directory_iterator(corpus)) {
    const std::string utf8 = readFile(file.path());
    const std::string latin1 = asLatin1(utf8);
    if (latin1 == utf8) continue;  // nothing of Latin-1 in it
    SCOPED_TRACE(file.path().filename().string());
    const std::string name = file.path().filename().string();
    serve("utf8-" + name, utf8);
    const SyncResult asWritten = sync({}, "utf8-" + name);
    serve("latin1-" + name, latin1);
    const SyncResult inLatin1 = sync({}, "latin1-" + name);

    EXPECT_GT(inLatin1.items, 0);
    EXPECT_EQ(inLatin1.items, asWritten.items);
    const auto expected = rawNames("utf8-" + name);
    const auto names = rawNames("latin1-" + name);
    ASSERT_EQ(names.size(), expected.size());
    for (size_t i = 0; i < names.size(); ++i) {
      // A name is kept as written, or has its Latin-1 letters replaced.
      if (names[i] == expected[i]) continue;
      EXPECT_NE(names[i].find(kReplacement), std::string::npos) << names[i];
    }
    ++checked;
  }
  EXPECT_GE(checked, 5u);
}

// An unchanged playlist is neither parsed nor written, and what stays stored
// is what the full road writes for it; other changes take the full road.
TEST_F(M3uRoad, AnUnchangedPlaylistIsSkippedAndKeepsWhatTheFullRoadWrites) {
  OMBRIX_REQUIRE_CORPUS();
  const std::string playlist = readFile(corpusPath("m3u/iptv-org_2020-04_channels-pt.m3u"));
  serve("pt.m3u", playlist);
  const SyncResult first = sync();
  ASSERT_GT(first.items, 0);
  const std::string afterFirst = stored("src");
  const auto skipped = [&] { return countPrinted("playlist unchanged since the last sync"); };

  const SyncResult again = sync();
  EXPECT_EQ(skipped(), 1u);
  EXPECT_EQ(again.items, first.items);
  EXPECT_EQ(stored("src"), afterFirst);

  // The full road over the same playlist stores the same.
  await(db->execute("UPDATE local_source_sync_states SET provider_payload_hash = NULL"));
  const SyncResult full = sync();
  EXPECT_EQ(skipped(), 1u);
  EXPECT_EQ(full.items, first.items);
  EXPECT_EQ(full.inserted + full.updated + full.deleted, 0);
  EXPECT_EQ(stored("src"), afterFirst);
  sync();
  EXPECT_EQ(skipped(), 2u);

  struct Change {
    std::string what;
    std::function<void()> apply;
  };
  const std::vector<Change> changes{
      {"a changed entry",
       [&] { serve("pt.m3u", playlist + "#EXTINF:-1,Extra\nhttp://tv.example/extra.ts\n"); }},
      {"a newly hidden category",
       [&] {
         const std::string category = await(db->select(
             "SELECT id FROM local_categories WHERE source_id = 'src' LIMIT 1"))[0][0]
                                          .asText();
         nlohmann::json entry = {{"local_category_id", category}, {"source_id", "src"}};
         backend.hidden = nlohmann::json::object();
         backend.hidden["hidden"] = nlohmann::json::array({entry});
       }},
      {"the same bytes at another address", [&] { serve("pt-copy.m3u", playlist); }},
      {"rows removed since", [&] {
         await(
             db->execute("DELETE FROM local_channels WHERE rowid IN (SELECT rowid FROM "
                         "local_channels WHERE source_id = 'src' LIMIT 1)"));
       }}};
  for (const auto& change : changes) {
    SCOPED_TRACE(change.what);
    const size_t before = skipped();
    change.apply();
    sync();
    EXPECT_EQ(skipped(), before);
    sync();  // and now unchanged again
    EXPECT_EQ(skipped(), before + 1);
  }
}

// A large playlist's write tells its links as it stores them (after its
// rows, up to the total) and stores one link per item; the larger page cache
// it writes with ends with it.
TEST_F(M3uRoad, ALargePlaylistTellsItsLinksAsItStoresThem) {
  std::string playlist;
  bench_data::generatePlaylist(playlist, 22000, 7);
  serve("large.m3u", playlist);
  auto writerCache = [&] {
    return await(db->write(
        [](db::Connection& c) { return c.select("PRAGMA main.cache_size")[0][0].asInt(); }));
  };
  const int64_t cacheBefore = writerCache();
  const SyncResult result = sync();
  ASSERT_GT(result.items, 20000);
  EXPECT_EQ(writerCache(), cacheBefore);

  std::vector<std::pair<int64_t, int64_t>> stored;
  for (const auto& e : events) {
    if (e.phase == SyncPhase::upsert && e.processed && e.total && *e.total > result.items) {
      stored.emplace_back(*e.processed, *e.total);
    }
  }
  ASSERT_FALSE(stored.empty());
  const int64_t total = stored.back().second;
  const int64_t rowsPart = total - result.items;  // before the links
  size_t duringLinks = 0;
  for (size_t i = 0; i < stored.size(); ++i) {
    EXPECT_EQ(stored[i].second, total);
    if (i > 0) {
      EXPECT_GE(stored[i].first, stored[i - 1].first);
    }
    if (stored[i].first > rowsPart && stored[i].first < total) ++duringLinks;
  }
  EXPECT_EQ(stored.back().first, total);
  EXPECT_GE(duringLinks, 2u);

  EXPECT_EQ(scalar("SELECT count(*) FROM local_channels WHERE source_id = 'src'"), result.items);
  EXPECT_EQ(scalar("SELECT count(*) FROM local_channel_categories"), result.items);
}

// Everything a sync writes of a playlist or derives from it, the times of
// writing aside; each item id written as its row id ("#5") and any other id
// of an item as its place among them ("?1"), as the ids are made anew by
// each parse. `previews`: with the categories' previews and orders, and
// those noted to be built.
std::string publishedState(AppDatabase& db, bool previews = true) {
  std::map<std::string, std::string> ids;
  const auto rows = await(db.select("SELECT id, rowid FROM local_channels"));
  for (size_t i = 0; i < rows.size(); ++i) {
    ids[rows[i][0].asText()] = "#" + std::to_string(rows[i][1].asInt());
  }
  std::string out =
      publishedTablesText(db, previews) +
      rowsText(db, {"SELECT * FROM local_app_meta WHERE key LIKE '%src%' ORDER BY key"});
  out += fullTextMatchesText(db, {"paris*", "night", "\"gold river\"", "s*", "news"});
  // Every UUID of an item (36 characters, dashes after 8, 13, 18 and 23).
  std::string named;
  named.reserve(out.size());
  constexpr size_t kUuid = 36;
  for (size_t at = 0; at < out.size();) {
    if (at + kUuid <= out.size() && out[at + 8] == '-' && out[at + 13] == '-' &&
        out[at + 18] == '-' && out[at + 23] == '-') {
      const std::string id = out.substr(at, kUuid);
      auto found = ids.find(id);
      // A version 4 UUID is an item's; the others name categories.
      if (found == ids.end() && id[14] == '4') {
        found = ids.emplace(id, "?" + std::to_string(ids.size() - rows.size() + 1)).first;
      }
      if (found != ids.end()) {
        named += found->second;
        at += kUuid;
        continue;
      }
    }
    named += out[at++];
  }
  return named;
}

// The first line where two dumps differ (gtest's own difference of texts
// this long would take more memory than the machine has).
std::string firstDifference(const std::string& a, const std::string& b) {
  std::istringstream left(a);
  std::istringstream right(b);
  std::string l;
  std::string r;
  for (size_t line = 1;; ++line) {
    const bool more = static_cast<bool>(std::getline(left, l));
    const bool moreRight = static_cast<bool>(std::getline(right, r));
    if (!more && !moreRight) return {};
    if (more != moreRight || l != r) {
      return "line " + std::to_string(line) + ": " + (more ? l : "(end)") + " <> " +
             (moreRight ? r : "(end)");
    }
  }
}

// A generated playlist of every type, with a tail that mixes the types again,
// repeats an entry, leaves a group and a name's letters out, quotes a name
// and offers catch-up.
std::string variedPlaylist(long entries, unsigned long long seed, const std::string& liveName) {
  std::string playlist;
  bench_data::generatePlaylist(playlist, entries, seed);
  playlist +=
      "#EXTINF:-1 tvg-id=\"tail.1\" catchup=\"default\" catchup-days=\"3\" group-title=\"FR | "
      "News\"," +
      liveName +
      " Paris News\nhttp://tv.example.net/live/tail/1.ts\n"
      "#EXTINF:-1 group-title=\"VOD | Drama\",The \"Gold River\" (2001) HD\n"
      "http://tv.example.net/movie/tail/2.mkv\n"
      "#EXTINF:-1,!!! ???\nhttp://tv.example.net/live/tail/3.ts\n"
      "#EXTINF:-1 group-title=\"VOD | Drama\",The \"Gold River\" (2001) HD\n"
      "http://tv.example.net/movie/tail/2.mkv\n"
      "#EXTINF:-1 tvg-logo=\"http://logo.example.net/t.png\" group-title=\"Series | Kids\",Night "
      "Squad S01 E01\nhttp://tv.example.net/series/tail/4.mp4\n";
  return playlist;
}

// A first load through the scratch file, as the Xtream road's lists are
// published, stores what the write by difference stores for the same
// playlist; the changed playlist's re-sync then takes the write by
// difference on either, which keeps the ids and user data the first load
// gave.
TEST_F(M3uRoad, AFirstLoadThroughTheScratchFileStoresWhatTheWriteByDifferenceStores) {
  constexpr long kEntries = 21000;
  const std::string first = variedPlaylist(kEntries, 11, "Live");
  // Films of the first playlist renamed, some entries gone, new ones added.
  std::string changed = variedPlaylist(kEntries - 300, 11, "Changed");
  changed += "#EXTINF:-1 group-title=\"New\",Brand New\nhttp://tv.example.net/live/new/1.ts\n";

  std::map<bool, std::pair<std::string, std::string>> published;
  for (const bool scratch : {false, true}) {
    SCOPED_TRACE(scratch ? "scratch file" : "by difference");
    LocalDbFixture fresh;
    reopen(fresh, [&] {
      return makeOrchestrator(nullptr, scratch ? 0 : std::numeric_limits<int64_t>::max());
    });
    events.clear();

    serve("first.m3u", first);
    const SyncResult loaded = sync();
    EXPECT_GT(loaded.items, kEntries - 1000);
    EXPECT_EQ(loaded.inserted, loaded.items);
    EXPECT_EQ(countPrinted("scratch publication done"), scratch ? 1u : 0u);
    // The rows stored so far rise to all of the write's rows.
    std::optional<std::pair<int64_t, int64_t>> told;
    for (const auto& e : events) {
      if (e.phase != SyncPhase::upsert || !e.processed || !e.total) continue;
      if (told && told->second == *e.total) {
        EXPECT_GE(*e.processed, told->first);
      }
      told = {*e.processed, *e.total};
    }
    ASSERT_TRUE(told);
    EXPECT_EQ(told->first, told->second);
    EXPECT_GE(told->first, loaded.items);
    EXPECT_TRUE(ftsMatchesRows(*db));
    EXPECT_EQ(await(db->select("PRAGMA integrity_check"))[0][0].asText(), "ok");
    // The write by difference leaves a first load's category previews and
    // orders noted, to a later write; the scratch file's publication builds
    // them at once. They are compared after the re-sync.
    const std::string afterFirst = publishedState(*db, false);
    // A user's rename and hiding stay through the re-sync.
    await(
        db->execute("UPDATE local_channels SET user_rename = 'Mine', is_hidden = 1 WHERE rowid "
                    "IN (2, 3000, 9000)"));

    serve("changed.m3u", changed);
    const SyncResult resynced = sync();
    EXPECT_GT(resynced.updated + resynced.deleted, 0);
    EXPECT_EQ(countPrinted("scratch publication done"), scratch ? 1u : 0u);
    // The entries gone from the playlist take their category links along.
    EXPECT_GT(resynced.deleted, 0);
    EXPECT_EQ(scalar("SELECT count(*) FROM local_channel_categories l WHERE NOT EXISTS (SELECT 1 "
                     "FROM local_channels c WHERE c.id = l.channel_id)"),
              0);
    published[scratch] = {afterFirst, publishedState(*db)};
    reopen(dbFixture);
  }
  EXPECT_EQ(firstDifference(published[true].first, published[false].first), "");
  EXPECT_EQ(firstDifference(published[true].second, published[false].second), "");
  EXPECT_NE(published[true].second.find("|'Mine'|"), std::string::npos);
}

// A large first load written by difference builds its full-text table and
// browse orders beside the write and copies them in, or builds them in place
// when the build is let go: each way stores what the write in place stores,
// previews noted as it notes them, and so does the re-sync after it. The
// file built beside is gone afterwards.
TEST_F(M3uRoad, AFirstLoadBuildingItsDerivedTablesBesideStoresWhatTheWriteInPlaceStores) {
  constexpr long kEntries = 21000;
  const std::string first = variedPlaylist(kEntries, 11, "Live");
  std::string changed = variedPlaylist(kEntries - 300, 11, "Changed");
  changed += "#EXTINF:-1 group-title=\"New\",Brand New\nhttp://tv.example.net/live/new/1.ts\n";
  struct Case {
    const char* name;
    CatalogueSideBuild::Options options;
    const char* printed;  // the way the derived tables took, when it is certain
  };
  const Case cases[] = {
      {"in place", {std::numeric_limits<int64_t>::max(), true, {}}, nullptr},
      // However loaded the machine, the build is waited for.
      {"beside", {1000, false, std::chrono::minutes(10)}, "derived tables copied in"},
      // Let go wherever it stands (or copied, should it be done already).
      {"let go", {1000, false, std::chrono::milliseconds(0)}, "derived tables"},
  };
  const fs::path workRoot = dbFixture.dir.path() / "work";
  std::map<std::string, std::pair<std::string, std::string>> published;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LocalDbFixture fresh;
    reopenBuildingBeside(fresh, c.options);

    serve("first.m3u", first);
    const SyncResult loaded = sync();
    EXPECT_GT(loaded.items, kEntries - 1000);
    EXPECT_EQ(loaded.inserted, loaded.items);
    EXPECT_EQ(countPrinted("derived tables"), c.printed ? 1u : 0u);
    if (c.printed) {
      EXPECT_EQ(countPrinted(c.printed), 1u);
    }
    EXPECT_TRUE(ftsMatchesRows(*db));
    EXPECT_EQ(await(db->select("PRAGMA integrity_check"))[0][0].asText(), "ok");
    EXPECT_EQ(scalar("SELECT count(*) FROM pragma_database_list WHERE name LIKE 'sync_%'"), 0);
    size_t derivedFiles = 0;
    std::error_code ec;
    for (const auto& f : fs::recursive_directory_iterator(workRoot, ec)) {
      if (f.path().filename().string().find("derived") != std::string::npos) ++derivedFiles;
    }
    EXPECT_EQ(derivedFiles, 0u);
    const std::string afterFirst = publishedState(*db);

    serve("changed.m3u", changed);
    const SyncResult resynced = sync();
    EXPECT_GT(resynced.deleted, 0);
    EXPECT_TRUE(ftsMatchesRows(*db));
    published[c.name] = {afterFirst, publishedState(*db)};
    reopen(dbFixture);
  }
  for (const char* way : {"beside", "let go"}) {
    SCOPED_TRACE(way);
    EXPECT_EQ(firstDifference(published[way].first, published["in place"].first), "");
    EXPECT_EQ(firstDifference(published[way].second, published["in place"].second), "");
  }
}

// `playlist` with every entry changed: each name gets a suffix and each group
// another name, so that every item is rewritten and every link moves.
std::string everyEntryChanged(const std::string& playlist) {
  std::istringstream in(playlist);
  std::string out;
  const std::string group = "group-title=\"";
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("#EXTINF", 0) == 0) {
      if (const size_t at = line.find(group); at != std::string::npos) {
        line.insert(at + group.size(), "Moved | ");
      }
      if (const size_t comma = line.rfind(','); comma != std::string::npos) line += " (2)";
    }
    out += line + '\n';
  }
  return out;
}

// A re-sync that rewrites the whole of the catalogue's only source (every
// entry renamed and moved, some gone, new ones) builds its full-text table
// and browse orders beside its write, as a first load does, or in place when
// the build is let go: each way stores what the write in place stores, the
// stored items' row ids, TMDB ids and user data kept. Beside another source's
// items the re-sync builds them in place, and the other source's full text
// and titles stay as they were.
TEST_F(M3uRoad, AReSyncRewritingTheWholeSourceStoresWhatTheWriteInPlaceStores) {
  constexpr long kEntries = 21000;
  const std::string first = variedPlaylist(kEntries, 11, "Live");
  std::string changed = everyEntryChanged(variedPlaylist(kEntries - 300, 11, "Live"));
  bench_data::generatePlaylist(changed, 400, 97);
  std::string other;
  bench_data::generatePlaylist(other, 300, 5);
  struct Case {
    const char* name;
    CatalogueSideBuild::Options options;
    bool otherSource;
    const char* printed;  // the way the re-sync's derived tables took, when certain
  };
  const Case cases[] = {
      {"in place", {std::numeric_limits<int64_t>::max(), true, {}}, false, nullptr},
      {"beside", {1000, false, std::chrono::minutes(10)}, false, "derived tables copied in"},
      {"let go", {1000, false, std::chrono::milliseconds(0)}, false, "derived tables"},
      {"beside another source", {1000, false, std::chrono::minutes(10)}, true, nullptr},
  };
  std::map<std::string, std::string> published;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LocalDbFixture fresh;
    reopenBuildingBeside(fresh, c.options);
    std::string otherTitles;
    auto otherState = [&] {
      return rowsText(*db, {"SELECT * FROM local_browse_titles WHERE scope = 'other' ORDER BY "
                            "type, group_key",
                            "SELECT f.rowid, f.channel_id, f.search_name FROM local_channels_fts "
                            "f JOIN local_channels c ON c.rowid = f.rowid WHERE c.source_id = "
                            "'other' ORDER BY f.rowid"});
    };
    if (c.otherSource) {
      serve("other.m3u", other);
      ASSERT_GT(sync({}, "other").items, 200);
      otherTitles = otherState();
    }
    serve("first.m3u", first);
    ASSERT_GT(sync().items, kEntries - 1000);
    // A user's rename and hiding, and TMDB ids found since, stay.
    await(db->execute(
        "UPDATE local_channels SET user_rename = 'Mine', is_hidden = 1 WHERE rowid IN (SELECT "
        "rowid FROM local_channels WHERE source_id = 'src' LIMIT 3)"));
    await(
        db->execute("UPDATE local_channels SET tmdb_id = 4242 WHERE rowid IN (SELECT rowid FROM "
                    "local_channels WHERE source_id = 'src' AND type = 'movie' LIMIT 4)"));
    const size_t derivedBefore = countPrinted("derived tables");
    const size_t wayBefore = c.printed ? countPrinted(c.printed) : 0;

    serve("changed.m3u", changed);
    const SyncResult resynced = sync();
    EXPECT_GT(resynced.updated, kEntries / 2);
    EXPECT_GT(resynced.deleted, 0);
    EXPECT_GT(resynced.inserted, 0);
    EXPECT_EQ(countPrinted("derived tables") - derivedBefore, c.printed ? 1u : 0u);
    if (c.printed) {
      EXPECT_EQ(countPrinted(c.printed) - wayBefore, 1u);
    }
    EXPECT_TRUE(ftsMatchesRows(*db));
    EXPECT_EQ(await(db->select("PRAGMA integrity_check"))[0][0].asText(), "ok");
    EXPECT_EQ(scalar("SELECT count(*) FROM pragma_database_list WHERE name LIKE 'sync_%'"), 0);
    EXPECT_EQ(scalar("SELECT count(*) FROM local_channels WHERE tmdb_id = 4242"), 4);
    EXPECT_EQ(scalar("SELECT count(*) FROM local_browse_titles WHERE group_key = 't:4242'"), 2);
    if (c.otherSource) {
      EXPECT_EQ(firstDifference(otherState(), otherTitles), "");
    } else {
      // The ways note different sets of categories (built in place, those of
      // the links replaced too): the previews they leave, once regrouped,
      // are the same.
      await(channels->refreshBrowseOrder());
      published[c.name] = publishedState(*db);
    }
    reopen(dbFixture);
  }
  for (const char* way : {"beside", "let go"}) {
    SCOPED_TRACE(way);
    EXPECT_EQ(firstDifference(published[way], published["in place"]), "");
  }
}

}  // namespace
}  // namespace ombrix::test
