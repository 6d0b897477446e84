/*
 * Finds the channel that a stored user-state entry stands for. Both public resolvers take the time
 * from the clock, move their input into a read job and call resolve there, which tries the most
 * exact match first and stops at the first hit. The detail helpers read the cached title JSON for
 * tmdbTitleChannel, which can also build an item without any details. hydrateUserStateChannels
 * stands apart: it only wraps items and touches no database.
 */
#include "data/local/user_state_hydration.h"
#include "data/local/channel_from_local.h"

#include <algorithm>
#include <tuple>

#include <nlohmann/json.hpp>

#include "base/errors/errors.h"
#include "base/text/search_normalize.h"
#include "data/local/db/scoped_transaction.h"
#include "data/local/repositories/local_channel_repository.h"
#include "data/local/repositories/local_live_channel_repository.h"
#include "models/catalogue_content_type.h"

namespace ombrix {
namespace {

constexpr int64_t kDetailFreshSeconds = 30LL * 24 * 3600;

// The rows of a TMDB id, lowest source order (then id) first.
std::vector<LocalChannel> findByTmdbId(db::Connection& c, int64_t tmdbId, const std::string& type) {
  auto rows = LocalChannelRepository::findByTmdbIdOn(c, tmdbId, type);
  // The id breaks ties, so when several active sources hold the title with the same order, resolve
  // picks the same copy on each run.
  std::stable_sort(rows.begin(), rows.end(), [](const LocalChannel& a, const LocalChannel& b) {
    return std::tie(a.sourceOrder, a.id) < std::tie(b.sourceOrder, b.id);
  });
  return rows;
}

std::optional<nlohmann::json> freshDetails(db::Connection& c, int64_t tmdbId,
                                           const std::string& type, const DateTime& now) {
  // Details fetched exactly 2,592,000 seconds (30 days) ago still count; one second older and the
  // title is treated as having none.
  const db::SqlArgs args{tmdbId, type, db::SqlValue::secondsOf(now) - kDetailFreshSeconds};
  const auto rs = c.select(
      "SELECT payload_json FROM local_detail_cache WHERE tmdb_id = ? AND type = ? AND "
      "fetched_at >= ?",
      args);
  if (rs.empty()) return std::nullopt;
  return nlohmann::json::parse(rs[0][0].asText());
}

std::optional<std::string> cachedDetailText(const nlohmann::json& p, const char* key) {
  const auto it = p.find(key);
  // A missing key and a JSON null both mean no value; only a value of another kind throws.
  if (it == p.end() || it->is_null()) return std::nullopt;
  if (!it->is_string())
    throw TypeError(std::string("cached details: \"") + key + "\" is not a text");
  return it->get<std::string>();
}

std::optional<double> numberOf(const nlohmann::json& p, const char* key) {
  const auto it = p.find(key);
  if (it == p.end() || it->is_null()) return std::nullopt;
  if (!it->is_number())
    throw TypeError(std::string("cached details: \"") + key + "\" is not a number");
  return it->get<double>();
}

}  // namespace

// With id 603 and no details this gives id "tmdb:603" and name "TMDB 603"; details replace the
// name but never the id.
Channel tmdbTitleChannel(int64_t tmdbId, const std::string& type,
                         const std::optional<nlohmann::json>& p, const DateTime& now) {
  const std::string id = std::to_string(tmdbId);
  Channel ch{.id = "tmdb:" + id,
             .sourceId = "",
             .name = "TMDB " + id,
             .streamUrl = "",
             .type = type,
             .tmdbId = tmdbId,
             .createdAt = now};
  if (!p) return ch;
  const auto title = cachedDetailText(*p, "title");
  const auto titleFr = cachedDetailText(*p, "title_fr");
  if (titleFr) {
    ch.name = *titleFr;
  } else if (title) {
    ch.name = *title;
  }
  ch.tmdbTitle = {.base = title, .fr = titleFr};
  const auto posterFr = cachedDetailText(*p, "poster_url_fr");
  // The French artwork goes into the base field itself, with the plain one as fallback, whereas
  // title and overview keep both languages side by side.
  ch.tmdbPosterUrl.base = posterFr ? posterFr : cachedDetailText(*p, "poster_url");
  const auto backdropFr = cachedDetailText(*p, "backdrop_url_fr");
  ch.tmdbBackdropUrl.base = backdropFr ? backdropFr : cachedDetailText(*p, "backdrop_url");
  ch.tmdbOverview = {.base = cachedDetailText(*p, "overview"),
                     .fr = cachedDetailText(*p, "overview_fr")};
  ch.tmdbRating = numberOf(*p, "rating");
  // The year is read as a double, so 1999 and 1999.0 both give 1999; a fraction is cut off.
  if (const auto year = numberOf(*p, "year")) ch.tmdbYear = static_cast<int64_t>(*year);
  return ch;
}

namespace {

std::optional<Channel> resolve(db::Connection& c, const UserStateEntry& e, const DateTime& now) {
  // An absent set lets any source pass, while a set that is present but empty lets none pass.
  const bool sourceActive =
      !e.activeSourceIds || (e.sourceId && e.activeSourceIds->count(*e.sourceId));
  if (e.sourceId && !e.sourceId->empty() && e.sourceLocalRef && !e.sourceLocalRef->empty() &&
      sourceActive) {
    // An entry with TMDB id 603 whose row now carries 550 is not accepted: the reference points at
    // another title, and the search goes on below. An entry without an id takes the row as it is.
    if (auto row = LocalChannelRepository::findByLocalRefOn(c, *e.sourceId, *e.sourceLocalRef,
                                                            e.contentType);
        row && (e.tmdbId <= 0 || row->tmdbId == e.tmdbId)) {
      return channelFromLocal(*row);
    }
  }
  const auto kind = catalogueContentTypeFromName(e.contentType);
  if (e.tmdbId > 0 && isMovieOrSeries(kind)) {
    // Without a set of active sources no local copy is chosen here, and the entry becomes a TMDB
    // item.
    if (e.activeSourceIds && !e.activeSourceIds->empty()) {
      for (const auto& row : findByTmdbId(c, e.tmdbId, e.contentType)) {
        if (e.activeSourceIds->count(row.sourceId)) return channelFromLocal(row);
      }
    }
    // This branch always returns, so a film or series with a TMDB id never reaches the look-up by
    // name.
    return tmdbTitleChannel(e.tmdbId, e.contentType, freshDetails(c, e.tmdbId, e.contentType, now),
                            now);
  }
  const bool byName =
      kind == CatalogueContentType::live || (e.contentType.empty() && e.tmdbId == 0);
  if (byName && e.channelName && !e.channelName->empty()) {
    const std::string key = searchFold(*e.channelName);
    // A name can fold to nothing; such a key identifies no channel and is not looked up.
    if (!key.empty()) {
      if (auto row = LocalLiveChannelRepository::findByLiveGroupKeyOn(c, key)) {
        return channelFromLocal(*row);
      }
    }
  }
  return std::nullopt;
}

}  // namespace

QCoro::Task<std::optional<Channel>> resolveVirtualUserStateChannel(AppDatabase& db,
                                                                   UserStateEntry entry,
                                                                   Clock& clock) {
  const DateTime now = clock.now();
  // The job owns its entry, because this function's parameters are gone once it has returned the
  // task.
  return db.read(
      [entry = std::move(entry), now](db::Connection& c) { return resolve(c, entry, now); });
}

QCoro::Task<std::vector<std::optional<Channel>>> resolveVirtualUserStateChannels(
    AppDatabase& db, std::vector<UserStateEntry> entries, Clock& clock) {
  const DateTime now = clock.now();
  return db.read([entries = std::move(entries), now](db::Connection& c) {
    // One read transaction for the whole list: every look-up sees the same
    // catalogue, and the snapshot's locks are taken once, not per statement.
    auto snapshot = db::ScopedTransaction::begin(c, db::ScopedTransaction::Mode::deferred);
    std::vector<std::optional<Channel>> out;
    out.reserve(entries.size());
    // One result per entry, null included, keeps positions matched to the input. An exception from
    // one entry fails the whole list.
    for (const UserStateEntry& e : entries) out.push_back(resolve(c, e, now));
    snapshot.commit();
    return out;
  });
}

QCoro::Task<std::vector<std::optional<HydratedChannel>>> hydrateUserStateChannels(
    std::vector<Channel> items) {
  std::vector<std::optional<HydratedChannel>> out;
  out.reserve(items.size());
  for (auto& item : items) out.emplace_back(HydratedChannel{std::move(item)});
  co_return out;
}

}  // namespace ombrix
