// The user catalogue of a source on the backend: films and series by TMDB id.
#include "core/sync/user_catalogue_push.h"

#include <chrono>

#include "core/sources/provider_failure.h"
#include "data/local/repositories/local_channel_repository.h"

namespace ombrix {

namespace {

// The time is sent in whole seconds: 1700000000123456 microseconds become 1700000000123
// milliseconds, then 1700000000. Without a time the key is left out.
nlohmann::json item(const std::string& type, int64_t tmdbId, const std::optional<DateTime>& added) {
  nlohmann::json out = nlohmann::json::object();
  out["tmdb_id"] = tmdbId;
  out["type"] = type;
  if (added) out["added"] = added->microsecondsSinceEpoch() / 1000 / 1000;
  return out;
}

std::string failureText(const SyncFailure& failure) {
  return std::string(failure.what()) + " (" + failure.details().value_or("no details") + ")";
}

nlohmann::json itemsOf(const std::vector<MatchedTmdbItemRow>& rows) {
  nlohmann::json items = nlohmann::json::array();
  for (const auto& row : rows) items.push_back(item(row.type, row.tmdbId, row.addedAt));
  return items;
}

}  // namespace

// The members refer into the context instead of copying it, so the context must outlive this
// object.
UserCataloguePush::UserCataloguePush(SyncContext& context)
    : context_(context),
      backend_(context.backend),
      channels_(context.channels),
      clock_(context.clock) {}

void UserCataloguePush::debug(const std::string& line) const { context_.debug(line); }

// Only the first call has an effect: after closeIndexed(false), a later closeIndexed(true) returns
// at once and the stream stays open.
void UserCataloguePush::closeIndexed(bool closeStream) {
  if (indexedClosed_) return;
  indexedClosed_ = true;
  if (closeStream) catalogueIndexed_.close();
}

// Sends one request and, if the answer does not rule out news, announces the types that were in
// it. An empty list is still sent but never announced. A failed request leaves through the
// exception, before any announcement.
QCoro::Task<void> UserCataloguePush::postMatchedCatalogue(std::string profileId,
                                                          std::string sourceId,
                                                          nlohmann::json items) {
  nlohmann::json body = nlohmann::json::object();
  body["items_matched"] = items;
  body["items_unmatched"] = nlohmann::json::array();
  http::HttpRequest request = http::HttpRequest::post(
      "/profiles/" + profileId + "/sources/" + sourceId + "/user_catalog/sync_v3", body);
  request.timeouts.send = std::chrono::seconds(30);
  request.timeouts.receive = std::chrono::seconds(30);
  const http::HttpResponse response = co_await sendServiceRequest(backend_, request);
  // Tested after the request because closeIndexed may have run, or the last subscriber left, while
  // it was under way. Without a listener the answer is not even parsed.
  if (items.empty() || indexedClosed_ || catalogueIndexed_.subscriberCount() == 0) co_return;
  // Silence needs proof: both counts must be present, numeric and zero. With added 0 and refreshed
  // 3 the event goes out, and so it does when a count is missing or the body is not JSON, since
  // parse errors are swallowed and leave this false.
  bool nothingNew = false;
  try {
    const nlohmann::json answer = response.json();
    if (answer.is_object()) {
      auto added = answer.find("added");
      auto refreshed = answer.find("refreshed");
      nothingNew = added != answer.end() && refreshed != answer.end() && added->is_number() &&
                   refreshed->is_number() && added->get<double>() == 0 &&
                   refreshed->get<double>() == 0;
    }
  } catch (...) {
  }
  if (nothingNew) co_return;
  CatalogueIndexedEvent event;
  event.profileId = profileId;
  event.sourceId = sourceId;
  // The set folds repeats, so a page of thousands of films and a few series announces just two
  // types.
  for (const auto& i : items) {
    if (i.contains("type") && i["type"].is_string())
      event.types.insert(i["type"].get<std::string>());
  }
  catalogueIndexed_.add(std::move(event));
}

// Works on the parsed catalogue, without a database read. A row needs a set type that is film or
// series and a set TMDB id; everything else is passed over. The result may be an empty array,
// which pushUserCatalog still sends.
nlohmann::json UserCataloguePush::matchedItemsOf(const ParsedCatalogue& catalogue) {
  nlohmann::json items = nlohmann::json::array();
  for (const auto& row : catalogue.channels) {
    if (!row.type.hasValue()) continue;
    const std::string& type = row.type.value();
    if (!isMovieOrSeries(catalogueContentTypeFromName(type))) continue;
    if (!row.tmdbId.hasValue()) continue;
    items.push_back(item(type, row.tmdbId.value(), row.addedAt.optional()));
  }
  return items;
}

QCoro::Task<void> UserCataloguePush::pushUserCatalog(nlohmann::json items, std::string profileId,
                                                     std::string sourceId) {
  // Failures end here, so a caller awaiting this cannot tell a failed push from a good one.
  // SyncFailure has its own branch because it carries details worth printing.
  try {
    auto post = postMatchedCatalogue(profileId, sourceId, std::move(items));
    co_await std::move(post);
  } catch (const SyncFailure& e) {
    debug("[sync] user_catalog/sync_v3 push failed for " + sourceId + ": " + failureText(e));
  } catch (const std::exception& e) {
    debug("[sync] user_catalog/sync_v3 push failed for " + sourceId + ": " + e.what());
  }
}

// Reads and sends page by page, so no more than kPushPageSize rows are held at a time. Each page
// is its own request: when a later one fails, the earlier ones have already been sent and the rest
// is given up.
QCoro::Task<void> UserCataloguePush::pushUserCatalogFromLocalPaged(std::string profileId,
                                                                   std::string sourceId) {
  try {
    int64_t offset = 0;
    const std::optional<int64_t> limit = kPushPageSize;
    while (true) {
      std::optional<int64_t> at = offset;
      auto read = channels_.matchedTmdbItemsForSource(sourceId, limit, at);
      std::vector<MatchedTmdbItemRow> page = co_await std::move(read);
      if (page.empty()) {
        // A source without matches still gets one request with an empty list. An empty page at a
        // later offset only means that the previous page was the last, and sends nothing.
        if (offset == 0) {
          nlohmann::json none = nlohmann::json::array();
          auto post = postMatchedCatalogue(profileId, sourceId, std::move(none));
          co_await std::move(post);
        }
        break;
      }
      auto post = postMatchedCatalogue(profileId, sourceId, itemsOf(page));
      co_await std::move(post);
      offset += static_cast<int64_t>(page.size());
      // A short page is the last one. With 12000 rows the pages hold 5000, 5000 and 2000, and the
      // loop ends here; with 10000 rows both pages are full, so a third read at offset 10000 comes
      // back empty and ends it above.
      if (page.size() < static_cast<size_t>(kPushPageSize)) break;
    }
  } catch (const std::exception& e) {
    debug("[sync] paged user_catalog push failed for " + sourceId + ": " + e.what());
  }
}

// Unlike the paged push, this loads all rows at once and lets failures reach the caller, who gets
// a result only when the request succeeded.
QCoro::Task<SyncResult> UserCataloguePush::pushUserCatalogFromLocal(std::string profileId,
                                                                    std::string sourceId) {
  const auto started = clock_->monotonic();
  std::optional<int64_t> noLimit;
  std::optional<int64_t> noOffset;
  auto read = channels_.matchedTmdbItemsForSource(sourceId, noLimit, noOffset);
  std::vector<MatchedTmdbItemRow> rows = co_await std::move(read);
  auto post = postMatchedCatalogue(profileId, sourceId, itemsOf(rows));
  co_await std::move(post);
  SyncResult result;
  // Counts the rows sent, not what the backend reports as added. The elapsed time covers both the
  // read and the request.
  result.items = static_cast<int64_t>(rows.size());
  result.elapsed = std::chrono::duration_cast<Duration>(clock_->monotonic() - started);
  co_return result;
}

}  // namespace ombrix
