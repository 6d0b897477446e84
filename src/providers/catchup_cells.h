#pragma once

// Replayable past programmes: the catch-up channels and their categories,
// each channel's past programmes, and the replay of one guide programme on a
// channel or on its copies in other sources. The rules read the time only
// through `epgReplayClockProvider`.

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QCoro/QCoroTask>

#include "core/epg/catchup_programs.h"
#include "core/live/live_tv_navigation.h"
#include "core/player/catchup_launch.h"
#include "models/catchup_program.h"
#include "models/category_with_channels.h"
#include "models/channel.h"
#include "models/epg_program.h"
#include "providers/live_player_category_cells.h"
#include "providers/refresh_groups.h"
#include "runtime/state/state.h"

namespace ombrix {

// A channel's past programmes, newest start first.
struct CatchupProgramsResult {
  std::vector<CatchupProgram> programs;

  friend bool operator==(const CatchupProgramsResult&, const CatchupProgramsResult&) = default;
};

// The key of one guide programme of a channel id.
struct EpgProgramReplayKey {
  std::string channelId;
  EpgProgram program;

  friend bool operator==(const EpgProgramReplayKey& a, const EpgProgramReplayKey& b) {
    return a.channelId == b.channelId && a.program.hasSameScheduleData(b.program);
  }
};

// The copies' programmes by copy id, as the cell holds them: shared, never
// changed, compared by identity.
using EpgReplayCandidatesRef = std::shared_ptr<const std::map<std::string, EpgProgram>>;

// The key of one guide programme of a channel with its copies.
struct EpgReplayCandidatesKey {
  Channel channel;
  EpgProgram program;

  friend bool operator==(const EpgReplayCandidatesKey& a, const EpgReplayCandidatesKey& b) {
    return a.channel.id == b.channel.id && a.channel.sourceId == b.channel.sourceId &&
           a.channel.effectiveLiveGroupKey() == b.channel.effectiveLiveGroupKey() &&
           a.program.hasSameScheduleData(b.program);
  }
};

}  // namespace ombrix

template <>
struct std::hash<ombrix::EpgProgramReplayKey> {
  size_t operator()(const ombrix::EpgProgramReplayKey& k) const noexcept {
    return std::hash<std::string>{}(k.channelId) * 31 + std::hash<std::string>{}(k.program.id) +
           std::hash<int64_t>{}(k.program.startTime.microsecondsSinceEpoch());
  }
};
template <>
struct std::hash<ombrix::EpgReplayCandidatesKey> {
  size_t operator()(const ombrix::EpgReplayCandidatesKey& k) const noexcept {
    return std::hash<std::string>{}(k.channel.id) * 31 + std::hash<std::string>{}(k.program.id) +
           std::hash<int64_t>{}(k.program.startTime.microsecondsSinceEpoch());
  }
};

namespace ombrix {

// The current local time of the replay rules: the container's clock.
extern const state::Provider<std::function<DateTime()>> epgReplayClockProvider;

// A live channel with an archive that can list its past programmes.
inline bool isCatchupCapable(const Channel& channel) {
  return channel.type == "live" && channel.tvArchive;
}

// The replayable past programmes of a channel id: the stored guide of its
// archive days, with the panel's archive listings over it unless the stream
// carries its own catch-up id template. Empty for a row that is not a live
// row with an archive and a guide id, or an M3U row of an inactive source.
// Kept for the container's life: the first answer stays until invalidated.
QCoro::Task<CatchupProgramsResult> buildCatchupProgramsResult(state::Ref& ref,
                                                              std::string channelId);
extern const state::Family<state::FutureProvider<CatchupProgramsResult>, std::string>
    catchupProgramsProvider;

// The live channels with an archive (at most 1000, by source order), those
// of hidden categories left out (never null). Kept for the container's life; rebuilt
// with the catalogue and on sign-out.
QCoro::Task<ChannelListRef> buildCatchupChannels(state::Ref& ref);
extern const state::FutureProvider<ChannelListRef> catchupChannelsProvider;

// The live catalogue's categories in the order of the direct live
// categories (a merged one places every category it merges); unplaced
// categories after the others, in catalogue order.
QCoro::Task<std::vector<CategoryWithChannels>> buildCatchupCategories(state::Ref& ref);
extern const state::FutureProvider<std::vector<CategoryWithChannels>> catchupCategoriesProvider;

// The replay of one guide programme of a channel id: the channel and its
// replay record, or none when it cannot be replayed.
QCoro::Task<std::optional<EpgReplay>> buildEpgProgramReplay(state::Ref& ref,
                                                            EpgProgramReplayKey key);
extern const state::Family<state::FutureProvider<std::optional<EpgReplay>>, EpgProgramReplayKey>
    epgProgramReplayProvider;

// The copies of a channel (all the profile's sources, hidden ones left out)
// whose guide holds the same programme in a replayable form: same start and
// end, same title up to case and spacing. By copy id (never null).
QCoro::Task<EpgReplayCandidatesRef> buildEpgReplayCandidates(state::Ref& ref,
                                                             EpgReplayCandidatesKey key);
extern const state::Family<state::FutureProvider<EpgReplayCandidatesRef>, EpgReplayCandidatesKey>
    epgReplayCandidatesProvider;

// The reads of a guide replay over `container`: the two replay cells and the
// copy choice of `quality` within `liveCategoryId`. The container must
// outlive the calls.
EpgReplayServices epgReplayServices(state::ProviderContainer& container, LaunchContext context,
                                    LiveQualityServices quality,
                                    std::optional<std::string> liveCategoryId);

}  // namespace ombrix
