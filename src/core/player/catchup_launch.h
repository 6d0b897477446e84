#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>

#include <QCoro/QCoroTask>

#include "core/player/launch_context.h"
#include "core/player/playback_request.h"
#include "models/catchup_program.h"
#include "models/channel.h"
#include "models/epg_program.h"

namespace ombrix {

// A programme resolved for replay: the channel copy that replays it and its
// catch-up programme.
struct EpgReplay {
  Channel channel;
  CatchupProgram program;
};

// The reads a guide replay needs. Each read goes through a one-off
// subscription of its cell (`state::readForLaunch`); failures propagate.
struct EpgReplayServices {
  // The same programme in the guide of every quality variant of the channel
  // that keeps an archive, by variant channel id.
  std::function<QCoro::Task<std::map<std::string, EpgProgram>>(Channel, EpgProgram)>
      replayCandidates;
  // The replay of a programme of a channel id, or none when it cannot be
  // replayed.
  std::function<QCoro::Task<std::optional<EpgReplay>>(std::string channelId, EpgProgram)>
      programReplay;
  // The quality variant to play among those that pass the filter (the
  // category scope is bound by the caller); none when the user cancelled or
  // the view went away.
  std::function<QCoro::Task<std::optional<Channel>>(Channel, std::function<bool(const Channel&)>)>
      resolveLiveQualityChannel;
};

// The replay request of a programme ("nextEpisode" always present: the next
// programme's request, which has none of its own, or null).
PlaybackRequest buildCatchupRequest(const CatchupProgram& program,
                                    const std::optional<CatchupProgram>& nextProgram = {});

// Pushes "/player" with the programme's replay request; completes when that
// player page has closed.
QCoro::Task<void> navigateToCatchup(LaunchContext context, CatchupProgram program,
                                    std::optional<CatchupProgram> nextProgram = {});

// Replays a guide programme of a live channel: finds the copy that can
// replay it (asking for a quality variant when the channel has several),
// resolves its catch-up programme unless `givenReplay` already holds it, and
// plays it. Shows "Failed to load replay data" for 4 s when nothing can be
// replayed or a read fails; ends silently when the user cancelled the choice
// or the view went away.
QCoro::Task<void> navigateToEpgReplay(LaunchContext context, EpgReplayServices services,
                                      Channel channel, EpgProgram program,
                                      std::optional<EpgReplay> givenReplay = {});

}  // namespace ombrix
