#include "core/player/player_source_fallback.h"

#include <algorithm>

#include <QPointer>

#include "core/player/native_player_presentation.h"
#include "core/player/player_opening.h"
#include "core/player/player_progress.h"
#include "core/player/player_seek.h"
#include "core/player/player_tracks.h"
#include "core/player/player_versions.h"
#include "core/player/stream_concurrency_service.h"
#include "models/episode_season.h"
#include "runtime/l10n/app_localizations.h"

namespace ombrix {

namespace {

// The headers a fallback copy opens with: an add-on's own, else the player's agent.
StreamHeaders fallbackCopyHeaders(const QualityVariant& chosen) {
  StreamHeaders headers;
  if (chosen.isAddon() && !chosen.headers.empty()) {
    for (const auto& [name, value] : chosen.headers) headers.set(name, value);
  } else {
    headers.set("User-Agent", kDefaultPlayerUserAgent);
  }
  return headers;
}

}  // namespace

QCoro::Task<bool> PlayerSourceFallback::tryFallbackToNextSource() {
  PlayerSession* s = &s_;
  QPointer<PlayerSession> guard(s);
  auto answer = std::make_shared<bool>(false);
  std::function<QCoro::Task<void>()> action = [guard, answer]() -> QCoro::Task<void> {
    if (!guard) co_return;
    auto trying = guard->facets().sourceFallback->tryFallbackToNextSourceNow();
    *answer = co_await std::move(trying);
  };
  bool ran = false;
  {
    auto running = s->withPlaybackChange(std::move(action));
    ran = co_await std::move(running);
  }
  co_return ran&&* answer;
}

QCoro::Task<bool> PlayerSourceFallback::tryFallbackToNextSourceNow() {
  PlayerSession* s = &s_;
  QPointer<PlayerSession> guard(s);
  auto open = [&] { return guard && guard->alive(); };
  const LivePlayerServices& live = s->services().live;
  for (;;) {
    // The content this fallback is for.
    const uint64_t generation = s->contentGeneration();
    if (!open()) co_return false;
    auto current = [&] { return open() && guard->contentGeneration() == generation; };
    // The copies of the channel by source priority; a single copy has no fallback.
    std::vector<QualityVariant> copies;
    const std::string anchor = anchorChannelId();
    if (live.prioritisedVariants && !anchor.empty()) {
      try {
        auto reading = live.prioritisedVariants(anchor);
        copies = co_await std::move(reading);
      } catch (...) {
        copies.clear();
      }
      if (!guard) co_return false;
    }
    if (copies.size() < 2) co_return false;
    const std::optional<QualityVariant> next = nextUntriedCopy(copies, anchor);
    if (!next) co_return false;
    const QualityVariant& chosen = *next;
    // Its URL; a copy without one counts as tried and the next is looked at.
    std::optional<std::string> url;
    if (chosen.isAddon()) {
      url = chosen.streamUrl;
    } else if (live.resolveByChannelId) {
      try {
        auto resolving = live.resolveByChannelId(chosen.channelId);
        url = co_await std::move(resolving);
      } catch (...) {
        url.reset();
      }
      if (!guard) co_return false;
    }
    if (!url || url->empty()) {
      triedSourceIds_.insert(chosen.sourceId);
      continue;
    }
    if (!current()) co_return false;
    // The stream slot follows the copy.
    std::shared_ptr<StreamConcurrencyService> slotService = s->services().streamSlots;
    if (slotService && !NativePlayerLauncher::isLocalFile(*url)) {
      try {
        auto moving = s->facets().versions->moveStreamSlot(copies, chosen);
        co_await std::move(moving);
      } catch (const std::exception& e) {
        if (guard)
          guard->debug(std::string("[Player] fallback stream re-register failed: ") + e.what());
      }
      if (!guard) co_return false;
    }
    // The copy counts as tried; a title resumes where it was.
    triedSourceIds_.insert(chosen.sourceId);
    const bool isLive = guard->screen().isLive;
    const std::optional<Duration> resume =
        isLive ? std::nullopt : std::optional<Duration>(switchResumePosition());
    // The screen shows the copy, unless the content changed meanwhile.
    if (!current()) co_return false;
    showCopy(chosen, *url, isLive);
    // The copy opens, with an add-on's own headers.
    StreamHeaders headers = fallbackCopyHeaders(chosen);
    PlayerOpenOptions options;
    options.isLive = isLive;
    // Another copy: the remembered track choices apply to it again.
    s->facets().tracks->resetPreferenceFlags();
    {
      auto opening = s->facets().opening->openPlayer(*url, std::move(headers), std::move(options));
      co_await std::move(opening);
    }
    if (!guard) co_return true;
    auto announcing = announceCopy(chosen, resume);
    co_await std::move(announcing);
    co_return true;
  }
}

std::optional<QualityVariant> PlayerSourceFallback::nextUntriedCopy(
    const std::vector<QualityVariant>& copies, const std::string& anchor) {
  // The source playing now counts as tried.
  for (const QualityVariant& copy : copies) {
    if (copy.channelId == anchor && !copy.sourceId.empty()) triedSourceIds_.insert(copy.sourceId);
  }
  // The first copy of a source not tried yet.
  auto next = std::find_if(copies.begin(), copies.end(), [&](const QualityVariant& copy) {
    return copy.channelId != anchor && !copy.sourceId.empty() &&
           !triedSourceIds_.contains(copy.sourceId);
  });
  if (next == copies.end()) return std::nullopt;
  return *next;
}

void PlayerSourceFallback::showCopy(const QualityVariant& chosen, const std::string& url,
                                    bool isLive) {
  PlayerSession* s = &s_;
  s->setStreamUrlOverride(url);
  // The restart, the manual retry and the 520 check use the copy that
  // plays now, as the slot and the identity do.
  if (isLive) s->setResolvedLiveUrl(url);
  s->setActiveSourceName(chosen.sourceName.empty() ? std::nullopt
                                                   : std::optional<std::string>(chosen.sourceName));
  s->setActiveChannelId(chosen.channelId);
  s->setDuration(Duration::zero());
  s->refresh();
}

QCoro::Task<void> PlayerSourceFallback::announceCopy(QualityVariant chosen,
                                                     std::optional<Duration> resume) {
  QPointer<PlayerSession> guard(&s_);
  // The user hears of the other source.
  const std::string shown = chosen.sourceName.empty() ? chosen.name : chosen.sourceName;
  guard->message(AppLocalizations::instance().sourceSwitchedTo(QString::fromStdString(shown)),
                 kSwitchedNotice);
  // A title seeks back to where it was, once the stream had time to open.
  if (resume && *resume > Duration::zero()) {
    const uint64_t content = guard->contentGeneration();
    auto waiting = guard->clock().delay(kFallbackResumeDelay);
    co_await std::move(waiting);
    if (guard && guard->alive() && guard->contentGeneration() == content) {
      auto seeking = guard->facets().seek->seekToPosition(*resume);
      co_await std::move(seeking);
    }
  }
}

void PlayerSourceFallback::resetSourceFallbackState() {
  streak_ = 0;
  triedSourceIds_.clear();
}

Duration PlayerSourceFallback::switchResumePosition() const {
  const Duration position = s_.facets().progress->effectivePosition();
  const int64_t resume = s_.content().resumeSeconds.value_or(0);
  if (resume >= 6 && std::chrono::duration_cast<std::chrono::seconds>(position).count() < 5) {
    return std::chrono::seconds(resume);
  }
  return position;
}

std::string PlayerSourceFallback::anchorChannelId() const {
  if (s_.activeChannelId() && !s_.activeChannelId()->empty()) return *s_.activeChannelId();
  // A live list plays its current entry (the request names only the first).
  if (s_.screen().hasLiveList() && s_.liveChannelIndex() < s_.liveChannels().size()) {
    return s_.liveChannels()[s_.liveChannelIndex()].id;
  }
  return s_.content().channelId.value_or(std::string());
}

QCoro::Task<std::optional<std::string>> PlayerSourceFallback::resolveAlternativeStreamUrl(
    std::optional<std::string> channelId, std::optional<std::string> url) {
  if (url && !url->empty()) co_return url;
  const PlayerContent& content = s_.content();
  if (!content.episodeId || !content.episodeSeason || !content.episodeNumber || !channelId ||
      channelId->empty() || !s_.services().series.episodeSeasons) {
    co_return url;
  }
  QPointer<PlayerSession> guard(&s_);
  const int64_t season = *content.episodeSeason;
  const int64_t episode = *content.episodeNumber;
  try {
    std::vector<EpisodeSeason> seasons;
    {
      auto reading = s_.services().series.episodeSeasons(*channelId);
      seasons = co_await std::move(reading);
    }
    for (const EpisodeSeason& entry : seasons) {
      if (entry.seasonNumber != season) continue;
      for (const EpisodeDetail& detail : entry.episodes) {
        if (detail.episodeNumber == episode && !detail.streamUrl.empty()) {
          co_return detail.streamUrl;
        }
      }
    }
    if (guard) {
      guard->debug("[Player] Auto-source-switch: no matching alternative episode for channel " +
                   *channelId + " S" + std::to_string(season) + " E" + std::to_string(episode));
    }
  } catch (const std::exception& e) {
    if (guard) {
      guard->debug(
          "[Player] Auto-source-switch: failed to resolve alternative episode for channel " +
          *channelId + ": " + e.what());
    }
  }
  co_return url;
}

}  // namespace ombrix
