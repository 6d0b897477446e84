/*
 * Finds the streams that add-ons offer for what is playing and lets the user switch to one.
 * showStremioQualityPicker reads them through resolveStremioQualityStreams, which tries live, then
 * episode, then title, with stremioMovieId supplying the id for the last. The sheet works apart
 * from that: showStremioQualitySheet suspends on a completion that dismissSheet completes, and the
 * choice travels between them in a member. The session may end or move to other content during a
 * wait, so the coroutines check a guard pointer and the content generation before they go on.
 */
#include "core/player/player_addon_streams.h"

#include <charconv>

#include <QPointer>

#include "core/player/player_controls.h"
#include "core/player/player_input.h"
#include "core/player/player_quality_switch.h"
#include "runtime/l10n/app_localizations.h"

namespace ombrix {

namespace {

// The whole text must be a number that fits an int: "12" gives 12, while "12a", "+1" and an empty
// text give none. A minus sign is accepted.
std::optional<int> wholeNumber(const std::string& text) {
  int value = 0;
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, value);
  if (text.empty() || ec != std::errc() || ptr != end) return std::nullopt;
  return value;
}

// Empty parts are kept, so positions stay fixed: "a::b" gives "a", "" and "b". An empty text gives
// one empty part.
std::vector<std::string> splitAtColons(const std::string& text) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (;;) {
    const size_t colon = text.find(':', start);
    // Without a further colon the length wraps to a huge count, which substr cuts at the end of
    // the text.
    parts.push_back(text.substr(start, colon - start));
    if (colon == std::string::npos) break;
    start = colon + 1;
  }
  return parts;
}

}  // namespace

// ---- The facet ----

PlayerAddonStreams::PlayerAddonStreams(PlayerSession& state)
    : QObject(&state), s_(state), picker_(new StremioStreamPickerModel(this)) {}

// A sheet still open ends here, so the coroutine suspended in showStremioQualitySheet is not left
// waiting.
PlayerAddonStreams::~PlayerAddonStreams() {
  // A waiter resumed from here must not end the destruction with a throw.
  try {
    if (sheetClosed_) sheetClosed_->complete();
  } catch (...) {
  }
}

QString PlayerAddonStreams::sheetTitle() const {
  return AppLocalizations::instance().changeQuality();
}

// "stremio:ep:tt0944947:1:3" splits into five parts: the item is part 2, the season part 3 and the
// episode part 4. Further parts are ignored.
std::optional<PlayerAddonStreams::EpisodeRef> PlayerAddonStreams::parseEpisodeId(
    const std::string& id) {
  if (!id.starts_with("stremio:ep:")) return std::nullopt;
  const std::vector<std::string> parts = splitAtColons(id);
  if (parts.size() < 5) return std::nullopt;
  const std::optional<int> season = wholeNumber(parts[3]);
  const std::optional<int> episode = wholeNumber(parts[4]);
  if (!season || !episode) return std::nullopt;
  return EpisodeRef{parts[2], *season, *episode};
}

