#pragma once

#include <compare>
#include <cstdint>
#include <set>
#include <string>

#include <QCoro/QCoroTask>

#include "runtime/state/state.h"

namespace ombrix {

// A title the user marked as of no interest ("movie" or "series" and its
// TMDB id).
struct DismissedContent {
  std::string contentType;
  int64_t tmdbId = 0;
  friend auto operator<=>(const DismissedContent&, const DismissedContent&) = default;
};

// The titles dismissed from the recommendations while the application runs
// (empty at every start: the backend leaves earlier dismissals out of its
// answers). Each change shows at once, is sent for the current profile and
// then rebuilds the recommendation lists; a failed request puts the earlier
// set back, logs one "[dismissals]" line and fails the task with the
// backend's error. UI thread only.
class DismissedContentNotifier : public state::Notifier<std::set<DismissedContent>> {
 public:
  std::set<DismissedContent> build(state::Ref& ref) override;
  // Nothing happens for a title already dismissed.
  QCoro::Task<void> dismiss(int64_t tmdbId, std::string contentType);
  // Nothing happens for a title not dismissed.
  QCoro::Task<void> undismiss(int64_t tmdbId, std::string contentType);

 private:
  QCoro::Task<void> send(bool dismissing, DismissedContent title);
};

extern const state::NotifierProvider<DismissedContentNotifier> dismissedContentProvider;

}  // namespace ombrix
