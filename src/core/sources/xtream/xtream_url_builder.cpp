/*
 * Builds playback and catch-up addresses for catalogue rows, using a ready stream address or M3U
 * options where there are some and Xtream credentials otherwise. Credentials are cached per
 * profile and source for a day, while the live format is worked out anew for each call that finds
 * none running. Both lookups let callers that arrive meanwhile wait on a shared Pending and its
 * gate instead of asking twice. A failed credentials fetch ends as an empty result, but a failed
 * format lookup is thrown to every waiting caller.
 */
#include "core/sources/xtream/xtream_url_builder.h"

#include <QDebug>

#include <algorithm>

#include "base/logging/log_categories.h"
#include "core/sources/provider_failure.h"
#include "core/sources/xtream/xtream_client.h"
#include "core/sources/xtream/xtream_timeshift_urls.h"
#include "models/catalogue_content_type.h"
#include "models/rules/catchup_template.h"
#include "runtime/http/http_request.h"
#include "runtime/net/source_dns.h"
#include "runtime/platform/async_gate.h"

namespace ombrix {

namespace {
// One day in microseconds, 86,400,000,000, which does not fit into 32 bits.
constexpr int64_t kCredentialLifetimeMicros = 86400LL * 1'000'000;
}

// One running lookup, owned jointly by the in-flight map and its waiters, so the outcome can still
// be read after the map has dropped it. The outcome must be stored before the gate opens.
struct XtreamUrlBuilder::Pending {
  std::shared_ptr<AsyncGate> gate = std::make_shared<AsyncGate>();
  std::optional<XtreamCredentials> credentials;
  std::string format;
  std::exception_ptr error;
};

// The parameter is moved from first, so the other two members read `deps_`; this needs `deps_` to
// be declared before them in the class.
XtreamUrlBuilder::XtreamUrlBuilder(Dependencies deps)
    : deps_(std::move(deps)), liveFormats_(deps_.appMeta), playbackStore_(deps_.appMeta) {}

XtreamUrlBuilder::~XtreamUrlBuilder() = default;

// Takes off a single slash, so "host//" becomes "host/".
std::string XtreamUrlBuilder::normaliseHost(std::string_view host) {
  std::string out(host);
  if (!out.empty() && out.back() == '/') out.pop_back();
  return out;
}

// An empty result means no extension is known, and buildUrl then leaves out the dot too.
std::string XtreamUrlBuilder::resolveExtension(const LocalChannel& row) {
  if (catalogueContentTypeFromName(row.type) == CatalogueContentType::live) return "ts";
  return row.containerExtension.value_or("");
}

// Whole minutes, rounded towards zero and kept within 1 to 1440: 30 seconds give 1, 90 seconds
// give 1 and two days give 1440.
int XtreamUrlBuilder::catchupMinutes(Duration duration) {
  const int64_t minutes = std::chrono::duration_cast<std::chrono::minutes>(duration).count();
  return static_cast<int>(std::clamp<int64_t>(minutes, 1, 1440));
}

QCoro::Task<std::optional<XtreamCredentials>> XtreamUrlBuilder::getCredentials(
    std::string profileId, std::string sourceId, bool refreshM3u) {
  const std::string key = profileId + ":" + sourceId;
  if (auto it = cache_.find(key); it != cache_.end()) {
    const int64_t age =
        deps_.clock.now().microsecondsSinceEpoch() - it->second.fetchedAt.microsecondsSinceEpoch();
    // `refreshM3u` passes over the cache only if the cached credentials have a `url`; without one
    // the entry is used until it is a day old.
    if (age < kCredentialLifetimeMicros && (!refreshM3u || it->second.credentials.url.empty())) {
      std::optional<XtreamCredentials> cached = it->second.credentials;
      co_return cached;
    }
  }
  // Also reached with `refreshM3u`: a fetch already under way is joined. Nothing suspends between
  // this lookup and the entry fetchCredentials makes, so no other coroutine on the same thread can
  // slip in.
  if (auto it = inFlight_.find(key); it != inFlight_.end()) {
    std::shared_ptr<Pending> pending = it->second;
    auto awaiter = waitFor(pending->gate);
    co_await awaiter;
    // Still empty if the fetch failed; waiters get no credentials then and do not start a fetch of
    // their own.
    std::optional<XtreamCredentials> shared = pending->credentials;
    co_return shared;
  }
  co_return co_await fetchCredentials(key, profileId, sourceId);
}

QCoro::Task<std::optional<XtreamCredentials>> XtreamUrlBuilder::fetchCredentials(
    std::string key, std::string profileId, std::string sourceId) {
  auto pending = std::make_shared<Pending>();
  inFlight_[key] = pending;
  try {
    const nlohmann::json answer = co_await deps_.credentials.fetchCredentials(profileId, sourceId);
    XtreamCredentials credentials = XtreamCredentials::fromJson(answer);
    if (!credentials.host.empty())
      SourceDnsPreferences::instance().registerSourceHost(credentials.host);
    // Reached only after a successful fetch. A failure is not cached, so the next call that finds
    // no usable entry asks again.
    cache_[key] = CachedCreds{credentials, deps_.clock.now()};
    pending->credentials = std::move(credentials);
  } catch (const std::exception& error) {
    // The text of a backend failure carries no credentials; redact anyway.
    qCDebug(lcSources).noquote() << QString::fromStdString(
        "[xtream-url-builder] credentials fetch failed: " +
        redactSourceCredentials(error.what(), "", ""));
  }
  // Removes the entry only if it is still this fetch's own, and does so before the gate opens, so
  // that a caller coming later cannot join a finished fetch.
  if (auto it = inFlight_.find(key); it != inFlight_.end() && it->second == pending)
    inFlight_.erase(it);
  pending->gate->open();
  std::optional<XtreamCredentials> result = pending->credentials;
  co_return result;
}

// Shares a lookup only while it runs; nothing is kept afterwards, so a changed preference counts
// from the next lookup on.
QCoro::Task<std::string> XtreamUrlBuilder::liveFormat(std::string sourceId) {
  if (auto it = formatsInFlight_.find(sourceId); it != formatsInFlight_.end()) {
    std::shared_ptr<Pending> pending = it->second;
    auto awaiter = waitFor(pending->gate);
    co_await awaiter;
    if (pending->error) std::rethrow_exception(pending->error);
    std::string shared = pending->format;
    co_return shared;
  }
  auto pending = std::make_shared<Pending>();
  formatsInFlight_[sourceId] = pending;
  try {
    const std::optional<XtreamFormatSet> formats = co_await liveFormats_.forSource(sourceId);
    bool hls = false;
    // Both hooks may be unset: HLS then counts as unsupported and no format as preferred.
    if (deps_.supportsHls) hls = co_await deps_.supportsHls(sourceId);
    std::optional<std::string> preferred;
    if (deps_.preferredLiveFormat) preferred = co_await deps_.preferredLiveFormat();
    pending->format = XtreamLiveFormats::select(formats, preferred, hls);
  } catch (...) {
    // Kept instead of thrown at once, because the entry must be removed and the gate opened first;
    // otherwise the waiters would never wake.
    pending->error = std::current_exception();
  }
  formatsInFlight_.erase(sourceId);
  pending->gate->open();
  if (pending->error) std::rethrow_exception(pending->error);
  std::string result = pending->format;
  co_return result;
}

QCoro::Task<std::optional<std::string>> XtreamUrlBuilder::buildUrl(LocalChannel row,
                                                                   std::string profileId) {
  // A row with its own address needs no credentials and is returned unchanged.
  if (row.streamUrl && !row.streamUrl->empty()) co_return *row.streamUrl;
  if (!row.xtreamId) co_return std::nullopt;
  const std::optional<XtreamCredentials> creds = co_await getCredentials(profileId, row.sourceId);
  if (!creds) co_return std::nullopt;
  const std::string prefix = normaliseHost(creds->host);
  const std::string user = http::percentEncode(creds->username);
  const std::string pass = http::percentEncode(creds->password);
  const std::string id = std::to_string(*row.xtreamId);
  const auto kind = catalogueContentTypeFromName(row.type);
  if (kind == CatalogueContentType::live) {
    // Live rows ask for the source's format here rather than use the fixed "ts" of
    // resolveExtension.
    const std::string extension = co_await liveFormat(row.sourceId);
    co_return prefix + "/live/" + user + "/" + pass + "/" + id + "." + extension;
  }
  if (isMovieOrSeries(kind)) {
    const std::string extension = resolveExtension(row);
    // With id 42 and "mkv" the address ends in "/42.mkv", without an extension in "/42".
    co_return prefix + "/" + std::string(toName(*kind)) + "/" + user + "/" + pass + "/" + id +
        (extension.empty() ? "" : "." + extension);
  }
  co_return std::nullopt;
}

QCoro::Task<std::optional<std::string>> XtreamUrlBuilder::buildCatchupUrl(
    std::optional<std::string> catchupId, LocalChannel row, Duration duration,
    std::optional<M3uPlaybackOptions> options, std::string profileId, DateTime start) {
  if (catalogueContentTypeFromName(row.type) != CatalogueContentType::live) co_return std::nullopt;
  // An Xtream id decides the way: such a row does not fall back to M3U options, even when its
  // credentials are missing.
  if (row.xtreamId) {
    const std::optional<XtreamCredentials> creds = co_await getCredentials(profileId, row.sourceId);
    if (!creds) co_return std::nullopt;
    // Passed on raw, since xtreamTimeshiftPath trims the host and encodes the user name and
    // password itself; encoding them here as in buildUrl would do it twice.
    co_return xtreamTimeshiftPath({creds->host, creds->username, creds->password},
                                  std::to_string(*row.xtreamId), catchupMinutes(duration),
                                  xtreamCatchupTimestamp(start.toLocal()));
  }
  // Options given by the caller win; the store is asked only without them.
  if (!options) {
    std::string type(toName(CatalogueContentType::live));
    std::optional<std::string> typeArg = type;
    options = co_await playbackStore_.get(row.sourceId, row.sourceLocalRef, typeArg);
  }
  if (!options || !options->hasCatchup()) co_return std::nullopt;
  // `start` goes in as given here, while the Xtream path above turns it into local time.
  co_return formatM3uCatchupUrl(*options->catchup, start, duration, options->correction, catchupId);
}

}  // namespace ombrix