// Needs at least two playable streams to show anything. Whatever the outcome, the hide timer
// cancelled at the start is started again at the end if the session is still alive.
QCoro::Task<void> PlayerAddonStreams::showStremioQualityPicker() {
  PlayerSession* s = &s_;
  QPointer<PlayerSession> guard(s);
  // The content, and for a live list the channel, the picker is for.
  const uint64_t generation = s->contentGeneration();
  const bool withList = s->screen().hasLiveList();
  const std::optional<std::string> listChannel =
      withList && s->liveChannelIndex() < s->liveChannels().size()
          ? std::optional<std::string>(s->liveChannels()[s->liveChannelIndex()].id)
          : std::nullopt;
  s->facets().input->cancelTouchGestures();
  s->facets().controls->cancelHideTimer();
  // Asked again after each wait that leads to a further step. With a live list the channel must
  // match too, not just the content generation. The guard is tested first because everything after
  // it reads the session.
  auto current = [&] {
    if (!guard || guard->isDisposed() || guard->contentGeneration() != generation) return false;
    if (!withList) return true;
    return guard->liveChannelIndex() < guard->liveChannels().size() &&
           listChannel == guard->liveChannels()[guard->liveChannelIndex()].id;
  };
  try {
    // The add-on's streams that play directly.
    std::vector<StremioStreamEntry> entries;
    {
      auto reading = resolveStremioQualityStreams();
      entries = co_await std::move(reading);
    }
    std::vector<QualityVariant> variants;
    for (const StremioStreamEntry& entry : entries) {
      // Streams without a direct address, or that need a debrid service, cannot be switched to
      // here and don't count towards the two.
      if (entry.stream.url.empty() || entry.stream.needsDebrid()) continue;
      variants.push_back(QualityVariant::fromStremio(entry));
    }
    // A choice needs two streams, still for the same content.
    if (variants.size() >= 2 && current()) {
      std::optional<QualityVariant> chosen;
      {
        auto picking =
            guard->facets().qualitySwitch->showPlayerQualityPicker("", variants, {}, [guard] {
              if (guard) guard->facets().controls->openPlayerOptions();
            });
        chosen = co_await std::move(picking);
      }
      // A chosen stream plays, on the live path for an add-on channel.
      if (chosen && current() && guard->alive()) {
        // Worked out after the user has chosen, from the channel that is current at that moment.
        const bool addonLive =
            withList && guard->liveChannelIndex() < guard->liveChannels().size() &&
            guard->liveChannels()[guard->liveChannelIndex()].sourceId.starts_with("stremio-live:");
        auto switching = addonLive
                             ? guard->facets().qualitySwitch->switchStremioLiveVariant(*chosen)
                             : guard->facets().qualitySwitch->switchQualityVariant(*chosen);
        co_await std::move(switching);
      }
    }
  } catch (const std::exception& e) {
    if (guard) guard->debug(std::string("[Player] Stremio quality picker failed: ") + e.what());
  }
  // The controls hide again as usual.
  if (guard && guard->alive()) guard->facets().controls->startHideTimer();
}

// The cases run from the most specific to the most general, and each one that applies ends the
// search, even with an empty answer.
QCoro::Task<std::vector<StremioStreamEntry>> PlayerAddonStreams::resolveStremioQualityStreams() {
  PlayerSession* s = &s_;
  QPointer<PlayerSession> guard(s);
  const PlayerQualityServices& quality = s->services().quality;
  std::vector<StremioStreamEntry> none;
  const std::string channelId = s->content().channelId.value_or(std::string());
  // Live with a list: the streams of the list's channel.
  if (s->screen().isLive && s->screen().hasLiveList()) {
    if (!quality.addonLiveStreams || s->liveChannelIndex() >= s->liveChannels().size()) {
      co_return none;
    }
    auto reading = quality.addonLiveStreams(s->liveChannels()[s->liveChannelIndex()],
                                            s->stremioLiveInstallationId());
    co_return co_await std::move(reading);
  }
  // Live without a list: a channel made of the content's id, source and title.
  if (s->screen().isLive) {
    if (!quality.addonLiveStreams || !s->screen().sourceId || channelId.empty()) co_return none;
    Channel channel;
    channel.id = channelId;
    channel.sourceId = *s->screen().sourceId;
    channel.name = s->content().title;
    channel.type = "live";
    auto reading = quality.addonLiveStreams(std::move(channel), std::nullopt);
    co_return co_await std::move(reading);
  }
  // An add-on episode id.
  const std::string episodeId = s->content().episodeId.value_or(std::string());
  // The episode id is preferred; an item may instead carry its episode id as the channel id.
  const std::string& addonEpisodeId = episodeId.starts_with("stremio:ep:") ? episodeId : channelId;
  if (addonEpisodeId.starts_with("stremio:ep:")) {
    const std::optional<EpisodeRef> ref = parseEpisodeId(addonEpisodeId);
    // A malformed episode id stops here. Further down, stremioMovieId would strip "stremio:" from
    // it and pass the rest off as a title id.
    if (!ref || !quality.addonEpisodeStreams) co_return none;
    auto reading = quality.addonEpisodeStreams(ref->itemId, ref->season, ref->episode);
    co_return co_await std::move(reading);
  }
  // A film or series by its add-on id.
  if (channelId.empty()) co_return none;
  // Noted before the wait, so that an id found for earlier content is dropped afterwards.
  const uint64_t generation = s->contentGeneration();
  std::optional<std::string> movieId;
  {
    auto finding = stremioMovieId(channelId);
    movieId = co_await std::move(finding);
  }
  if (!movieId || !guard || guard->isDisposed() || guard->contentGeneration() != generation ||
      !guard->services().quality.addonStreams) {
    co_return none;
  }
  // Anything other than "series", a missing type included, is asked for as a film.
  const std::string type =
      guard->content().playbackContentType.value_or(std::string()) == "series" ? "series" : "movie";
  auto reading = guard->services().quality.addonStreams(*movieId, type);
  co_return co_await std::move(reading);
}

