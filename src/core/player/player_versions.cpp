/*
 * Works out which other copies of the playing title or channel exist and switches the session from
 * one copy to another. The channel id is the starting point: it yields a list of versions, the
 * list can be sorted by source, and a chosen entry is resolved to a URL before it is adopted.
 * Apart from the quality label, the state lives in the shared PlayerSession. The session can go
 * away while a coroutine is suspended, so code that needs it after an await checks a QPointer
 * first.
 */
#include "core/player/player_versions.h"

#include <algorithm>

#include <QPointer>

#include "core/player/player_progress.h"
#include "core/player/player_statistics.h"
#include "core/player/player_tracks.h"
#include "core/player/quality_matcher.h"
#include "core/player/stream_concurrency_service.h"
#include "models/rules/language_tag.h"

namespace ombrix {

std::string PlayerVersions::currentChannelId() const {
  if (s_.activeChannelId() && !s_.activeChannelId()->empty()) return *s_.activeChannelId();
  return s_.content().channelId.value_or(std::string());
}

// The id is taken by value, so the coroutine owns it while suspended. A throwing reader gives the
// same empty list as a channel without versions.
QCoro::Task<std::vector<QualityVariant>> PlayerVersions::readVariants(std::string channelId) {
  std::vector<QualityVariant> out;
  if (channelId.empty() || !s_.services().quality.variants) co_return out;
  try {
    auto reading = s_.services().quality.variants(std::move(channelId));
    out = co_await std::move(reading);
  } catch (...) {
    out.clear();
  }
  co_return out;
}

QCoro::Task<std::optional<std::string>> PlayerVersions::resolveUrl(const QualityVariant& variant) {
  // Only an add-on version uses its own URL at once. Any other version goes through the resolver
  // when there is one, and its stored URL counts only without a resolver. After the await this
  // coroutine touches nothing but its local result.
  if (!variant.streamUrl.empty() && variant.isAddon()) co_return variant.streamUrl;
  if (!s_.services().live.resolveByChannelId) {
    co_return variant.streamUrl.empty() ? std::nullopt : std::optional(variant.streamUrl);
  }
  std::optional<std::string> url;
  try {
    auto resolving = s_.services().live.resolveByChannelId(variant.channelId);
    url = co_await std::move(resolving);
  } catch (...) {
    url.reset();
  }
  // An empty answer becomes no answer, so callers have a single failure case to test.
  if (url && url->empty()) url.reset();
  co_return url;
}

QCoro::Task<std::vector<nlohmann::json>> PlayerVersions::alternativesFor(
    std::vector<QualityVariant> variants, std::string targetChannelId) {
  QPointer<PlayerSession> guard(&s_);
  std::vector<nlohmann::json> out;
  for (const QualityVariant& copy : variants) {
    if (copy.channelId == targetChannelId) continue;
    std::string url = copy.streamUrl;
    // A copy that carries a URL keeps it without asking the resolver. Once the session is gone,
    // copies without a URL are skipped and the others still listed.
    if (url.empty() && guard && guard->services().live.resolveByChannelId) {
      auto resolving = guard->services().live.resolveByChannelId(copy.channelId);
      url = (co_await std::move(resolving)).value_or(std::string());
    }
    if (url.empty()) continue;
    out.push_back(nlohmann::json{
        {"source_id", copy.sourceId}, {"channel_id", copy.channelId}, {"stream_url", url}});
  }
  co_return out;
}

QCoro::Task<void> PlayerVersions::moveStreamSlot(std::vector<QualityVariant> copies,
                                                 QualityVariant target) {
  // The local shared_ptr keeps the slot service alive across the awaits below, even if the session
  // is destroyed meanwhile.
  std::shared_ptr<StreamConcurrencyService> slotService = s_.services().streamSlots;
  if (!slotService) co_return;
  QPointer<PlayerSession> guard(&s_);
  {
    auto stopping = slotService->stopStream();
    co_await std::move(stopping);
  }
  std::optional<std::string> profileId;
  if (guard && guard->services().currentProfileId) {
    auto reading = guard->services().currentProfileId();
    profileId = co_await std::move(reading);
  }
  StreamStartOptions options;
  if (guard && guard->services().deviceName) {
    auto reading = guard->services().deviceName();
    options.deviceName = co_await std::move(reading);
  }
  if (guard) {
    // Reached through the guarded session rather than through this object, which may not have
    // outlived the awaits above.
    auto building = guard->facets().versions->alternativesFor(std::move(copies), target.channelId);
    options.alternatives = co_await std::move(building);
  }
  std::optional<std::string> source;
  if (!target.sourceId.empty()) source = target.sourceId;
  auto starting = slotService->startStream(target.channelId, profileId, source, options);
  co_await std::move(starting);
}

void PlayerVersions::adoptVariant(const QualityVariant& variant, const std::string& url) {
  PlayerSession& s = s_;
  s.setStreamUrlOverride(url);
  // The restarts and the retry of live playback open the version chosen.
  if (s.screen().isLive) s.setResolvedLiveUrl(std::nullopt);
  s.setActiveSourceName(
      variant.sourceName.empty() ? std::nullopt : std::optional<std::string>(variant.sourceName));
  s.setActiveChannelId(variant.channelId);
  // A version without a readable quality clears the label, so the previous version's label does
  // not linger.
  activeQualityLabel_ = resolveQualityLabel(variant);
  // Reads back the source name, so it must run after setActiveSourceName above.
  s.facets().statistics->onVariantSwitched(s.activeSourceName());
  s.facets().progress->resetForContent(true);
  s.setDuration(Duration::zero());
  // Remembered audio and subtitle choices are applied once per stream; clearing the flags lets
  // them apply to the new one.
  s.facets().tracks->resetPreferenceFlags();
  s.refresh();
}

QCoro::Task<std::vector<QualityVariant>> PlayerVersions::prioritisedVariants() {
  QPointer<PlayerSession> guard(&s_);
  // The channel playing now anchors the list.
  const std::string anchor = currentChannelId();
  if (anchor.empty()) {
    s_.debug("[Player] source fallback: no anchor channelId — skipping");
    co_return std::vector<QualityVariant>{};
  }
  // Its versions; with one, or no priorities to read, they stay as they are.
  std::vector<QualityVariant> variants;
  {
    auto reading = readVariants(anchor);
    variants = co_await std::move(reading);
  }
  // Fewer than two versions leave nothing to sort, so the priorities are not read.
  if (!guard || variants.size() < 2 || !guard->services().quality.sourcePriorities) {
    co_return variants;
  }
  // The user's source priorities; unreadable, the order stays.
  std::map<std::string, int64_t> priorities;
  try {
    auto reading = guard->services().quality.sourcePriorities();
    priorities = co_await std::move(reading);
  } catch (...) {
    co_return variants;
  }
  co_return sortByPriority(std::move(variants), priorities);
}

std::optional<std::string> PlayerVersions::resolveQualityLabel(const QualityVariant& variant) {
  const std::string label =
      resolveQuality(variant.quality.empty() ? std::nullopt : std::optional(variant.quality),
                     variant.name, "", {});
  if (label.empty()) return std::nullopt;
  return enrichedQualityLabel(label, variant.languageTag);
}

std::vector<QualityVariant> PlayerVersions::sortByPriority(
    std::vector<QualityVariant> variants, const std::map<std::string, int64_t>& priorities) {
  if (priorities.empty()) return variants;
  // With priorities A=1 and B=2 this is 3, so a version from an unlisted source C sorts after
  // both. That holds while the listed priorities stay within 1 to the map's size.
  const int64_t missing = static_cast<int64_t>(priorities.size()) + 1;
  auto priorityOf = [&](const QualityVariant& v) {
    auto it = priorities.find(v.sourceId);
    return it != priorities.end() ? it->second : missing;
  };
  // Lower numbers come first. The sort must be stable, because versions of equal priority keep the
  // order in which they were read.
  std::stable_sort(variants.begin(), variants.end(),
                   [&](const QualityVariant& a, const QualityVariant& b) {
                     return priorityOf(a) < priorityOf(b);
                   });
  return variants;
}

}  // namespace ombrix
