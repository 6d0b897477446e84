/*
 * Puts guide programmes on channels in two ways. Previews published by a refresh sit in an
 * in-memory map and are laid over a channel if they run at the given moment; stored programmes are
 * read in one batch for a whole list and replace the channel's guide slot. Both ways look
 * programmes up by the key that `LocalEpgRepository::batchKey` builds from source id and guide id,
 * and both compare schedule data first, so that an unchanged channel keeps its object or slot.
 */
#include "core/epg/live_epg_hydrator.h"

#include <algorithm>

#include <QDebug>

#include "base/logging/log_categories.h"
#include "data/local/app_database.h"
#include "data/local/repositories/local_epg_repository.h"

namespace ombrix {

namespace {

bool hasGuideId(const Channel& channel) { return channel.tvgId && !channel.tvgId->empty(); }

template <typename T>
std::optional<T> opt(const Field<T>& field) {
  return field.hasValue() ? std::optional<T>(field.value()) : std::nullopt;
}

// Two missing programmes count as the same; a missing one and a present one differ.
bool sameProgram(const std::optional<EpgProgram>& a, const std::optional<EpgProgram>& b) {
  if (!a || !b) return !a && !b;
  return a->hasSameScheduleData(*b);
}

}  // namespace

int EpgPreviewNotifier::addListener(std::function<void()> listener) {
  listeners_[++nextListener_] = std::move(listener);
  return nextListener_;
}

void EpgPreviewNotifier::publish(const std::string& sourceId,
                                 const std::vector<LocalEpgProgramsRowPatch>& rows) {
  // Builds a new map instead of editing the current one, since readers may still hold it; they
  // keep the old content until they fetch the state again.
  auto next = std::make_shared<EpgPreviewMap>();
  for (const auto& [key, programme] : *state_) {
    if (programme->sourceId != sourceId) next->emplace(key, programme);
  }
  const DateTime publishedAt = clock_.now();
  for (const auto& row : rows) {
    if (!row.tvgId.hasValue() || !row.startTime.hasValue() || !row.endTime.hasValue()) continue;
    auto p = std::make_shared<EpgProgram>();
    p->id = row.id.hasValue() ? row.id.value() : std::string();
    p->tvgId = row.tvgId.value();
    p->title = row.title.hasValue() ? row.title.value() : std::string();
    p->description = opt(row.description);
    p->startTime = row.startTime.value();
    p->endTime = row.endTime.value();
    p->category = opt(row.category);
    p->iconUrl = opt(row.iconUrl);
    p->catchupId = opt(row.catchupId);
    p->starRating = opt(row.starRating);
    p->isPremiere = opt(row.isPremiere);
    p->sourceId = sourceId;
    p->createdAt = publishedAt;
    (*next)[LocalEpgRepository::batchKey(sourceId, p->tvgId)] = std::move(p);
  }
  state_ = std::move(next);
  setState(state_);
  // Copied so that a listener can unregister during the loop.
  const auto listeners = listeners_;
  for (const auto& [id, listener] : listeners) listener();
}

EpgProgramRef epgPreviewForChannel(const Channel& channel, const EpgPreviewMap& previews) {
  if (!hasGuideId(channel)) return nullptr;
  const auto it = previews.find(LocalEpgRepository::batchKey(channel.sourceId, *channel.tvgId));
  return it == previews.end() ? nullptr : it->second;
}

EpgProgramRef _validCurrentPreview(const Channel& channel, const EpgProgramRef& preview,
                                   DateTime at) {
  if (!preview) return nullptr;
  // The end is exclusive: at 21:00 a programme from 20:00 to 21:00 is rejected and one from 21:00
  // to 22:00 accepted, so back-to-back programmes do not both count as current.
  if (at.isBefore(preview->startTime) || !at.isBefore(preview->endTime)) return nullptr;
  if (channel.epg && channel.epg->currentProgram &&
      channel.epg->currentProgram->hasSameScheduleData(*preview)) {
    // Nothing new to show: with no preview returned, `withEpgPreviewProgram` hands back the same
    // channel pointer, without a copy.
    return nullptr;
  }
  return preview;
}

EpgProgramRef _newCurrentPreview(const Channel& channel, const EpgPreviewMap& previews,
                                 DateTime at) {
  return _validCurrentPreview(channel, epgPreviewForChannel(channel, previews), at);
}

ChannelRef withEpgPreviewProgram(const ChannelRef& channel, const EpgProgramRef& preview,
                                 DateTime at) {
  const EpgProgramRef valid = _validCurrentPreview(*channel, preview, at);
  if (!valid) return channel;
  ChannelEpg slot;
  slot.currentProgram = *valid;
  // The new slot starts empty and stands for the channel's whole guide, so the past and future
  // lists have to be carried over or they would be lost.
  if (channel->epg) {
    slot.pastPrograms = channel->epg->pastPrograms;
    slot.futurePrograms = channel->epg->futurePrograms;
  }
  ChannelOverrides overrides;
  overrides.epg = std::move(slot);
  return std::make_shared<const Channel>(channel->copyWith(overrides));
}

namespace {

// Whether the programme on air of `channel` (its guide preview first) has
// an icon.
bool showsProgrammeArtwork(const Channel& channel, const EpgPreviewMap& previews, DateTime at) {
  std::optional<std::string> icon;
  // A valid preview decides alone: if it has no icon, the stored programme's icon is not
  // consulted. An icon of blanks counts as none.
  if (const auto preview = _newCurrentPreview(channel, previews, at)) {
    icon = preview->iconUrl;
  } else if (channel.epg && channel.epg->currentProgram) {
    icon = channel.epg->currentProgram->iconUrl;
  }
  return icon && icon->find_first_not_of(" \t\r\n") != std::string::npos;
}

}  // namespace

bool hasCurrentProgrammeArtwork(const std::vector<ChannelRef>& channels,
                                const EpgPreviewMap& previews, DateTime at) {
  return std::any_of(channels.begin(), channels.end(), [&](const ChannelRef& channel) {
    return channel && showsProgrammeArtwork(*channel, previews, at);
  });
}

bool hasCurrentProgrammeArtwork(const std::vector<Channel>& channels, const EpgPreviewMap& previews,
                                DateTime at) {
  return std::any_of(channels.begin(), channels.end(), [&](const Channel& channel) {
    return showsProgrammeArtwork(channel, previews, at);
  });
}

namespace {

// The guide pairs of the live channels with a guide id, from `from` on.
template <typename Item, typename Get>
std::vector<EpgChannelRef> liveGuidePairs(const std::vector<Item>& channels, Get get,
                                          size_t from = 0) {
  std::vector<EpgChannelRef> pairs;
  for (size_t i = from; i < channels.size(); ++i) {
    const Channel& channel = get(channels[i]);
    if (channel.isLive() && hasGuideId(channel))
      pairs.push_back({channel.sourceId, *channel.tvgId});
  }
  return pairs;
}

// The programmes on air now and next for `channel` from the batch read, or
// none when the channel has no guide id or its guide data did not change.
template <typename Stored>
std::optional<ChannelEpg> freshLiveEpg(const Channel& channel, const Stored& stored,
                                       DateTime convertedAt) {
  if (!channel.isLive() || !hasGuideId(channel)) return std::nullopt;
  std::optional<EpgProgram> running;
  std::optional<EpgProgram> next;
  // A key missing from the read leaves both programmes unset, which clears the guide of a channel
  // that had one.
  if (const auto it = stored.find(LocalEpgRepository::batchKey(channel.sourceId, *channel.tvgId));
      it != stored.end()) {
    if (it->second.now) running = LocalEpgProgramMapper::toModel(*it->second.now, convertedAt);
    if (it->second.next) next = LocalEpgProgramMapper::toModel(*it->second.next, convertedAt);
  }
  const std::optional<ChannelEpg>& slot = channel.epg;
  const std::optional<EpgProgram> current = slot ? slot->currentProgram : std::nullopt;
  const size_t futureCount = slot ? slot->futurePrograms.size() : 0;
  // Unchanged means exactly the shape this function writes: the same current programme, no past
  // ones, and a future list holding just the next one. A slot with B and C ahead is rebuilt when
  // the read gives B, as 2 differs from 1. `front()` is reached only with a count of 1, so the
  // slot exists there.
  const bool unchanged = sameProgram(current, running) && (!slot || slot->pastPrograms.empty()) &&
                         futureCount == (next ? 1u : 0u) &&
                         (!next || sameProgram(slot->futurePrograms.front(), next));
  if (unchanged) return std::nullopt;
  ChannelEpg fresh;
  fresh.currentProgram = std::move(running);
  if (next) fresh.futurePrograms.push_back(std::move(*next));
  return fresh;
}

}  // namespace

QCoro::Task<std::vector<ChannelRef>> hydrateLiveEpg(std::vector<ChannelRef> channels,
                                                    LocalEpgRepository& repository, Clock& clock) {
  if (channels.empty()) co_return channels;
  const std::vector<EpgChannelRef> pairs =
      liveGuidePairs(channels, [](const ChannelRef& c) -> const Channel& { return *c; });
  if (pairs.empty()) co_return channels;
  const DateTime now = clock.now();
  const auto stored = co_await repository.getNowAndNextBatch(pairs, now);
  const DateTime convertedAt = clock.now();
  std::vector<ChannelRef> out;
  out.reserve(channels.size());
  for (const auto& channel : channels) {
    std::optional<ChannelEpg> fresh = freshLiveEpg(*channel, stored, convertedAt);
    // Unset means unchanged, and the same pointer is passed on, so a caller can detect changes by
    // pointer.
    if (!fresh) {
      out.push_back(channel);
      continue;
    }
    ChannelOverrides overrides;
    overrides.epg = std::move(fresh);
    out.push_back(std::make_shared<const Channel>(channel->copyWith(overrides)));
  }
  co_return out;
}

QCoro::Task<std::vector<Channel>> hydrateLiveEpgChannels(std::vector<Channel> channels,
                                                         LocalEpgRepository& repository,
                                                         Clock& clock, size_t from) {
  auto guided = [](const Channel& c) { return c.isLive() && hasGuideId(c); };
  // The range test comes first, because an iterator past the end would be invalid: with 100
  // channels and `from` 120 the list returns at once.
  if (from >= channels.size() ||
      std::none_of(channels.begin() + static_cast<std::ptrdiff_t>(from), channels.end(), guided)) {
    co_return channels;
  }
  const DateTime now = clock.now();
  // The read and the conversion run on the database's thread, off the
  // caller's. The list stays held here too, so that it comes back as it was
  // when the read fails or never runs.
  auto held = std::make_shared<std::vector<Channel>>(std::move(channels));
  try {
    // `channels` was moved from and is not used again; the lambda holds its own reference to the
    // shared list, which lives as long as either side needs it.
    auto reading = repository.database().read([held, now, from](db::Connection& c) {
      std::vector<Channel>& list = *held;
      const std::vector<EpgChannelRef> pairs = liveGuidePairs(
          list, [](const Channel& ch) -> const Channel& { return ch; }, from);
      const auto stored = LocalEpgRepository::getNowAndNextBatchOn(c, pairs, now);
      // Starts at the same index as the pairs, so earlier channels are not mistaken for ones
      // without stored programmes and cleared.
      for (size_t i = from; i < list.size(); ++i) {
        if (std::optional<ChannelEpg> fresh = freshLiveEpg(list[i], stored, now)) {
          list[i].epg = std::move(fresh);
        }
      }
      // The result carries no data; the changes are already in the shared list.
      return true;
    });
    co_await std::move(reading);
  } catch (const std::exception& e) {
    qCWarning(lcEpg).noquote() << "[LiveTv] guide of" << held->size()
                               << "channels skipped:" << e.what();
  }
  co_return std::move(*held);
}

}  // namespace ombrix
