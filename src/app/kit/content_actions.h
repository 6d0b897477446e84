#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include <QCoro/QCoroTask>

#include "app/kit/content_action_feedback.h"
#include "models/channel.h"
#include "runtime/state/container.h"

namespace ombrix {

// The steps the item menus share (the quick-actions sheet, the title page's
// more actions).

// The quick-actions sheet of `channel`, then the catch-up programmes of the
// channel it hands back after "Replay" (unless `alive` went false meanwhile).
QCoro::Task<void> showQuickActionsThenReplay(Channel channel, std::shared_ptr<bool> alive);

// Takes the title of `tmdbId` and `type` out of the recommendations, or
// (`undoing`) brings it back; false when that failed.
QCoro::Task<bool> changeDismissal(state::ProviderContainer& container, int64_t tmdbId,
                                  std::string type, bool undoing);

// The toast after marking a title watched (`wasWatched`: unwatched).
void showWatchedOutcome(ContentActionFeedback& feedback, bool wasWatched, bool failed);
// The toast after a dismissal (`undoing`: after bringing the title back).
void showDismissalOutcome(ContentActionFeedback& feedback, bool undoing, bool failed);

}  // namespace ombrix
