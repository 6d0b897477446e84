#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QCoro/QCoroTask>
#include <nlohmann/json.hpp>

#include "core/player/native_method_channel.h"
#include "core/sources/xtream/xtream_credentials.h"
#include "models/channel.h"
#include "runtime/state/container_handle.h"

namespace ombrix {

// Answers a native zapping overlay (a channel list with a guide drawn by a
// native player) on the channel "ombrix/zapping_overlay": the channels of a
// live category, the guide window of one channel and the quality variants of
// one channel, each as a JSON text that holds everything needed to play
// (final URL and headers, catch-up template, the Xtream account of catch-up
// channels). An unknown method fails with "UNIMPLEMENTED". Nothing calls it
// on this desktop; it is installed all the same.
//
// The replies carry the Xtream password of catch-up channels: they go to the
// native side only, never into a log line.
//
// Thread affinity: the UI thread. The container outlives the handler.
class ZappingOverlayChannel {
 public:
  static constexpr const char* kChannelName = "ombrix/zapping_overlay";
  static constexpr const char* kLiveFavoritesId = "__live_favorites__";
  static constexpr const char* kLogTag = "zapping";

  // What the handler reads besides the container's cells. An empty list
  // reader reads as no channels; empty credentials read through the
  // profile's source actions.
  struct Reads {
    // The channels of a live category (ids may be joined by commas) as the
    // player's live list shows them.
    std::function<QCoro::Task<std::vector<Channel>>(std::string categoryId)> categoryChannels;
    // The profile's live favourites in guide order, once they have loaded.
    std::function<QCoro::Task<std::vector<Channel>>()> liveFavorites;
    // The Xtream account of a source; fails when it cannot be fetched.
    std::function<QCoro::Task<XtreamCredentials>(std::string sourceId)> xtreamCredentials;
  };

  ZappingOverlayChannel(state::ProviderContainer& container, Reads reads,
                        std::unique_ptr<NativeMethodChannel> channel =
                            std::make_unique<DetachedMethodChannel>(kChannelName));
  ~ZappingOverlayChannel();

  // Installs the handler on the channel.
  void install();
  NativeMethodChannel& channel() { return *channel_; }

  // One message: its reply as a JSON text. Throws NativeMethodError
  // ("UNIMPLEMENTED") for an unknown method; a missing argument or a failed
  // read fails the call too.
  QCoro::Task<std::string> handle(std::string method, nlohmann::json arguments);

 private:
  QCoro::Task<std::string> loadCategoryChannels(const nlohmann::json& arguments);
  QCoro::Task<std::string> loadChannelDayEpg(const nlohmann::json& arguments);
  QCoro::Task<std::string> getQualityVariants(const nlohmann::json& arguments);

  state::ContainerHandle container_;
  Reads reads_;
  std::unique_ptr<NativeMethodChannel> channel_;
};

}  // namespace ombrix