// Prefixed ids are answered without a lookup: "imdb:tt0111161" loses five characters and gives
// "tt0111161". Other ids need two lookups, first the identity with its TMDB id, then the IMDb id
// for it.
QCoro::Task<std::optional<std::string>> PlayerAddonStreams::stremioMovieId(std::string channelId) {
  if (channelId.starts_with("imdb:")) co_return channelId.substr(5);
  if (channelId.starts_with("stremio:")) co_return channelId.substr(8);
  PlayerSession* s = &s_;
  QPointer<PlayerSession> guard(s);
  if (!s->services().nativePlayerIdentity) co_return std::nullopt;
  const uint64_t generation = s->contentGeneration();
  nlohmann::json identity;
  {
    auto reading = s->services().nativePlayerIdentity(channelId);
    identity = co_await std::move(reading);
  }
  if (!guard || guard->isDisposed() || guard->contentGeneration() != generation)
    co_return std::nullopt;
  // A missing, non-integer or otherwise unusable id becomes 0, which the next check refuses
  // together with negative ones.
  const int64_t tmdbId = identity.is_object() && identity.contains("tmdb_id") &&
                                 identity["tmdb_id"].is_number_integer()
                             ? identity["tmdb_id"].get<int64_t>()
                             : 0;
  if (tmdbId <= 0 || !guard->services().quality.imdbId) co_return std::nullopt;
  std::optional<std::string> imdb;
  {
    auto reading = guard->services().quality.imdbId(tmdbId, "movie");
    imdb = co_await std::move(reading);
  }
  if (!imdb || imdb->empty()) co_return std::nullopt;
  co_return imdb;
}

QCoro::Task<std::optional<StremioStreamEntry>> PlayerAddonStreams::showStremioQualitySheet(
    std::vector<StremioStreamEntry> entries) {
  if (s_.isDisposed()) co_return std::nullopt;
  QPointer<PlayerAddonStreams> self(this);
  // The member holds one completion only; an earlier waiter would stay suspended for good if it
  // were replaced without being completed.
  if (sheetClosed_) sheetClosed_->complete();
  const bool tv = s_.services().quality.tvMode && s_.services().quality.tvMode();
  // Cleared so that a sheet closed without a choice answers none, not the pick of an earlier one.
  sheetChoice_.reset();
  picker_->open(
      sheetTitle(),
      [entries = std::move(entries)]() -> QCoro::Task<std::vector<StremioStreamEntry>> {
        co_return entries;
      },
      tv,
      [self](const StremioStreamEntry& entry) {
        if (!self || !self->sheetOpen_) return;
        // Stored before the sheet is dismissed, because dismissing wakes the waiter that reads it.
        self->sheetChoice_ = entry;
        self->dismissSheet();
      });
  // The local pointer keeps the completion alive through the wait, as dismissSheet moves the
  // member away.
  auto closed = std::make_shared<SharedCompletion>();
  sheetClosed_ = closed;
  sheetOpen_ = true;
  s_.facets().controls->beginPlayerPanel();
  emit sheetChanged();
  auto waiting = closed->wait();
  co_await std::move(waiting);
  // The facet may have been destroyed during the wait, so no member is touched before this check.
  if (!self) co_return std::nullopt;
  std::optional<StremioStreamEntry> answer = std::move(sheetChoice_);
  sheetChoice_.reset();
  co_return answer;
}

// The pick comes back through the callback given to the picker, which stores the entry and closes
// the sheet.
void PlayerAddonStreams::chooseSheetRow(int row) {
  if (sheetOpen_) picker_->choose(row);
}

void PlayerAddonStreams::dismissSheet() {
  if (!sheetOpen_) return;
  // Cleared before the panel ends and the signal goes out, so a call that comes back in from
  // either returns at once.
  sheetOpen_ = false;
  s_.facets().controls->endPlayerPanel();
  emit sheetChanged();
  // The member is emptied before the waiter wakes, so a waiter that opens another sheet sets a new
  // completion without this call touching it.
  if (std::shared_ptr<SharedCompletion> closed = std::move(sheetClosed_)) closed->complete();
}

}  // namespace ombrix
