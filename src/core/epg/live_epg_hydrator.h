#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include <QCoro/QCoroTask>

#include "base/async/clock.h"
#include "data/local/tables/local_epg_programs.h"
#include "models/channel.h"
#include "models/epg_program.h"
#include "runtime/state/notifier.h"

namespace ombrix {

class LocalEpgRepository;

using ChannelRef = std::shared_ptr<const Channel>;
using EpgProgramRef = std::shared_ptr<const EpgProgram>;
// Guide channel key (`LocalEpgRepository::batchKey`) → the programme on air.
using EpgPreviewMap = std::unordered_map<std::string, EpgProgramRef>;

// The programmes on air that a guide refresh published from its quick pass,
// in memory only, one per guide channel. Every change replaces the map.
// Usable on its own (listeners) or as the notifier of a state cell.
//
// Thread affinity: the UI thread.
class EpgPreviewNotifier : public state::Notifier<std::shared_ptr<const EpgPreviewMap>> {
 public:
  explicit EpgPreviewNotifier(Clock& clock = Clock::system()) : clock_(clock) {}

  std::shared_ptr<const EpgPreviewMap> build(state::Ref&) override { return state_; }

  // Replaces the previews of `sourceId` with `rows` (rows without tvg id,
  // start or end are skipped; a later row of one channel wins). An empty list
  // drops the source's previews.
  void publish(const std::string& sourceId, const std::vector<LocalEpgProgramsRowPatch>& rows);
  const std::shared_ptr<const EpgPreviewMap>& state() const { return state_; }

  int addListener(std::function<void()> listener);
  void removeListener(int id) { listeners_.erase(id); }

 private:
  Clock& clock_;
  std::shared_ptr<const EpgPreviewMap> state_ = std::make_shared<EpgPreviewMap>();
  std::map<int, std::function<void()>> listeners_;
  int nextListener_ = 0;
};

// The preview stored under the channel's guide key (no time check).
EpgProgramRef epgPreviewForChannel(const Channel& channel, const EpgPreviewMap& previews);
// The preview when it runs at `at` (start <= at < end) and differs from the
// channel's current programme; else none.
EpgProgramRef _validCurrentPreview(const Channel& channel, const EpgProgramRef& preview,
                                   DateTime at);
EpgProgramRef _newCurrentPreview(const Channel& channel, const EpgPreviewMap& previews,
                                 DateTime at);
// The channel, or a copy whose current programme is the valid preview.
ChannelRef withEpgPreviewProgram(const ChannelRef& channel, const EpgProgramRef& preview,
                                 DateTime at);
// True when some channel's current programme (preview first) has an icon.
bool hasCurrentProgrammeArtwork(const std::vector<ChannelRef>& channels,
                                const EpgPreviewMap& previews, DateTime at);
bool hasCurrentProgrammeArtwork(const std::vector<Channel>& channels, const EpgPreviewMap& previews,
                                DateTime at);

// Puts the stored programme on air now and the next one on every live
// channel with a guide id; a channel whose guide data did not change is
// returned as the very same object, and a list without such channels as it is.
QCoro::Task<std::vector<ChannelRef>> hydrateLiveEpg(std::vector<ChannelRef> channels,
                                                    LocalEpgRepository& repository,
                                                    Clock& clock = Clock::system());
// The same for channels held by value: the guide of those from `from` on is
// replaced in place (the ones before are left as they are); a guide that
// cannot be read leaves them as they were.
QCoro::Task<std::vector<Channel>> hydrateLiveEpgChannels(std::vector<Channel> channels,
                                                         LocalEpgRepository& repository,
                                                         Clock& clock = Clock::system(),
                                                         size_t from = 0);

}  // namespace ombrix
