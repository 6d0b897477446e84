/*
 * Overlays guide previews on a channel list and caches the result with the time until which it
 * holds. The timer callback recomputes nothing itself; it only notifies the host, whose next apply
 * call finds the expiry passed and starts over.
 */
#include "app/live/tv_guide_now_playing.h"

#include <algorithm>

namespace ombrix {

ChannelRefList TvGuideNowPlaying::apply(const ChannelRefList& channels,
                                        const EpgPreviewMapRef& previews) {
  const DateTime now = clock_.now();
  if (called_ && channels == input_ && previews == previews_) {
    // No expiry means that time alone cannot outdate the result; output_ is null here only if the
    // list was null too.
    if (!expiry_) return output_ ? output_ : channels;
    if (now < *expiry_) return output_;
  }
  called_ = true;
  timer_.reset();
  input_ = channels;
  previews_ = previews;
  expiry_.reset();
  output_ = channels;
  if (!channels || !previews || previews->empty()) return output_;
  std::vector<ChannelRef> results;
  results.reserve(channels->size());
  bool changed = false;
  for (const ChannelRef& channel : *channels) {
    ChannelRef applied =
        withEpgPreviewProgram(channel, epgPreviewForChannel(*channel, *previews), now);
    // Compares pointers, so a channel handed back as the same object sets no expiry.
    if (applied != channel) {
      changed = true;
      if (applied->epg && applied->epg->currentProgram) {
        const DateTime end = applied->epg->currentProgram->endTime;
        // Ends of 10:30 and 10:15 give 10:15.
        expiry_ = expiry_ ? std::min(*expiry_, end) : end;
      }
    }
    results.push_back(std::move(applied));
  }
  if (changed) output_ = std::make_shared<const std::vector<ChannelRef>>(std::move(results));
  if (expiry_) {
    const auto wait = std::max<int64_t>(
        0, (expiry_->microsecondsSinceEpoch() - now.microsecondsSinceEpoch()) / 1000);
    timer_ = clock_.schedule(Millis(wait), [this] {
      timer_.reset();
      if (expired_) expired_();
    });
  }
  return output_;
}

}  // namespace ombrix
