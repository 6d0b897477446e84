#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <QCoro/QCoroTask>

#include "core/preferences/token_storage.h"
#include "core/sources/source_priority.h"
#include "models/channel.h"

namespace ombrix {

// What the channel overlays of a live player read and tell outside it.
// Every member may be left empty: the list then never grows, no saved
// quality or source ranking is known and nobody is told.
struct LiveChannelOverlayServices {
  // The whole zapping list of live categories (ids joined by commas),
  // without guide data; fails when it cannot be read.
  std::function<QCoro::Task<std::vector<Channel>>(std::string categoryIds)> categoryChannels;
  // The same channels, those from `from` on with their programmes on air now
  // and next (the ones before as they are); as they were when the guide
  // cannot be read.
  std::function<QCoro::Task<std::vector<Channel>>(std::vector<Channel>, size_t from)> attachGuide;
  // The live view's list and category become these.
  std::function<void(std::vector<Channel> channels, std::optional<std::string> categoryId)>
      publishLiveList;
  // The quality the user chose before for a live group.
  std::function<QCoro::Task<std::optional<LiveQualityPreference>>(std::string groupKey)>
      savedLiveQuality;
  // The profile's source ranking (source id → priority; lower first).
  std::function<QCoro::Task<SourcePriorityMap>()> sourcePriorities;
};

}  // namespace ombrix
